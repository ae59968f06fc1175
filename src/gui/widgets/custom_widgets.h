// Small widgets of the simulation page.
#pragma once

#include <QCheckBox>
#include <QString>

namespace statphys {

// A check box that flips on the mouse press, wherever on the box or its text it lands, and
// ignores the release; keyboard handling stays the base class's.
class WinCheckBox : public QCheckBox {
    Q_OBJECT
  public:
    using QCheckBox::QCheckBox;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The small triangles that style sheets draw on list and spin box buttons, as image files made
// once per process (plain and at twice the resolution for dense screens). A style sheet that
// draws a border around such a control has to draw its arrows too; the toolkit's fallback
// shows bare lines or a tiny glyph. Returns the path of the picture pointing `up` or down.
QString arrow_image_path(bool up);

// The style of the settings panel's lists and spin box: white, thin border, a visible
// highlight in the open list, real arrows on their buttons.
QString list_and_spin_style();

}  // namespace statphys
