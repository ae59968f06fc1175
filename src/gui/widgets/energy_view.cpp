#include "gui/widgets/energy_view.h"

#include <qcustomplot.h>

#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "gui/number_text.h"
#include "gui/widgets/plot_style.h"
#include "gui/widgets/sim_scene.h"
#include "stats/density_histogram.h"

namespace statphys {

namespace {

QCPAxis* xaxis(QCPAxisRect* r) {
    return r->axis(QCPAxis::atBottom);
}
QCPAxis* yaxis(QCPAxisRect* r) {
    return r->axis(QCPAxis::atLeft);
}

QString text(Lang lang, const char* key) {
    return QString::fromUtf8(statphys::tr(lang, key));
}

// The fitted τ with its standard error, both to the error's place: a few minutes of a small
// gas tell τ to tens of percent, and four digits would say otherwise. A fit exactly on the
// law (no scatter to judge by) keeps the plain form.
QString haff_text(Lang lang, const HaffFit& fit) {
    const ValueErrorText tau = value_error_text(fit.tau, fit.tau_error);
    if (tau.error.isEmpty() || !(fit.tau_error > 1e-6 * fit.tau)) {
        return text(lang, "sim.energy.haff").arg(number_text(fit.tau, 1), QStringLiteral("0"));
    }
    return text(lang, "sim.energy.haff").arg(tau.value, tau.error);
}

// Points along Maxwell's law from 0 to `top`; at T = m = 1 it is the scaled law u·e^(−u²/2).
void fill_maxwell(QCPGraph* g, double temp, double mass, double top) {
    // Smooth at any size the column takes; each point more is a longer stroke to rasterise.
    constexpr int POINTS = 64;
    QVector<double> v(POINTS + 1), p(POINTS + 1);
    for (int k = 0; k <= POINTS; ++k) {
        v[k] = top * k / POINTS;
        p[k] = maxwell_speed_pdf_2d(v[k], temp, mass);
    }
    g->setData(v, p, true);
}

// Puts `b` at the bottom left of `area`'s outer rect, in the row of the x axis label (which
// is centred, so the corner is free), clear of the tick labels above it.
void place_in_margin(QPushButton* b, QCPAxisRect* area) {
    b->adjustSize();
    const QRect outer = area->outerRect();
    b->move(outer.left() + 2, outer.bottom() + 1 - b->height());
}

}  // namespace

EnergyView::EnergyView(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    canvas_energy = new QCustomPlot(this);
    canvas_energy->setMinimumSize(400, 600);
    canvas_energy->setBackground(QBrush(Qt::white));
    apply_plot_locale(canvas_energy);
    // Nothing is drawn on the overlay layer, so it needs no buffer of its own to blend.
    canvas_energy->layer("overlay")->setMode(QCPLayer::lmLogical);
    // Each line as one polyline rather than a segment at a time: the record of T_kin is
    // hundreds of segments, and stroking each wide segment on its own (with its own caps) was
    // the largest part of what the view added to a refresh. The line looks the same, its
    // joints blended once instead of twice.
    canvas_energy->setPlottingHint(QCP::phFastPolylines, true);
    canvas_energy->plotLayout()->clear();

    auto make_title = [&]() {
        auto* t = new QCPTextElement(canvas_energy);
        t->setFont(plot_font(14, true));
        return t;
    };
    title_speeds = make_title();
    ax_speeds = make_view_axes(canvas_energy);
    title_temperature = make_title();
    ax_temperature = make_view_axes(canvas_energy);
    canvas_energy->plotLayout()->addElement(0, 0, title_speeds);
    canvas_energy->plotLayout()->addElement(1, 0, ax_speeds);
    canvas_energy->plotLayout()->addElement(2, 0, title_temperature);
    canvas_energy->plotLayout()->addElement(3, 0, ax_temperature);
    canvas_energy->plotLayout()->setRowSpacing(2);
    xaxis(ax_speeds)->setLabel(QStringLiteral("v"));
    yaxis(ax_speeds)->setLabel(QStringLiteral("p(v)"));
    xaxis(ax_temperature)->setLabel(QStringLiteral("t"));
    yaxis(ax_temperature)->setLabel(QStringLiteral("T"));

    bars_speeds = new QCPBars(xaxis(ax_speeds), yaxis(ax_speeds));
    // Opaque: a translucent fill of tall bars is what the raster engine splits across its
    // threads, and on a busy machine their wake-ups cost more than the fill.
    bars_speeds->setBrush(QColor("#b9aedb"));
    bars_speeds->setPen(Qt::NoPen);
    bars_speeds->setAntialiased(false);
    bars_speeds->setAntialiasedFill(false);
    bars_speeds->setWidthType(QCPBars::wtPlotCoords);
    bars_speeds->setSelectable(QCP::stNone);

    curve_maxwell = new QCPGraph(xaxis(ax_speeds), yaxis(ax_speeds));
    curve_maxwell->setPen(QPen(QColor("#c0392b"), points_to_px(2.0)));
    curve_maxwell->setSelectable(QCP::stNone);
    curve_maxwell_walls = new QCPGraph(xaxis(ax_speeds), yaxis(ax_speeds));
    curve_maxwell_walls->setPen(QPen(QColor("#2c3e50"), points_to_px(1.5), Qt::DashLine));
    curve_maxwell_walls->setSelectable(QCP::stNone);

    legend_speeds = new QCPLegend();
    ax_speeds->insetLayout()->addElement(legend_speeds, Qt::AlignTop | Qt::AlignRight);
    legend_speeds->setLayer(QStringLiteral("legend"));
    legend_speeds->setFont(plot_font(10));
    legend_speeds->setBorderPen(QPen(QColor(204, 204, 204)));

    graph_T = new QCPGraph(xaxis(ax_temperature), yaxis(ax_temperature));
    graph_T->setPen(QPen(QColor("#215a93"), points_to_px(1.0)));
    // Square points: five minutes of round ones are hundreds of curved outlines per paint.
    graph_T->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssSquare, QPen(QColor("#215a93")),
                                             QBrush(QColor("#215a93")), 3));
    graph_T->setSelectable(QCP::stNone);
    // Squares three pixels wide on pixel centres: antialiasing only blurs their edges, and
    // blending hundreds of them was most of what the view added to a refresh.
    graph_T->setAntialiasedScatters(false);
    curve_haff = new QCPGraph(xaxis(ax_temperature), yaxis(ax_temperature));
    curve_haff->setPen(QPen(QColor("#e67e22"), points_to_px(2.0)));
    curve_haff->setSelectable(QCP::stNone);

    fit_status = make_corner_note(canvas_energy, ax_temperature, true);

    // In the plot's margin, not in a row of its own: the view keeps the height the column
    // gives it.
    btn_speeds_scaled = new QPushButton(canvas_energy);
    btn_speeds_scaled->setObjectName(QStringLiteral("btn_speeds_scaled"));
    btn_speeds_scaled->setCheckable(true);
    btn_speeds_scaled->setFocusPolicy(Qt::NoFocus);
    btn_speeds_scaled->setStyleSheet(QStringLiteral(
        "QPushButton { background: white; border: 1px solid #b9aedb; border-radius: 3px;"
        " padding: 2px 6px; font-size: 11px; }"
        "QPushButton:checked { background: #6c5ba7; color: white; }"));
    connect(canvas_energy, &QCustomPlot::afterLayout, this, [this] {
        // In the bottom-left corner of the plot's margin, left of the axis label and under
        // the tick labels: inside the plot it covered the law's legend.
        place_in_margin(btn_speeds_scaled, ax_speeds);
    });
    connect(btn_speeds_scaled, &QPushButton::toggled, this, [this] { emit scaled_toggled(); });

    legend_energy = new QCPLegend();
    ax_temperature->insetLayout()->addElement(legend_energy, Qt::AlignTop | Qt::AlignRight);
    legend_energy->setLayer(QStringLiteral("legend"));
    legend_energy->setFont(plot_font(10));
    legend_energy->setBorderPen(QPen(QColor(204, 204, 204)));
    legend_energy->setVisible(false);
    const std::array<QPen, 7> pens{QPen(QColor("#215a93"), points_to_px(1.5)),
                                   QPen(QColor("#27ae60"), points_to_px(1.5)),
                                   QPen(QColor("#2c3e50"), points_to_px(2.0)),
                                   QPen(QColor("#c0392b"), points_to_px(1.0), Qt::DashLine),
                                   QPen(QColor("#e67e22"), points_to_px(1.0), Qt::DashLine),
                                   QPen(QColor("#8e44ad"), points_to_px(1.0), Qt::DashLine),
                                   QPen(QColor("#7f8c8d"), points_to_px(1.0), Qt::DotLine)};
    for (std::size_t k = 0; k < graphs_energy.size(); ++k) {
        graphs_energy[k] = new QCPGraph(xaxis(ax_temperature), yaxis(ax_temperature));
        graphs_energy[k]->setPen(pens[k]);
        graphs_energy[k]->setSelectable(QCP::stNone);
        graphs_energy[k]->setVisible(false);
        graphs_energy[k]->removeFromLegend();
    }

    btn_energy_time = new QPushButton(canvas_energy);
    btn_energy_time->setObjectName(QStringLiteral("btn_energy_time"));
    btn_energy_time->setCheckable(true);
    btn_energy_time->setFocusPolicy(Qt::NoFocus);
    btn_energy_time->setStyleSheet(btn_speeds_scaled->styleSheet());
    connect(canvas_energy, &QCustomPlot::afterLayout, this, [this] {
        // As the speeds' button: at the plot's top left it covered the start of the fit's text.
        place_in_margin(btn_energy_time, ax_temperature);
    });
    connect(btn_energy_time, &QPushButton::toggled, this, [this] { emit scaled_toggled(); });

    layout->addWidget(canvas_energy, 1);
}

void EnergyView::_draw_energy_time(const EnergyViewData& d, Lang lang) {
    static const std::array<const char*, 7> names{"sim.energy.e.kinetic",  "sim.energy.e.pair",
                                                  "sim.energy.e.total",    "sim.energy.e.walls",
                                                  "sim.energy.e.contacts", "sim.energy.e.friction",
                                                  "sim.energy.e.cap"};
    const std::size_t n = d.energy.size();
    legend_energy->clearItems();
    double lo = 0.0, hi = 0.0;
    for (std::size_t k = 0; k < graphs_energy.size(); ++k) {
        QVector<double> t(static_cast<int>(n)), e(static_cast<int>(n));
        bool booked = k < 3;
        for (std::size_t i = 0; i < n; ++i) {
            const EnergyPoint& p = d.energy[i];
            const double values[7] = {p.kinetic,  p.pair,     p.total(), p.walls,
                                      p.contacts, p.friction, p.cap};
            t[static_cast<int>(i)] = p.time;
            e[static_cast<int>(i)] = values[k];
            booked = booked || values[k] != 0.0;
        }
        QCPGraph* g = graphs_energy[k];
        // An entry that never booked anything (no contacts, no friction) is left out.
        if (!booked || n == 0) {
            g->data()->clear();
            g->setVisible(false);
            continue;
        }
        g->setData(t, e, true);
        g->setName(text(lang, names[k]));
        g->setVisible(true);
        g->addToLegend(legend_energy);
        for (double v : e) lo = std::min(lo, v), hi = std::max(hi, v);
    }
    legend_energy->setVisible(n > 0);
    yaxis(ax_temperature)->setLabel(QStringLiteral("E/N"));
    // What no entry explains, the step's own error, goes with the title: the measure of how
    // far the lines can be trusted. Below a millionth of the energy it is rounding: 0.
    QString title = text(lang, "sim.energy.e.title");
    fit_status->setVisible(false);
    if (n < 2) {
        xaxis(ax_temperature)->setRange(0.0, 1.0);
    } else {
        double unexplained =
            d.energy.back().total() - d.energy.front().total() - d.energy.back().booked();
        double scale = 0.0;
        for (const EnergyPoint& p : d.energy) {
            scale = std::max({scale, std::abs(p.kinetic), std::abs(p.pair)});
        }
        if (std::abs(unexplained) < 1e-6 * scale) unexplained = 0.0;
        title += QLatin1Char('\n') +
                 text(lang, "sim.energy.e.unexplained").arg(number_text(unexplained, 3));
        const double span = d.energy.back().time - d.energy.front().time;
        xaxis(ax_temperature)
            ->setRange(d.energy.front().time - 0.02 * span, d.energy.back().time + 0.02 * span);
    }
    title_temperature->setText(title);
    const double pad = hi - lo > 0.0 ? 0.25 * (hi - lo) : 1.0;
    yaxis(ax_temperature)->setRange(lo - 0.05 * pad, hi + pad);
}

void EnergyView::draw(const EnergyViewData& d, Lang lang) {
    const bool scaled = btn_speeds_scaled->isChecked();
    btn_speeds_scaled->setText(text(lang, "sim.energy.scaled"));
    btn_speeds_scaled->adjustSize();
    // The window is named with the title: what the bars and the curve are made of.
    title_speeds->setText(text(lang, "sim.energy.speeds") + QLatin1Char('\n') +
                          text(lang, "sim.energy.window").arg(d.window_snapshots));
    title_temperature->setText(text(lang, "sim.energy.temperature"));
    xaxis(ax_speeds)->setLabel(scaled ? QStringLiteral("u = v / √(T_kin/m)") : QStringLiteral("v"));
    yaxis(ax_speeds)->setLabel(scaled ? QStringLiteral("p(u)") : QStringLiteral("p(v)"));

    // Speeds: the density histogram, and the law over the same range and beyond the fastest
    // particle, to where the law has all but vanished.
    const std::span<const double> values = scaled ? d.scaled_speeds : d.speeds;
    double v_top = 0.0, p_top = 0.0;
    if (!values.empty()) {
        const DensityHistogram h = density_histogram(values, d.bins);
        const int n = static_cast<int>(h.heights.size());
        QVector<double> keys(n), heights(n);
        for (int k = 0; k < n; ++k) {
            keys[k] = h.center(static_cast<std::size_t>(k));
            heights[k] = h.heights[static_cast<std::size_t>(k)];
            p_top = std::max(p_top, heights[k]);
        }
        bars_speeds->setWidth(h.width);
        bars_speeds->setData(keys, heights, true);
        v_top = h.lo + h.width * n;
    } else {
        bars_speeds->data()->clear();
    }
    legend_speeds->clearItems();
    auto curve = [&](QCPGraph* g, double temp, double mass, const QString& name) {
        const double scale = std::sqrt(std::max(temp, 0.0) / mass);
        const double top = std::max(v_top, 4.0 * scale);
        v_top = std::max(v_top, top);
        fill_maxwell(g, temp, mass, top);
        // The peak, at v = √(T/m), is (1/√(T/m)) e^(−1/2).
        if (scale > 0.0) p_top = std::max(p_top, std::exp(-0.5) / scale);
        g->setName(name);
        g->setVisible(true);
        g->addToLegend(legend_speeds);
    };
    if (scaled) {
        // Every snapshot divided by its own thermal speed: one law at every temperature.
        curve(curve_maxwell, 1.0, 1.0, text(lang, "sim.energy.scaled.law"));
        curve_maxwell_walls->data()->clear();
        curve_maxwell_walls->setVisible(false);
    } else {
        const QString maxwell = text(lang, "sim.energy.maxwell");
        const double mass = std::max(d.mass, 1e-12);
        curve(curve_maxwell, d.T_kin, mass, maxwell.arg(number_text(d.T_kin)));
        if (d.T_walls) {
            curve(curve_maxwell_walls, *d.T_walls, mass, maxwell.arg(number_text(*d.T_walls)));
        } else {
            curve_maxwell_walls->data()->clear();
            curve_maxwell_walls->setVisible(false);
        }
    }
    xaxis(ax_speeds)->setRange(0.0, v_top > 0.0 ? v_top * 1.02 : 1.0);
    yaxis(ax_speeds)->setRange(0.0, p_top > 0.0 ? p_top * 1.08 : 1.0);

    btn_energy_time->setText(text(lang, "sim.energy.e.button"));
    btn_energy_time->adjustSize();
    const bool energy_time = btn_energy_time->isChecked();
    graph_T->setVisible(!energy_time);
    if (energy_time) {
        curve_haff->setVisible(false);
        _draw_energy_time(d, lang);
        return;
    }
    for (QCPGraph* g : graphs_energy) g->setVisible(false);
    legend_energy->setVisible(false);
    fit_status->setVisible(true);
    yaxis(ax_temperature)->setLabel(QStringLiteral("T"));

    // T_kin over time, and Haff's law over the points it was fitted to.
    QVector<double> t(d.times.begin(), d.times.end());
    QVector<double> T(d.temperatures.begin(), d.temperatures.end());
    graph_T->setData(t, T, true);
    double T_top = 0.0;
    for (double v : d.temperatures) T_top = std::max(T_top, v);
    if (d.fit.fitted()) {
        constexpr int POINTS = 64;
        QVector<double> ft(POINTS + 1), fT(POINTS + 1);
        for (int k = 0; k <= POINTS; ++k) {
            ft[k] = d.fit.t0 + (d.fit_end - d.fit.t0) * k / POINTS;
            fT[k] = d.fit.at(ft[k]);
        }
        curve_haff->setData(ft, fT, true);
        curve_haff->setVisible(true);
        T_top = std::max(T_top, d.fit.T0);
        const char* losses = d.losses.contacts && d.losses.walls ? "sim.energy.losses.both"
                             : d.losses.contacts                 ? "sim.energy.losses.contacts"
                                                                 : "sim.energy.losses.walls";
        QString status = haff_text(lang, d.fit) +
                         QLatin1Char('\n') + text(lang, losses);
        if (d.tau_theory > 0.0) {
            status += QLatin1Char('\n') +
                      text(lang, "sim.energy.theory").arg(number_text(d.tau_theory, 1));
        }
        if (d.tau_theory_contacts > 0.0) {
            status +=
                QLatin1Char('\n') +
                text(lang, "sim.energy.theory.contacts").arg(number_text(d.tau_theory_contacts, 1));
        }
        fit_status->setText(status);
        fit_status->setColor(QColor("#a04000"));
    } else {
        curve_haff->data()->clear();
        curve_haff->setVisible(false);
        fit_status->setText(text(lang, d.fit.status == HaffFit::Status::too_few_points
                                           ? "sim.energy.fit.few"
                                           : "sim.energy.fit.not_cooling"));
        fit_status->setColor(QColor("#555555"));
    }
    if (d.times.empty()) {
        xaxis(ax_temperature)->setRange(0.0, 1.0);
    } else {
        const double lo = d.times.front(), hi = d.times.back();
        const double span = hi - lo > 0.0 ? hi - lo : 1.0;
        xaxis(ax_temperature)->setRange(lo - 0.02 * span, hi + 0.02 * span);
    }
    // Headroom above the highest point for the fit's line of text.
    yaxis(ax_temperature)->setRange(0.0, T_top > 0.0 ? T_top * 1.25 : 1.0);
}

void EnergyView::request_repaint() {
    canvas_energy->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
