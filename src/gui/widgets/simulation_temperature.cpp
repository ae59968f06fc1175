// The simulation page's temperature: the live readout of the gas's kinetic temperature, the
// thermal walls that hold the set temperature, and the speed and temperature view that takes
// the place of the three histograms while it is on.
#include <QLabel>
#include <QPushButton>

#include "gui/number_text.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"
#include "physics/potentials.h"
#include "stats/cooling_theory.h"

namespace statphys {

void SimulationWidget::_sample_energy() {
    if (system && system->vel && system->n() > 0) {
        T_kin = experiment.sample(*system->vel, system->mass, system->step, system->dt);
        const bool was_ramping = ramping;
        _advance_ramp();
        if (was_ramping) _sample_calorimeter(T_kin);  // its last point where it arrived
        experiment.energy().sample(*system, experiment.time());
    } else {
        T_kin = 0.0;
    }
    _update_temperature_label();
    _sample_pressure();
}

void SimulationWidget::_restart_experiment() {
    _stop_ramp();
    experiment.restart(system ? system->step : 0);
    _sample_energy();
    if (energy_view) _draw_energy_view();
}

void SimulationWidget::_update_temperature_label() {
    // The page is built before its first system, and its first system before it is shown.
    if (lbl_T_live) lbl_T_live->setText(_text("sim.T_live").arg(number_text(T_kin)));
}

void SimulationWidget::_on_thermostat_changed() {
    if (!system) return;
    system->thermal_walls = check_thermostat->isChecked();
    _update_ramp_controls();
    // Held or let go, the gas follows another law from here: a new experiment.
    _restart_experiment();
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
    d.speeds = experiment.window_speeds();
    d.scaled_speeds = experiment.window_scaled_speeds();
    d.window_snapshots = experiment.window_snapshots();
    d.bins = bins_count;
    d.mass = system ? system->mass : DEFAULT_MASS;
    // Maxwell's law at the temperature of the speeds it is drawn over.
    d.T_kin = experiment.window_temperature();
    const bool held = system && system->thermal_walls;
    if (held) d.T_walls = system->temp;
    d.times = experiment.times();
    d.temperatures = experiment.temperatures();
    d.energy = experiment.energy().points();
    // Walls that hold T feed the gas: there is no cooling law to fit. Otherwise whatever takes
    // energy away (the contacts, the damped walls while the vessel has them) cools it by
    // Haff's law, and the fit runs over the whole experiment.
    if (system && !held) {
        d.losses.contacts = system->enable_collisions;
        d.losses.walls = vessel_in_force(system->vessel);
    }
    if (d.losses.any()) {
        d.fit = experiment.cooling_fit();
        d.fit_end = d.times.empty() ? 0.0 : d.times.back();
        // The theory is that of hard discs: a pair interaction adds forces it knows nothing of.
        const auto geometry = cooling_geometry(system->vessel, system->radius);
        if (d.fit.fitted() && geometry && potential_code(system->params.kind) == 0) {
            const double contacts =
                d.losses.contacts
                    ? contact_cooling_rate(system->n(), system->radius, system->mass, *geometry)
                    : 0.0;
            const double walls = d.losses.walls ? wall_cooling_rate(system->mass, *geometry) : 0.0;
            d.tau_theory = haff_tau(contacts + walls, d.fit.T0);
            if (contacts > 0.0 && walls > 0.0) d.tau_theory_contacts = haff_tau(contacts, d.fit.T0);
        }
    } else {
        d.fit.status = HaffFit::Status::not_cooling;
    }
    hist_panel->energy_view->draw(d, _lang());
    hist_panel->energy_view->request_repaint();
    _draw_pressure_view();
    _draw_calorimeter_view();
}

}  // namespace statphys
