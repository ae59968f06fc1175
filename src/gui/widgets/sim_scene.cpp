#include "gui/widgets/sim_scene.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "config/constants.h"
#include "gui/widgets/plot_style.h"

namespace statphys {

namespace {

QColor color_of(std::string_view name) {
    return QColor(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

constexpr int CIRCLE_SEGMENTS = 256;
constexpr int FRAME_PAD_PX = 4;  // keeps the frame of the plotting area off the canvas edge
constexpr double TITLE_GAP_PT = 20.0;

}  // namespace

double points_to_px(double points) {
    return points * 96.0 / 72.0;
}

SimScene::SimScene(QWidget* parent) : QCustomPlot(parent) {
    apply_plot_locale(this);
    setBackground(QBrush(Qt::white));
    setMinimumSize(650, 650);

    QCPAxisRect* rect = axisRect();
    rect->setBackground(QBrush(Qt::white));
    rect->setAutoMargins(QCP::msNone);
    // The four axis lines frame the plotting area; no tick marks, numbers or grid.
    for (QCPAxis* axis : rect->axes()) {
        axis->setVisible(true);
        axis->setTicks(false);
        axis->setTickLabels(false);
        axis->grid()->setVisible(false);
        axis->setBasePen(QPen(Qt::black, points_to_px(0.8)));
    }
    xAxis->setRange(-110.0, 110.0);
    yAxis->setRange(-110.0, 110.0);

    title_ = new QCPTextElement(this, QString(), plot_font(18, true));
    title_->setMargins(QMargins(0, 6, 0, qRound(points_to_px(TITLE_GAP_PT)) - FRAME_PAD_PX));
    plotLayout()->insertRow(0);
    plotLayout()->addElement(0, 0, title_);

    particle_pen_ = QPen(QColor(Qt::black), points_to_px(0.5));
    selected_pen_ = QPen(QColor("darkred"), points_to_px(2.0));
    particle_brush_ = QBrush(color_of(PARTICLE_COLOR));
    selected_brush_ = QBrush(color_of(SELECTED_PARTICLE_COLOR));
    // Round caps and joins close the outline cleanly where its last point meets its first.
    outline_pen_ =
        QPen(QColor("#444"), points_to_px(2.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    preview_pen_ = QPen(QColor("#888"), points_to_px(1.5), Qt::DashLine);
    QColor pair_color(Qt::red);
    pair_color.setAlphaF(0.5f);
    pair_pen_ = QPen(pair_color, points_to_px(2.0), Qt::DashLine);

    setAntialiasedElements(QCP::aeItems | QCP::aePlottables);
    // The pair line stays above the circles, which are made anew at every re-initialisation.
    addLayer(QStringLiteral("pair_line"), layer(QStringLiteral("main")), QCustomPlot::limAbove);
    // Nothing is drawn on the overlay layer: without a buffer of its own a replot need not
    // clear and blend a second canvas-sized image.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);

    connect(this, &QCustomPlot::afterLayout, this, &SimScene::fit_plot_area);
    connect(this, &QCustomPlot::mousePress, this, &SimScene::on_press);
}

void SimScene::set_title(const QString& text) {
    title_->setText(text);
    title_->setFont(plot_font(18, true));
}

void SimScene::fit_plot_area() {
    // The plotting area takes the aspect of the view limits, as large as the canvas allows,
    // centred across and directly under the title; so the limits hold exactly and one unit has
    // the same length on screen in x and in y.
    QCPAxisRect* rect = axisRect();
    const QRect outer = rect->outerRect();
    const double xspan = xAxis->range().size();
    const double yspan = yAxis->range().size();
    const int avail_w = outer.width() - 2 * FRAME_PAD_PX;
    const int avail_h = outer.height() - 2 * FRAME_PAD_PX;
    if (avail_w <= 0 || avail_h <= 0 || !(xspan > 0.0) || !(yspan > 0.0)) return;
    const double aspect = xspan / yspan;
    double w = avail_w;
    double h = avail_h;
    if (w / h > aspect) {
        w = h * aspect;
    } else {
        h = w / aspect;
    }
    const int iw = std::max(1, static_cast<int>(std::lround(w)));
    const int ih = std::max(1, static_cast<int>(std::lround(h)));
    const int left = (outer.width() - iw) / 2;
    const int top = FRAME_PAD_PX;
    rect->setMargins(QMargins(left, top, outer.width() - iw - left, outer.height() - ih - top));
}

void SimScene::on_press(QMouseEvent* event) {
    SceneClick click;
    switch (event->button()) {
        case Qt::LeftButton:
            click.button = 1;
            break;
        case Qt::MiddleButton:
            click.button = 2;
            break;
        case Qt::RightButton:
            click.button = 3;
            break;
        default:
            click.button = 0;
            break;
    }
    const QPointF p = event->position();
    click.x = xAxis->pixelToCoord(p.x());
    click.y = yAxis->pixelToCoord(p.y());
    click.inside = axisRect()->rect().contains(p.toPoint());
    emit pressed(click);
}

void SimScene::rebuild_circles(const ParticleArray* pos, double radius) {
    for (QCPItemEllipse* c : circles_) removeItem(c);
    circles_.clear();
    highlighted_.clear();
    if (pos == nullptr) return;
    circles_.reserve(static_cast<std::size_t>(pos->rows()));
    for (Eigen::Index i = 0; i < pos->rows(); ++i) {
        auto* c = new QCPItemEllipse(this);
        c->setSelectable(false);
        c->setPen(particle_pen_);
        c->setBrush(particle_brush_);
        const double x = (*pos)(i, 0);
        const double y = (*pos)(i, 1);
        c->topLeft->setCoords(x - radius, y + radius);
        c->bottomRight->setCoords(x + radius, y - radius);
        circles_.push_back(c);
        highlighted_.push_back(0);
    }
}

void SimScene::move_circles(const ParticleArray& pos, double radius,
                            const std::vector<int>& selected) {
    const std::size_t count = std::min(circles_.size(), static_cast<std::size_t>(pos.rows()));
    for (std::size_t i = 0; i < count; ++i) {
        QCPItemEllipse* c = circles_[i];
        const double x = pos(static_cast<Eigen::Index>(i), 0);
        const double y = pos(static_cast<Eigen::Index>(i), 1);
        c->topLeft->setCoords(x - radius, y + radius);
        c->bottomRight->setCoords(x + radius, y - radius);
        const char want =
            std::find(selected.begin(), selected.end(), static_cast<int>(i)) != selected.end() ? 1
                                                                                               : 0;
        if (highlighted_[i] != want) {
            c->setPen(want ? selected_pen_ : particle_pen_);
            c->setBrush(want ? selected_brush_ : particle_brush_);
            highlighted_[i] = want;
        }
    }
}

void SimScene::remove_outline() {
    if (outline_ != nullptr) {
        removePlottable(outline_);  // false when already gone; nothing else to do then
        outline_ = nullptr;
    }
}

QCPCurve* SimScene::new_outline_curve(const QPen& pen) {
    remove_outline();
    auto* curve = new QCPCurve(xAxis, yAxis);
    curve->setSelectable(QCP::stNone);
    curve->setPen(pen);
    curve->setBrush(Qt::NoBrush);
    curve->setLineStyle(QCPCurve::lsLine);
    curve->setScatterStyle(QCPScatterStyle::ssNone);
    outline_ = curve;
    return curve;
}

void SimScene::set_outline_rect(double xmin, double ymin, double xmax, double ymax) {
    QCPCurve* c = new_outline_curve(outline_pen_);
    c->setData(QVector<double>{xmin, xmax, xmax, xmin, xmin},
               QVector<double>{ymin, ymin, ymax, ymax, ymin});
}

void SimScene::set_outline_circle(double cx, double cy, double r) {
    QCPCurve* c = new_outline_curve(outline_pen_);
    QVector<double> xs(CIRCLE_SEGMENTS + 1);
    QVector<double> ys(CIRCLE_SEGMENTS + 1);
    for (int k = 0; k <= CIRCLE_SEGMENTS; ++k) {
        const double t = 2.0 * std::numbers::pi * k / CIRCLE_SEGMENTS;
        xs[k] = cx + r * std::cos(t);
        ys[k] = cy + r * std::sin(t);
    }
    c->setData(xs, ys);
}

void SimScene::set_outline_polygon(const ParticleArray& vertices) {
    QCPCurve* c = new_outline_curve(outline_pen_);
    QVector<double> xs;
    QVector<double> ys;
    for (Eigen::Index i = 0; i < vertices.rows(); ++i) {
        xs.push_back(vertices(i, 0));
        ys.push_back(vertices(i, 1));
    }
    if (vertices.rows() > 0) {  // the implied closing edge
        xs.push_back(vertices(0, 0));
        ys.push_back(vertices(0, 1));
    }
    c->setData(xs, ys);
}

void SimScene::set_preview(const std::vector<QPointF>& points) {
    QCPCurve* c = new_outline_curve(preview_pen_);
    QVector<double> xs;
    QVector<double> ys;
    for (const QPointF& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    c->setData(xs, ys);
}

void SimScene::set_view(double xmin, double xmax, double ymin, double ymax) {
    xAxis->setRange(xmin, xmax);
    yAxis->setRange(ymin, ymax);
    fit_plot_area();
}

void SimScene::set_pair_line(QPointF from, QPointF to) {
    if (pair_line_ == nullptr) {
        pair_line_ = new QCPItemLine(this);
        pair_line_->setSelectable(false);
        pair_line_->setPen(pair_pen_);
        pair_line_->setLayer(QStringLiteral("pair_line"));
    }
    pair_line_->start->setCoords(from);
    pair_line_->end->setCoords(to);
}

void SimScene::remove_pair_line() {
    if (pair_line_ != nullptr) {
        removeItem(pair_line_);
        pair_line_ = nullptr;
    }
}

void SimScene::request_repaint() {
    ++repaint_requests_;
    replot(QCustomPlot::rpQueuedReplot);
}

}  // namespace statphys
