/*
 * Redirects wheel turns from unfocused controls to the scroll area's vertical bar: one call walks
 * the area's widget, and a single shared event filter then decides each turn by the control's
 * focus.
 */
#include "gui/widgets/wheel_scrolls_column.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace statphys {

namespace {

class WheelScrollsColumn : public QObject {
  public:
    // The scroll area is also the QObject parent, so Qt deletes the filter along with it.
    explicit WheelScrollsColumn(QScrollArea* column) : QObject(column), column_(column) {}

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Wheel) return false;
        auto* control = qobject_cast<QWidget*>(watched);
        if (!control || control->hasFocus()) return false;
        // The column's own scroll bar takes the turn (nothing happens where the column fits).
        QCoreApplication::sendEvent(column_->verticalScrollBar(), event);
        // True ends delivery here; otherwise the control would change its value as well.
        return true;
    }

  private:
    QScrollArea* column_;
};

}  // namespace

void make_wheel_scroll_column(QScrollArea* column) {
    QWidget* inside = column->widget();
    if (!inside) return;
    auto* filter = new WheelScrollsColumn(column);
    const auto guard = [filter](QWidget* control) {
        // A click gives the focus; the wheel alone no longer does.
        if (control->focusPolicy() == Qt::WheelFocus) control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    };
    // The search reaches nested children but runs once, so controls added after this call are not
    // covered.
    for (QComboBox* c : inside->findChildren<QComboBox*>()) guard(c);
    for (QAbstractSlider* s : inside->findChildren<QAbstractSlider*>()) guard(s);
    for (QAbstractSpinBox* s : inside->findChildren<QAbstractSpinBox*>()) guard(s);
}

}  // namespace statphys
