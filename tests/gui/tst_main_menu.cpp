// The main menu page: texts, buttons and callbacks, logos, the flag button, the exit button.
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "config/strings.h"
#include "gui/resources.h"
#include "gui/ui_text.h"
#include "gui/widgets/main_menu.h"
#include "helpers/res_temp_root.h"

// Builds a real MainMenuWidget over a temporary resource tree and compares its labels, icons,
// geometry and click counters with the string table and with images painted in known colours. For
// each test, init makes an empty root and a blank Page; a test that needs images writes them first
// and then calls Page::build, so that the menu finds them while it is being built. The callbacks
// given to the menu write to the Page's counters and read its language, so the Page has to outlive
// the menu. The metatype declaration lets a Lang value be a column of a test data table.
Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;
using statphys::testing::solid_image;
using statphys::testing::TempResourceRoot;

namespace {

// The colours must stay further apart than the tolerance of near(). The closest pair, (200, 30,
// 30) and (200, 0, 0), differs by 30 in green and blue, so a flag cannot pass for a logo.
const QColor RUS_COLOUR(200, 30, 30);
const QColor ENG_COLOUR(20, 40, 160);
const QColor CHINA_COLOUR(250, 220, 0);
const QColor LEFT_LOGO_COLOUR(0, 100, 200);
const QColor RIGHT_PNG_COLOUR(200, 0, 0);
const QColor RIGHT_JPG_COLOUR(0, 150, 0);

// A solid colour can shift a little through JPEG compression and scaling, hence 8 levels of
// tolerance in each channel: 200 matches 193 but not 209. Alpha is not compared.
bool near(const QColor& a, const QColor& b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

// The middle is sampled because it lies away from edges that scaling may blend. A null pixmap
// gives an invalid colour, whose channels read as 0, and that is near none of the colours above.
QColor centre_colour(const QPixmap& pixmap) {
    const QImage image = pixmap.toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Asks the icon for the size the button displays, 28 x 20, which flag_shows_the_current_language
// checks as iconSize.
QColor flag_colour(const MainMenuWidget& menu) {
    return centre_colour(menu.btn_flag->icon().pixmap(QSize(28, 20)));
}

// Every image file the menu reads, in colours that tell them apart.
void write_all_images(const TempResourceRoot& root) {
    // The logo is twice as wide as high, so the logos test can tell proportional scaling from
    // stretching. A failed QVERIFY in this function is recorded but leaves only this function, not
    // the test that called it.
    QVERIFY(root.write_image("vandor_logo.png", solid_image(QSize(360, 180), LEFT_LOGO_COLOUR)));
    // The two right logos share a size and differ only in colour, so the colour on the page tells
    // which file was loaded.
    QVERIFY(root.write_image("pelmit_logo.png", solid_image(QSize(100, 100), RIGHT_PNG_COLOUR)));
    QVERIFY(root.write_image("pelmit_logo.jpg", solid_image(QSize(100, 100), RIGHT_JPG_COLOUR)));
    QVERIFY(root.write_image("rus.png", solid_image(QSize(96, 64), RUS_COLOUR)));
    QVERIFY(root.write_image("eng.png", solid_image(QSize(96, 64), ENG_COLOUR)));
    QVERIFY(root.write_image("china.png", solid_image(QSize(96, 64), CHINA_COLOUR)));
}

}  // namespace

class TestMainMenu : public QObject {
    Q_OBJECT

    // A menu page with every callback counted, as the main window wires it.
    struct Page {
        // Read through the callback at the time of the call, so a test that wants another starting
        // language sets this before build().
        Lang lang = Lang::RU;
        int starts = 0, toggles = 0, authors = 0, theories = 0;
        std::unique_ptr<MainMenuWidget> menu;

        void build(bool with_optional_buttons) {
            // Each lambda holds a reference to a counter of this Page, not a copy, so the Page
            // must not be moved or replaced while its menu is alive.
            auto count = [](int& n) { return [&n] { ++n; }; };
            menu = std::make_unique<MainMenuWidget>(
                nullptr, count(starts), count(toggles), [this] { return lang; },
                with_optional_buttons ? std::function<void()>(count(authors)) : nullptr,
                with_optional_buttons ? std::function<void()>(count(theories)) : nullptr);
            menu->resize(1600, 900);
            menu->show();
        }
    };

    std::unique_ptr<TempResourceRoot> root;
    Page page;

    // Finds a label by its object name at any depth; the result is null when no label has that
    // name.
    QLabel* logo(const char* name) { return page.menu->findChild<QLabel*>(name); }

  private slots:
    // Qt Test runs this before every test and every data row, so files removed or spoilt for one
    // row do not reach the next.
    void init() {
        root = std::make_unique<TempResourceRoot>();
        QVERIFY(root->isValid());
        page = Page{};
    }
    // The menu is destroyed first, while the directory it was built from still exists.
    void cleanup() {
        page.menu.reset();
        root.reset();
    }

    void texts_follow_the_language_data();
    void texts_follow_the_language();
    void buttons_call_their_callbacks();
    void buttons_stand_in_order();
    void optional_buttons_absent();
    void logos_data();
    void logos();
    void flag_shows_the_current_language();
    void flag_kept_when_its_file_is_missing();
    void page_without_any_image();
    void exit_button_ends_the_event_loop_with_zero();
};

void TestMainMenu::texts_follow_the_language_data() {
    QTest::addColumn<Lang>("lang");
    QTest::newRow("ru") << Lang::RU;
    QTest::newRow("en") << Lang::EN;
    QTest::newRow("cn") << Lang::CN;
}

void TestMainMenu::texts_follow_the_language() {
    QFETCH(Lang, lang);
    write_all_images(*root);
    page.lang = lang;
    page.build(true);
    MainMenuWidget& m = *page.menu;
    // The page applies the language of get_lang_cb while it is being built; a second call
    // with the same language changes nothing.
    for (int pass = 0; pass < 2; ++pass) {
        QCOMPARE(m.lbl_title->text(), ui_text(lang, "menu.title"));
        QCOMPARE(m.lbl_subtitle->text(), ui_text(lang, "menu.subtitle"));
        QCOMPARE(m.btn_start->text(), ui_text(lang, "menu.start"));
        QCOMPARE(m.btn_theory->text(), ui_text(lang, "menu.theory"));
        QCOMPARE(m.btn_authors->text(), ui_text(lang, "menu.authors"));
        QCOMPARE(m.btn_exit->text(), ui_text(lang, "menu.exit"));
        m.update_language(lang);
    }
}

// Theory is clicked twice so that its count stands out: were theory and authors swapped, the list
// would read 1, 1, 2, 1 instead of 1, 2, 1, 1.
void TestMainMenu::buttons_call_their_callbacks() {
    page.build(true);
    MainMenuWidget& m = *page.menu;
    QTest::mouseClick(m.btn_start, Qt::LeftButton);
    QTest::mouseClick(m.btn_theory, Qt::LeftButton);
    QTest::mouseClick(m.btn_theory, Qt::LeftButton);
    QTest::mouseClick(m.btn_authors, Qt::LeftButton);
    QTest::mouseClick(m.btn_flag, Qt::LeftButton);
    QCOMPARE(QList<int>({page.starts, page.theories, page.authors, page.toggles}),
             QList<int>({1, 2, 1, 1}));
}

void TestMainMenu::buttons_stand_in_order() {
    page.build(true);
    MainMenuWidget& m = *page.menu;
    // Positions are read only after the window is exposed, when the layout has placed its items.
    QVERIFY(QTest::qWaitForWindowExposed(&m));
    const QList<QWidget*> column{m.lbl_title,  m.lbl_subtitle, m.btn_start,
                                 m.btn_theory, m.btn_authors,  m.btn_exit};
    for (int i = 1; i < column.size(); ++i) {
        // QRect::bottom() is top + height - 1, so an item at 100 with height 60 ends at 159, and a
        // neighbour that touches it at 160 passes.
        QVERIFY2(column[i]->geometry().top() >= column[i - 1]->geometry().bottom(),
                 qPrintable(QStringLiteral("item %1 is not below item %2").arg(i).arg(i - 1)));
    }
    for (QPushButton* b : {m.btn_start, m.btn_theory, m.btn_authors, m.btn_exit}) {
        QVERIFY(b->width() >= 250 && b->height() >= 60);
        QCOMPARE(b->geometry().center().x(), m.btn_start->geometry().center().x());
    }
    // The flag button sits in the lower left corner, inside the page's 60 px margin.
    QCOMPARE(m.btn_flag->size(), QSize(44, 32));
    QCOMPARE(m.btn_flag->geometry().left(), 60);
    // The same inclusive bottom explains the - 1: at a page height of 900 the button's last row is
    // 839, which leaves 60 rows beneath it.
    QCOMPARE(m.btn_flag->geometry().bottom(), m.height() - 60 - 1);
}

void TestMainMenu::optional_buttons_absent() {
    page.build(false);
    MainMenuWidget& m = *page.menu;
    QVERIFY(m.btn_theory == nullptr);
    QVERIFY(m.btn_authors == nullptr);
    // Start, exit and the flag are all the buttons there are.
    QCOMPARE(m.findChildren<QPushButton*>().size(), 3);
    // A language change has to pass over the two buttons that were never created.
    m.update_language(Lang::CN);
    QCOMPARE(m.btn_start->text(), ui_text(Lang::CN, "menu.start"));
}

// Each row starts from the full set of images; "missing" files are deleted and the "broken" one is
// overwritten.
void TestMainMenu::logos_data() {
    QTest::addColumn<QStringList>("missing");
    QTest::addColumn<QString>("broken");
    QTest::addColumn<bool>("left_shown");
    QTest::addColumn<QColor>("right");  // invalid: no right logo

    QTest::newRow("all present: the png wins over the jpg")
        << QStringList{} << QString() << true << RIGHT_PNG_COLOUR;
    QTest::newRow("png missing: the jpg")
        << QStringList{"pelmit_logo.png"} << QString() << true << RIGHT_JPG_COLOUR;
    QTest::newRow("png broken: the jpg")
        << QStringList{} << "pelmit_logo.png" << true << RIGHT_JPG_COLOUR;
    QTest::newRow("neither") << QStringList{"pelmit_logo.png", "pelmit_logo.jpg"} << QString()
                             << true << QColor();
    QTest::newRow("left missing") << QStringList{"vandor_logo.png"} << QString() << false
                                  << RIGHT_PNG_COLOUR;
}

void TestMainMenu::logos() {
    QFETCH(QStringList, missing);
    QFETCH(QString, broken);
    QFETCH(bool, left_shown);
    QFETCH(QColor, right);
    write_all_images(*root);
    for (const QString& name : missing) QVERIFY(root->remove("images/" + name));
    // The file stays in place but cannot be decoded, so the fallback to the jpg must depend on a
    // successful load and not merely on the file being there.
    if (!broken.isEmpty()) QVERIFY(root->write_bytes("images/" + broken, "garbage"));
    page.build(true);

    QLabel* left_logo = logo("logo_left");
    QVERIFY(left_logo);
    if (left_shown) {
        // A 360 x 180 logo is prepared at 180 x 90 and stretched by the label to 180 x 180.
        QCOMPARE(left_logo->pixmap().size(), QSize(180, 90));
        QVERIFY(near(centre_colour(left_logo->pixmap()), LEFT_LOGO_COLOUR));
        QCOMPARE(left_logo->minimumSize(), QSize(180, 180));
        QCOMPARE(left_logo->maximumSize(), QSize(180, 180));
        QVERIFY(left_logo->hasScaledContents());
    } else {
        QVERIFY(left_logo->pixmap().isNull());
        // A label without a picture must not be fixed at 180 x 180, or it would hold an empty
        // square on the page.
        QVERIFY(left_logo->maximumSize() != QSize(180, 180));
    }

    QLabel* right_logo = logo("logo_right");
    QVERIFY(right_logo);
    if (right.isValid()) {
        // 100 x 100 is not enlarged by the preparation; the label scales it up.
        QCOMPARE(right_logo->pixmap().size(), QSize(100, 100));
        QVERIFY(near(centre_colour(right_logo->pixmap()), right));
        QCOMPARE(right_logo->size(), QSize(180, 180));
    } else {
        QVERIFY(right_logo->pixmap().isNull());
        QVERIFY(right_logo->maximumSize() != QSize(180, 180));
    }
}

void TestMainMenu::flag_shows_the_current_language() {
    write_all_images(*root);
    page.build(true);
    MainMenuWidget& m = *page.menu;
    QVERIFY(near(flag_colour(m), RUS_COLOUR));
    QCOMPARE(m.btn_flag->iconSize(), QSize(28, 20));
    m.update_language(Lang::EN);
    QVERIFY(near(flag_colour(m), ENG_COLOUR));
    m.update_language(Lang::CN);
    QVERIFY(near(flag_colour(m), CHINA_COLOUR));
    // Going back to the first language shows that a flag already replaced can be put back.
    m.update_language(Lang::RU);
    QVERIFY(near(flag_colour(m), RUS_COLOUR));
}

void TestMainMenu::flag_kept_when_its_file_is_missing() {
    write_all_images(*root);
    // Only the English flag is absent: switching to English must leave the Russian icon in place,
    // and the next switch must still load the Chinese one.
    QVERIFY(root->remove("images/eng.png"));
    page.build(true);
    MainMenuWidget& m = *page.menu;
    m.update_language(Lang::EN);
    QVERIFY(near(flag_colour(m), RUS_COLOUR));
    m.update_language(Lang::CN);
    QVERIFY(near(flag_colour(m), CHINA_COLOUR));
}

// The root is left empty, so the page has to work with null pixmaps and a null icon, keeping the
// flag button's size and its click.
void TestMainMenu::page_without_any_image() {
    page.build(true);
    MainMenuWidget& m = *page.menu;
    QVERIFY(logo("logo_left")->pixmap().isNull());
    QVERIFY(logo("logo_right")->pixmap().isNull());
    QVERIFY(m.btn_flag->icon().isNull());
    QCOMPARE(m.btn_flag->size(), QSize(44, 32));
    QTest::mouseClick(m.btn_flag, Qt::LeftButton);
    QCOMPARE(page.toggles, 1);
    m.update_language(Lang::EN);
    QVERIFY(m.btn_flag->icon().isNull());
    QCOMPARE(m.btn_start->text(), ui_text(Lang::EN, "menu.start"));
}

void TestMainMenu::exit_button_ends_the_event_loop_with_zero() {
    page.build(true);
    // The zero timer fires only once exec() is running; a click made earlier would ask a loop that
    // has not started to end. With the menu as context, the call is dropped if the menu is
    // destroyed first.
    QTimer::singleShot(0, page.menu.get(),
                       [this] { QTest::mouseClick(page.menu->btn_exit, Qt::LeftButton); });
    // Should the button not end the loop, this ends it with a code the test rejects.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    guard.start(10000);
    QCOMPARE(QCoreApplication::exec(), 0);
}

// Supplies main() with an application object and runs the private slots. The moc file is included
// below because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(TestMainMenu)
#include "tst_main_menu.moc"
