#include "gui/main_window.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QScreen>
#include <QShortcut>
#include <QStackedWidget>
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
#else
#include <QProcess>
#endif

namespace statphys {

namespace {

// Opens `path` with the desktop's default application for it. The path goes to the system as
// one argument, never through a command shell, so blanks and quotes in it are harmless.
// Returns false with the system's own error text when the viewer could not be started.
bool open_with_default_viewer(const QString& path, QString* error) {
#if defined(Q_OS_WIN)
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
#else
#if defined(Q_OS_MACOS)
    const QString viewer = QStringLiteral("open");
#else
    const QString viewer = QStringLiteral("xdg-open");
#endif
    QProcess process;
    // The viewer may outlive this call; it must not inherit pipes that close under it, and
    // whatever it prints is not ours to show.
    process.setStandardInputFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(viewer, {path});
    if (!process.waitForStarted(-1)) {
        *error = process.errorString();
        return false;
    }
    process.waitForFinished(-1);
    return true;
#endif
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

void MainWindow::open_theory_pdf() {
    // The boxes speak Russian in every interface language.
    const QString path = resource_path(QStringLiteral("theory.pdf"));
    if (!QFileInfo::exists(path)) {
        show_box(this, QMessageBox::Warning, QStringLiteral("Файл не найден"),
                 QStringLiteral("Файл theory.pdf не найден.\nИскали по пути:\n") +
                     QDir::toNativeSeparators(path));
        return;
    }
    QString error;
    if (!open_with_default_viewer(path, &error)) {
        show_box(this, QMessageBox::Critical, QStringLiteral("Ошибка"),
                 QStringLiteral("Не удалось открыть файл теории: ") + error);
    }
}

}  // namespace statphys
