// Polygon drawing on the simulation page: left presses add vertices to a preview, a right
// press with three or more closes the polygon into the vessel and re-seeds the particles.
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include "config/constants.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

namespace statphys {

namespace {

// The room the view leaves around an outline, in scene units.
constexpr double VIEW_MARGIN = 10.0;

}  // namespace

void SimulationWidget::_update_polygon_buttons_state() {
    const bool poly = _vessel_display_to_key(vessel_box->currentText()) == QLatin1String("poly");
    btn_draw->setEnabled(poly);
    btn_clear->setEnabled(poly);
}

void SimulationWidget::_enter_draw_mode() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    _drop_drawing(true);
}

void SimulationWidget::_drop_drawing(bool restart) {
    draw_mode = restart;
    poly_points.clear();
    if (system) {
        _draw_vessel_patch();  // the outline in force again, and the drawing view if drawing
    } else {
        if (canvas_anim->showing_preview()) canvas_anim->remove_outline();
        canvas_anim->remove_ghost();
        if (draw_mode) _show_drawing();
    }
    canvas_anim->request_repaint();
    _update_draw_feedback();
}

void SimulationWidget::_show_drawing() {
    // The view fits the outline in force only until drawing starts: fitted to a small
    // polygon, it would leave no room to draw a larger one, and a click could never land
    // outside the old outline's box. While drawing it shows the whole default area, and the
    // old outline too wherever it reaches beyond.
    const auto [xmin, ymin, xmax, ymax] = VESSEL_RECT_BOUNDS;
    QCPRange xr(xmin - VIEW_MARGIN, xmax + VIEW_MARGIN);
    QCPRange yr(ymin - VIEW_MARGIN, ymax + VIEW_MARGIN);
    if (const QCPCurve* outline = canvas_anim->outline();
        outline != nullptr && !canvas_anim->showing_preview()) {
        bool found = false;
        const QCPRange kr = outline->getKeyRange(found);
        if (found) xr.expand(kr);
        const QCPRange vr = outline->getValueRange(found);
        if (found) yr.expand(vr);
    }
    canvas_anim->set_view(xr.lower, xr.upper, yr.lower, yr.upper);
    if (poly_points.size() >= 2) canvas_anim->set_preview(poly_points);
}

void SimulationWidget::_clear_poly() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    if (!system) return;
    system->vessel.poly.reset();
    // A drawing in progress starts afresh: Clear wipes what was drawn, its preview with it.
    poly_points.clear();
    _draw_vessel_patch();
    canvas_anim->request_repaint();
    _refresh_reference();
}

void SimulationWidget::_on_mouse(const SceneClick& event) {
    if (!event.inside) return;
    if (particle_selection_mode && event.button == 1) _select_particle(event);
    if (!draw_mode || _vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly"))
        return;
    if (event.button == 1) {
        poly_points.emplace_back(event.x, event.y);
        _preview_poly();
    } else if (event.button == 3 && poly_points.size() >= 3 && system) {
        ParticleArray vertices(static_cast<Eigen::Index>(poly_points.size()), 2);
        for (std::size_t i = 0; i < poly_points.size(); ++i) {
            vertices(static_cast<Eigen::Index>(i), 0) = poly_points[i].x();
            vertices(static_cast<Eigen::Index>(i), 1) = poly_points[i].y();
        }
        // An outline without room for the particles would let them fly off for good: it is
        // refused, the vessel in force stays, and the points drawn so far stay too, so that
        // the user can go on drawing.
        const PolygonProblem problem = polygon_problem(vertices, system->N, system->radius);
        if (problem != PolygonProblem::None) {
            _refuse_polygon(problem);
            return;
        }
        _accept_polygon(std::move(vertices));
    }
}

void SimulationWidget::_accept_polygon(ParticleArray vertices) {
    system->vessel.poly = std::move(vertices);
    system->vessel.kind = "poly";
    draw_mode = false;
    poly_points.clear();
    _update_draw_feedback();
    _draw_vessel_patch();
    system->seed();
    // The bars keep the old vessel's values until Reset; the readouts judge the new one's.
    stores.mark_new_conditions();
    _restart_experiment();  // fresh velocities at the set T, in another vessel
    _redraw_particles();
    // The outline and the view changed: paint even if a tick has just painted.
    canvas_anim->request_repaint();
    _refresh_reference();
}

void SimulationWidget::_refuse_polygon(PolygonProblem problem) {
    const char* key = "sim.poly.refused.too_small";
    if (problem == PolygonProblem::TooFewPoints) key = "sim.poly.refused.too_few";
    if (problem == PolygonProblem::Collinear) key = "sim.poly.refused.collinear";
    QString text = _text(key);
    if (problem == PolygonProblem::TooSmall) text = text.arg(system ? system->N : 0);
    text += QStringLiteral("\n\n") + _text("sim.poly.refused.kept");
    // Not modal on the event loop: the simulation keeps running behind the box.
    auto* box = new QMessageBox(QMessageBox::Warning, _text("sim.poly.refused.title"), text,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("box_polygon_refused"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SimulationWidget::_preview_poly() {
    if (poly_points.size() < 2) return;
    canvas_anim->set_preview(poly_points);
    canvas_anim->request_repaint();
}

}  // namespace statphys
