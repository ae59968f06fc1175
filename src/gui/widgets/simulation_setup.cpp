// The simulation page's setup files: every setting read off the controls, a setup put on them
// through the handlers a user's change goes through, and Save and Open with their dialogs.
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QSignalBlocker>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cmath>
#include <iterator>
#include <random>

#include "gui/lessons.h"
#include "gui/setup_file.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace statphys {

static_assert(std::size(SETUP_RAMP_RATES) == std::size(SimulationWidget::RAMP_RATES));
static_assert([] {
    for (std::size_t i = 0; i < std::size(SETUP_RAMP_RATES); ++i)
        if (SETUP_RAMP_RATES[i] != SimulationWidget::RAMP_RATES[i]) return false;
    return true;
}());

Setup SimulationWidget::current_setup() const {
    Setup s;
    s.N = spin_N->value();
    s.T = edit_T->value() / 10.0;
    s.m = edit_m->value() / 1000.0;
    s.contacts = check_collisions->isChecked();
    s.interaction = std::max(pot_box->currentIndex(), 0);
    s.epsilon = edit_eps->value() / 10.0;
    s.sigma = edit_sigma->value() / 10.0;
    s.De = edit_De->value() / 10.0;
    s.a = edit_a->value() / 100.0;
    s.r0 = edit_r0->value() / 10.0;
    s.vessel = std::max(vessel_box->currentIndex(), 0);
    if (s.vessel == 2 && system && system->vessel.poly) {
        const ParticleArray& p = *system->vessel.poly;
        for (Eigen::Index i = 0; i < p.rows(); ++i) s.outline.emplace_back(p(i, 0), p(i, 1));
    }
    s.thermal_walls = check_thermostat->isChecked();
    s.ramp_rate = _ramp_rate();
    s.bins = spin_bins->value();
    s.display_mode = distance_display_mode;
    s.speed = speed;
    s.energy_view = energy_view;
    s.reference_lines = reference_on;
    s.speeds_scaled = hist_panel->energy_view->btn_speeds_scaled->isChecked();
    s.energy_time = hist_panel->energy_view->btn_energy_time->isChecked();
    s.gr = btn_gr->isChecked();
    s.seed = run_seed;
    return s;
}

void SimulationWidget::apply_setup(const Setup& s) {
    // A drawing under way is abandoned, as choosing another vessel abandons it.
    if (draw_mode) _drop_drawing(false);
    // The walls' T is set at once from the file, as it says; a ramp under way stops first, and
    // the file's rate is chosen after, for the moves the user makes next.
    box_ramp->setCurrentIndex(0);
    const PotentialParams placed_for = system->params;
    const bool placed_with_contacts = system->enable_collisions;
    // N before the vessel: an outline is accepted for the N it is to hold.
    spin_N->setValue(s.N);
    edit_T->setValue(static_cast<int>(std::lround(s.T * 10.0)));
    edit_m->setValue(static_cast<int>(std::lround(s.m * 1000.0)));
    check_collisions->setChecked(s.contacts);
    pot_box->setCurrentIndex(s.interaction);
    edit_eps->setValue(static_cast<int>(std::lround(s.epsilon * 10.0)));
    edit_sigma->setValue(static_cast<int>(std::lround(s.sigma * 10.0)));
    edit_De->setValue(static_cast<int>(std::lround(s.De * 10.0)));
    edit_a->setValue(static_cast<int>(std::lround(s.a * 100.0)));
    edit_r0->setValue(static_cast<int>(std::lround(s.r0 * 10.0)));
    vessel_box->setCurrentIndex(s.vessel);
    if (s.vessel == 2) {
        if (s.outline.empty()) {
            _clear_poly();
        } else {
            ParticleArray vertices(static_cast<Eigen::Index>(s.outline.size()), 2);
            for (std::size_t i = 0; i < s.outline.size(); ++i) {
                vertices(static_cast<Eigen::Index>(i), 0) = s.outline[i].x();
                vertices(static_cast<Eigen::Index>(i), 1) = s.outline[i].y();
            }
            // Checked when the file was read; checked again for a setup made otherwise.
            if (polygon_problem(vertices, system->N, system->radius) == PolygonProblem::None)
                _accept_polygon(std::move(vertices));
        }
    }
    check_thermostat->setChecked(s.thermal_walls);
    for (int i = 0; i < box_ramp->count(); ++i)
        if (box_ramp->itemData(i).toDouble() == s.ramp_rate) box_ramp->setCurrentIndex(i);
    spin_bins->setValue(s.bins);
    for (int i = 0; i < 3 && distance_display_mode != s.display_mode; ++i) _switch_display_mode();
    const auto factor = std::find(SPEED_FACTORS.begin(), SPEED_FACTORS.end(), s.speed);
    if (factor != SPEED_FACTORS.end())
        box_speed->setCurrentIndex(static_cast<int>(factor - SPEED_FACTORS.begin()));
    hist_panel->energy_view->btn_speeds_scaled->setChecked(s.speeds_scaled);
    hist_panel->energy_view->btn_energy_time->setChecked(s.energy_time);
    if (energy_view != s.energy_view) _toggle_energy_view();
    if (reference_on != s.reference_lines) {
        btn_reference->setChecked(s.reference_lines);
        _toggle_reference();
    }
    if (gr_on != s.gr) {
        btn_gr->setChecked(s.gr);
        _toggle_gr();
    }
    {
        // The box follows the file; the file's seed (or none) is what the box stands for.
        const QSignalBlocker block(check_same_run);
        check_same_run->setChecked(s.seed.has_value());
    }
    run_seed = s.seed;
    if (s.seed) {
        _restart_seeded(*s.seed);
        return;
    }
    // A file that brings another interaction brings a gas placed for it. Kept as they were
    // (as a change by hand keeps them), particles placed for none put Lennard-Jones cores of
    // σ = 15 over one another, and the condensation lesson flew apart at T_kin ≈ 10³ within
    // five ticks.
    if (!(system->params == placed_for) || system->enable_collisions != placed_with_contacts)
        _restart_gas(nullptr);
}

void SimulationWidget::_on_same_run_toggled(bool on) {
    if (!on) {
        run_seed.reset();
        return;
    }
    // A new seed from the system's entropy, within what a JSON number holds exactly; the gas
    // starts over from it, so that the run on the page is the one the saved file replays.
    std::random_device entropy;
    const std::uint64_t wide = (std::uint64_t(entropy()) << 32) ^ entropy();
    const auto seed = static_cast<qint64>(wide & std::uint64_t(SETUP_MAX_SEED));
    run_seed = seed;
    _restart_seeded(seed);
}

void SimulationWidget::_restart_seeded(qint64 seed) {
    // Three generators of their own from one seed, so that none's draws shift another's.
    const auto base = static_cast<std::uint64_t>(seed);
    std::mt19937_64 placement(base);
    system->thermal_rng.seed(base ^ 0x9e3779b97f4a7c15ULL);
    rng_.seed(base ^ 0xbf58476d1ce4e5b9ULL);
    _restart_gas(&placement);
}

void SimulationWidget::_restart_gas(std::mt19937_64* placement) {
    system->seed(placement);
    _steps_since_sample = 0;
    stores.clear();
    _restart_experiment();
    _redraw_particles();
    _update_histograms();
}

void SimulationWidget::run_steps(long steps) {
    for (long i = 0; i < steps; ++i) {
        _step();
        if (++_steps_since_sample >= STEPS_PER_SAMPLE) {
            _steps_since_sample = 0;
            _sample_histograms();
        }
    }
    _draw_histograms();
}

QString SimulationWidget::save_setup(const QString& path) const {
    QString reason;
    if (write_setup_file(path, current_setup(), &reason)) return {};
    return _text("setup.save.failed").arg(reason);
}

QString SimulationWidget::open_setup(const QString& path) {
    const SetupRead read = read_setup_file(path);
    if (!read.setup) {
        const QString message = setup_error_text(_lang(), read.error);
        // Not modal on the event loop: the simulation keeps running behind the box.
        auto* box = new QMessageBox(QMessageBox::Warning, _text("setup.error.title"), message,
                                    QMessageBox::Ok, this);
        box->setObjectName(QStringLiteral("box_setup_error"));
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return message;
    }
    apply_setup(*read.setup);
    return {};
}

void SimulationWidget::_on_save_setup() {
    QString path = QFileDialog::getSaveFileName(this, _text("setup.dialog.save"), QString(),
                                                _text("setup.dialog.filter"));
    if (path.isEmpty()) return;
    // The ending the desktop knows setup files by (and still a .json for any editor).
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QLatin1String(SETUP_FILE_SUFFIX);
    const QString error = save_setup(path);
    if (error.isEmpty()) return;
    auto* box = new QMessageBox(QMessageBox::Warning, _text("setup.save.failed.title"), error,
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("box_setup_error"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

void SimulationWidget::_on_open_setup() {
    const QString path = QFileDialog::getOpenFileName(this, _text("setup.dialog.open"), QString(),
                                                      _text("setup.dialog.filter"));
    if (!path.isEmpty()) open_setup(path);
}

void SimulationWidget::_on_lesson_chosen(int index) {
    if (index < 1 || index > static_cast<int>(LESSONS.size())) return;
    const Lesson& lesson = LESSONS[static_cast<std::size_t>(index - 1)];
    if (!open_setup(lesson_path(lesson)).isEmpty()) {
        // Not opened: the list goes back to its "choose" entry, as the page is.
        box_lessons->setCurrentIndex(0);
        lbl_lesson_goal->hide();
        return;
    }
    lbl_lesson_goal->setText(_text((std::string("lesson.") + lesson.key + ".goal").c_str()));
    lbl_lesson_goal->show();
}

void SimulationWidget::_update_lesson_texts() {
    // Refilled in place, the same entry chosen: a change of wording opens nothing.
    const QSignalBlocker block(box_lessons);
    const int index = std::max(box_lessons->currentIndex(), 0);
    box_lessons->clear();
    box_lessons->addItem(_text("sim.lessons.choose"));
    for (const Lesson& lesson : LESSONS) {
        const std::string base = std::string("lesson.") + lesson.key;
        box_lessons->addItem(_text((base + ".name").c_str()));
        box_lessons->setItemData(box_lessons->count() - 1, _text((base + ".goal").c_str()),
                                 Qt::ToolTipRole);
    }
    box_lessons->setCurrentIndex(index);
    box_lessons->setToolTip(_text("sim.lessons"));
    if (index > 0) {
        const std::string goal =
            std::string("lesson.") + LESSONS[static_cast<std::size_t>(index - 1)].key + ".goal";
        lbl_lesson_goal->setText(_text(goal.c_str()));
    }
}

}  // namespace statphys
