// The resource root and the image preparation shared by the menu and authors pages.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QtTest>

#include "gui/resources.h"
#include "helpers/res_temp_root.h"

using namespace statphys;
using statphys::testing::encoded;
using statphys::testing::noise_image;
using statphys::testing::solid_image;
using statphys::testing::TempResourceRoot;

// Checks how the resource folder is located, how near-white turns transparent, how pictures are
// shrunk, and which image files are refused. Qt Test runs the private slots in order and feeds
// each test the rows of its "_data" partner, fetched by column name. The picture tests mostly
// write a file below a temporary resource root, resolve it with image_path and pass it to
// prepare_picture, then inspect the pixmap or the error. The filter tests call lanczos_resize
// directly on images built in memory. The resource root is process-wide state, so it is reset
// between tests.
class TestResources : public QObject {
    Q_OBJECT

  private slots:
    // Runs after every data row too, so a root set by one row cannot decide where the next one
    // looks.
    void cleanup() { set_resource_root({}); }

    // Qt Test pairs a test with its rows by the "_data" suffix alone; rename both together, or the
    // QFETCH calls find no data.
    void root_is_found_beside_the_program_data();
    void root_is_found_beside_the_program();
    void explicit_root_and_paths();

    void near_white_becomes_transparent_data();
    void near_white_becomes_transparent();
    void transparency_keeps_colours();
    void icons_keep_near_white();

    void fit_inside_data();
    void fit_inside();
    void prepared_size_data();
    void prepared_size();

    void shrinking_keeps_a_flat_colour();
    void shrinking_averages_fine_detail();
    void shrinking_keeps_positions();
    void transparent_pixels_lend_no_colour();

    void unusable_files_give_no_picture_data();
    void unusable_files_give_no_picture();
    void whole_files_are_pictures_data();
    void whole_files_are_pictures();
};

// --------------------------------------------------------------------------- resource root

void TestResources::root_is_found_beside_the_program_data() {
    // Paths below a temporary folder: bin/ holds the program, bin/resources the build tree's
    // copy, share/statphys-lab an installed copy; the last column names the expected root.
    QTest::addColumn<QStringList>("present");
    // Relative to the temporary folder, like the entries of "present"; the test joins it to the
    // base before comparing.
    QTest::addColumn<QString>("expected");
    QTest::newRow("build tree with images")
        << QStringList{"bin/resources/images/"} << "bin/resources";
    QTest::newRow("build tree with only the theory document")
        << QStringList{"bin/resources/theory.pdf"} << "bin/resources";
    QTest::newRow("build tree preferred over an installed copy")
        << QStringList{"bin/resources/images/", "share/statphys-lab/images/"} << "bin/resources";
    // The trailing slash creates an empty bin/resources. The folder's mere existence must not win,
    // otherwise the installed copy would be hidden by a directory without any resources.
    QTest::newRow("empty resources folder, installed copy")
        << QStringList{"bin/resources/", "share/statphys-lab/images/"} << "share/statphys-lab";
    QTest::newRow("installed copy with only the theory document")
        << QStringList{"share/statphys-lab/theory.pdf"} << "share/statphys-lab";
    // Nothing ever creates "built-in" on disk, so the fallback has to be returned as given,
    // without a check that it exists.
    QTest::newRow("nothing beside the program") << QStringList{"bin/"} << "built-in";
}

void TestResources::root_is_found_beside_the_program() {
    QFETCH(QStringList, present);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    const QDir base(tmp.path());
    // Rows that list only share/ entries still need the program's folder, since the search starts
    // from there.
    QVERIFY(base.mkpath(QStringLiteral("bin")));
    for (const QString& entry : present) {
        // A trailing slash marks a directory to create; any other entry becomes an empty file, so
        // a resource is recognised by its presence and not by its content.
        if (entry.endsWith(QLatin1Char('/'))) {
            QVERIFY(base.mkpath(entry));
        } else {
            // QFile::open does not create missing parent directories, so they are made first.
            QVERIFY(base.mkpath(QFileInfo(base.filePath(entry)).path()));
            QFile f(base.filePath(entry));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
    }
    const QString built_in = base.filePath(QStringLiteral("built-in"));
    const QString root = find_resource_root(base.filePath(QStringLiteral("bin")), built_in);
    // Cleaning both sides lets a root spelled with ".." steps, such as bin/../share/statphys-lab,
    // equal the plain path.
    QCOMPARE(QDir::cleanPath(root), QDir::cleanPath(base.filePath(expected)));
}

void TestResources::explicit_root_and_paths() {
    // Blanks and quotes in the folder name show that paths come back verbatim, with no escaping or
    // quoting added.
    TempResourceRoot root(QStringLiteral("root with blanks \"and quotes\" XXXXXX"));
    QVERIFY(root.isValid());
    QCOMPARE(resource_root(), root.path());
    QCOMPARE(resource_path(QStringLiteral("theory.pdf")), root.path() + "/theory.pdf");
    QCOMPARE(image_path(QStringLiteral("rus.png")), root.path() + "/images/rus.png");
    // The temporary folder still exists here, so the changed answer comes from dropping the
    // explicit root and not from the folder disappearing.
    set_resource_root({});
    QVERIFY(resource_root() != root.path());
}

// --------------------------------------------------------------------------- transparency

void TestResources::near_white_becomes_transparent_data() {
    QTest::addColumn<QColor>("pixel");
    QTest::addColumn<int>("alpha");
    // The lowest grey that is cleared: all three channels must exceed 240. The rows with a single
    // 240 channel below pin the other side of that limit.
    QTest::newRow("241 in every channel") << QColor(241, 241, 241) << 0;
    QTest::newRow("pure white") << QColor(255, 255, 255) << 0;
    QTest::newRow("250 grey") << QColor(250, 250, 250) << 0;
    // Partial opacity does not exempt a pixel: alpha 128 drops to 0, while the dark row below
    // keeps its own 77.
    QTest::newRow("half-transparent white") << QColor(255, 255, 255, 128) << 0;
    QTest::newRow("240 red channel") << QColor(240, 255, 255) << 255;
    QTest::newRow("240 blue channel") << QColor(255, 255, 240) << 255;
    QTest::newRow("240 among 250") << QColor(240, 250, 250) << 255;
    QTest::newRow("dark, own alpha") << QColor(10, 20, 30, 77) << 77;
}

void TestResources::near_white_becomes_transparent() {
    QFETCH(QColor, pixel);
    QFETCH(int, alpha);
    TempResourceRoot root;
    QVERIFY(root.write_image("logo.png", solid_image(QSize(3, 2), pixel)));
    // The 3x2 source is smaller than the box, so it is not resized and the pixel read below is
    // unblended with its neighbours.
    const PreparedPicture picture = prepare_picture(image_path("logo.png"), QSize(180, 180), true);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    const QImage shown = picture.pixmap.toImage();
    QCOMPARE(shown.size(), QSize(3, 2));
    QCOMPARE(qAlpha(shown.pixel(1, 1)), alpha);
}

void TestResources::transparency_keeps_colours() {
    // RGBA8888 is not premultiplied, so a pixel with alpha 0 can still hold its colour; a
    // premultiplied format would lose the values compared below.
    QImage image(2, 1, QImage::Format_RGBA8888);
    image.setPixelColor(0, 0, QColor(245, 246, 247));
    image.setPixelColor(1, 0, QColor(240, 246, 247));
    make_near_white_transparent(image);
    const QColor made_clear = image.pixelColor(0, 0);
    QCOMPARE(made_clear.alpha(), 0);
    QCOMPARE(QList<int>({made_clear.red(), made_clear.green(), made_clear.blue()}),
             QList<int>({245, 246, 247}));
    QCOMPARE(image.pixelColor(1, 0), QColor(240, 246, 247));
}

void TestResources::icons_keep_near_white() {
    TempResourceRoot root;
    QVERIFY(root.write_image("flag.png", solid_image(QSize(4, 4), QColor(255, 255, 255))));
    // With the last argument false the near-white step is skipped; otherwise the white areas of a
    // flag would become holes.
    const PreparedPicture icon = prepare_picture(image_path("flag.png"), QSize(32, 22), false);
    QVERIFY(icon.ok());
    QCOMPARE(qAlpha(icon.pixmap.toImage().pixel(2, 2)), 255);
}

// --------------------------------------------------------------------------- sizes

void TestResources::fit_inside_data() {
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("fitted");
    QTest::newRow("wide logo") << QSize(360, 180) << QSize(180, 180) << QSize(180, 90);
    QTest::newRow("small logo is not enlarged")
        << QSize(100, 100) << QSize(180, 180) << QSize(100, 100);
    QTest::newRow("exact fit") << QSize(180, 180) << QSize(180, 180) << QSize(180, 180);
    QTest::newRow("square photo") << QSize(840, 840) << QSize(420, 420) << QSize(420, 420);
    // The smaller ratio decides: 420/600 = 0.7 against 420/300 = 1.4, so the width becomes 300 *
    // 0.7 = 210.
    QTest::newRow("tall photo") << QSize(300, 600) << QSize(420, 420) << QSize(210, 420);
    // The width ratio 32/96 is the smaller one, and 64/3 = 21.33 gives 21, leaving one row of the
    // box unused.
    QTest::newRow("flag into its icon box") << QSize(96, 64) << QSize(32, 22) << QSize(32, 21);
    QTest::newRow("one side fits, the other not")
        << QSize(100, 400) << QSize(180, 180) << QSize(45, 180);
    // The scale is 180/1000, which would take the width to 0.18; it is held at 1, because a zero
    // side would make an empty picture.
    QTest::newRow("hairline keeps a pixel") << QSize(1, 1000) << QSize(180, 180) << QSize(1, 180);
}

void TestResources::fit_inside() {
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(QSize, fitted);
    // The qualification is required: inside the class, the plain name finds this test slot, which
    // hides the namespace function.
    QCOMPARE(statphys::fit_inside(source, box), fitted);
}

void TestResources::prepared_size_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("source");
    QTest::addColumn<QSize>("box");
    QTest::addColumn<QSize>("shown");
    QTest::newRow("wide png logo")
        << "a.png" << QSize(360, 180) << QSize(180, 180) << QSize(180, 90);
    QTest::newRow("small png logo")
        << "b.png" << QSize(100, 100) << QSize(180, 180) << QSize(100, 100);
    QTest::newRow("square jpg photo")
        << "c.jpg" << QSize(840, 840) << QSize(420, 420) << QSize(420, 420);
    QTest::newRow("tall jpg photo")
        << "d.jpg" << QSize(300, 600) << QSize(420, 420) << QSize(210, 420);
}

// Takes the same kind of sizes through the whole path of writing, decoding and shrinking, for both
// PNG and JPEG. The fill colour is far from near-white, so the transparency step leaves it alone.
void TestResources::prepared_size() {
    QFETCH(QString, file);
    QFETCH(QSize, source);
    QFETCH(QSize, box);
    QFETCH(QSize, shown);
    TempResourceRoot root;
    QVERIFY(root.write_image(file, solid_image(source, QColor(30, 90, 150))));
    const PreparedPicture picture = prepare_picture(image_path(file), box, true);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    QCOMPARE(picture.pixmap.size(), shown);
    QVERIFY(picture.error.isEmpty());
}

// --------------------------------------------------------------------------- the filter

void TestResources::shrinking_keeps_a_flat_colour() {
    // The ratios, 97/32 and 61/20, are not whole numbers, so the filter weights differ from one
    // output pixel to the next. A flat colour survives only if each set of weights sums to one,
    // including at the borders, which the loops cover as well.
    const QImage out =
        lanczos_resize(solid_image(QSize(97, 61), QColor(10, 200, 30, 255)), QSize(32, 20));
    QCOMPARE(out.size(), QSize(32, 20));
    for (int y = 0; y < out.height(); ++y) {
        for (int x = 0; x < out.width(); ++x) {
            const QColor c = out.pixelColor(x, y);
            QVERIFY2(qAbs(c.red() - 10) <= 1 && qAbs(c.green() - 200) <= 1 &&
                         qAbs(c.blue() - 30) <= 1 && c.alpha() == 255,
                     qPrintable(QStringLiteral("pixel %1,%2 is %3").arg(x).arg(y).arg(c.name())));
        }
    }
}

void TestResources::shrinking_averages_fine_detail() {
    // One-pixel stripes halved: a filter that really low-passes yields grey, while picking
    // every other pixel (no filtering) would give pure black or pure white.
    QImage stripes(64, 64, QImage::Format_RGBA8888);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) stripes.setPixelColor(x, y, (x % 2) ? Qt::white : Qt::black);
    const QImage out = lanczos_resize(stripes, QSize(32, 32));
    // Three columns at each side are left out, as the filter window runs past the image there and
    // the stripes no longer balance. Every row is identical, so one row is enough.
    for (int x = 3; x < 29; ++x) {
        const int v = out.pixelColor(x, 16).red();
        QVERIFY2(qAbs(v - 128) <= 12, qPrintable(QStringLiteral("column %1: %2").arg(x).arg(v)));
    }
}

void TestResources::shrinking_keeps_positions() {
    // A linear ramp shrunk by four stays the same ramp, sampled at the destination pixel
    // centres: no half-pixel shift, no change of slope.
    QImage ramp(200, 4, QImage::Format_RGBA8888);
    // Each column's value equals its x, at most 199, so a red value in the result reads directly
    // as a source position.
    for (int x = 0; x < 200; ++x) {
        for (int y = 0; y < 4; ++y) ramp.setPixelColor(x, y, QColor(x, x, x));
    }
    const QImage out = lanczos_resize(ramp, QSize(50, 1));
    for (int i = 4; i < 46; ++i) {
        // For i = 10 this is 10.5 * 4 - 0.5 = 41.5, the middle of source columns 40 to 43. A
        // filter that sampled at i * 4 would give 40, which is 1.5 off and outside the tolerance
        // of 1.
        const double expected = (i + 0.5) * 4.0 - 0.5;
        QVERIFY2(qAbs(out.pixelColor(i, 0).red() - expected) <= 1.0,
                 qPrintable(QStringLiteral("pixel %1: %2 instead of %3")
                                .arg(i)
                                .arg(out.pixelColor(i, 0).red())
                                .arg(expected)));
    }
}

void TestResources::transparent_pixels_lend_no_colour() {
    // Red on the left, transparent white (a background made transparent) on the right: the
    // edge must fade out in red, not turn pink.
    QImage image(40, 20, QImage::Format_RGBA8888);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixelColor(x, y, x < 20 ? QColor(255, 0, 0) : QColor(255, 255, 255, 0));
    // The colour border at x = 20 falls between output pixels 4 and 5, where the filter mixes both
    // sides. Colours must be weighted by alpha: an even mix then stays (255, 0, 0) at about half
    // opacity, while a plain average would give roughly (255, 128, 128).
    const QImage out = lanczos_resize(image, QSize(10, 5));
    QCOMPARE(out.pixelColor(0, 2).alpha(), 255);
    QCOMPARE(out.pixelColor(9, 2).alpha(), 0);
    for (int x = 0; x < 10; ++x) {
        const QColor c = out.pixelColor(x, 2);
        // A fully transparent pixel shows no colour, so its stored channels are not checked.
        if (c.alpha() == 0) continue;
        QVERIFY2(
            c.red() >= 250 && c.green() <= 5 && c.blue() <= 5,
            qPrintable(
                QStringLiteral("pixel %1 is %2 at alpha %3").arg(x).arg(c.name()).arg(c.alpha())));
    }
}

// --------------------------------------------------------------------------- failures

void TestResources::unusable_files_give_no_picture_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");  // null: no file at all
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        solid_image(QSize(50, 50), Qt::blue).save(&buffer, "PNG");
    }
    QTest::newRow("missing") << "absent.png" << QByteArray();
    // The name ends in .png but the content is text, so the extension alone must not make a file a
    // picture.
    QTest::newRow("not an image") << "text.png" << QByteArray("this is not a picture\n");
    // Empty but not null, so the test does write a file, of zero bytes; the "missing" row above
    // passes a null array and writes none.
    QTest::newRow("empty file") << "empty.jpg" << QByteArray("");
    // A PNG's signature and header chunk take 33 bytes, so 40 bytes still announce a 50x50 image
    // but hold no pixel data.
    QTest::newRow("truncated png") << "cut.png" << png.left(40);
    QTest::newRow("jpeg header only") << "cut.jpg" << QByteArray("\xFF\xD8\xFF\xE0", 4);
    // Cut inside the pixel data: the decoder would fill the rest with grey and call it a
    // picture.
    const QImage noise = noise_image(QSize(120, 90));
    const QByteArray jpeg = encoded(noise, "jpg");
    const QByteArray progressive = encoded(noise, "jpg", true);
    const QByteArray noisy_png = encoded(noise, "png");
    // Multiplying before dividing keeps the integer arithmetic from truncating 6/10 to zero.
    QTest::newRow("jpeg cut in its scan") << "cut2.jpg" << jpeg.left(jpeg.size() * 6 / 10);
    // Only the closing two-byte marker is lost. The file must be refused even so, as the marker is
    // the sign that the data is complete.
    QTest::newRow("jpeg without its end marker") << "cut3.jpg" << jpeg.left(jpeg.size() - 2);
    // A progressive JPEG stores the whole image coarsely first and refines it in later scans, so a
    // cut file can still decode to a full-size but blurred picture.
    QTest::newRow("progressive jpeg cut between scans")
        << "cut4.jpg" << progressive.left(progressive.size() * 6 / 10);
    QTest::newRow("png cut in its pixel data")
        << "cut5.png" << noisy_png.left(noisy_png.size() * 6 / 10);
}

void TestResources::unusable_files_give_no_picture() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    TempResourceRoot root;
    // isNull, not isEmpty: the zero-byte row must still reach the disk.
    if (!content.isNull()) QVERIFY(root.write_bytes("images/" + file, content));
    const PreparedPicture picture = prepare_picture(image_path(file), QSize(180, 180), true);
    QVERIFY(!picture.ok());
    QVERIFY(picture.pixmap.isNull());
    // The message names the file in the platform's own path spelling, so the expected path is
    // converted in the same way.
    QVERIFY2(picture.error.contains(QDir::toNativeSeparators(image_path(file))),
             qPrintable(picture.error));
    // More than two characters beyond the path means that the message holds a reason besides the
    // file name and a separator.
    QVERIFY(picture.error.size() > image_path(file).size() + 2);
    QVERIFY(!picture.error.contains(QLatin1Char('\n')));
}

// The counterpart of the refused files: the completeness check must not reject intact ones, made
// from the same kind of noise image.
void TestResources::whole_files_are_pictures_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    const QImage noise = noise_image(QSize(120, 90));
    const QByteArray jpeg = encoded(noise, "jpg");
    QTest::newRow("baseline jpeg") << "whole.jpg" << jpeg;
    QTest::newRow("progressive jpeg") << "whole2.jpg" << encoded(noise, "jpg", true);
    // Some cameras and editors leave bytes after the end marker; the picture is whole.
    QTest::newRow("jpeg with bytes after its end") << "whole3.jpg" << jpeg + QByteArray(64, '\0');
    QTest::newRow("png") << "whole4.png" << encoded(noise, "png");
}

void TestResources::whole_files_are_pictures() {
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    TempResourceRoot root;
    QVERIFY(root.write_bytes("images/" + file, content));
    const PreparedPicture picture = prepare_picture(image_path(file), QSize(180, 180), false);
    QVERIFY2(picture.ok(), qPrintable(picture.error));
    // 120x90 fits the 180x180 box, so the size must come back unchanged.
    QCOMPARE(picture.pixmap.size(), QSize(120, 90));
}

// Supplies main() with the application object that pixmaps need. The moc include after it is
// required because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestResources)
#include "tst_resources.moc"
