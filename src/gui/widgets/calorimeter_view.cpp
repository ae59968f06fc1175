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
    canvas_calorimeter->plotLayout()->clear();

    title = new QCPTextElement(canvas_calorimeter);
    title->setFont(plot_font(14, true));
    ax = new QCPAxisRect(canvas_calorimeter);
    ax->setBackground(QBrush(QColor("#f9f9f9")));
    const QPen grid_pen = plot_grid_pen();
    for (QCPAxis* a : {ax->axis(QCPAxis::atBottom), ax->axis(QCPAxis::atLeft)}) {
        a->setLabelFont(plot_font(13));
        a->setTickLabelFont(plot_font(11));
        a->setSubTicks(false);
        a->setTickLengthIn(0);
        a->setTickLengthOut(4);
        a->grid()->setPen(grid_pen);
        a->grid()->setZeroLinePen(grid_pen);
    }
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

    readout = new QCPItemText(canvas_calorimeter);
    readout->setSelectable(false);
    readout->setClipAxisRect(ax);
    readout->position->setAxisRect(ax);
    readout->position->setType(QCPItemPosition::ptAxisRectRatio);
    readout->position->setCoords(0.02, 0.04);
    readout->setPositionAlignment(Qt::AlignLeft | Qt::AlignTop);
    readout->setTextAlignment(Qt::AlignLeft);
    readout->setFont(plot_font(11));
    readout->setPadding(QMargins(4, 2, 4, 2));
    readout->setBrush(QBrush(QColor(255, 255, 255, 220)));
    readout->setColor(QColor("#a04000"));

    layout->addWidget(canvas_calorimeter, 1);
}

void CalorimeterView::draw(const CalorimeterViewData& d, Lang lang) {
    title->setText(text(lang, "sim.cal.title"));
    ax->axis(QCPAxis::atBottom)->setLabel(text(lang, "sim.cal.axis_Q"));
    ax->axis(QCPAxis::atLeft)->setLabel(text(lang, "sim.cal.axis_T"));
    const std::size_t n = std::min(d.heats.size(), d.kinetic_temps.size());
    QVector<double> keys(d.heats.begin(), d.heats.begin() + static_cast<std::ptrdiff_t>(n));
    QVector<double> values(d.kinetic_temps.begin(),
                           d.kinetic_temps.begin() + static_cast<std::ptrdiff_t>(n));
    curve->setData(keys, values);

    const HeatCapacity& c = d.capacity;
    if (n == 0) {
        readout->setText(text(lang, "sim.cal.none"));
    } else if (!c.valid) {
        readout->setText(text(lang, "sim.cal.measuring")
                             .arg(number_text(CALORIMETER_RECENT_SPAN, 1))
                             .arg(static_cast<int>(CALORIMETER_MIN_POINTS)));
    } else {
        const ValueErrorText v = value_error_text(c.per_particle, c.error);
        readout->setText(text(lang, "sim.cal.value")
                             .arg(v.value, v.error, number_text(CALORIMETER_RECENT_SPAN, 1)));
    }
    ax->axis(QCPAxis::atBottom)->setRange(padded(d.heats.first(n)));
    ax->axis(QCPAxis::atLeft)->setRange(padded(d.kinetic_temps.first(n)));
}

void CalorimeterView::request_repaint() {
    canvas_calorimeter->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
