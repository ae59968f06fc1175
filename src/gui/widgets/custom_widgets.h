// Small widgets of the simulation page.
#pragma once

#include <QCheckBox>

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

}  // namespace statphys
