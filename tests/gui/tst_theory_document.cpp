// The theory document: handed to the system's viewer as one exact path, the window live
// meanwhile, and every failure (no file, an empty one, no viewer, a viewer that fails)
// reported in a box in the interface language that names the file.
#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "config/strings.h"
#include "gui/main_window.h"
#include "gui/resources.h"
#include "gui/ui_text.h"
#include "gui/widgets/main_menu.h"
#include "gui/widgets/simulation.h"
#include "helpers/res_temp_root.h"

Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;
using statphys::testing::solid_image;
using statphys::testing::TempResourceRoot;

namespace {

// A message box that was shown while an action ran.
struct SeenBox {
    QMessageBox::Icon icon;
    QString title;
    QString text;
    QWidget* parent;
};

// Runs `action`, closing and recording every modal message box that appears meanwhile, as a
// user reading it and pressing OK would.
QList<SeenBox> run_catching_boxes(const std::function<void()>& action) {
    QList<SeenBox> seen;
    QTimer poll;
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [&seen] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            seen.append({box->icon(), box->windowTitle(), box->text(), box->parentWidget()});
            box->done(QMessageBox::Ok);
        }
    });
    poll.start();
    action();
    poll.stop();
    return seen;
}

// Sets PATH for the lifetime of the object.
class PathOverride {
  public:
    explicit PathOverride(const QString& path) : saved(qgetenv("PATH")) {
        qputenv("PATH", QFile::encodeName(path));
    }
    ~PathOverride() { qputenv("PATH", saved); }

  private:
    QByteArray saved;
};

// Writes an executable shell script `name` into `dir` and returns its path.
QString write_script(const QTemporaryDir& dir, const QString& name, const QByteArray& body) {
    const QString path = dir.filePath(name);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return {};
    f.write(body);
    f.close();
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

// Waits until every viewer command that the window started has ended and been let go.
bool viewers_ended(MainWindow& w, int timeout_ms = 15000) {
    return QTest::qWaitFor(
        [&w] { return w.findChildren<QProcess*>(Qt::FindDirectChildrenOnly).isEmpty(); },
        timeout_ms);
}

// Whether `text` holds a Cyrillic letter: a text left in Russian in another language.
bool has_cyrillic(const QString& text) {
    for (const QChar c : text) {
        if (c.script() == QChar::Script_Cyrillic) return true;
    }
    return false;
}

// Checks a theory box's title and text against the interface language `lang`: the table's
// title, a text that names `path` and holds each of `parts`, and in English and Chinese no
// Russian left anywhere in it.
void check_theory_box(const QString& title, const QString& text, Lang lang, const char* title_key,
                      const QString& path, const QStringList& parts) {
    QCOMPARE(title, ui_text(lang, title_key));
    QVERIFY2(text.contains(QDir::toNativeSeparators(path)), qPrintable(text));
    for (const QString& part : parts) QVERIFY2(text.contains(part), qPrintable(text));
    if (lang != Lang::RU) {
        QVERIFY2(!has_cyrillic(title) && !has_cyrillic(text), qPrintable(title + " | " + text));
    }
}

}  // namespace

class TestTheoryDocument : public QObject {
    Q_OBJECT

    std::unique_ptr<TempResourceRoot> root;
    std::unique_ptr<MainWindow> window;

    // A main window in the language that `flag_presses` presses of the flag give.
    Lang make_window(int flag_presses) {
        window = std::make_unique<MainWindow>();
        for (int i = 0; i < flag_presses; ++i) window->toggle_language();
        return window->lang;
    }
    // Opens the theory document from the window, catching the boxes it shows, and waits for
    // any viewer it started to end.
    QList<SeenBox> open_and_catch() {
        return run_catching_boxes([&] {
            window->open_theory_pdf();
            QVERIFY(viewers_ended(*window));
        });
    }

  private slots:
    void init() {
        root = std::make_unique<TempResourceRoot>(QStringLiteral("window root \"q\" XXXXXX"));
        QVERIFY(root->isValid());
        // Small pictures keep the authors page quiet on standard output.
        for (const char* name : {"author1.jpg", "author2.jpg"})
            QVERIFY(root->write_image(name, solid_image(QSize(40, 50), Qt::darkGray)));
    }
    void cleanup() {
        window.reset();
        set_theory_viewer_command({});
        root.reset();
    }

    void missing_theory_document_data();
    void missing_theory_document();
    void viewer_receives_the_exact_path();
    void open_viewer_keeps_the_window_live();
    void failing_viewer_is_reported_data();
    void failing_viewer_is_reported();
    void viewer_that_cannot_start_is_reported_data();
    void viewer_that_cannot_start_is_reported();
    void empty_theory_document_is_reported_data();
    void empty_theory_document_is_reported();
};

void TestTheoryDocument::missing_theory_document_data() {
    QTest::addColumn<int>("flag_presses");
    QTest::newRow("russian interface") << 0;
    QTest::newRow("english interface") << 1;
    QTest::newRow("chinese interface") << 2;
}

void TestTheoryDocument::missing_theory_document() {
    QFETCH(int, flag_presses);
    window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    for (int i = 0; i < flag_presses; ++i) w.toggle_language();

    const QList<SeenBox> boxes = run_catching_boxes([&] { w.open_theory_pdf(); });

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, &w);
    const QString path = root->file(QStringLiteral("theory.pdf"));
    check_theory_box(box.title, box.text, w.lang, "theory.missing.title", path, {});
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[2], QDir::toNativeSeparators(path));
    if (w.lang == Lang::RU) {
        QCOMPARE(box.title, QStringLiteral("Файл не найден"));
        QCOMPARE(lines[0], QStringLiteral("Файл theory.pdf не найден."));
        QCOMPARE(lines[1], QStringLiteral("Искали по пути:"));
    }
    QCOMPARE(w.stack->currentWidget(), w.menu);
}

void TestTheoryDocument::viewer_receives_the_exact_path() {
#if !defined(Q_OS_LINUX)
    QSKIP("the stand-in viewer is an xdg-open shell script");
#else
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // The stand-in, found on PATH under the system's own name, records its arguments.
    const QString record = bin.filePath(QStringLiteral("argv.txt"));
    QVERIFY(!write_script(
                 bin, QStringLiteral("xdg-open"),
                 "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + QFile::encodeName(record) + "'\n")
                 .isEmpty());
    window = std::make_unique<MainWindow>();

    QList<SeenBox> boxes;
    {
        PathOverride path(bin.path());
        boxes = open_and_catch();
    }

    QVERIFY(boxes.isEmpty());
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList argv = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    QCOMPARE(argv.value(0), QStringLiteral("1"));
    QCOMPARE(argv.value(1), root->file(QStringLiteral("theory.pdf")));
    QVERIFY(argv.value(1).contains(QStringLiteral(" \"q\" ")));
#endif
}

void TestTheoryDocument::open_viewer_keeps_the_window_live() {
#if !defined(Q_OS_UNIX)
    QSKIP("the stand-in viewer is a shell script");
#else
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    // Like xdg-open without a recognised desktop: it ends only when its viewer is closed,
    // here after three seconds.
    const QString closed = bin.filePath(QStringLiteral("closed"));
    const QString viewer =
        write_script(bin, QStringLiteral("viewer"),
                     "#!/bin/sh\n/bin/sleep 3\n: > '" + QFile::encodeName(closed) + "'\n");
    QVERIFY(!viewer.isEmpty());
    set_theory_viewer_command(viewer);
    window = std::make_unique<MainWindow>();
    QVERIFY(window->sim->timer->isActive());
    QSignalSpy ticks(window->sim->timer, &QTimer::timeout);

    QList<SeenBox> boxes;
    bool open_at_return = false;
    long long step_at_return = 0;
    boxes = run_catching_boxes([&] {
        window->open_theory_pdf();
        open_at_return = !QFile::exists(closed);
        step_at_return = window->sim->system->step;
        QVERIFY(viewers_ended(*window));
    });

    QVERIFY2(open_at_return, "the window waited for the viewer to close");
    QVERIFY(QFile::exists(closed));
    QVERIFY(boxes.isEmpty());
    // The page's clock went on while the viewer was open: about 60 ticks a second, well over
    // a hundred in three seconds; the bound leaves room for a busy machine.
    QVERIFY2(ticks.size() > 60, qPrintable(QString::number(ticks.size())));
    QVERIFY(window->sim->system->step > step_at_return);
#endif
}

void TestTheoryDocument::failing_viewer_is_reported_data() {
    QTest::addColumn<QByteArray>("ending");  // the stand-in's last line
    QTest::addColumn<QByteArray>("reason");  // the key of the reason's text
    QTest::addColumn<QString>("code");       // empty: no exit code to name
    QTest::addColumn<int>("flag_presses");   // 0 Russian, 1 English, 2 Chinese
    struct Case {
        const char* name;
        QByteArray ending;
        QByteArray reason;
        QString code;
    };
    const Case cases[] = {
        {"no application for PDF (3)", "exit 3", "theory.reason.code3", "3"},
        {"the action failed (4)", "exit 4", "theory.reason.code4", "4"},
        {"a code of no documented meaning", "exit 9", "theory.reason.code_other", "9"},
        {"killed", "kill -KILL $$", "theory.reason.crashed", QString()},
    };
    for (const Case& c : cases) {
        for (int presses : {0, 1, 2}) {
            QTest::addRow("%s, %s", c.name, presses == 0 ? "ru" : presses == 1 ? "en" : "cn")
                << c.ending << c.reason << c.code << presses;
        }
    }
}

void TestTheoryDocument::failing_viewer_is_reported() {
#if !defined(Q_OS_UNIX)
    QSKIP("the stand-in viewer is a shell script");
#else
    QFETCH(QByteArray, ending);
    QFETCH(QByteArray, reason);
    QFETCH(QString, code);
    QFETCH(int, flag_presses);
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString viewer =
        write_script(bin, QStringLiteral("viewer"), "#!/bin/sh\n" + ending + "\n");
    QVERIFY(!viewer.isEmpty());
    set_theory_viewer_command(viewer);
    const Lang lang = make_window(flag_presses);

    const QList<SeenBox> boxes = open_and_catch();

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, window.get());
    // The reason in words, which command failed and how, and the file it was to open.
    QStringList parts{viewer};
    if (code.isEmpty()) {
        parts << ui_text(lang, reason.constData()).arg(viewer);
    } else {
        parts << ui_text(lang, reason.constData()) << code;
    }
    check_theory_box(box.title, box.text, lang, "theory.error.title",
                     root->file(QStringLiteral("theory.pdf")), parts);
    if (lang == Lang::RU) {
        QCOMPARE(box.title, QStringLiteral("Ошибка"));
        QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: ")),
                 qPrintable(box.text));
        if (!code.isEmpty())
            QVERIFY2(box.text.contains(QStringLiteral("завершилась с кодом ") + code),
                     qPrintable(box.text));
    }
    QCOMPARE(window->stack->currentWidget(), window->menu);
#endif
}

void TestTheoryDocument::viewer_that_cannot_start_is_reported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QByteArray>("reason");  // the key of the reason's text
    QTest::addColumn<int>("flag_presses");   // 0 Russian, 1 English, 2 Chinese
    const std::pair<const char*, const char*> cases[] = {
        {"empty PATH", "theory.reason.no_command"},
        {"missing file", "theory.reason.no_command"},
        {"bad interpreter", "theory.reason.cannot_start"},
    };
    for (const auto& [how, reason] : cases) {
        for (int presses : {0, 1, 2}) {
            QTest::addRow("%s, %s", how, presses == 0 ? "ru" : presses == 1 ? "en" : "cn")
                << QString::fromLatin1(how) << QByteArray(reason) << presses;
        }
    }
}

void TestTheoryDocument::viewer_that_cannot_start_is_reported() {
#if !defined(Q_OS_LINUX)
    QSKIP("finding no xdg-open is a Linux matter");
#else
    QFETCH(QString, how);
    QFETCH(QByteArray, reason);
    QFETCH(int, flag_presses);
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    QString command = QStringLiteral("xdg-open");
    if (how == "missing file") {
        command = bin.filePath(QStringLiteral("no-such-viewer"));
        set_theory_viewer_command(command);
    } else if (how == "bad interpreter") {
        command = write_script(bin, QStringLiteral("viewer"), "#!/no/such/interpreter\nexit 0\n");
        QVERIFY(!command.isEmpty());
        set_theory_viewer_command(command);
    }
    const Lang lang = make_window(flag_presses);

    QList<SeenBox> boxes;
    {
        PathOverride path(bin.path());
        boxes = open_and_catch();
    }

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, window.get());
    check_theory_box(box.title, box.text, lang, "theory.error.title",
                     root->file(QStringLiteral("theory.pdf")),
                     {ui_text(lang, reason.constData()).arg(command)});
    if (lang == Lang::RU) {
        QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: ")),
                 qPrintable(box.text));
    }
    // The system call's own words are no reason a reader can act on.
    QVERIFY2(!box.text.contains(QStringLiteral("execvp")), qPrintable(box.text));
#endif
}

void TestTheoryDocument::empty_theory_document_is_reported_data() {
    QTest::addColumn<int>("flag_presses");
    QTest::newRow("russian interface") << 0;
    QTest::newRow("english interface") << 1;
    QTest::newRow("chinese interface") << 2;
}

void TestTheoryDocument::empty_theory_document_is_reported() {
#if !defined(Q_OS_UNIX)
    QSKIP("the stand-in viewer is a shell script");
#else
    QFETCH(int, flag_presses);
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), ""));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString ran = bin.filePath(QStringLiteral("ran"));
    const QString viewer = write_script(bin, QStringLiteral("viewer"),
                                        "#!/bin/sh\n: > '" + QFile::encodeName(ran) + "'\n");
    QVERIFY(!viewer.isEmpty());
    set_theory_viewer_command(viewer);
    const Lang lang = make_window(flag_presses);

    const QList<SeenBox> boxes = open_and_catch();

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    check_theory_box(box.title, box.text, lang, "theory.error.title",
                     root->file(QStringLiteral("theory.pdf")),
                     {ui_text(lang, "theory.reason.empty")});
    if (lang == Lang::RU) {
        QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: файл "
                                                    "theory.pdf пуст")),
                 qPrintable(box.text));
    }
    QVERIFY2(!QFile::exists(ran), "the empty file was handed to the viewer");
#endif
}

QTEST_MAIN(TestTheoryDocument)
#include "tst_theory_document.moc"
