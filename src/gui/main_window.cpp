#include "gui/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTranslator>
#include <QWindow>

#include "gui/resources.h"
#include "gui/ui_text.h"
#include "gui/widgets/authors.h"
#include "gui/widgets/main_menu.h"
#include "gui/widgets/simulation.h"

#if defined(Q_OS_WIN)
#include <qt_windows.h>
#include <shellapi.h>
#endif

namespace statphys {

namespace {

// Set by tests only (set_theory_viewer_command).
QString viewer_override;

#if defined(Q_OS_WIN)
// Opens `path` with the application that Windows associates with it. The shell returns as
// soon as the application has been launched. Returns false with the system's own error text
// when nothing could be launched.
bool shell_open(const QString& path, QString* error) {
    const std::wstring file = QDir::toNativeSeparators(path).toStdWString();
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_FLAG_NO_UI;
    info.lpFile = file.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info)) {
        *error = qt_error_string(static_cast<int>(GetLastError()));
        return false;
    }
    return true;
}
#endif

QString viewer_command() {
    if (!viewer_override.isEmpty()) return viewer_override;
#if defined(Q_OS_MACOS)
    return QStringLiteral("open");
#else
    return QStringLiteral("xdg-open");
#endif
}

// The program file behind `command`: a path as it stands when it names an executable file, a
// bare name looked up on PATH; empty when there is none.
QString find_viewer(const QString& command) {
    if (command.contains(QLatin1Char('/'))) {
        const QFileInfo info(command);
        return info.isFile() && info.isExecutable() ? info.absoluteFilePath() : QString();
    }
    return QStandardPaths::findExecutable(command);
}

// The plain reason behind a failing exit code. The codes are those that xdg-open documents;
// macOS's open ends with 1 on any failure, which the last line covers.
QString viewer_failure_reason(Lang lang, int exit_code) {
    switch (exit_code) {
        case 1:
            return ui_text(lang, "theory.reason.code1");
        case 2:
            return ui_text(lang, "theory.reason.code2");
        case 3:
            return ui_text(lang, "theory.reason.code3");
        case 4:
            return ui_text(lang, "theory.reason.code4");
        default:
            return ui_text(lang, "theory.reason.code_other");
    }
}

// A modal box over `parent`. Plain text, so that a path is shown exactly as it is.
void show_box(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text) {
    QMessageBox box(icon, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent) {
    lang = Lang::RU;
    stack = new QStackedWidget(this);
    setCentralWidget(stack);

    const auto get_lang_cb = [this] { return lang; };
    menu = new MainMenuWidget(
        this, [this] { show_sim(); }, [this] { toggle_language(); }, get_lang_cb,
        [this] { show_authors(); }, [this] { open_theory_pdf(); });
    sim = new SimulationWidget(
        this, [this] { show_menu(); }, get_lang_cb);
    authors = new AuthorsWidget(
        this, [this] { show_menu(); }, get_lang_cb);

    stack->addWidget(menu);
    stack->addWidget(sim);
    stack->addWidget(authors);

    setWindowTitle(ui_text(lang, "app.title"));
    show_menu();
    apply_language();
    fit_pages_to_screen();
    setWindowState(windowState() | Qt::WindowFullScreen);

    auto* full_screen_key = new QShortcut(QKeySequence(Qt::Key_F11), this);
    full_screen_key->setContext(Qt::ApplicationShortcut);
    connect(full_screen_key, &QShortcut::activated, this, [this] { toggle_full_screen(); });
}

bool MainWindow::event(QEvent* e) {
    // The pages' sizes follow the screen: at the first show (the window may have been
    // placed on a screen since it was built) and whenever it moves to another one.
    if (e->type() == QEvent::Show) {
        fit_pages_to_screen();
        if (QWindow* handle = windowHandle()) {
            connect(handle, &QWindow::screenChanged, this, &MainWindow::fit_pages_to_screen,
                    Qt::UniqueConnection);
        }
    }
    return QMainWindow::event(e);
}

void MainWindow::fit_pages_to_screen() {
    QScreen* s = screen();
    if (s == nullptr) return;
    // A full-screen window has the whole screen; otherwise leave room for the desktop's
    // panels.
    const QSize available = s->availableGeometry().size();
    menu->fit_to_screen(available);
    sim->fit_to_screen(available);
    authors->fit_to_screen(available);
}

void MainWindow::toggle_full_screen() {
    if (isFullScreen()) {
        setWindowState((windowState() & ~Qt::WindowFullScreen) | Qt::WindowMaximized);
    } else {
        setWindowState(windowState() | Qt::WindowFullScreen);
    }
}

void MainWindow::show_menu() {
    stack->setCurrentWidget(menu);
}

void MainWindow::show_sim() {
    stack->setCurrentWidget(sim);
}

void MainWindow::show_authors() {
    stack->setCurrentWidget(authors);
}

void MainWindow::toggle_language() {
    if (lang == Lang::RU) {
        lang = Lang::EN;
    } else if (lang == Lang::EN) {
        lang = Lang::CN;
    } else {
        lang = Lang::RU;
    }
    apply_language();
    // Texts of another length. The simulation page is measured again only where they no
    // longer fit: its buttons and columns stay where they are through a change of language.
    if (QScreen* s = screen()) {
        const QSize available = s->availableGeometry().size();
        menu->fit_to_screen(available);
        sim->refit_if_needed(available);
        authors->fit_to_screen(available);
    }
}

void MainWindow::_apply_toolkit_translation() {
    if (toolkit_translator != nullptr) {
        QCoreApplication::removeTranslator(toolkit_translator);
        delete toolkit_translator;
        toolkit_translator = nullptr;
    }
    const char* file = lang == Lang::RU ? "qtbase_ru" : lang == Lang::CN ? "qtbase_zh_CN" : nullptr;
    if (file == nullptr) return;
    auto* t = new QTranslator(this);
    // Missing translation files leave the toolkit's English; nothing else depends on them.
    if (t->load(QLatin1String(file), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        toolkit_translator = t;
    } else {
        delete t;
    }
}

void MainWindow::apply_language() {
    _apply_toolkit_translation();
    setWindowTitle(ui_text(lang, "app.title"));
    menu->update_language(lang);
    sim->update_language(lang);
    authors->update_language(lang);
}

MainWindow::~MainWindow() {
    // A viewer command still running (xdg-open stays until the viewer it started is closed)
    // is ended quietly: nobody is left to read its report. A viewer that it started as a child
    // of its own lives on.
    for (QProcess* viewer : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        viewer->disconnect(this);
        viewer->kill();
        viewer->waitForFinished(1000);
    }
}

void MainWindow::open_theory_pdf() {
    // The boxes speak the interface language, and name the file they are about in full.
    const QString path = resource_path(QStringLiteral("theory.pdf"));
    const QFileInfo info(path);
    if (!info.exists()) {
        show_box(this, QMessageBox::Warning, ui_text(lang, "theory.missing.title"),
                 ui_text(lang, "theory.missing.text").arg(QDir::toNativeSeparators(path)));
        return;
    }
    // An empty file would only make the viewer fail with a message of its own, or show a
    // blank window.
    if (info.isFile() && info.size() == 0) {
        _report_theory_error(ui_text(lang, "theory.reason.empty"), path);
        return;
    }
#if defined(Q_OS_WIN)
    if (viewer_override.isEmpty()) {
        QString error;
        if (!shell_open(path, &error)) _report_theory_error(error, path);
        return;
    }
#endif
    _start_theory_viewer(path);
}

void MainWindow::_start_theory_viewer(const QString& path) {
    const QString command = viewer_command();
    const QString program = find_viewer(command);
    if (program.isEmpty()) {
        _report_theory_error(ui_text(lang, "theory.reason.no_command").arg(command), path);
        return;
    }
    // Not waited for: xdg-open without a recognised desktop runs the viewer in the foreground
    // and ends only when the document is closed, and the window must go on living meanwhile.
    // The process belongs to the window and removes itself once it has ended.
    auto* viewer = new QProcess(this);
    // The viewer must not inherit pipes that close under it, and whatever it prints is not
    // ours to show.
    viewer->setStandardInputFile(QProcess::nullDevice());
    viewer->setStandardOutputFile(QProcess::nullDevice());
    viewer->setStandardErrorFile(QProcess::nullDevice());
    // The reasons are worded when the viewer has ended, in the language shown by then.
    connect(viewer, &QProcess::errorOccurred, this,
            [this, viewer, command, path](QProcess::ProcessError error) {
                // A crash is reported when the process has finished.
                if (error != QProcess::FailedToStart) return;
                viewer->deleteLater();
                // The file was found, so the system refused to run it (no permission, a
                // missing interpreter); its own text names only the system call.
                _report_theory_error(ui_text(lang, "theory.reason.cannot_start").arg(command),
                                     path);
            });
    connect(viewer, &QProcess::finished, this,
            [this, viewer, command, path](int exit_code, QProcess::ExitStatus status) {
                viewer->deleteLater();
                if (status == QProcess::CrashExit) {
                    _report_theory_error(ui_text(lang, "theory.reason.crashed").arg(command),
                                         path);
                } else if (exit_code != 0) {
                    // One substitution pass, so that a % in the command's path stays as it is.
                    _report_theory_error(ui_text(lang, "theory.reason.exit_code")
                                             .arg(viewer_failure_reason(lang, exit_code), command,
                                                  QString::number(exit_code)),
                                         path);
                }
            });
    // The path goes to the program as one argument, never through a command shell, so blanks
    // and quotes in it are harmless.
    viewer->start(program, {path});
}

void MainWindow::_report_theory_error(const QString& reason, const QString& path) {
    // One substitution pass: a % in the reason (a command's path) is not taken for a marker.
    show_box(this, QMessageBox::Critical, ui_text(lang, "theory.error.title"),
             ui_text(lang, "theory.error.text").arg(reason, QDir::toNativeSeparators(path)));
}

void set_theory_viewer_command(const QString& program) {
    viewer_override = program;
}

}  // namespace statphys
