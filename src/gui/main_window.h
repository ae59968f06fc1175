// The one top-level window: the page stack (menu, simulation, authors), navigation between
// the pages, the current interface language and the theory document.
#pragma once

#include <QMainWindow>

#include "config/strings.h"

class QStackedWidget;
class QTranslator;

namespace statphys {

class MainMenuWidget;
class SimulationWidget;
class AuthorsWidget;

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    void show_menu();
    void show_sim();
    void show_authors();
    // Russian -> English -> Chinese -> Russian, then apply_language.
    void toggle_language();
    // Retitles the window and passes the language to every page.
    void apply_language();
    // Hands theory.pdf under the resource root to the system's viewer without waiting for it:
    // the window stays live while the viewer command runs. A missing or empty file, a viewer
    // command that is missing or cannot be started, and one that ends with a failure are
    // reported in a message box.
    void open_theory_pdf();
    // F11: leaves full screen for a maximised window, or goes back to full screen.
    void toggle_full_screen();
    // Sizes every page for the free area of the screen the window is on.
    void fit_pages_to_screen();

    // The only owner of the current language; pages ask for it through their get_lang_cb.
    Lang lang = Lang::RU;
    QStackedWidget* stack = nullptr;  // 0 menu, 1 simulation, 2 authors
    MainMenuWidget* menu = nullptr;
    SimulationWidget* sim = nullptr;
    AuthorsWidget* authors = nullptr;
    // The toolkit's own texts (standard buttons of message boxes and dialogs) in the
    // interface language; none is installed for English, the toolkit's own language.
    QTranslator* toolkit_translator = nullptr;

  protected:
    bool event(QEvent* event) override;

  private:
    void _apply_toolkit_translation();
    void _start_theory_viewer(const QString& path);
    void _report_theory_error(const QString& reason, const QString& path);
};

// Replaces the command that opens the theory document on systems other than Windows ("open"
// on macOS, "xdg-open" elsewhere) and on Windows replaces the shell: a program name found on
// PATH, or a path. An empty text returns to the system's own. Set by tests, which play viewers
// that stay open or fail; the program itself never sets it.
void set_theory_viewer_command(const QString& program);

}  // namespace statphys
