#include "gui/widgets/custom_widgets.h"

#include <QMouseEvent>

namespace statphys {

void WinCheckBox::mousePressEvent(QMouseEvent* event) {
    // The base class would only arm the button here and toggle on a completed click.
    setChecked(!isChecked());
    update();
    event->accept();
}

void WinCheckBox::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
}

}  // namespace statphys
