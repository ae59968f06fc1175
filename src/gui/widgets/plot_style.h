// Fonts and number formatting shared by the page's two plotting canvases.
#pragma once

#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>

class QCPAbstractPlottable;
class QCPAxis;
class QCPAxisRect;
class QCPItemText;
class QCPLegend;
class QCustomPlot;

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

// The widest tick number `axis` may show for its present range, in `font`, whichever tick
// count keep_tick_labels_apart leaves it: a margin made for it holds at every count.
int widest_tick_label(QCPAxis* axis, const QFont& font);

// The dashed grid of every plotting area: light grey at 0.3 opacity, one device pixel wide
// (a cosmetic pen of at most one pixel is drawn by the rasteriser's fast path; a wider one
// goes through the general stroker at many times the cost, for lines that look the same).
QPen plot_grid_pen();

// Text measured in `font`, remembered: the plots lay out the same tick numbers, legend names
// and titles at every refresh, and shaping a text costs far more than looking it up. The
// advance of one line; the size of a block of lines (QFontMetrics::boundingRect's, left
// aligned, unbounded).
int text_advance(const QFont& font, const QString& text);
QSize text_block_size(const QFont& font, const QString& text);

// A text item of `plot` that measures its text through the remembered sizes.
QCPItemText* make_plot_text(QCustomPlot* plot);

// A plotting area of a view's canvas (the speeds, T(t), pressure and heat plots): the pale
// background, and the bottom and left axes in the views' fonts with their ticks outside and the
// dashed grid.
QCPAxisRect* make_view_axes(QCustomPlot* plot);

// A note in the top right (`right`) or top left corner of `rect`, on a nearly opaque white box
// so that it reads over the points, clipped to the area.
QCPItemText* make_corner_note(QCustomPlot* plot, QCPAxisRect* rect, bool right);
// A corner note's type size, and the least it is brought down to where its text is wider than
// its plot (a 1024-pixel screen's column, a long language).
inline constexpr double CORNER_NOTE_POINTS = 11.0;
inline constexpr double CORNER_NOTE_LEAST_POINTS = 7.0;
// Sets the note's type size for its text and its plot's present width (done by the note
// itself before every drawing).
void fit_corner_note(QCPItemText* note, const QCPAxisRect* rect);

// Adds `plottable` to `legend` (once) with an entry that measures its name through the
// remembered sizes above.
void add_to_legend(QCPAbstractPlottable* plottable, QCPLegend* legend);

}  // namespace statphys
