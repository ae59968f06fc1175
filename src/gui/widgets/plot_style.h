// Fonts and number formatting shared by the page's two plotting canvases.
#pragma once

#include <QFont>

class QCPAxis;
class QCustomPlot;
class QFontMetrics;

namespace statphys {

// The plot-text font at `point_size`: the first available family of the plotting preference
// list.
QFont plot_font(double point_size, bool bold = false);

// Tick numbers written with the ASCII hyphen-minus, whatever the user's locale, and never run
// together: on every replot each axis gets as many ticks as its length leaves room for
// (keep_tick_labels_apart).
void apply_plot_locale(QCustomPlot* plot);

// Before each replot of `plot`, every axis with tick numbers takes the largest tick count, up
// to the one its ticker was given, whose numbers stand apart along the axis: a narrow plot
// (a small screen, a long time axis) shows fewer numbers instead of overlapping ones. When a
// layout changes an axis's length, the plot is painted once more with the counts fitted to
// it.
void keep_tick_labels_apart(QCustomPlot* plot);

// The widest tick number `axis` may show for its present range, in `metrics`, whichever tick
// count keep_tick_labels_apart leaves it: a margin made for it holds at every count.
int widest_tick_label(QCPAxis* axis, const QFontMetrics& metrics);

}  // namespace statphys
