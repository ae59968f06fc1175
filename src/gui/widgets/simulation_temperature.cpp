// The simulation page's temperature: the live readout of the gas's kinetic temperature, the
// thermal walls that hold the set temperature, and the speed and temperature view that takes
// the place of the three histograms while it is on.
#include <QLabel>
#include <QPushButton>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace statphys {

void SimulationWidget::_sample_energy() {
    if (system && system->vel && system->n() > 0) {
        T_kin = energy_store.sample(*system->vel, system->mass, system->step, system->dt);
    } else {
        T_kin = 0.0;
    }
    _update_temperature_label();
}

void SimulationWidget::_update_temperature_label() {
    lbl_T_live->setText(_text("sim.T_live").arg(T_kin, 0, 'f', 2));
}

void SimulationWidget::_on_thermostat_changed() {
    if (!system) return;
    system->thermal_walls = check_thermostat->isChecked();
    // Held or let go, the gas follows another law from here.
    energy_store.mark_segment();
    if (energy_view) _draw_energy_view();
}

void SimulationWidget::_toggle_energy_view() {
    energy_view = !energy_view;
    btn_energy_view->setChecked(energy_view);
    hist_panel->show_energy_view(energy_view);
    if (energy_view) {
        _draw_energy_view();
        return;
    }
    // Back to the histograms as the stores hold them now; nothing is sampled.
    hist_panel->clear_axes();
    if (system && system->pos && system->n() > 0) {
        _sanitize_selected_particles();
        _draw_histograms();
    }
    hist_panel->request_repaint();
}

void SimulationWidget::_draw_energy_view() {
    EnergyViewData d;
    d.speeds = energy_store.speeds().values();
    d.bins = bins_count;
    d.mass = system ? system->mass : DEFAULT_MASS;
    d.T_kin = T_kin;
    const bool held = system && system->thermal_walls;
    if (held) d.T_walls = system->temp;
    d.times = energy_store.times();
    d.temperatures = energy_store.temperatures();
    // Haff's law describes a gas cooled by its inelastic contacts; walls that hold T, or no
    // contacts, give it nothing to describe.
    const bool cooling = system && system->enable_collisions && !held;
    if (cooling) {
        const auto t = energy_store.segment_times();
        d.fit = fit_haff(t, energy_store.segment_temperatures());
        d.fit_end = t.empty() ? 0.0 : t.back();
    } else {
        d.fit.status = HaffFit::Status::not_cooling;
    }
    hist_panel->energy_view->draw(d, _lang());
    hist_panel->energy_view->request_repaint();
}

}  // namespace statphys
