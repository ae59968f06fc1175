// Polygon drawing on the simulation page: left presses add vertices to a preview, a right
// press with three or more closes the polygon into the vessel and re-seeds the particles.
#include <QComboBox>
#include <QPushButton>

#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

namespace statphys {

void SimulationWidget::_update_polygon_buttons_state() {
    const bool poly = _vessel_display_to_key(vessel_box->currentText()) == QLatin1String("poly");
    btn_draw->setEnabled(poly);
    btn_clear->setEnabled(poly);
}

void SimulationWidget::_enter_draw_mode() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    draw_mode = true;
    poly_points.clear();
    _update_draw_feedback();
}

void SimulationWidget::_clear_poly() {
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) return;
    if (!system) return;
    system->vessel.poly.reset();
    _draw_vessel_patch();
    canvas_anim->request_repaint();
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
        system->vessel.poly = std::move(vertices);
        system->vessel.kind = "poly";
        draw_mode = false;
        poly_points.clear();
        _update_draw_feedback();
        _draw_vessel_patch();
        system->seed();
        _redraw_particles();
        // The outline and the view changed: paint even if a tick has just painted.
        canvas_anim->request_repaint();
    }
}

void SimulationWidget::_preview_poly() {
    if (poly_points.size() < 2) return;
    canvas_anim->set_preview(poly_points);
    canvas_anim->request_repaint();
}

}  // namespace statphys
