// A wheel turned over the settings column scrolls the column. Without this, a teacher scrolling
// down to the buttons at its foot changes whatever list or slider passes under the pointer:
// the interaction, N or T, and with them the experiment. A control the user has clicked (and
// so given the focus) still takes the wheel, as a deliberate adjustment.
#pragma once

class QScrollArea;

namespace statphys {

// Installs the rule on every list, slider and number box inside `column`'s widget.
void make_wheel_scroll_column(QScrollArea* column);

}  // namespace statphys
