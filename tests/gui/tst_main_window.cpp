// Start-up settings and the main window (pages, navigation, the language cycle). The theory
// document's tests are in tst_theory_document.cpp.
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

// Checks the start-up helpers for the interface font, log filtering and plot number format, and
// then a whole MainWindow driven by clicks on its pages. The window tests share check_texts, which
// compares named labels with the string table and then scans the whole widget tree for text left
// in another language. Fonts, locale and log rules belong to the whole process, so tests that
// change them are followed by a reset, either in cleanup or in the test itself. The window is
// built only after init has written the authors' pictures into a temporary root.
Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;
using statphys::testing::solid_image;
using statphys::testing::TempResourceRoot;

namespace {

// Texts and tooltips under `root` that are the table's text in some language but not in
// `lang`: what a page forgot to translate.
QStringList foreign_texts(const QWidget* root, Lang lang) {
    // "own" holds the table's texts for the wanted language and "any" those of all languages. A
    // text that two languages share is in "own" for both and so is not reported.
    QSet<QString> own;
    QSet<QString> any;
    for (const auto& [code, table] : STRINGS) {
        for (const auto& [key, text] : table) {
            any.insert(to_qstring(text));
            if (code == lang_code(lang)) own.insert(to_qstring(text));
        }
    }
    QStringList texts;
    // findChildren searches at every depth and includes hidden widgets, so pages of the stack that
    // are not on show are checked too. The root itself is not among the results.
    for (const QLabel* w : root->findChildren<QLabel*>()) texts << w->text();
    for (const QAbstractButton* w : root->findChildren<QAbstractButton*>()) texts << w->text();
    for (const QGroupBox* w : root->findChildren<QGroupBox*>()) texts << w->title();
    for (const QComboBox* w : root->findChildren<QComboBox*>()) {
        for (int i = 0; i < w->count(); ++i) texts << w->itemText(i);
    }
    for (const QWidget* w : root->findChildren<QWidget*>()) texts << w->toolTip();
    QStringList foreign;
    for (const QString& t : texts) {
        // With EN wanted, a button still showing a Russian text is in "any" but not in "own" and
        // is reported. Text that is not in the table at all, such as a formatted number, is
        // ignored.
        if (any.contains(t) && !own.contains(t)) foreign << t;
    }
    return foreign;
}

}  // namespace

class TestMainWindow : public QObject {
    Q_OBJECT

    QFont default_font;
    // Declared before the window so that, if both are still held at the end, the window is
    // destroyed first.
    std::unique_ptr<TempResourceRoot> root;
    std::unique_ptr<MainWindow> window;

    // A failed check leaves this helper but not the test that called it, so a failure in one
    // language does not stop the later ones from being tried.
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
    // Runs once, before any test can change the application font, so the saved font is the
    // toolkit's own.
    void initTestCase() { default_font = QApplication::font(); }
    void init() {
        // The name has spaces and double quotes in it, so that loading resources is tried with
        // such characters in the path.
        root = std::make_unique<TempResourceRoot>(QStringLiteral("window root \"q\" XXXXXX"));
        QVERIFY(root->isValid());
        // Small pictures keep the authors page quiet on standard output.
        for (const char* name : {"author1.jpg", "author2.jpg"})
            QVERIFY(root->write_image(name, solid_image(QSize(40, 50), Qt::darkGray)));
    }
    void cleanup() {
        window.reset();
        root.reset();
        // apply_interface_font changes the font of the whole application; without this the next
        // row would take the previous row's font for the default.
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
    // The installed list names Arial first, yet YaHei is expected: the order of preference
    // decides, not the order in which fonts are listed.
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
    // Takes the place of the system's font lookup, so the outcome does not depend on the machine's
    // fonts, and records each family asked for.
    const auto exact_match = [&](const QString& family) {
        asked << family;
        return installed.contains(family);
    };
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    const std::optional<QString> result = apply_interface_font(*app, exact_match);
    if (chosen.isEmpty()) {
        QVERIFY(!result);
        // When nothing matches, both family and size must stay as they were, not just the returned
        // value be empty.
        QCOMPARE(QApplication::font().family(), default_font.family());
        QCOMPARE(QApplication::font().pointSizeF(), default_font.pointSizeF());
    } else {
        QCOMPARE(result.value_or(QString()), chosen);
        // QFont::family() gives the requested name, so this holds even where the font is not
        // really installed.
        QCOMPARE(QApplication::font().family(), chosen);
        QCOMPARE(QApplication::font().pointSize(), 11);
        // The search stops at the first match.
        QCOMPARE(asked.last(), chosen);
    }
}

void TestMainWindow::plotting_messages_limited() {
    QLoggingCategory::setFilterRules(plotting_log_rules());
    // The default category is the one plain qDebug() and qWarning() write to; debug and info are
    // cut while warnings still come through.
    const QLoggingCategory& plotting = *QLoggingCategory::defaultCategory();
    QVERIFY(!plotting.isDebugEnabled());
    QVERIFY(!plotting.isInfoEnabled());
    QVERIFY(plotting.isWarningEnabled());
    QVERIFY(plotting.isCriticalEnabled());
    // A category takes on the current filter rules when it is constructed, so these objects must
    // be created after setFilterRules.
    for (const char* name : {"qt.qpa.fonts", "qt.text.font.db", "qt.text.font.match"}) {
        const QLoggingCategory fonts(name);
        QVERIFY2(!fonts.isWarningEnabled() && !fonts.isCriticalEnabled(), name);
    }
    // An unrelated Qt category must keep its warnings, which shows that the rules do not silence
    // more than the font messages.
    const QLoggingCategory other("qt.widgets.gestures");
    QVERIFY(other.isWarningEnabled());
    // Empty rules remove the filter, so later tests log as usual.
    QLoggingCategory::setFilterRules({});
}

void TestMainWindow::plot_axes_use_ascii_minus() {
    const QLocale saved;
    // A locale whose own minus sign is U+2212 and whose digits are grouped.
    QLocale::setDefault(QLocale(QLocale::Swedish, QLocale::Sweden));
    const auto tick_labels = [](QCustomPlot& plot) {
        // The range gives negative labels of five digits, which show both the minus sign and any
        // digit grouping. The labels are read after replot(), which generates them.
        plot.xAxis->setRange(-20000, 20000);
        plot.resize(600, 400);
        plot.show();
        plot.replot();
        return plot.xAxis->tickVectorLabels().join(QLatin1Char(' '));
    };
    // The control: before the defaults are installed, the Swedish minus must appear. Without this,
    // the check on the second plot could pass merely because the locale had no effect.
    QCustomPlot plain;
    const QString plain_labels = tick_labels(plain);
    QVERIFY2(plain_labels.contains(QChar(0x2212)), qPrintable(plain_labels));

    install_plot_defaults(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // A new plot is made after the defaults are installed, since the first was constructed without
    // them.
    QCustomPlot plot;
    const QString labels = tick_labels(plot);
    // Locale and rules are put back before the last two checks, because a failed QVERIFY2 returns
    // at once and would skip anything after it.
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
    // The window is never shown here; the full-screen state must already be set by its
    // constructor.
    QVERIFY(w.windowState().testFlag(Qt::WindowFullScreen));
    check_texts(Lang::RU);
}

void TestMainWindow::language_cycle_reaches_every_page() {
    window = std::make_unique<MainWindow>();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    // A new window starts in Russian, so three clicks go through English and Chinese and back to
    // the start. The menu must stay the current page throughout.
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
    // Kept so that the second visit can be compared by address: a page made anew would be a
    // different object.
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
    // Moving between the pages must not have added any to the stack.
    QCOMPARE(w.stack->count(), 3);
}

// The application object made here is the one the font and plot tests obtain through
// QCoreApplication::instance().
QTEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
