// Fonts and number formatting shared by the page's two plotting canvases.
#pragma once

#include <QFont>

class QCustomPlot;

namespace statphys {

// The plot-text font at `point_size`: the first available family of the plotting preference
// list.
QFont plot_font(double point_size, bool bold = false);

// Tick numbers written with the ASCII hyphen-minus, whatever the user's locale.
void apply_plot_locale(QCustomPlot* plot);

}  // namespace statphys
