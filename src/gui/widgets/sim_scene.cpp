#include "gui/widgets/sim_scene.h"

#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "config/constants.h"
#include "gui/widgets/plot_style.h"
#include "stats/ideal_gas_laws.h"

namespace statphys {

namespace {

QColor color_of(std::string_view name) {
    return QColor(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
}

constexpr int CIRCLE_SEGMENTS = 256;
constexpr int FRAME_PAD_PX = 4;  // keeps the frame of the plotting area off the canvas edge
constexpr double TITLE_GAP_PT = 20.0;

// A circle's picture is made for its position within a device pixel rounded to an eighth of
// a pixel across and down, so a slowly moving particle still glides instead of jumping a whole
// pixel at a time, and its rim differs from a circle drawn afresh by a few levels at most.
constexpr int PHASES = 8;
// Circles larger than this on screen (a view zoomed far in) are drawn directly: pictures that
// size would cost more memory than they save time.
constexpr double MAX_SPRITE_PX = 256.0;
// Sizes on screen closer than this are one size: the circles of one radius differ only by
// rounding in the axis mapping.
constexpr double SIZE_TOLERANCE_PX = 1.0 / 64.0;
// More pen and brush pairs than the two a page uses mean something else is being drawn; the
// pictures then start over instead of piling up.
constexpr std::size_t MAX_STYLES = 8;

}  // namespace

double points_to_px(double points) {
    return points * 96.0 / 72.0;
}

// The pictures of the circles, one set per pen, brush, size on screen, device pixel ratio
// and antialiasing; each set holds a picture per position within a pixel (PHASES × PHASES of
// them), each made on first use.
// A change of the view's scale changes the circles' size on screen, which replaces the set's
// pictures.
class ParticleSprites {
  public:
    struct Sprite {
        const QPixmap* pixmap = nullptr;
        int pad = 0;  // device pixels between the picture's corner and the circle's box
    };

    Sprite get(const QPen& pen, const QBrush& brush, QSizeF size, double dpr, bool antialiased,
               int phase_x, int phase_y) {
        Style& style = find(pen, brush, size, dpr, antialiased);
        QPixmap& pixmap = style.pictures[static_cast<std::size_t>(phase_y * PHASES + phase_x)];
        if (pixmap.isNull()) pixmap = render(style, phase_x, phase_y);
        return Sprite{&pixmap, style.pad};
    }

  private:
    struct Style {
        QPen pen;
        QBrush brush;
        QSizeF size;  // logical pixels
        double dpr = 1.0;
        bool antialiased = true;
        int pad = 0;
        std::array<QPixmap, PHASES * PHASES> pictures;
    };

    Style& find(const QPen& pen, const QBrush& brush, QSizeF size, double dpr, bool antialiased) {
        for (Style& s : styles_) {
            if (s.dpr != dpr || s.antialiased != antialiased || s.pen != pen || s.brush != brush)
                continue;
            if (std::abs(s.size.width() - size.width()) > SIZE_TOLERANCE_PX ||
                std::abs(s.size.height() - size.height()) > SIZE_TOLERANCE_PX) {
                s.size = size;  // the scale has changed: the old pictures are the wrong size
                s.pictures = {};
            }
            return s;
        }
        if (styles_.size() >= MAX_STYLES) styles_.clear();
        Style s;
        s.pen = pen;
        s.brush = brush;
        s.size = size;
        s.dpr = dpr;
        s.antialiased = antialiased;
        // Room for half the pen outside the box, the antialiased fringe and the phase offset.
        const double half_pen = pen.style() == Qt::NoPen ? 0.0 : 0.5 * pen.widthF() * dpr;
        s.pad = static_cast<int>(std::ceil(half_pen)) + 2;
        styles_.push_back(std::move(s));
        return styles_.back();
    }

    static QPixmap render(const Style& s, int phase_x, int phase_y) {
        const double w = s.size.width() * s.dpr;
        const double h = s.size.height() * s.dpr;
        QPixmap pixmap(static_cast<int>(std::ceil(w)) + 2 * s.pad + 1,
                       static_cast<int>(std::ceil(h)) + 2 * s.pad + 1);
        pixmap.setDevicePixelRatio(s.dpr);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing, s.antialiased);
        p.setPen(s.pen);
        p.setBrush(s.brush);
        const double x = s.pad + static_cast<double>(phase_x) / PHASES;
        const double y = s.pad + static_cast<double>(phase_y) / PHASES;
        p.drawEllipse(QRectF(x / s.dpr, y / s.dpr, s.size.width(), s.size.height()));
        return pixmap;
    }

    std::vector<Style> styles_;
};

// A vessel outline, the dimmed old one or the polygon preview: a line that changes only when
// the vessel, the view or the canvas does, yet was stroked afresh with every frame of the
// animation. Stroking a wide antialiased line across the whole scene is the dearest thing in a
// frame (a diamond's outline cost more than the hundred circles together), so the line is
// stroked once into a picture of its own, aligned to the device pixels, and the picture is
// placed on every frame until the line's pixels change. Anything else (an export, a fill,
// markers) is drawn as plain curves are.
// The picture covers only the part of the line inside the plotting area: a line drawn in a
// wider view and then shown zoomed in (a preview kept while the view fits a small outline)
// reaches far beyond the canvas, and a picture of all of it would be many times the canvas's
// size, slow to make and to place.
class OutlineCurve : public QCPCurve {
  public:
    using QCPCurve::QCPCurve;

  protected:
    void draw(QCPPainter* painter) override {
        const QTransform& t = painter->transform();
        if (!mKeyAxis || !mValueAxis || mBrush.style() != Qt::NoBrush ||
            !mScatterStyle.isNone() || mPen.style() == Qt::NoPen) {
            QCPCurve::draw(painter);
            return;
        }
        QPolygonF line;
        line.reserve(mDataContainer->size());
        for (const QCPCurveData& d : *mDataContainer)
            line << coordsToPixels(d.key, d.value);
        if (line.size() < 2) return;
        if (painter->modes().testFlag(QCPPainter::pmVectorized) ||
            painter->modes().testFlag(QCPPainter::pmNoCaching) ||
            t.type() > QTransform::TxTranslate) {
            applyDefaultAntialiasingHint(painter);
            painter->setPen(mPen);
            painter->setBrush(Qt::NoBrush);
            stroke(*painter, line);
            return;
        }
        const double dpr = painter->device()->devicePixelRatioF();
        const bool antialiased = painter->antialiasing();
        const QRect clip = clipRect();
        // A dashed line (the preview) grows by a vertex at every click, which moves only its
        // last edge, the one back to the first point: all edges but the last are kept in the
        // picture and added to it as they come, and the last is stroked on every paint.
        const bool dashed = mPen.style() != Qt::SolidLine;
        const QPolygonF kept = dashed ? line.first(line.size() - 1) : line;
        const bool same_pixels = dpr == dpr_ && antialiased == antialiased_ && clip == clip_ &&
                                 t == transform_ && !picture_.isNull();
        const bool grown = dashed && same_pixels && kept.size() >= line_.size() &&
                           std::equal(line_.cbegin(), line_.cend(), kept.cbegin());
        if (grown) {
            if (kept.size() > line_.size()) extend(kept, line_.size());
        } else if (!same_pixels || kept != line_) {
            dpr_ = dpr;
            antialiased_ = antialiased;
            clip_ = clip;
            transform_ = t;
            render(kept, t, dashed);
        }
        line_ = kept;
        if (!picture_.isNull()) painter->drawPixmap(origin_, picture_);
        if (dashed) {
            painter->setPen(mPen);
            painter->drawLine(line[line.size() - 2], line[line.size() - 1]);
        }
    }

  private:
    // The picture's corner on a whole device pixel, so the line lands on the same pixels, with
    // the same coverage, as it would drawn directly. A line that grows gets a picture of the
    // whole plotting area at once.
    void render(const QPolygonF& line, const QTransform& t, bool grows) {
        picture_ = QPixmap();
        const double margin = mPen.widthF() + 2.0;
        const QRectF area = QRectF(clip_).adjusted(-margin, -margin, margin, margin);
        const QRectF bounds =
            grows ? area : line.boundingRect().adjusted(-margin, -margin, margin, margin) & area;
        // Pixel coordinates of a line far off screen can be huge or not finite; nothing of
        // such a line is inside the plotting area's neighbourhood then anyway.
        if (bounds.isEmpty() || !std::isfinite(bounds.width()) ||
            !std::isfinite(bounds.height()))
            return;
        const double left = std::floor((bounds.left() + t.dx()) * dpr_) / dpr_ - t.dx();
        const double top = std::floor((bounds.top() + t.dy()) * dpr_) / dpr_ - t.dy();
        origin_ = QPointF(left, top);
        picture_ = QPixmap(static_cast<int>(std::ceil((bounds.right() - left) * dpr_)) + 1,
                           static_cast<int>(std::ceil((bounds.bottom() - top) * dpr_)) + 1);
        picture_.setDevicePixelRatio(dpr_);
        picture_.fill(Qt::transparent);
        extend(line, 0);
    }

    // Strokes the edges of `line` that end at point `from` or later into the picture.
    void extend(const QPolygonF& line, qsizetype from) {
        const qsizetype start = std::max<qsizetype>(from - 1, 0);
        if (picture_.isNull() || line.size() - start < 2) return;
        QPainter p(&picture_);
        p.setRenderHint(QPainter::Antialiasing, antialiased_);
        p.setPen(mPen);
        p.translate(-origin_);
        stroke(p, line.mid(start));
    }

    // A line that crosses itself is stroked edge by edge. As one path it is filled as one
    // shape whose every crossing adds edges to every scanline it spans: a closed scribble of
    // 40 random clicks took 200 ms to stroke once (the page stood still for it), and the
    // dashed preview of 1 000 scattered vertices over a second. Each edge alone costs next to
    // nothing; its round caps cover what the round joins would, only the antialiased fringe
    // at each vertex is blended twice, which a line crossing itself shows nowhere. A dashed
    // line, which only starts its dashes afresh at every vertex, always goes edge by edge; a
    // solid line that does not cross itself keeps its joins.
    static void stroke(QPainter& p, const QPolygonF& line) {
        if (p.pen().style() == Qt::SolidLine && !crosses_itself(line)) {
            p.drawPolyline(line);
            return;
        }
        for (qsizetype i = 1; i < line.size(); ++i) p.drawLine(line[i - 1], line[i]);
    }

    static bool crosses_itself(const QPolygonF& line) {
        ParticleArray points(static_cast<Eigen::Index>(line.size()), 2);
        for (qsizetype i = 0; i < line.size(); ++i) {
            points(static_cast<Eigen::Index>(i), 0) = line[i].x();
            points(static_cast<Eigen::Index>(i), 1) = line[i].y();
        }
        return outline_crossings(points, 0) > 0;
    }

    QPolygonF line_;  // the points whose edges the picture holds
    double dpr_ = 0.0;
    bool antialiased_ = false;
    QRect clip_;
    QTransform transform_;
    QPointF origin_;
    QPixmap picture_;
};

ParticleCircle::ParticleCircle(QCustomPlot* plot, ParticleSprites* sprites)
    : QCPItemEllipse(plot), sprites_(sprites) {}

void ParticleCircle::draw(QCPPainter* painter) {
    // The same early outs as the plain ellipse item.
    const QPointF p1 = topLeft->pixelPosition();
    const QPointF p2 = bottomRight->pixelPosition();
    if (p1.toPoint() == p2.toPoint()) return;
    const QRectF box = QRectF(p1, p2).normalized();
    const QPen pen = mainPen();
    const int clip_enlarge = static_cast<int>(std::ceil(pen.widthF()));
    const QRect clip =
        clipRect().adjusted(-clip_enlarge, -clip_enlarge, clip_enlarge, clip_enlarge);
    if (!box.intersects(clip)) return;

    // Exports (which may scale, or write vectors) and huge circles are drawn directly. The
    // painter's own transform is at most a shift: half a pixel while antialiasing.
    const QTransform& t = painter->transform();
    const double dpr = painter->device()->devicePixelRatioF();
    if (painter->modes().testAnyFlags(QCPPainter::pmVectorized | QCPPainter::pmNoCaching) ||
        t.type() > QTransform::TxTranslate || box.width() * dpr > MAX_SPRITE_PX ||
        box.height() * dpr > MAX_SPRITE_PX) {
        QCPItemEllipse::draw(painter);
        return;
    }
    // Where the box starts in device pixels: a whole pixel and the phase within it.
    const double dx = (box.left() + t.dx()) * dpr;
    const double dy = (box.top() + t.dy()) * dpr;
    int ix = static_cast<int>(std::floor(dx));
    int iy = static_cast<int>(std::floor(dy));
    int phase_x = static_cast<int>(std::lround((dx - ix) * PHASES));
    int phase_y = static_cast<int>(std::lround((dy - iy) * PHASES));
    if (phase_x == PHASES) {
        phase_x = 0;
        ++ix;
    }
    if (phase_y == PHASES) {
        phase_y = 0;
        ++iy;
    }
    const ParticleSprites::Sprite sprite =
        sprites_->get(pen, mainBrush(), box.size(), dpr, painter->antialiasing(), phase_x, phase_y);
    // Back from device pixels through the shift, so the copy lands on whole device pixels.
    painter->drawPixmap(QPointF((ix - sprite.pad) / dpr - t.dx(), (iy - sprite.pad) / dpr - t.dy()),
                        *sprite.pixmap);
}

SimScene::SimScene(QWidget* parent)
    : QCustomPlot(parent), sprites_(std::make_unique<ParticleSprites>()) {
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
    // Dimmed by a light opaque grey, not by transparency: a translucent wide line is blended
    // on every frame and made the scene several times dearer to paint while drawing.
    ghost_pen_ = outline_pen_;
    ghost_pen_.setColor(QColor(0xc4, 0xc4, 0xc4));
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

// Here, where the pictures' type is complete. The circles are deleted later, with the plot's
// items, but never paint again.
SimScene::~SimScene() = default;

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
        auto* c = new ParticleCircle(this, sprites_.get());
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
    auto* curve = new OutlineCurve(xAxis, yAxis);
    curve->setSelectable(QCP::stNone);
    curve->setPen(pen);
    curve->setBrush(Qt::NoBrush);
    curve->setLineStyle(QCPCurve::lsLine);
    curve->setScatterStyle(QCPScatterStyle::ssNone);
    outline_ = curve;
    return curve;
}

void SimScene::set_outline_rect(double xmin, double ymin, double xmax, double ymax) {
    remove_ghost();
    QCPCurve* c = new_outline_curve(outline_pen_);
    c->setData(QVector<double>{xmin, xmax, xmax, xmin, xmin},
               QVector<double>{ymin, ymin, ymax, ymax, ymin});
}

void SimScene::set_outline_circle(double cx, double cy, double r) {
    remove_ghost();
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
    remove_ghost();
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
    // The walls in force stay those of the old outline until the new polygon closes; it
    // stays on the scene, dimmed, so the user sees what still holds the particles.
    if (outline_ != nullptr && ghost_ == nullptr && outline_->pen() == outline_pen_) {
        ghost_ = new OutlineCurve(xAxis, yAxis);
        ghost_->setSelectable(QCP::stNone);
        ghost_->setPen(ghost_pen_);
        ghost_->setBrush(Qt::NoBrush);
        ghost_->setLineStyle(QCPCurve::lsLine);
        ghost_->setScatterStyle(QCPScatterStyle::ssNone);
        ghost_->data()->set(*outline_->data());
    }
    // The preview shown so far is kept, with its picture: a click adds one edge to it.
    QCPCurve* c = showing_preview() ? outline_ : new_outline_curve(preview_pen_);
    QVector<double> xs;
    QVector<double> ys;
    xs.reserve(static_cast<qsizetype>(points.size()) + 1);
    ys.reserve(static_cast<qsizetype>(points.size()) + 1);
    for (const QPointF& p : points) {
        xs.push_back(p.x());
        ys.push_back(p.y());
    }
    // From the third point on, the edge back to the first: the preview is the outline a
    // right press would close now.
    if (points.size() >= 3) {
        xs.push_back(points.front().x());
        ys.push_back(points.front().y());
    }
    c->setData(xs, ys);
}

bool SimScene::showing_preview() const {
    return outline_ != nullptr && outline_->pen() == preview_pen_;
}

void SimScene::remove_ghost() {
    if (ghost_ != nullptr) {
        removePlottable(ghost_);
        ghost_ = nullptr;
    }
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
