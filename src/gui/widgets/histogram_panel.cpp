#include "gui/widgets/histogram_panel.h"

#include <qcustomplot.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "config/constants.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/calorimeter_view.h"
#include "gui/widgets/pressure_view.h"
#include "gui/widgets/plot_style.h"
#include "gui/widgets/sim_scene.h"
#include "gui/number_text.h"
#include "stats/density_histogram.h"
#include "stats/pair_correlation.h"

namespace statphys {

namespace {

using namespace histogram_fractions;

QColor with_alpha(std::string_view name, double alpha) {
    QColor c(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

QCPAxis* xaxis(QCPAxisRect* r) {
    return r->axis(QCPAxis::atBottom);
}
QCPAxis* yaxis(QCPAxisRect* r) {
    return r->axis(QCPAxis::atLeft);
}

// The data extent of the bars drawn on one plotting area, for its ranges.
struct Extent {
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    double top = 0.0;
    bool any = false;
};

// Fills `bars` with the density histogram of `values`; an empty series leaves it empty and
// hidden. Returns the histogram drawn, if any. With the snapshots of `values` given (a readout
// judges them all), they are counted batch by batch in the same pass.
std::optional<DensityHistogram> fill_bars(QCPBars* bars, std::span<const double> values,
                                          int bins, Extent& extent,
                                          std::optional<std::pair<double, double>> cover,
                                          const BinningHints& hints) {
    if (values.empty()) {
        bars->data()->clear();
        bars->setVisible(false);
        return std::nullopt;
    }
    DensityHistogram h = density_histogram(values, bins, cover, hints);
    const int n = static_cast<int>(h.heights.size());
    QVector<double> keys(n);
    QVector<double> heights(n);
    for (int k = 0; k < n; ++k) {
        keys[k] = h.center(static_cast<std::size_t>(k));
        heights[k] = h.heights[static_cast<std::size_t>(k)];
        extent.top = std::max(extent.top, heights[k]);
    }
    bars->setWidth(h.width);
    bars->setData(keys, heights, true);
    bars->setVisible(n > 0);
    if (n == 0) return std::nullopt;
    extent.lo = std::min(extent.lo, h.lo);
    extent.hi = std::max(extent.hi, h.lo + h.width * n);
    extent.any = true;
    return h;
}

// Ranges as an automatic fit would choose them: 5 % beyond the bars across, from 0 to 5 %
// above the highest bar upwards, and 0 to 1 with nothing drawn.
void apply_ranges(QCPAxisRect* r, Extent e, bool include_zero) {
    if (include_zero) {
        if (!e.any) {
            e.lo = -1.0;
            e.hi = 1.0;
            e.any = true;
        } else {
            e.lo = std::min(e.lo, 0.0);
            e.hi = std::max(e.hi, 0.0);
        }
    }
    if (!e.any) {
        xaxis(r)->setRange(0.0, 1.0);
        yaxis(r)->setRange(0.0, 1.0);
        return;
    }
    const double span = e.hi - e.lo > 0.0 ? e.hi - e.lo : 1.0;
    xaxis(r)->setRange(e.lo - 0.05 * span, e.hi + 0.05 * span);
    yaxis(r)->setRange(0.0, e.top > 0.0 ? e.top * 1.05 : 1.0);
}

// Rows of device pixels filled by one call at most. The raster engine hands a translucent
// fill of more than about a hundred rows to its thread pool in parts; on two busy cores the
// wake-ups of those threads cost more than the blending they share, and the bars (translucent,
// up to the height of their plotting area, a hundred or more per refresh) were most of a
// refresh. Cut at whole rows, the pieces cover exactly the pixels of the whole bar.
constexpr int FILL_ROWS = 64;

// Density bars: flat, unselectable and without outline, so each bar is one translucent
// rectangle, filled in bands of at most FILL_ROWS rows. Anything else (an outline,
// antialiasing, a scaled or vector export, a selection) is drawn as plain bars are.
class DensityBars : public QCPBars {
  public:
    using QCPBars::QCPBars;

  protected:
    void draw(QCPPainter* painter) override {
        applyDefaultAntialiasingHint(painter);
        const QTransform& t = painter->transform();
        if (!mKeyAxis || !mValueAxis || mPen.style() != Qt::NoPen || mBarsGroup != nullptr ||
            painter->antialiasing() || !mSelection.isEmpty() ||
            painter->modes().testFlag(QCPPainter::pmVectorized) ||
            t.type() > QTransform::TxTranslate) {
            QCPBars::draw(painter);
            return;
        }
        if (mDataContainer->isEmpty()) return;
        QCPBarsDataContainer::const_iterator begin, end;
        getVisibleDataBounds(begin, end);
        painter->setPen(Qt::NoPen);
        painter->setBrush(mBrush);
        const double dpr = painter->device()->devicePixelRatioF();
        for (auto it = begin; it != end; ++it) {
            const QRectF bar = getBarRect(it->key, it->value);
            // The bar's top and bottom in device rows; the bands end on whole rows, so no row
            // is filled twice or left out, whatever the bar's fractional edges.
            const double top = (bar.top() + t.dy()) * dpr;
            const double bottom = (bar.bottom() + t.dy()) * dpr;
            double from = bar.top();
            for (double cut = std::floor(top) + FILL_ROWS; cut < bottom; cut += FILL_ROWS) {
                const double to = cut / dpr - t.dy();
                painter->drawRect(QRectF(bar.left(), from, bar.width(), to - from));
                from = to;
            }
            painter->drawRect(QRectF(bar.left(), from, bar.width(), bar.bottom() - from));
        }
    }
};

QCPBars* make_bars(QCPAxisRect* r, QColor color) {
    auto* bars = new DensityBars(xaxis(r), yaxis(r));
    bars->setSelectable(QCP::stNone);
    bars->setPen(Qt::NoPen);
    bars->setBrush(color);
    // Axis-aligned rectangles lose nothing without antialiasing, and antialiased fills of
    // a hundred tall bars are what made a refresh cost several milliseconds.
    bars->setAntialiased(false);
    bars->setAntialiasedFill(false);
    bars->setWidthType(QCPBars::wtPlotCoords);
    bars->setVisible(false);
    return bars;
}

QCPItemText* make_title(QCustomPlot* plot, QCPAxisRect* r) {
    auto* t = make_plot_text(plot);
    t->setSelectable(false);
    t->setClipAxisRect(r);
    t->setClipToAxisRect(false);
    t->position->setAxisRect(r);
    t->position->setType(QCPItemPosition::ptAxisRectRatio);
    t->position->setCoords(0.5, 0.0);
    t->setPositionAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    t->setPadding(QMargins(0, 0, 0, qRound(points_to_px(6.0))));
    t->setFont(plot_font(14, true));
    return t;
}

void set_tick_font(QCPAxisRect* r, double size) {
    const QFont f = plot_font(size);
    xaxis(r)->setTickLabelFont(f);
    yaxis(r)->setTickLabelFont(f);
}

void set_labels(QCPAxisRect* r, const QString& ylabel, const QString& xlabel) {
    yaxis(r)->setLabel(ylabel);
    xaxis(r)->setLabel(xlabel);
}

QString text(Lang lang, const char* key, const char* fallback) {
    return QString::fromUtf8(statphys::tr_or(lang, key, fallback));
}

}  // namespace

HistogramPanel::HistogramPanel(QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    header_ = new QVBoxLayout();
    header_->setSpacing(4);
    hist_title = new QLabel(this);
    hist_title->setStyleSheet(QStringLiteral("font-size:22pt; font-weight:bold; color:#1a1a1a;"));
    btn_switch_display_mode = new QPushButton(this);
    btn_switch_display_mode->setMinimumSize(170, 28);
    btn_switch_display_mode->setStyleSheet(QStringLiteral(
        "QPushButton { font-size:16pt; font-weight:600; color:white; background:#ab9d98; "
        "border:none; border-radius:4px; padding:4px 8px; }"
        "QPushButton:hover { background:#a8897e; }"
        "QPushButton:pressed { background:#ab897d; }"));
    // The two view switches: checkable, darker while on.
    const auto make_switch = [this](const char* name, const char* bg, const char* hover,
                                    const char* checked) {
        auto* b = new QPushButton(this);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setMinimumSize(120, 28);
        b->setStyleSheet(
            QStringLiteral(
                "QPushButton { font-size:16pt; font-weight:600; color:white; background:%1; "
                "border:none; border-radius:4px; padding:4px 8px; }"
                "QPushButton:hover { background:%2; }"
                "QPushButton:checked { background:%3; }")
                .arg(QLatin1String(bg), QLatin1String(hover), QLatin1String(checked)));
        return b;
    };
    btn_energy_view = make_switch("btn_energy_view", "#9d8ec7", "#8a7ab8", "#6c5ba7");
    btn_reference = make_switch("btn_reference", "#8fa39a", "#7b9489", "#3f6b5a");
    btn_gr = make_switch("btn_gr", "#8fa39a", "#7b9489", "#3f6b5a");
    arrange_header(std::numeric_limits<int>::max());
    layout->addLayout(header_);

    canvas_hist = new QCustomPlot(this);
    canvas_hist->setMinimumSize(400, 600);
    canvas_hist->setBackground(QBrush(Qt::white));
    apply_plot_locale(canvas_hist);
    // Nothing is drawn on the overlay layer, so it needs no buffer of its own to blend.
    canvas_hist->layer("overlay")->setMode(QCPLayer::lmLogical);
    // Three plotting areas at fixed fractions of the canvas, in place of the default one.
    canvas_hist->plotLayout()->clear();
    inset_ = new QCPLayoutInset();
    canvas_hist->plotLayout()->addElement(0, 0, inset_);
    inset_->setMargins(QMargins());
    ax_histx = make_axes();
    ax_histy = make_axes();
    ax_histd = make_axes();
    int row = 0;
    for (QCPAxisRect* r : {ax_histx, ax_histy, ax_histd}) {
        const double top = TOP + row * AREA_H * (1.0 + GAP);
        inset_->addElement(r, QRectF(LEFT, top, RIGHT - LEFT, AREA_H));
        ++row;
    }
    canvas_hist->installEventFilter(this);

    bars_x = make_bars(ax_histx, with_alpha(HISTOGRAM_COLORS.x, 0.8));
    bars_y = make_bars(ax_histy, with_alpha(HISTOGRAM_COLORS.y, 0.8));
    bars_distances = make_bars(ax_histd, with_alpha(HISTOGRAM_COLORS.distance, 0.85));
    bars_dx = make_bars(ax_histd, with_alpha("#FF6B6B", 0.6));
    bars_dy = make_bars(ax_histd, with_alpha("#4ECDC4", 0.6));
    bars_signed = make_bars(ax_histd, with_alpha("#8d6e63", 0.85));
    bars_dx->setName(QStringLiteral("Δx"));
    bars_dy->setName(QStringLiteral("Δy"));

    zero_line = new QCPItemStraightLine(canvas_hist);
    zero_line->setSelectable(false);
    zero_line->setClipAxisRect(ax_histd);
    zero_line->point1->setAxes(xaxis(ax_histd), yaxis(ax_histd));
    zero_line->point2->setAxes(xaxis(ax_histd), yaxis(ax_histd));
    zero_line->point1->setCoords(0.0, 0.0);
    zero_line->point2->setCoords(0.0, 1.0);
    QColor red(Qt::red);
    red.setAlphaF(0.7f);
    zero_line->setPen(QPen(red, points_to_px(1.5), Qt::DashLine));
    zero_line->setVisible(false);
    unity_line = new QCPItemStraightLine(canvas_hist);
    unity_line->setSelectable(false);
    unity_line->setClipAxisRect(ax_histd);
    unity_line->point1->setAxes(xaxis(ax_histd), yaxis(ax_histd));
    unity_line->point2->setAxes(xaxis(ax_histd), yaxis(ax_histd));
    unity_line->point1->setCoords(0.0, 1.0);
    unity_line->point2->setCoords(1.0, 1.0);
    unity_line->setPen(QPen(QColor(40, 40, 40), points_to_px(1.5), Qt::DashLine));
    unity_line->setVisible(false);

    legend_d = new QCPLegend();
    ax_histd->insetLayout()->addElement(legend_d, Qt::AlignTop | Qt::AlignRight);
    legend_d->setLayer(QStringLiteral("legend"));
    legend_d->setFont(plot_font(10));
    legend_d->setBorderPen(QPen(QColor(204, 204, 204)));
    legend_d->setVisible(false);

    title_x = make_title(canvas_hist, ax_histx);
    title_y = make_title(canvas_hist, ax_histy);
    title_d = make_title(canvas_hist, ax_histd);
    reference = std::make_unique<ReferenceOverlay>(
        canvas_hist, std::array<QCPAxisRect*, 3>{ax_histx, ax_histy, ax_histd}, legend_d);
    // The legends leave their plotting areas for the strips above them (fit_areas), inset
    // elements 3, 4 and 5 of the canvas; each shows its entries side by side, two a row.
    for (int a = 0; a < 3; ++a) {
        QCPLegend* legend = reference->legend(a);
        if (legend->layout() != nullptr) legend->layout()->take(legend);
        legend->setFillOrder(QCPLayoutGrid::foColumnsFirst);
        legend->setWrap(2);
        inset_->addElement(legend, QRectF(0.0, 0.0, 0.01, 0.01));
    }

    layout->addWidget(canvas_hist, 1);
    energy_view = new EnergyView(this);
    energy_view->hide();
    layout->addWidget(energy_view, 3);
    pressure_view = new PressureView(this);
    pressure_view->hide();
    layout->addWidget(pressure_view, 1);
    calorimeter_view = new CalorimeterView(this);
    calorimeter_view->hide();
    layout->addWidget(calorimeter_view, 1);
    clear_axes();
}

HistogramPanel::~HistogramPanel() = default;

int HistogramPanel::arrange_header(int width) {
    while (QLayoutItem* item = header_->takeAt(0)) delete item;
    constexpr int SPACING = 6;
    const auto need = [](QWidget* w) {
        return std::max(w->minimumWidth(), w->minimumSizeHint().width());
    };
    // The g(r) button keeps its room while hidden (outside the distance mode), so that the
    // header need not be arranged again when the mode changes.
    const std::vector<QWidget*> buttons{btn_reference, btn_gr, btn_energy_view,
                                        btn_switch_display_mode};
    // The buttons on as few rows as hold them, in order, each row at most `width` wide.
    std::vector<std::vector<QWidget*>> rows;
    int used = 0;
    for (QWidget* b : buttons) {
        if (!rows.empty() && used + SPACING + need(b) <= width) {
            rows.back().push_back(b);
            used += SPACING + need(b);
        } else {
            rows.push_back({b});
            used = need(b);
        }
    }
    int all = -SPACING;
    for (QWidget* b : buttons) all += SPACING + need(b);
    if (need(hist_title) + SPACING + all <= width) {
        rows = {{hist_title}};
        rows.front().insert(rows.front().end(), buttons.begin(), buttons.end());
    } else {
        rows.insert(rows.begin(), {hist_title});
    }
    // The title at the left, the buttons at the right, as on one row.
    for (const auto& widgets : rows) {
        auto* row = new QHBoxLayout();
        row->setSpacing(SPACING);
        if (widgets.front() != hist_title) row->addStretch(1);
        for (QWidget* w : widgets) {
            row->addWidget(w);
            if (w == hist_title) row->addStretch(1);
        }
        header_->addLayout(row);
    }
    header_->invalidate();
    return static_cast<int>(rows.size());
}

void HistogramPanel::set_canvas_minimum(QSize size) {
    canvas_hist->setMinimumSize(size);
    // The pressure's plot takes a quarter of the height the energy view had alone, and on a
    // low screen somewhat more: the energy view holds two plots, and each of the three keeps
    // a plotting area that can be read.
    const int pressure_height =
        std::max(size.height() / 4, std::min(size.height() * 19 / 50, 240));
    energy_view->canvas_energy->setMinimumSize(size.width(), size.height() - pressure_height);
    pressure_view->canvas_pressure->setMinimumSize(size.width(), pressure_height);
    calorimeter_view->canvas_calorimeter->setMinimumSize(size.width(), pressure_height);
}

void HistogramPanel::show_energy_view(bool on) {
    canvas_hist->setVisible(!on);
    energy_view->setVisible(on);
    energy_shown_ = on;
    pressure_view->setVisible(on && !calorimeter_shown_);
    calorimeter_view->setVisible(on && calorimeter_shown_);
}

void HistogramPanel::show_calorimeter(bool on) {
    calorimeter_shown_ = on;
    show_energy_view(energy_shown_);
}

QCPAxisRect* HistogramPanel::make_axes() {
    auto* r = new QCPAxisRect(canvas_hist);
    r->setAutoMargins(QCP::msNone);
    r->setMargins(QMargins());
    r->setBackground(QBrush(QColor("#f9f9f9")));
    const QPen grid_pen = plot_grid_pen();
    for (QCPAxis* a : r->axes()) {
        a->setVisible(true);
        a->setBasePen(QPen(Qt::black, points_to_px(0.8)));
        a->setTickPen(QPen(Qt::black, points_to_px(0.8)));
        a->setSubTicks(false);
        a->setTickLengthIn(0);
        a->setTickLengthOut(4);
        a->setLabelFont(plot_font(13));
        a->setLabelPadding(qRound(points_to_px(5.0)));
        a->grid()->setPen(grid_pen);
        a->grid()->setZeroLinePen(grid_pen);
    }
    // The top and right axes only close the frame.
    for (QCPAxis* a : {r->axis(QCPAxis::atTop), r->axis(QCPAxis::atRight)}) {
        a->setTicks(false);
        a->setTickLabels(false);
        a->grid()->setVisible(false);
    }
    xaxis(r)->grid()->setVisible(true);
    yaxis(r)->grid()->setVisible(true);
    return r;
}

void HistogramPanel::clear_axes() {
    for (QCPBars* b : {bars_x, bars_y, bars_distances, bars_dx, bars_dy, bars_signed}) {
        b->data()->clear();
        b->setVisible(false);
    }
    zero_line->setVisible(false);
    unity_line->setVisible(false);
    legend_d->clearItems();
    legend_d->setVisible(false);
    for (QCPItemText* t : {title_x, title_y, title_d}) t->setText(QString());
    reference->clear();
    for (QCPAxisRect* r : {ax_histx, ax_histy, ax_histd}) {
        set_labels(r, QString(), QString());
        set_tick_font(r, 9);
        apply_ranges(r, Extent{}, false);
        xaxis(r)->grid()->setVisible(true);
        yaxis(r)->grid()->setVisible(true);
    }
}

void HistogramPanel::draw(const HistogramSeries& s, int mode, int bins, Lang lang,
                          const ReferenceState& ref, const PairCorrelationInput& gr) {
    // The ideal-gas line of a drawn series, over the same bins; the area's range takes it in.
    const auto law = [&](int area, const char* key, const std::optional<DensityHistogram>& h,
                         int series, Extent& e) {
        if (h) {
            e.top = std::max(e.top, reference->add(area, key, *h,
                                                   s.readout[static_cast<std::size_t>(series)],
                                                   ref, lang));
        }
    };
    // With the lines on, the bins span the law's whole support as well as the values, so
    // that a line is never cut where few values or one pair have not reached yet.
    const auto support = [&](const char* key) -> std::optional<std::pair<double, double>> {
        if (ref.status != ReferenceState::Status::Ready || !ref.laws) return std::nullopt;
        const BinnedLaw* l = ref.laws->by_key(key);
        if (l == nullptr || l->empty()) return std::nullopt;
        return std::pair{l->lo(), l->hi()};
    };
    // What the store knows of a series: its range; and its snapshots when its readout judges
    // all of its values, so that its bars and its readout are counted in one pass.
    const auto judged = [&](int series, std::span<const double> values) {
        BinningHints hints;
        hints.range = s.ranges[static_cast<std::size_t>(series)];
        if (ref.status != ReferenceState::Status::Ready || !ref.laws) return hints;
        const ReadoutData& d = s.readout[static_cast<std::size_t>(series)];
        if (d.values.data() == values.data() && d.values.size() == values.size())
            hints.snapshot_sizes = std::span<const std::size_t>(d.sizes);
        return hints;
    };
    Extent ex;
    law(0, "x", fill_bars(bars_x, s.x, bins, ex, support("x"), judged(0, s.x)), 0, ex);
    apply_ranges(ax_histx, ex, false);
    set_labels(ax_histx, QStringLiteral("p(x)"), QString());
    title_x->setText(QString::fromUtf8(statphys::tr(lang, "sim.hist.x")));

    Extent ey;
    law(1, "y", fill_bars(bars_y, s.y, bins, ey, support("y"), judged(1, s.y)), 1, ey);
    apply_ranges(ax_histy, ey, false);
    set_labels(ax_histy, QStringLiteral("p(y)"), QString());
    title_y->setText(QString::fromUtf8(statphys::tr(lang, "sim.hist.y")));

    Extent ed;
    if (mode == 1) {
        const auto dx = fill_bars(bars_dx, s.dx, bins, ed, support("dx"), judged(3, s.dx));
        const auto dy = fill_bars(bars_dy, s.dy, bins, ed, support("dy"), judged(4, s.dy));
        if (dx) add_to_legend(bars_dx, legend_d);
        if (dy) add_to_legend(bars_dy, legend_d);
        legend_d->setVisible(dx || dy);
        law(2, "dx", dx, 3, ed);
        law(2, "dy", dy, 4, ed);
        apply_ranges(ax_histd, ed, false);
        set_labels(ax_histd, QStringLiteral("p(Δ)"), QStringLiteral("Δ"));
        title_d->setText(text(lang, "sim.display_mode.projections", "Проекции расстояния"));
    } else if (mode == 2) {
        law(2, "signed_distance",
            fill_bars(bars_signed, s.signed_distance, bins, ed, support("signed_distance"),
                      judged(5, s.signed_distance)), 5,
            ed);
        zero_line->setVisible(true);
        apply_ranges(ax_histd, ed, true);
        set_labels(ax_histd, QStringLiteral("p(rₛ)"), QStringLiteral("rₛ"));
        title_d->setText(text(lang, "sim.display_mode.signed", "Расстояние со знаком"));
    } else if (gr.on) {
        draw_pair_correlation(gr, bins, lang);
    } else {
        law(2, "distances",
            fill_bars(bars_distances, s.distances, bins, ed, support("distances"),
                      judged(2, s.distances)), 2, ed);
        apply_ranges(ax_histd, ed, false);
        set_labels(ax_histd, QStringLiteral("p(r)"), QStringLiteral("r"));
        title_d->setText(QString::fromUtf8(statphys::tr(lang, "sim.hist.r")));
    }
    reference->finish(ref, lang);
    if (mode == 0 && gr.on) reference->set_readout(2, std::move(gr_readout_));
    gr_readout_.clear();
    for (QCPAxisRect* r : {ax_histx, ax_histy, ax_histd}) set_tick_font(r, 11);
    fit_areas();
}

void HistogramPanel::draw_pair_correlation(const PairCorrelationInput& gr, int bins, Lang lang) {
    title_d->setText(text(lang, "hist.gr.title", "g(r)"));
    set_labels(ax_histd, QStringLiteral("g(r)"), QStringLiteral("r"));
    gr_readout_.clear();
    bars_distances->data()->clear();
    bars_distances->setVisible(false);
    Extent e;
    const auto reason = [&](const char* key) { gr_readout_.push_back({text(lang, key, key)}); };
    if (gr.pair_followed) {
        reason("hist.gr.pair");
        apply_ranges(ax_histd, e, false);
        return;
    }
    switch (gr.laws.status) {
        case ReferenceState::Status::Ready:
            break;
        case ReferenceState::Status::TooIntricate:
            gr_readout_.push_back({text(lang, "hist.reference.too_intricate", "%1")
                                       .arg(MAX_OUTLINE_CROSSINGS)});
            break;
        case ReferenceState::Status::NoVessel:
            reason("hist.reference.no_vessel");
            break;
        case ReferenceState::Status::EmptyRegion:
            reason("hist.reference.empty_region");
            break;
        case ReferenceState::Status::Off:
        case ReferenceState::Status::Computing:
            reason("hist.reference.computing");
            break;
    }
    const BinnedLaw* law = gr.laws.laws ? &gr.laws.laws->distance : nullptr;
    std::optional<PairCorrelation> g;
    DensityHistogram h;
    if (gr.laws.status == ReferenceState::Status::Ready && law != nullptr && !law->empty() &&
        !gr.values.empty()) {
        // The bins over the law's whole support, counted batch by batch of the snapshots.
        h = density_histogram(gr.values, std::span<const std::size_t>(gr.sizes), bins,
                              std::pair{law->lo(), law->hi()});
        if (h.batches) g = pair_correlation(*h.batches, *law, h.lo, h.width);
    }
    if (g) {
        QVector<double> keys, values;
        for (std::size_t k = 0; k < g->bins(); ++k) {
            if (!g->kept(k)) continue;
            keys.push_back(g->center(k));
            values.push_back(g->g[k]);
            e.top = std::max(e.top, g->g[k]);
        }
        bars_distances->setWidth(h.width);
        bars_distances->setData(keys, values, true);
        bars_distances->setVisible(!keys.isEmpty());
        e.lo = h.lo;
        e.hi = h.lo + h.width * static_cast<double>(g->bins());
        e.any = true;
        e.top = std::max(e.top, 1.2);
        unity_line->setVisible(true);
        QStringList parts{text(lang, "hist.gr.snapshots", "%1").arg(g->snapshots)};
        const auto shell = first_shell(*g, *h.batches, gr.particles);
        if (!shell) {
            parts << text(lang, "hist.gr.no_peak", "");
        } else {
            // Each value to its error's place: "6.450 ± 0.015", not "6.45 ± 0.0149".
            const ValueErrorText peak = value_error_text(shell->peak, shell->peak_error);
            const bool peak_told = !peak.error.isEmpty();
            parts << text(lang, "hist.gr.peak", "%1 %2 %3")
                         .arg(peak_told ? peak.value : number_text(shell->peak, 1),
                              peak_told ? peak.error : number_text(shell->peak_error, 1),
                              number_text(shell->g_peak, 2));
            if (shell->minimum && shell->neighbours && shell->neighbours_error &&
                *shell->neighbours_error > 0.0) {
                const ValueErrorText n =
                    value_error_text(*shell->neighbours, *shell->neighbours_error);
                parts << text(lang, "hist.gr.neighbours", "%1 %2 %3")
                             .arg(number_text(*shell->minimum, 1), n.value, n.error);
            } else if (shell->minimum && shell->neighbours) {
                parts << text(lang, "hist.gr.neighbours_bare", "%1 %2")
                             .arg(number_text(*shell->minimum, 1),
                                  number_text(*shell->neighbours, 2));
            } else {
                parts << text(lang, "hist.gr.no_minimum", "");
            }
        }
        gr_readout_.push_back(parts);
    }
    apply_ranges(ax_histd, e, false);
}

bool HistogramPanel::eventFilter(QObject* watched, QEvent* event) {
    if (watched == canvas_hist && event->type() == QEvent::Resize) fit_areas();
    return QWidget::eventFilter(watched, event);
}

void HistogramPanel::request_repaint() {
    canvas_hist->replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
