/*
 * Shows a heating or cooling run as a scatter of kinetic temperature against heat per particle,
 * with a corner note giving the heat capacity or why there is none. The constructor builds the
 * plot once, and its title, axes, points and note are then reused. Each draw call replaces the
 * texts, points and ranges from the data it is handed, but paints nothing; request_repaint has to
 * follow for the change to be seen.
 */
#include "gui/widgets/calorimeter_view.h"

#include <qcustomplot.h>

#include <QVBoxLayout>
#include <algorithm>

#include "gui/number_text.h"
#include "gui/widgets/plot_style.h"
#include "gui/widgets/sim_scene.h"

namespace statphys {

namespace {

QString text(Lang lang, const char* key) {
    return QString::fromUtf8(statphys::tr(lang, key));
}

// [lo, hi] of the values with a little room either side; [0, 1] for none.
QCPRange padded(std::span<const double> v) {
    if (v.empty()) return {0.0, 1.0};
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    // Equal values have no spread, so their size stands in, at least 1: all 5.0 gives 4.75 to
    // 5.25, all 0 gives -0.05 to 0.05. The range therefore never has zero width.
    const double span = *hi - *lo > 0.0 ? *hi - *lo : std::max(1.0, std::abs(*hi));
    return {*lo - 0.05 * span, *hi + 0.05 * span};
}

}  // namespace

CalorimeterView::CalorimeterView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_calorimeter = new QCustomPlot(this);
    canvas_calorimeter->setObjectName(QStringLiteral("canvas_calorimeter"));
    canvas_calorimeter->setMinimumSize(200, 150);
    canvas_calorimeter->setBackground(QBrush(Qt::white));
    apply_plot_locale(canvas_calorimeter);
    canvas_calorimeter->setPlottingHint(QCP::phFastPolylines, true);
    // Removes the default axis rect, which holds cell (0, 0) where the title goes. From here on
    // the axes are reached through `ax`.
    canvas_calorimeter->plotLayout()->clear();

    title = new QCPTextElement(canvas_calorimeter);
    title->setFont(plot_font(14, true));
    ax = make_view_axes(canvas_calorimeter);
    canvas_calorimeter->plotLayout()->addElement(0, 0, title);
    canvas_calorimeter->plotLayout()->addElement(1, 0, ax);
    canvas_calorimeter->plotLayout()->setRowSpacing(2);

    // The points in the order they were taken (a curve, not a graph sorted by Q), as dots: a
    // few particles' Q and T_kin jump from one refresh to the next, and lines between them
    // would hide the trend the slope is read from.
    curve = new QCPCurve(ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft));
    curve->setLineStyle(QCPCurve::lsNone);
    curve->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssDisc, QColor("#215a93"), 4));
    curve->setSelectable(QCP::stNone);

    readout = make_corner_note(canvas_calorimeter, ax, false);
    readout->setColor(QColor("#a04000"));

    layout->addWidget(canvas_calorimeter, 1);
}

void CalorimeterView::draw(const CalorimeterViewData& d, Lang lang) {
    title->setText(text(lang, "sim.cal.title"));
    ax->axis(QCPAxis::atBottom)->setLabel(text(lang, "sim.cal.axis_Q"));
    ax->axis(QCPAxis::atLeft)->setLabel(text(lang, "sim.cal.axis_T"));
    // The shorter span sets the count, so every heat has its temperature and the first(n) calls
    // below stay in bounds.
    const std::size_t n = std::min(d.heats.size(), d.kinetic_temps.size());
    QVector<double> keys(d.heats.begin(), d.heats.begin() + static_cast<std::ptrdiff_t>(n));
    QVector<double> values(d.kinetic_temps.begin(),
                           d.kinetic_temps.begin() + static_cast<std::ptrdiff_t>(n));
    // Without an explicit parameter the curve numbers the points 0, 1, 2, ..., which keeps their
    // order even where Q falls back.
    curve->setData(keys, values);

    const HeatCapacity& c = d.capacity;
    // No points is tested first, so the measuring text appears only once something is plotted.
    if (n == 0) {
        readout->setText(text(lang, "sim.cal.none"));
    } else if (!c.valid) {
        readout->setText(text(lang, "sim.cal.measuring")
                             .arg(number_text(d.span, 1))
                             .arg(static_cast<int>(CALORIMETER_MIN_POINTS)));
    } else {
        const ValueErrorText v = value_error_text(c.per_particle, c.error);
        QString value = text(lang, "sim.cal.value").arg(v.value, v.error, number_text(d.span, 1));
        if (d.gas_lags) value += QLatin1Char('\n') + text(lang, "sim.cal.lags");
        readout->setText(value);
    }
    ax->axis(QCPAxis::atBottom)->setRange(padded(d.heats.first(n)));
    ax->axis(QCPAxis::atLeft)->setRange(padded(d.kinetic_temps.first(n)));
}

void CalorimeterView::request_repaint() {
    // Queued, so several requests before the next event loop pass cost one replot.
    canvas_calorimeter->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
