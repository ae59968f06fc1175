// The simulation page's wall pressure: the experiment's gauge fed with the system's wall book
// at every snapshot, and its readout under the live temperature.
#include <QLabel>

#include "gui/number_text.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/pressure_view.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"
#include "stats/pressure_gauge.h"

namespace statphys {

// Without a system or a vessel in force the gauge gets no sample and keeps what it held, but the
// label is still refreshed, so it stops showing a pressure at once.
void SimulationWidget::_sample_pressure() {
    PressureGauge& gauge = experiment.pressure();
    if (system && vessel_in_force(system->vessel)) {
        // The vessel and radius go in ahead of the sample, so the wall book is never handed over
        // with the gauge still set to an earlier vessel.
        gauge.set_vessel(system->vessel, system->radius);
        gauge.sample(system->wall_book, system->n(), T_kin);
    }
    _update_pressure_label();
}

void SimulationWidget::_update_pressure_label() {
    if (!lbl_pressure) return;
    const PressureReading r = experiment.pressure().reading();
    QString text;
    // Checked before the gauge's own status, because sampling is skipped in this state and the
    // reading may still be Ok from an earlier vessel.
    if (!system || !vessel_in_force(system->vessel)) {
        text = _text("sim.P.no_vessel");
    } else {
        // There is no default case: a new status without its own case would leave the label blank.
        switch (r.status) {
            case PressureStatus::Ok: {
                const ValueErrorText p = value_error_text(r.P, r.P_err);
                const ValueErrorText z = value_error_text(r.Z, r.Z_err);
                // The four texts fill %1 to %4 in a single pass: P, its error, Z, its error.
                // Translations must keep that numbering.
                text = _text("sim.P.value").arg(p.value, p.error, z.value, z.error);
                break;
            }
            case PressureStatus::NoVessel:
                text = _text("sim.P.no_vessel");
                break;
            case PressureStatus::TooIntricate:
                text = _text("sim.P.too_intricate");
                break;
            case PressureStatus::NoParticles:
                text = _text("sim.P.no_particles");
                break;
            case PressureStatus::Measuring:
                text = _text("sim.P.measuring");
                break;
            case PressureStatus::Frozen:
                text = _text("sim.P.frozen");
                break;
            case PressureStatus::NoHits:
                text = _text("sim.P.no_hits").arg(number_text(r.span, 0));
                break;
        }
    }
    lbl_pressure->setText(text);
    lbl_pressure->setToolTip(_text("sim.P.tooltip").arg(number_text(PRESSURE_WINDOW_TIME, 0)));
}

// Series, ideal and reading are taken from the gauge in one call, so the curve and its value
// describe the same state.
void SimulationWidget::_draw_pressure_view() {
    const PressureGauge& gauge = experiment.pressure();
    PressureViewData d;
    d.times = gauge.times();
    d.pressures = gauge.pressures();
    d.ideal = gauge.ideal();
    d.reading = gauge.reading();
    hist_panel->pressure_view->draw(d, _lang());
    hist_panel->pressure_view->request_repaint();
}

}  // namespace statphys
