// Start-up settings, the main window (pages, navigation, the language cycle) and the theory
// document.
#include <qcustomplot.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QProcess>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>
#include <QtTest>
#include <memory>

#include "config/strings.h"
#include "gui/app_setup.h"
#include "gui/main_window.h"
#include "gui/resources.h"
#include "gui/ui_text.h"
#include "gui/widgets/authors.h"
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

// Texts under `root` that are the table's text in some language but not in `lang`: what a
// page forgot to translate.
QStringList foreign_texts(const QWidget* root, Lang lang) {
    QSet<QString> own;
    QSet<QString> any;
    for (const auto& [code, table] : STRINGS) {
        for (const auto& [key, text] : table) {
            any.insert(to_qstring(text));
            if (code == lang_code(lang)) own.insert(to_qstring(text));
        }
    }
    QStringList texts;
    for (const QLabel* w : root->findChildren<QLabel*>()) texts << w->text();
    for (const QAbstractButton* w : root->findChildren<QAbstractButton*>()) texts << w->text();
    for (const QGroupBox* w : root->findChildren<QGroupBox*>()) texts << w->title();
    for (const QComboBox* w : root->findChildren<QComboBox*>()) {
        for (int i = 0; i < w->count(); ++i) texts << w->itemText(i);
    }
    QStringList foreign;
    for (const QString& t : texts) {
        if (any.contains(t) && !own.contains(t)) foreign << t;
    }
    return foreign;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QFont default_font;
    std::unique_ptr<TempResourceRoot> root;
    std::unique_ptr<MainWindow> window;

    void check_texts(Lang lang) {
        MainWindow& w = *window;
        QCOMPARE(w.lang, lang);
        QCOMPARE(w.windowTitle(), ui_text(lang, "app.title"));
        QCOMPARE(w.menu->lbl_title->text(), ui_text(lang, "menu.title"));
        QCOMPARE(w.menu->lbl_subtitle->text(), ui_text(lang, "menu.subtitle"));
        QCOMPARE(w.menu->btn_start->text(), ui_text(lang, "menu.start"));
        QCOMPARE(w.menu->btn_theory->text(), ui_text(lang, "menu.theory"));
        QCOMPARE(w.menu->btn_authors->text(), ui_text(lang, "menu.authors"));
        QCOMPARE(w.menu->btn_exit->text(), ui_text(lang, "menu.exit"));
        QCOMPARE(w.authors->title_label->text(), ui_text(lang, "authors.title"));
        QCOMPARE(w.authors->name1_label->text(), ui_text(lang, "authors.name1"));
        QCOMPARE(w.authors->name2_label->text(), ui_text(lang, "authors.name2"));
        QCOMPARE(w.authors->boss_label->text(), ui_text(lang, "boss"));
        QCOMPARE(w.authors->back_btn->text(), ui_text(lang, "authors.back"));
        // Every page, the simulation page included, shows no text of another language.
        const QStringList foreign = foreign_texts(&w, lang);
        QVERIFY2(foreign.isEmpty(), qPrintable(foreign.join(QStringLiteral(" | "))));
        // The pages ask the window for the language at the time they call.
        QCOMPARE(w.menu->get_lang_cb(), lang);
    }

  private slots:
    void initTestCase() { default_font = QApplication::font(); }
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
        QApplication::setFont(default_font);
    }

    // start-up
    void interface_font_data();
    void interface_font();
    void plotting_messages_limited();
    void plot_axes_use_ascii_minus();

    // the window
    void starts_on_the_menu_in_russian_full_screen();
    void language_cycle_reaches_every_page();
    void pages_switch_and_come_back();

    // the theory document
    void missing_theory_document_data();
    void missing_theory_document();
    void viewer_receives_the_exact_path();
    void open_viewer_keeps_the_window_live();
    void failing_viewer_is_reported_data();
    void failing_viewer_is_reported();
    void viewer_that_cannot_start_is_reported_data();
    void viewer_that_cannot_start_is_reported();
    void empty_theory_document_is_reported();
};

// --------------------------------------------------------------------------- start-up

void TestMainWindow::interface_font_data() {
    QTest::addColumn<QStringList>("installed");
    QTest::addColumn<QString>("chosen");  // empty: the toolkit's default stays
    QTest::newRow("none of the four")
        << QStringList{"DejaVu Sans", "Liberation Serif"} << QString();
    QTest::newRow("no fonts at all") << QStringList{} << QString();
    QTest::newRow("Noto and Arial, no YaHei")
        << QStringList{"Arial", "Noto Sans CJK SC"} << "Noto Sans CJK SC";
    QTest::newRow("all four") << QStringList{"Arial", "SimSun", "Noto Sans CJK SC",
                                             "Microsoft YaHei"}
                              << "Microsoft YaHei";
    QTest::newRow("SimSun and Arial") << QStringList{"Arial", "SimSun"} << "SimSun";
    QTest::newRow("only Arial") << QStringList{"Arial"} << "Arial";
}

void TestMainWindow::interface_font() {
    QFETCH(QStringList, installed);
    QFETCH(QString, chosen);
    QStringList asked;
    const auto exact_match = [&](const QString& family) {
        asked << family;
        return installed.contains(family);
    };
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const std::optional<QString> result = apply_interface_font(*app, exact_match);
    if (chosen.isEmpty()) {
        QVERIFY(!result);
        QCOMPARE(QApplication::font().family(), default_font.family());
        QCOMPARE(QApplication::font().pointSizeF(), default_font.pointSizeF());
    } else {
        QCOMPARE(result.value_or(QString()), chosen);
        QCOMPARE(QApplication::font().family(), chosen);
        QCOMPARE(QApplication::font().pointSize(), 11);
        // The search stops at the first match.
        QCOMPARE(asked.last(), chosen);
    }
}

void TestMainWindow::plotting_messages_limited() {
    QLoggingCategory::setFilterRules(plotting_log_rules());
    const QLoggingCategory& plotting = *QLoggingCategory::defaultCategory();
    QVERIFY(!plotting.isDebugEnabled());
    QVERIFY(!plotting.isInfoEnabled());
    QVERIFY(plotting.isWarningEnabled());
    QVERIFY(plotting.isCriticalEnabled());
    for (const char* name : {"qt.qpa.fonts", "qt.text.font.db", "qt.text.font.match"}) {
        const QLoggingCategory fonts(name);
        QVERIFY2(!fonts.isWarningEnabled() && !fonts.isCriticalEnabled(), name);
    }
    const QLoggingCategory other("qt.widgets.gestures");
    QVERIFY(other.isWarningEnabled());
    QLoggingCategory::setFilterRules({});
}

void TestMainWindow::plot_axes_use_ascii_minus() {
    const QLocale saved;
    // A locale whose own minus sign is U+2212 and whose digits are grouped.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const auto tick_labels = [](QCustomPlot& plot) {
        plot.xAxis->setRange(-20000, 20000);
        plot.resize(600, 400);
        plot.show();
        plot.replot();
        return plot.xAxis->tickVectorLabels().join(QLatin1Char(' '));
    };
    QCustomPlot plain;
    const QString plain_labels = tick_labels(plain);
    QVERIFY2(plain_labels.contains(QChar(0x2212)), qPrintable(plain_labels));

    install_plot_defaults(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QCustomPlot plot;
    const QString labels = tick_labels(plot);
    QLocale::setDefault(saved);
    QLoggingCategory::setFilterRules({});
    QVERIFY2(!labels.contains(QChar(0x2212)), qPrintable(labels));
    QVERIFY2(labels.contains(QStringLiteral("-20000")), qPrintable(labels));
}

// --------------------------------------------------------------------------- the window

void TestMainWindow::starts_on_the_menu_in_russian_full_screen() {
    window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    QCOMPARE(w.centralWidget(), w.stack);
    QCOMPARE(w.stack->count(), 3);
    QCOMPARE(w.stack->widget(0), w.menu);
    QCOMPARE(w.stack->widget(1), w.sim);
    QCOMPARE(w.stack->widget(2), w.authors);
    QCOMPARE(w.stack->currentWidget(), w.menu);
    QVERIFY(w.windowState().testFlag(Qt::WindowFullScreen));
    check_texts(Lang::RU);
}

void TestMainWindow::language_cycle_reaches_every_page() {
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    for (Lang expected : {Lang::EN, Lang::CN, Lang::RU}) {
        QTest::mouseClick(window->menu->btn_flag, Qt::LeftButton);
        check_texts(expected);
        QCOMPARE(window->stack->currentWidget(), window->menu);
    }
}

void TestMainWindow::pages_switch_and_come_back() {
    window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QTest::mouseClick(w.menu->btn_start, Qt::LeftButton);
    QCOMPARE(w.stack->currentWidget(), w.sim);
    SimulationWidget* sim = w.sim;
    w.show_menu();
    QCOMPARE(w.stack->currentWidget(), w.menu);
    QTest::mouseClick(w.menu->btn_start, Qt::LeftButton);
    QCOMPARE(w.stack->currentWidget(), sim);  // the same page, not a new one

    w.show_menu();
    QTest::mouseClick(w.menu->btn_authors, Qt::LeftButton);
    QCOMPARE(w.stack->currentWidget(), w.authors);
    QTest::mouseClick(w.authors->back_btn, Qt::LeftButton);
    QCOMPARE(w.stack->currentWidget(), w.menu);
    QCOMPARE(w.stack->count(), 3);
}

// --------------------------------------------------------------------------- theory document

void TestMainWindow::missing_theory_document_data() {
    QTest::addColumn<int>("flag_presses");
    QTest::newRow("russian interface") << 0;
    QTest::newRow("english interface") << 1;
    QTest::newRow("chinese interface") << 2;
}

void TestMainWindow::missing_theory_document() {
    QFETCH(int, flag_presses);
    window = std::make_unique<MainWindow>();
    MainWindow& w = *window;
    for (int i = 0; i < flag_presses; ++i) w.toggle_language();

    const QList<SeenBox> boxes = run_catching_boxes([&] { w.open_theory_pdf(); });

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Warning);
    QCOMPARE(box.parent, &w);
    QCOMPARE(box.title, QStringLiteral("Файл не найден"));
    const QStringList lines = box.text.split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 3);
    QCOMPARE(lines[0], QStringLiteral("Файл theory.pdf не найден."));
    QCOMPARE(lines[1], QStringLiteral("Искали по пути:"));
    QCOMPARE(lines[2], QDir::toNativeSeparators(root->file(QStringLiteral("theory.pdf"))));
    QCOMPARE(w.stack->currentWidget(), w.menu);
}

void TestMainWindow::viewer_receives_the_exact_path() {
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
        boxes = run_catching_boxes([&] {
            window->open_theory_pdf();
            QVERIFY(viewers_ended(*window));
        });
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

void TestMainWindow::open_viewer_keeps_the_window_live() {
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

void TestMainWindow::failing_viewer_is_reported_data() {
    QTest::addColumn<QByteArray>("ending");  // the stand-in's last line
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("code");  // empty: no exit code to name
    QTest::newRow("no application for PDF (3)")
        << QByteArray("exit 3") << "в системе нет приложения для просмотра PDF"
        << "завершилась с кодом 3";
    QTest::newRow("the action failed (4)")
        << QByteArray("exit 4") << "приложение для просмотра PDF не смогло открыть файл"
        << "завершилась с кодом 4";
    QTest::newRow("a code of no documented meaning")
        << QByteArray("exit 9") << "программа просмотра сообщила об ошибке"
        << "завершилась с кодом 9";
    QTest::newRow("killed") << QByteArray("kill -KILL $$") << "завершилась аварийно" << QString();
}

void TestMainWindow::failing_viewer_is_reported() {
#if !defined(Q_OS_UNIX)
    QSKIP("the stand-in viewer is a shell script");
#else
    QFETCH(QByteArray, ending);
    QFETCH(QString, reason);
    QFETCH(QString, code);
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString viewer =
        write_script(bin, QStringLiteral("viewer"), "#!/bin/sh\n" + ending + "\n");
    QVERIFY(!viewer.isEmpty());
    set_theory_viewer_command(viewer);
    window = std::make_unique<MainWindow>();
    window->toggle_language();  // the box stays Russian in English too

    const QList<SeenBox> boxes = run_catching_boxes([&] {
        window->open_theory_pdf();
        QVERIFY(viewers_ended(*window));
    });

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, window.get());
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: ")),
             qPrintable(box.text));
    QVERIFY2(box.text.contains(reason), qPrintable(box.text));
    if (!code.isEmpty()) QVERIFY2(box.text.contains(code), qPrintable(box.text));
    QVERIFY2(box.text.contains(viewer), qPrintable(box.text));  // which command failed
    QCOMPARE(window->stack->currentWidget(), window->menu);
#endif
}

void TestMainWindow::viewer_that_cannot_start_is_reported_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("reason");
    QTest::newRow("no xdg-open on PATH") << "empty PATH"
                                         << "не найдена команда xdg-open";
    QTest::newRow("named viewer missing") << "missing file"
                                          << "не найдена команда ";
    QTest::newRow("viewer that cannot be run") << "bad interpreter"
                                               << "не удалось запустить команду ";
}

void TestMainWindow::viewer_that_cannot_start_is_reported() {
#if !defined(Q_OS_LINUX)
    QSKIP("finding no xdg-open is a Linux matter");
#else
    QFETCH(QString, how);
    QFETCH(QString, reason);
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), "%PDF-1.4\n"));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    if (how == "missing file") {
        set_theory_viewer_command(bin.filePath(QStringLiteral("no-such-viewer")));
    } else if (how == "bad interpreter") {
        const QString viewer =
            write_script(bin, QStringLiteral("viewer"), "#!/no/such/interpreter\nexit 0\n");
        QVERIFY(!viewer.isEmpty());
        set_theory_viewer_command(viewer);
    }
    window = std::make_unique<MainWindow>();
    window->toggle_language();  // the box stays Russian in English too

    QList<SeenBox> boxes;
    {
        PathOverride path(bin.path());
        boxes = run_catching_boxes([&] {
            window->open_theory_pdf();
            QVERIFY(viewers_ended(*window));
        });
    }

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.parent, window.get());
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: ") + reason),
             qPrintable(box.text));
    // The system call's own words are no reason a reader can act on.
    QVERIFY2(!box.text.contains(QStringLiteral("execvp")), qPrintable(box.text));
#endif
}

void TestMainWindow::empty_theory_document_is_reported() {
#if !defined(Q_OS_UNIX)
    QSKIP("the stand-in viewer is a shell script");
#else
    QVERIFY(root->write_bytes(QStringLiteral("theory.pdf"), ""));
    QTemporaryDir bin;
    QVERIFY(bin.isValid());
    const QString ran = bin.filePath(QStringLiteral("ran"));
    const QString viewer = write_script(bin, QStringLiteral("viewer"),
                                        "#!/bin/sh\n: > '" + QFile::encodeName(ran) + "'\n");
    QVERIFY(!viewer.isEmpty());
    set_theory_viewer_command(viewer);
    window = std::make_unique<MainWindow>();

    const QList<SeenBox> boxes = run_catching_boxes([&] {
        window->open_theory_pdf();
        QVERIFY(viewers_ended(*window));
    });

    QCOMPARE(boxes.size(), 1);
    const SeenBox& box = boxes.first();
    QCOMPARE(box.icon, QMessageBox::Critical);
    QCOMPARE(box.title, QStringLiteral("Ошибка"));
    QVERIFY2(box.text.startsWith(QStringLiteral("Не удалось открыть файл теории: файл "
                                                "theory.pdf пуст")),
             qPrintable(box.text));
    QVERIFY(box.text.contains(QDir::toNativeSeparators(root->file(QStringLiteral("theory.pdf")))));
    QVERIFY2(!QFile::exists(ran), "the empty file was handed to the viewer");
#endif
}

QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
