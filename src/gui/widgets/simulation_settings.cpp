// The simulation page's reactions to its settings: reading the controls, what each change
// rebuilds, clears or rescales, the reset, pause and the settings column's visibility.
#include <QComboBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cmath>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

namespace statphys {

QString SimulationWidget::_vessel_display_to_key(const QString& display_text) const {
    return vessel_display_to_key(display_text, _lang());
}

QString SimulationWidget::_vessel_kind_to_key(const std::string& kind_str) const {
    return vessel_display_to_key(QString::fromStdString(kind_str), _lang());
}

SimulationWidget::Controls SimulationWidget::_read_controls() const {
    Controls c;
    c.N = spin_N->value();
    c.temp = edit_T->value() / 10.0;
    c.mass = edit_m->value() / 1000.0;
    c.enable_collisions = check_collisions->isChecked();
    c.interaction_step = spin_interact_step->value();
    c.params.kind = pot_box->currentText().toStdString();
    c.params.epsilon = edit_eps->value() / 10.0;
    c.params.sigma = edit_sigma->value() / 10.0;
    c.params.De = edit_De->value() / 10.0;
    c.params.a = edit_a->value() / 100.0;
    c.params.r0 = edit_r0->value() / 10.0;
    c.vessel_key = _vessel_display_to_key(vessel_box->currentText());
    return c;
}

void SimulationWidget::_on_settings_changed() {
    if (!system) return;
    System& s = *system;
    const int old_N = s.N;
    const double old_temp = s.temp;
    const double old_mass = s.mass;
    const bool old_collisions = s.enable_collisions;
    const int old_step = s.interaction_step;
    const PotentialParams old_params = s.params;
    const QString old_key = _vessel_kind_to_key(s.vessel.kind);

    const Controls c = _read_controls();
    s.N = c.N;
    s.temp = c.temp;
    s.mass = c.mass;
    s.enable_collisions = c.enable_collisions;
    s.interaction_step = c.interaction_step;
    s.params.kind = c.params.kind;
    s.params.epsilon = c.params.epsilon;
    s.params.sigma = c.params.sigma;
    s.params.De = c.params.De;
    s.params.a = c.params.a;
    s.params.r0 = c.params.r0;

    _sanitize_selected_particles();

    if (c.N != old_N || c.vessel_key != old_key) {
        _reinitialize_system(c.vessel_key != old_key);
        return;
    }
    const bool interaction_changed =
        c.enable_collisions != old_collisions || c.interaction_step != old_step ||
        !(s.params == old_params);
    if (interaction_changed) _reset_hist_data();

    // A ramp under way: the new T is where the walls go, slowly, from where they are now; the
    // gas is not rescaled to it. A change of m alone still rescales at the walls' T.
    if (c.temp != old_temp && s.thermal_walls && _ramp_rate() > 0.0) {
        s.temp = old_temp;
        _start_ramp(old_temp, c.temp);
        if (c.mass == old_mass) return;
    }
    if (system->vel && (s.temp != old_temp || c.mass != old_mass)) {
        const double num = s.temp / std::max(c.mass, 1e-12);
        const double den = old_temp / std::max(old_mass, 1e-12);
        if (den > 0.0) *system->vel *= std::sqrt(num / den);
        // The gas starts from a new temperature: a new experiment.
        _restart_experiment();
    }
}

void SimulationWidget::_on_vessel_changed() {
    _update_polygon_buttons_state();
    if (_vessel_display_to_key(vessel_box->currentText()) != QLatin1String("poly")) {
        draw_mode = false;
        poly_points.clear();
        _update_draw_feedback();
    }
    _on_settings_changed();
}

void SimulationWidget::_reinitialize_system(bool reset_hist) {
    const Controls c = _read_controls();
    // A drawn polygon survives a change of N and a reset; after Clear there is none to carry.
    std::optional<ParticleArray> carried;
    if (system && _vessel_kind_to_key(system->vessel.kind) == QLatin1String("poly")) {
        carried = system->vessel.poly;
    }
    // The stores are emptied before the rebuild but sampled only after it: a sample of the old
    // system (after Clear, particles far outside any vessel) would outlive the reset.
    // Another N keeps the values, as written, until Reset: the readouts then judge only
    // what the new gas adds.
    if (reset_hist) {
        stores.clear();
    } else {
        stores.mark_new_conditions();
    }
    _init_simulation(c.N, DEFAULT_RADIUS, c.temp, DEFAULT_DT, c.vessel_key.toStdString(),
                     std::move(carried), c.params, c.mass, c.enable_collisions, c.interaction_step);
    btn_run->setText(_text("sim.btn.pause"));
    const int n = system->n();
    if (particle_selection_mode && n >= 2) {
        std::uniform_int_distribution<int> first(0, n - 1);
        std::uniform_int_distribution<int> second(0, n - 2);
        const int i = first(rng_);
        int j = second(rng_);
        if (j >= i) ++j;  // uniform over the other n − 1 particles
        selected_particles = {i, j};
        // Another pair, in another gas: the series of the one followed before do not belong to it.
        stores.clear_selected();
        _update_distance_display();
        _redraw_particles();
    } else {
        // Fewer than two particles, or selection mode off: the old selection cannot name
        // particles of the new system, and a paused page would otherwise keep showing a pair
        // line between particles that are gone until the next running tick.
        _sanitize_selected_particles();
    }
    if (reset_hist) _update_histograms();
}

void SimulationWidget::_reset_data() {
    // The re-initialisation has already taken the one sample of the new system; a second
    // refresh here would count the same positions twice.
    _reinitialize_system(true);
    canvas_anim->remove_pair_line();
    _redraw_particles();
}

void SimulationWidget::_toggle_run() {
    running = !running;
    btn_run->setText(_text(running ? "sim.btn.pause" : "sim.btn.start"));
}

void SimulationWidget::_toggle_settings() {
    // isHidden, not isVisible: the page itself may be behind another page of the stack.
    scroll_settings->setVisible(scroll_settings->isHidden());
    // The panel's Back goes with it; the top bar's stands in for it meanwhile.
    btn_back_top->setVisible(scroll_settings->isHidden());
    // With the settings hidden the bar has their width too.
    _arrange_top_bar(top_bar_width +
                     (scroll_settings->isHidden() ? scroll_settings->minimumWidth() : 0));
}

}  // namespace statphys
