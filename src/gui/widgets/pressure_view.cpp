/*
 * Plots the batch pressures and the ideal gas's pressures against the same times on one canvas,
 * with a legend row and a corner note for Z. The constructor builds every plot item once; draw
 * then refills them from the spans it is given, sets both axis ranges and paints nothing itself. A
 * caller follows draw with request_repaint, which queues the painting. The legend is arranged both
 * in draw and before each replot, so it also follows a resized canvas.
 */
#include "gui/widgets/pressure_view.h"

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

}  // namespace

PressureView::PressureView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_pressure = new QCustomPlot(this);
    canvas_pressure->setObjectName(QStringLiteral("canvas_pressure"));
    canvas_pressure->setMinimumSize(200, 150);
    canvas_pressure->setBackground(QBrush(Qt::white));
    apply_plot_locale(canvas_pressure);
    canvas_pressure->layer("overlay")->setMode(QCPLayer::lmLogical);
    canvas_pressure->setPlottingHint(QCP::phFastPolylines, true);
    // Removes the default axis rect together with its axes, so from here on axes are reached
    // through ax_pressure, not through the canvas's xAxis and yAxis.
    canvas_pressure->plotLayout()->clear();

    title = new QCPTextElement(canvas_pressure);
    title->setFont(plot_font(14, true));
    ax_pressure = make_view_axes(canvas_pressure);
    ax_pressure->axis(QCPAxis::atBottom)->setLabel(QStringLiteral("t"));
    ax_pressure->axis(QCPAxis::atLeft)->setLabel(QStringLiteral("P"));
    canvas_pressure->plotLayout()->addElement(0, 0, title);
    canvas_pressure->plotLayout()->addElement(1, 0, ax_pressure);
    canvas_pressure->plotLayout()->setRowSpacing(2);

    QCPAxis* x = ax_pressure->axis(QCPAxis::atBottom);
    QCPAxis* y = ax_pressure->axis(QCPAxis::atLeft);
    graph_P = new QCPGraph(x, y);
    graph_P->setPen(QPen(QColor("#215a93"), points_to_px(1.0)));
    graph_P->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(QColor("#215a93")),
                                             QBrush(QColor("#215a93")), 3));
    graph_P->setAntialiasedScatters(false);
    graph_P->setSelectable(QCP::stNone);
    graph_ideal = new QCPGraph(x, y);
    graph_ideal->setPen(QPen(QColor("#c0392b"), points_to_px(1.5), Qt::DashLine));
    graph_ideal->setSelectable(QCP::stNone);

    // In a row of its own between the title and the plot, so that it covers neither the
    // points nor the Z written at the plot's top right; side by side where the width holds
    // both entries, one over the other where it does not (fit_legend).
    legend = new QCPLegend();
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
    legend->setWrap(2);
    // Pushes the plot from row 1 down to row 2 and leaves row 1 empty for the legend.
    canvas_pressure->plotLayout()->insertRow(1);
    canvas_pressure->plotLayout()->addElement(1, 0, legend);
    // A stretch factor has to be above zero; one this small leaves the spare height to the plot.
    canvas_pressure->plotLayout()->setRowStretchFactor(1, 0.001);
    // A layer is looked up by name in the legend's canvas, which it has only once it is in the
    // layout.
    legend->setLayer(QStringLiteral("legend"));
    legend->setFont(plot_font(10));
    legend->setBorderPen(QPen(QColor(204, 204, 204)));

    status = make_corner_note(canvas_pressure, ax_pressure, true);
    status->setColor(QColor("#a04000"));

    connect(canvas_pressure, &QCustomPlot::beforeReplot, this, [this] { fit_legend(); });

    layout->addWidget(canvas_pressure, 1);
}

void PressureView::fit_legend() {
    if (legend->itemCount() < 2) return;
    // Starts from two columns every time, so that a stacked legend returns to one row when the
    // canvas widens.
    legend->setWrap(2);
    // setWrap alone leaves existing entries where they are; the true argument rearranges them.
    legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    // On a 300-pixel canvas a hint of 296 stays on one row and 297 is stacked.
    if (legend->minimumOuterSizeHint().width() > canvas_pressure->width() - 4) {
        legend->setWrap(1);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst, true);
    }
}

void PressureView::draw(const PressureViewData& d, Lang lang) {
    title->setText(text(lang, "sim.P.view.title"));
    QVector<double> t(d.times.begin(), d.times.end());
    QVector<double> p(d.pressures.begin(), d.pressures.end());
    QVector<double> ideal(d.ideal.begin(), d.ideal.end());
    // The true argument skips sorting, so the times must come in ascending order; the range below
    // relies on that too.
    graph_P->setData(t, p, true);
    graph_ideal->setData(t, ideal, true);
    graph_P->setName(text(lang, "sim.P.view.measured"));
    graph_ideal->setName(text(lang, "sim.P.view.ideal"));
    legend->clearItems();
    graph_P->addToLegend(legend);
    graph_ideal->addToLegend(legend);
    fit_legend();

    const PressureReading& r = d.reading;
    if (r.status == PressureStatus::Ok) {
        const ValueErrorText z = value_error_text(r.Z, r.Z_err);
        status->setText(QStringLiteral("Z = %1 ± %2").arg(z.value, z.error));
    } else if (d.times.empty()) {
        // No batch is finished yet; once there are some but the reading is not Ok, the note is
        // emptied and hidden.
        status->setText(text(lang, "sim.P.view.waiting").arg(number_text(d.batch_time, 0)));
    } else {
        status->setText(QString());
    }
    status->setVisible(!status->text().isEmpty());

    double top = 0.0;
    for (double v : d.pressures) top = std::max(top, v);
    for (double v : d.ideal) top = std::max(top, v);
    QCPAxis* x = ax_pressure->axis(QCPAxis::atBottom);
    if (d.times.empty()) {
        x->setRange(0.0, 1.0);
    } else {
        const double lo = d.times.front(), hi = d.times.back();
        // A single batch has no extent, and an empty range would be refused by the axis: t = 5
        // alone gives 4.98 to 5.02, while 10 to 60 gives 9 to 61.
        const double span = hi - lo > 0.0 ? hi - lo : 1.0;
        x->setRange(lo - 0.02 * span, hi + 0.02 * span);
    }
    // Headroom above the highest point for the value written at the top.
    ax_pressure->axis(QCPAxis::atLeft)->setRange(0.0, top > 0.0 ? top * 1.6 : 1.0);
}

void PressureView::request_repaint() {
    // Requests made before the event loop gets to the replot are merged into one.
    canvas_pressure->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
