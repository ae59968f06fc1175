#include "gui/main_window.h"

#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QStackedWidget>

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
    setWindowState(windowState() | Qt::WindowFullScreen);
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

void MainWindow::apply_language() {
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
