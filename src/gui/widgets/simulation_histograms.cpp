// The simulation page's histogram refresh: one sample of the system into the stores (all
// particles, or the followed pair), then the three histograms redrawn; the display mode and the
// bin count. Sampling and drawing also exist apart, so that a fast clock can take several
// samples between two draws.
#include <QPushButton>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/reference_overlay.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

namespace statphys {

void SimulationWidget::_update_histograms() {
    hist_panel->clear_axes();
    if (!system || !system->pos || system->n() == 0) {
        _sample_energy();
        if (energy_view) _draw_energy_view();
        hist_panel->request_repaint();
        return;
    }
    _sanitize_selected_particles();
    if (particle_selection_mode && !selected_particles.empty()) {
        _update_selected_particles_histograms();
    } else {
        _update_all_particles_histograms();
    }
    _sample_energy();
    if (energy_view) _draw_energy_view();
    hist_panel->request_repaint();
}

// Without walls (a polygon vessel after Clear) the particles fly off for good: their
// coordinates and separations say nothing about the gas in a vessel, and a few seconds of them
// would stretch the axes beyond any vessel. Such a refresh redraws what the stores hold and adds
// nothing.
bool SimulationWidget::_sampling_allowed() const {
    return system && vessel_in_force(system->vessel);
}

void SimulationWidget::_update_all_particles_histograms() {
    _append_all_particles_sample();
    _draw_all_particles_store();
}

void SimulationWidget::_update_selected_particles_histograms() {
    _append_selected_sample();
    _draw_selected_store();
}

void SimulationWidget::_append_all_particles_sample() {
    if (!_sampling_allowed()) return;
    stores.append_all_particles(
        *system->pos, distance_display_mode,
        pair_sample(*system->pos, distance_display_mode, SNAPSHOT_PAIRS, rng_));
    _samples_undrawn = true;
}

void SimulationWidget::_append_selected_sample() {
    if (!_sampling_allowed()) return;
    stores.append_selected(*system->pos, selected_particles);
    _samples_undrawn = true;
}

namespace {

// The series of one store, in the panel's order; with the lines on, what their readouts judge.
HistogramSeries series_of(std::array<const BoundedSeries*, 6> stores, bool readouts) {
    HistogramSeries s{stores[0]->values(), stores[1]->values(), stores[2]->values(),
                      stores[3]->values(), stores[4]->values(), stores[5]->values()};
    for (std::size_t k = 0; k < stores.size(); ++k) s.ranges[k] = stores[k]->range();
    if (readouts) {
        for (std::size_t k = 0; k < stores.size(); ++k) {
            s.readout[k] = ReadoutData{stores[k]->current_values(),
                                       stores[k]->current_snapshot_sizes(),
                                       stores[k]->holds_earlier()};
        }
    }
    return s;
}

}  // namespace

void SimulationWidget::_draw_all_particles_store() {
    _samples_undrawn = false;
    // The speed and temperature view covers the histograms: they go on sampling and are
    // drawn again from their stores when it is closed.
    if (energy_view) return;
    _request_reference_laws();
    const ReferenceState ref = _reference_state();
    hist_panel->draw(series_of({&stores.accumulated_x, &stores.accumulated_y,
                                &stores.accumulated_distances, &stores.accumulated_dx,
                                &stores.accumulated_dy, &stores.accumulated_signed},
                               ref.status == ReferenceState::Status::Ready),
                     distance_display_mode, bins_count, _lang(), ref,
                     _pair_correlation_input(stores.accumulated_distances));
}

void SimulationWidget::_draw_selected_store() {
    _samples_undrawn = false;
    if (energy_view) return;
    _request_reference_laws();
    const ReferenceState ref = _reference_state();
    const PairSeries& d = stores.selected_particles_data;
    // One followed pair has one particle's neighbour: g(r) is of all pairs only, and says so.
    PairCorrelationInput gr;
    gr.on = gr_on && distance_display_mode == 0;
    gr.pair_followed = true;
    hist_panel->draw(series_of({&d.x, &d.y, &d.distances, &d.dx, &d.dy, &d.signed_distance},
                               ref.status == ReferenceState::Status::Ready),
                     distance_display_mode, bins_count, _lang(), ref, gr);
}

void SimulationWidget::_sample_histograms() {
    if (!system || !system->pos || system->n() == 0) return;
    _sanitize_selected_particles();
    if (particle_selection_mode && !selected_particles.empty()) {
        _append_selected_sample();
    } else {
        _append_all_particles_sample();
    }
    _sample_energy();
}

void SimulationWidget::_draw_histograms() {
    hist_panel->clear_axes();
    if (!system || !system->pos || system->n() == 0) {
        hist_panel->request_repaint();
        return;
    }
    _sanitize_selected_particles();
    if (particle_selection_mode && !selected_particles.empty()) {
        _draw_selected_store();
    } else {
        _draw_all_particles_store();
    }
    if (energy_view) _draw_energy_view();
    hist_panel->request_repaint();
}

Projections SimulationWidget::_compute_pairwise_projections_fast(int max_pairs) {
    if (!system || !system->pos || system->n() < 2) return {};
    return pairwise_projections(*system->pos, max_pairs, rng_);
}

std::vector<double> SimulationWidget::_compute_pairwise_signed_fast(int max_pairs) {
    if (!system || !system->pos || system->n() < 2) return {};
    return pairwise_signed(*system->pos, max_pairs, rng_);
}

void SimulationWidget::_reset_hist_data() {
    stores.clear();
    _stop_ramp();  // a new experiment: the ramp stops where it is
    // The refresh below takes the new experiment's first snapshot.
    experiment.restart(system ? system->step : 0);
    _update_histograms();
}

void SimulationWidget::_on_bins_changed(int value) {
    bins_count = value;
    _update_histograms();
}

void SimulationWidget::_switch_display_mode() {
    distance_display_mode = (distance_display_mode + 1) % 3;
    _update_display_mode_button();
    _update_gr_button();
    _update_histograms();
}

void SimulationWidget::_update_display_mode_button() {
    switch (distance_display_mode) {
        case 1:
            btn_switch_display_mode->setText(
                _text_or("sim.display_mode.projections", "Проекции X/Y"));
            btn_switch_display_mode->setToolTip(_text("sim.display_mode.projections.tooltip"));
            break;
        case 2:
            btn_switch_display_mode->setText(
                _text_or("sim.display_mode.signed", "Расстояние со знаком"));
            btn_switch_display_mode->setToolTip(_text("sim.display_mode.signed.tooltip"));
            break;
        default:
            btn_switch_display_mode->setText(_text_or("sim.display_mode.distance", "Расстояние"));
            btn_switch_display_mode->setToolTip(_text("sim.display_mode.distance.tooltip"));
            break;
    }
}

void SimulationWidget::_update_reset_buttons() {
    btn_reset_data->setText(_text_or("sim.btn.reset_data", "Сбросить"));
    btn_reset_data->setToolTip(
        _text_or("sim.btn.reset_data.tooltip", "Очистить все накопленные данные гистограмм"));
}

}  // namespace statphys
