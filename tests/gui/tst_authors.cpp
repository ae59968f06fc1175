// The authors page: pictures and their fallbacks, the standard-output lines for files that
// cannot be used, texts and the back button.
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <memory>

#include "config/strings.h"
#include "gui/resources.h"
#include "gui/ui_text.h"
#include "gui/widgets/authors.h"
#include "helpers/res_stdout_capture.h"
#include "helpers/res_temp_root.h"

// Lets a Lang travel in a QVariant, as the "lang" test column needs. The macro specialises a Qt
// template, so it has to stand outside any namespace.
Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;
using statphys::testing::encoded;
using statphys::testing::noise_image;
using statphys::testing::solid_image;
using statphys::testing::StdoutCapture;
using statphys::testing::TempResourceRoot;

// Checks the page against picture files that the test itself puts in a temporary root. The files
// must be written before build(), because the page loads them and reports the unusable ones while
// it is being constructed. Qt Test runs init() and cleanup() around every data row, so no row sees
// another's files or click count.
class TestAuthors : public QObject {
    Q_OBJECT

    std::unique_ptr<TempResourceRoot> root;
    // Read by the page through its language callback, not copied into it by the test.
    Lang lang = Lang::RU;
    // Counts calls of the page's back callback.
    int backs = 0;

    // Builds the page while capturing what it writes to standard output.
    std::unique_ptr<AuthorsWidget> build(QStringList* out_lines = nullptr) {
        // Starts before the page is made, since the lines of interest are written by its
        // constructor.
        StdoutCapture capture;
        auto page = std::make_unique<AuthorsWidget>(
            nullptr, [this] { ++backs; }, [this] { return lang; });
        // This also ends the capture, so whatever the page prints later goes to the normal output.
        const QStringList lines = capture.lines();
        if (out_lines) *out_lines = lines;
        return page;
    }

    // Gives null if the card has no label of that name, which the tests take to mean that it shows
    // no photo. Cards are numbered from 1.
    static QLabel* photo(AuthorsWidget& page, int card) {
        return page.findChild<QLabel*>(QStringLiteral("photo_%1").arg(card));
    }

  private slots:
    void init() {
        root = std::make_unique<TempResourceRoot>();
        QVERIFY(root->isValid());
        lang = Lang::RU;
        backs = 0;
    }
    // The old root has to go before init() makes the next one. Otherwise the assignment there
    // would build the new root first and then destroy the old one, whose destructor would reset
    // the resource root just set.
    void cleanup() { root.reset(); }

    void unusable_pictures_are_reported_data();
    void unusable_pictures_are_reported();
    void truncated_photograph_is_no_picture_data();
    void truncated_photograph_is_no_picture();
    void pictures_are_shrunk_then_stretched_data();
    void pictures_are_shrunk_then_stretched();
    void near_white_becomes_transparent();
    void texts_follow_the_language_data();
    void texts_follow_the_language();
    void back_button();
};

void TestAuthors::unusable_pictures_are_reported_data() {
    QTest::addColumn<QStringList>("good");    // files written as real images
    QTest::addColumn<QStringList>("broken");  // files holding garbage
    QTest::addColumn<QStringList>("reported");
    QTest::addColumn<QList<bool>>("shown");  // a photo on card 1, card 2

    QTest::newRow("both jpegs") << QStringList{"author1.jpg", "author2.jpg"} << QStringList{}
                                << QStringList{} << QList<bool>{true, true};
    // The missing JPEG is reported although the PNG takes its place. The second card's JPEG is
    // good, so its absent PNG is not mentioned.
    QTest::newRow("only a png for the first card")
        << QStringList{"author1.png", "author2.jpg"} << QStringList{} << QStringList{"author1.jpg"}
        << QList<bool>{true, true};
    QTest::newRow("no pictures at all")
        << QStringList{} << QStringList{}
        << QStringList{"author1.jpg", "author1.png", "author2.jpg", "author2.png"}
        << QList<bool>{false, false};
    // A file that exists but cannot be decoded leads to the same fallback, and the same single
    // line, as a missing one.
    QTest::newRow("broken jpeg, good png")
        << QStringList{"author1.png", "author2.jpg"} << QStringList{"author1.jpg"}
        << QStringList{"author1.jpg"} << QList<bool>{true, true};
    QTest::newRow("everything broken for the second card")
        << QStringList{"author1.jpg"} << QStringList{"author2.jpg", "author2.png"}
        << QStringList{"author2.jpg", "author2.png"} << QList<bool>{true, false};
}

void TestAuthors::unusable_pictures_are_reported() {
    QFETCH(QStringList, good);
    QFETCH(QStringList, broken);
    QFETCH(QStringList, reported);
    QFETCH(QList<bool>, shown);
    for (const QString& name : good)
        QVERIFY(root->write_image(name, solid_image(QSize(80, 100), QColor(60, 80, 100))));
    for (const QString& name : broken)
        QVERIFY(root->write_bytes("images/" + name, "not a picture"));

    QStringList lines;
    auto page = build(&lines);

    // Comparing the counts first catches surplus lines and keeps lines[i] in range below.
    QCOMPARE(lines.size(), reported.size());
    for (int i = 0; i < reported.size(); ++i) {
        // Looks for the path alone, so the wording around it may change. The path is expected with
        // the platform's own separators.
        QVERIFY2(lines[i].contains(QDir::toNativeSeparators(image_path(reported[i]))),
                 qPrintable(lines[i]));
    }
    for (int card = 1; card <= 2; ++card) {
        QLabel* label = photo(*page, card);
        // Cards count from 1 and the list from 0: card 2 is checked against shown[1].
        QCOMPARE(label != nullptr, shown[card - 1]);
        if (label) QVERIFY(!label->pixmap().isNull());
    }
}

void TestAuthors::truncated_photograph_is_no_picture_data() {
    QTest::addColumn<bool>("png_beside");  // a whole author1.png as well
    QTest::addColumn<QStringList>("reported");
    // With no PNG to fall back on, both names are reported: the JPEG as cut short, the PNG as
    // absent.
    QTest::newRow("nothing else") << false << QStringList{"author1.jpg", "author1.png"};
    QTest::newRow("a png beside it") << true << QStringList{"author1.jpg"};
}

void TestAuthors::truncated_photograph_is_no_picture() {
    QFETCH(bool, png_beside);
    QFETCH(QStringList, reported);
    // A photograph copied only in part: the decoder would show its missing rows as grey.
    const QByteArray jpeg = encoded(noise_image(QSize(200, 250)), "jpg");
    // Half the bytes keep the header, so the file still looks like a JPEG and has a readable size;
    // the loss is in the pixel data.
    QVERIFY(root->write_bytes(QStringLiteral("images/author1.jpg"), jpeg.left(jpeg.size() / 2)));
    QVERIFY(root->write_image(QStringLiteral("author2.jpg"),
                              solid_image(QSize(80, 100), QColor(60, 80, 100))));
    if (png_beside) {
        QVERIFY(root->write_image(QStringLiteral("author1.png"),
                                  solid_image(QSize(80, 100), QColor(200, 40, 40))));
    }

    QStringList lines;
    auto page = build(&lines);

    QCOMPARE(lines.size(), reported.size());
    for (int i = 0; i < reported.size(); ++i) {
        QVERIFY2(lines[i].contains(QDir::toNativeSeparators(image_path(reported[i]))),
                 qPrintable(lines[i]));
    }
    QLabel* first = photo(*page, 1);
    QCOMPARE(first != nullptr, png_beside);
    if (first) {
        // The PNG's own colour, not a grey block.
        const QImage shown = first->pixmap().toImage();
        // An exact match is possible because PNG is lossless and the picture has one colour.
        QCOMPARE(shown.pixelColor(shown.width() / 2, shown.height() / 2), QColor(200, 40, 40));
    }
    QVERIFY(photo(*page, 2) != nullptr);
}

void TestAuthors::pictures_are_shrunk_then_stretched_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("prepared");
    // Pictures are fitted into 420 by 420 with their proportions kept: 300 by 600 is scaled by
    // 420/600 = 0.7 to 210 by 420. A picture that already fits, such as 200 by 250, keeps its
    // size.
    QTest::newRow("square") << QSize(840, 840) << QSize(420, 420);
    QTest::newRow("tall") << QSize(300, 600) << QSize(210, 420);
    QTest::newRow("small, not enlarged") << QSize(200, 250) << QSize(200, 250);
}

void TestAuthors::pictures_are_shrunk_then_stretched() {
    QFETCH(QSize, source);
    QFETCH(QSize, prepared);
    // One card gets a JPEG and the other a PNG, so both formats go through the same size checks.
    QVERIFY(root->write_image("author1.jpg", solid_image(source, QColor(60, 80, 100))));
    QVERIFY(root->write_image("author2.png", solid_image(source, QColor(100, 80, 60))));
    auto page = build();
    page->show();
    // The geometry compared below is settled only once the window has been shown and laid out.
    QVERIFY(QTest::qWaitForWindowExposed(page.get()));
    for (int card = 1; card <= 2; ++card) {
        QLabel* label = photo(*page, card);
        QVERIFY(label);
        QCOMPARE(label->pixmap().size(), prepared);
        // The label's size does not follow the picture: a 420 by 420 pixmap is stretched to 400 by
        // 500, proportions not kept.
        QCOMPARE(label->size(), QSize(400, 500));
        QVERIFY(label->hasScaledContents());
    }
    // Each picture stands below its author's name, centred on it.
    QLabel* first = photo(*page, 1);
    QVERIFY(first->geometry().top() > page->name1_label->geometry().bottom());
    // QRect centres are whole numbers, so an odd and an even width can differ by one pixel when
    // both are centred.
    QVERIFY(qAbs(first->geometry().center().x() - page->name1_label->geometry().center().x()) <= 1);
    QVERIFY(photo(*page, 2)->geometry().left() > first->geometry().right());
}

void TestAuthors::near_white_becomes_transparent() {
    QImage picture(2, 1, QImage::Format_RGBA8888);
    picture.setPixelColor(0, 0, QColor(250, 250, 250));
    // One channel at 240 is enough to keep a pixel opaque, even with the other two at 250. The
    // file is a PNG because JPEG compression could shift these values.
    picture.setPixelColor(1, 0, QColor(240, 250, 250));
    QVERIFY(root->write_image("author1.png", picture));
    QVERIFY(root->write_image("author2.jpg", solid_image(QSize(10, 10), Qt::darkGray)));
    auto page = build();
    const QImage shown = photo(*page, 1)->pixmap().toImage();
    QCOMPARE(qAlpha(shown.pixel(0, 0)), 0);
    QCOMPARE(qAlpha(shown.pixel(1, 0)), 255);
}

void TestAuthors::texts_follow_the_language_data() {
    QTest::addColumn<Lang>("lang");
    QTest::newRow("ru") << Lang::RU;
    QTest::newRow("en") << Lang::EN;
    QTest::newRow("cn") << Lang::CN;
}

void TestAuthors::texts_follow_the_language() {
    // This local hides the member of the same name, which stays at RU. The page's callback
    // therefore still answers Russian, and the new texts must come from the argument of
    // update_language().
    QFETCH(Lang, lang);
    // Built in Russian, then told the language, as when it changes on the menu while this
    // page is hidden.
    auto page = build();
    page->update_language(lang);
    QCOMPARE(page->title_label->text(), ui_text(lang, "authors.title"));
    QCOMPARE(page->name1_label->text(), ui_text(lang, "authors.name1"));
    QCOMPARE(page->name2_label->text(), ui_text(lang, "authors.name2"));
    QCOMPARE(page->boss_label->text(), ui_text(lang, "boss"));
    QCOMPARE(page->back_btn->text(), ui_text(lang, "authors.back"));
    // The checks above take both sides from the string table and would agree on a wrong entry;
    // this one compares with a literal.
    if (lang == Lang::CN)
        QVERIFY(page->boss_label->text().startsWith(QStringLiteral("科学指导：")));
}

void TestAuthors::back_button() {
    auto page = build();
    page->show();
    QCOMPARE(page->back_btn->size(), QSize(200, 48));
    QTest::mouseClick(page->back_btn, Qt::LeftButton);
    // init() set the counter to 0, so this requires exactly one call for one click.
    QCOMPARE(backs, 1);
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_MAIN(TestAuthors)
#include "tst_authors.moc"
