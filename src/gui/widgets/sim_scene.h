// The animation canvas of the simulation page: one square plotting area with equal aspect and
// no ticks, holding the particle circles, the vessel outline (or the polygon preview) and the
// line between two selected particles. Mouse presses come out in data coordinates.
#pragma once

#include <qcustomplot.h>

#include <QBrush>
#include <QPen>
#include <QPointF>
#include <memory>
#include <vector>

#include "utils/particle_array.h"

namespace statphys {

// One mouse-button press on the canvas: button 1 left, 2 middle, 3 right; the point in data
// coordinates; whether it fell inside the plotting area.
struct SceneClick {
    int button = 0;
    double x = 0.0;
    double y = 0.0;
    bool inside = false;
};

// Line widths are given in points, as the page's look is described; the canvas draws in
// pixels.
double points_to_px(double points);

class ParticleSprites;

// One particle's circle. It paints itself by copying a ready, antialiased picture of a circle
// in its pen and brush at its size on screen: a hundred antialiased ellipses rasterised anew
// were most of the cost of a frame. Its pen, brush and corners stay those of an ordinary
// ellipse item, and so does everything else about it (hit tests, layer, removal).
class ParticleCircle : public QCPItemEllipse {
    Q_OBJECT
  public:
    ParticleCircle(QCustomPlot* plot, ParticleSprites* sprites);

  protected:
    void draw(QCPPainter* painter) override;

  private:
    ParticleSprites* sprites_;  // owned by the scene, which outlives its items' paints
};

class SimScene : public QCustomPlot {
    Q_OBJECT
  public:
    explicit SimScene(QWidget* parent = nullptr);
    ~SimScene() override;

    QCPAxisRect* ax_anim() const { return axisRect(); }
    QCPTextElement* title() const { return title_; }
    void set_title(const QString& text);

    // Removes every circle and makes one per row of `pos` (none when `pos` is null), in the
    // unselected style.
    void rebuild_circles(const ParticleArray* pos, double radius);
    // Moves circle i (i below both counts) onto particle i and gives it the highlight when i
    // is in `selected`; only circles whose highlight changes are restyled.
    void move_circles(const ParticleArray& pos, double radius, const std::vector<int>& selected);
    const std::vector<QCPItemEllipse*>& circles() const { return circles_; }

    // The vessel outline or the polygon preview; null when neither is shown.
    QCPCurve* outline() const { return outline_; }
    void remove_outline();
    void set_outline_rect(double xmin, double ymin, double xmax, double ymax);
    void set_outline_circle(double cx, double cy, double r);
    void set_outline_polygon(const ParticleArray& vertices);
    // The dashed line through the points collected so far, from the third point on with the
    // edge back to the first.
    void set_preview(const std::vector<QPointF>& points);
    // Whether the outline shown is a preview.
    bool showing_preview() const;
    // The outline in force, dimmed, while a preview stands in its place; null otherwise.
    QCPCurve* ghost_outline() const { return ghost_; }
    void remove_ghost();

    // View limits; the plotting area keeps the aspect of these limits, so one unit is as long
    // in x as in y.
    void set_view(double xmin, double xmax, double ymin, double ymax);

    // The dashed line between two selected particles; null while none is shown.
    QCPItemLine* pair_line() const { return pair_line_; }
    void set_pair_line(QPointF from, QPointF to);
    void remove_pair_line();

    // Asks for a paint when the event loop is next idle; requests before that paint merge.
    void request_repaint();
    long repaint_requests() const { return repaint_requests_; }

  signals:
    void pressed(const statphys::SceneClick& click);

  private:
    void fit_plot_area();
    void on_press(QMouseEvent* event);
    QCPCurve* new_outline_curve(const QPen& pen);

    QCPTextElement* title_ = nullptr;
    std::unique_ptr<ParticleSprites> sprites_;
    std::vector<QCPItemEllipse*> circles_;
    std::vector<char> highlighted_;  // per circle, the style it carries now
    QCPCurve* outline_ = nullptr;
    QCPCurve* ghost_ = nullptr;
    QCPItemLine* pair_line_ = nullptr;
    long repaint_requests_ = 0;

    // Built once: a tick only moves circles and swaps between these.
    QPen particle_pen_, selected_pen_, outline_pen_, preview_pen_, pair_pen_, ghost_pen_;
    QBrush particle_brush_, selected_brush_;
};

}  // namespace statphys
