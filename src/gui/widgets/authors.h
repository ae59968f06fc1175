// The authors page: the team's title, two cards with each author's name and picture, the
// supervisor line and the way back to the menu.
#pragma once

#include <QPixmap>
#include <QSize>
#include <QWidget>
#include <functional>

#include "config/strings.h"

class QLabel;
class QPushButton;
class QHBoxLayout;

namespace statphys {

class AuthorsWidget : public QWidget {
    Q_OBJECT
  public:
    AuthorsWidget(QWidget* parent, std::function<void()> back_cb,
                  std::function<Lang()> get_lang_cb);

    // Sets the five texts of the page for `lang`.
    void update_language(Lang lang);

    // The prepared picture of images/<file_name> (near-white made transparent, shrunk into
    // `box`), or a null pixmap; a failure is written as one line on standard output.
    QPixmap _load_sticker(const QString& file_name, QSize box = QSize(420, 420)) const;

    std::function<void()> back_cb;
    std::function<Lang()> get_lang_cb;

    QLabel* title_label = nullptr;
    QLabel* name1_label = nullptr;
    QLabel* name2_label = nullptr;
    QLabel* boss_label = nullptr;
    QPushButton* back_btn = nullptr;

    // Sizes the page for a screen whose free area is `available`: the photographs are shown at
    // 400 × 500 where the screen has the room, smaller (same proportions) where it has not, so
    // that the whole page is on screen.
    void fit_to_screen(QSize available);

  private:
    void _build_ui();
    QLabel* _add_card(QHBoxLayout* row, int index, const QString& jpg, const QString& png);
};

}  // namespace statphys
