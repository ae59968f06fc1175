// The start page: the program's title, the start, theory, authors and exit buttons, two logos
// and the flag button that cycles the interface language.
#pragma once

#include <QIcon>
#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <functional>

#include "config/strings.h"

class QLabel;
class QPushButton;

namespace statphys {

class MainMenuWidget : public QWidget {
    Q_OBJECT
  public:
    // `authors_cb` and `theory_cb` may be empty; their buttons then do not exist.
    MainMenuWidget(QWidget* parent, std::function<void()> start_cb,
                   std::function<void()> lang_toggle_cb, std::function<Lang()> get_lang_cb,
                   std::function<void()> authors_cb = {}, std::function<void()> theory_cb = {});

    // Sets every text and the flag of the button for `lang`.
    void update_language(Lang lang);

    // The prepared picture of images/<file_name> (near-white made transparent, shrunk into
    // `box`), or a null pixmap. Silent on failure.
    QPixmap _load_logo_pixmap(const QString& file_name, QSize box = QSize(180, 180)) const;
    // An icon of images/<file_name> shrunk into `box`, or a null icon. Silent on failure.
    QIcon _load_img_icon(const QString& file_name, QSize box = QSize(32, 22)) const;

    std::function<void()> start_cb;
    std::function<void()> lang_toggle_cb;
    std::function<Lang()> get_lang_cb;
    std::function<void()> authors_cb;
    std::function<void()> theory_cb;

    QPushButton* btn_flag = nullptr;
    QLabel* lbl_title = nullptr;
    QLabel* lbl_subtitle = nullptr;
    QPushButton* btn_start = nullptr;
    QPushButton* btn_exit = nullptr;
    QPushButton* btn_theory = nullptr;   // only with theory_cb
    QPushButton* btn_authors = nullptr;  // only with authors_cb

    // Sizes the page for a screen whose free area is `available`: as built where it fits;
    // on a small screen narrower margins, smaller logos and, if still needed, smaller type,
    // so that the title, the subtitle and every button are on screen and apart.
    void fit_to_screen(QSize available);

  private:
    void _build_ui();
    void _apply_sizes(double scale, int margin, int logo);
    QLabel* _make_logo_label(const QPixmap& pixmap);
};

}  // namespace statphys
