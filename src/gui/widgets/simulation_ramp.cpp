// The simulation page's slow heating or cooling run: the list under the thermal walls' check
// box, and the walls' T following a ramp in simulated time instead of jumping to the slider.
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSlider>
#include <algorithm>
#include <cmath>
#include <utility>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/simulation.h"
#include "stats/energy_stats.h"

namespace statphys {

double SimulationWidget::_ramp_rate() const {
    if (!box_ramp || box_ramp->currentIndex() < 0) return 0.0;
    return box_ramp->currentData().toDouble();
}

void SimulationWidget::_start_ramp(double from, double to) {
    ramp = TemperatureRamp{from, to, _ramp_rate()};
    ramp_begin_step = system ? system->step : 0;
    ramping = true;
    // The step is planned once for the whole move, not anew at each step of it.
    if (system) system->plan_temp_span = std::pair{std::min(from, to), std::max(from, to)};
    experiment.calorimeter().restart();
    _advance_ramp();
    // The first point where the ramp begins: Q = 0 at the walls' T it starts from.
    if (ramping && system && system->vel) {
        _sample_calorimeter(kinetic_temperature(*system->vel, system->mass));
    }
}

void SimulationWidget::_step() {
    if (ramping) {
        system->temp = ramp.at(double(system->step - ramp_begin_step) * system->dt);
    }
    system->integrate();
}

void SimulationWidget::_advance_ramp() {
    if (!ramping || !system) return;
    const double elapsed = double(system->step - ramp_begin_step) * system->dt;
    system->temp = ramp.at(elapsed);
    if (edit_T_label) edit_T_label->setText(QString::number(system->temp, 'f', 1));
    if (ramp.done(elapsed)) {
        system->temp = ramp.to;
        ramping = false;
        system->plan_temp_span.reset();
    }
}

void SimulationWidget::_stop_ramp() {
    if (!ramping) return;
    ramping = false;
    if (system) system->plan_temp_span.reset();
    if (!system || !edit_T) return;
    // The ramp stops where it is: the slider is moved there (without the rescale a move of
    // it makes), so that the slider, its label and the walls' T agree again.
    const int position = int(std::lround(system->temp * 10.0));
    {
        const QSignalBlocker block(edit_T);
        edit_T->setValue(position);
    }
    system->temp = edit_T->value() / 10.0;
    if (edit_T_label) edit_T_label->setText(QString::number(system->temp, 'f', 1));
}

void SimulationWidget::_update_ramp_controls() {
    if (!box_ramp) return;
    const bool held = check_thermostat && check_thermostat->isChecked();
    box_ramp->setEnabled(held);
    static const char* const keys[] = {"sim.ramp.at_once", "sim.ramp.fast", "sim.ramp.medium",
                                       "sim.ramp.slow"};
    for (int i = 0; i < box_ramp->count() && i < 4; ++i) {
        const double rate = box_ramp->itemData(i).toDouble();
        box_ramp->setItemText(i, i == 0 ? _text(keys[i])
                                        : _text(keys[i]).arg(QString::number(rate, 'g', 2)));
    }
    box_ramp->setToolTip(_text("sim.ramp.help"));
    if (!held) _stop_ramp();
}

}  // namespace statphys
