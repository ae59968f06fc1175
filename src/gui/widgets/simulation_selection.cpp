// Particle selection on the simulation page: presses on particles pick up to two of them, whose
// pair is then followed alone and joined on the scene by a line.
#include <QPushButton>

#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

namespace statphys {

void SimulationWidget::_toggle_particle_selection() {
    particle_selection_mode = !particle_selection_mode;
    if (particle_selection_mode) {
        btn_particle_select->setText(_text_or("sim.btn.cancel_selection", "Отменить выбор"));
    } else {
        btn_particle_select->setText(_text_or("sim.btn.select_particles", "Выбор частиц"));
        selected_particles.clear();
        canvas_anim->remove_pair_line();
    }
    stores.clear_selected();
    _redraw_particles();
    _update_histograms();
}

void SimulationWidget::_select_particle(const SceneClick& event) {
    if (!system || !system->pos || system->n() == 0) return;
    const int index = pick_particle(*system->pos, event.x, event.y, system->visual_radius);
    if (index < 0) return;
    if (!toggle_in_selection(selected_particles, index)) return;
    // The series follow one set of particles: values of the particles followed before would
    // mix with the new ones.
    stores.clear_selected();
    _update_distance_display();
    _redraw_particles();
    // Shown at once, also while paused, rather than at the next timed refresh.
    _update_histograms();
}

void SimulationWidget::_update_distance_display(bool request_repaint) {
    if (selected_particles.size() == 2 && system && system->pos) {
        const ParticleArray& p = *system->pos;
        const int a = selected_particles[0];
        const int b = selected_particles[1];
        if (a < p.rows() && b < p.rows()) {
            canvas_anim->set_pair_line(QPointF(p(a, 0), p(a, 1)), QPointF(p(b, 0), p(b, 1)));
        } else {
            canvas_anim->remove_pair_line();
        }
    } else {
        canvas_anim->remove_pair_line();
    }
    if (request_repaint) canvas_anim->request_repaint();
}

}  // namespace statphys
