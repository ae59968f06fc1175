// The simulation page's calorimeter: during a ramp of the walls' T, one point per refresh of
// the walls' T, the gas's kinetic T and the heat the gas kept since the ramp began (all the
// ledger's entries: with inelastic contacts the walls also pay back what the contacts lose,
// and counting the walls' heat alone read an ideal gas's C/N as 6 instead of 1); shown under the speed and temperature view in the pressure's place once there is
// a record in this experiment.
#include <algorithm>
#include <cmath>

#include "gui/widgets/calorimeter_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace statphys {

void SimulationWidget::_sample_calorimeter(double t_kin) {
    if (!system || system->n() <= 0) return;
    Calorimeter& cal = experiment.calorimeter();
    // An empty record is a new ramp or a new experiment under one: Q counts from here.
    if (cal.heats().empty()) {
        ramp_heat_begin = system->ledger.total();
    } else if (system->step == ramp_last_point_step) {
        return;  // paused: no time has passed, and a copy of the last point would weigh twice
    }
    ramp_last_point_step = system->step;
    cal.sample(system->temp, t_kin, system->ledger.total() - ramp_heat_begin, system->n());
}

void SimulationWidget::_draw_calorimeter_view() {
    const Calorimeter& cal = experiment.calorimeter();
    const bool recorded = !cal.heats().empty();
    hist_panel->show_calorimeter(recorded);
    if (!recorded) return;
    CalorimeterViewData d;
    d.heats = cal.heats();
    d.kinetic_temps = cal.kinetic_temps();
    // The recent part as the ramp's rate allows an honest error (stats/calorimeter.h), and
    // no more than the ramp moves in all: what the readout says it reads over.
    d.span = calorimeter_span(ramp.rate);
    if (ramp.to != ramp.from) d.span = std::min(d.span, std::abs(ramp.to - ramp.from));
    d.capacity = cal.capacity(d.span);
    d.gas_lags = ramp.rate > CALORIMETER_HONEST_RATE;
    hist_panel->calorimeter_view->draw(d, _lang());
    hist_panel->calorimeter_view->request_repaint();
}

}  // namespace statphys
