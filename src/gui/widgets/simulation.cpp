// The simulation page's construction and its clock: the system it builds, the vessel outline,
// and one running tick (integrate, move the circles, refresh the histograms once a second; or,
// fast-forwarded, several steps with samples by simulated time).
// The page's other concerns live beside it: simulation_layout.cpp (widgets and texts),
// simulation_settings.cpp, simulation_drawing.cpp, simulation_selection.cpp and
// simulation_histograms.cpp.
#include "gui/widgets/simulation.h"

#include <QLabel>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/sim_rules.h"

namespace statphys {

SimulationWidget::SimulationWidget(QWidget* parent, std::function<void()> back_cb_,
                                   std::function<Lang()> get_lang_cb_)
    : QWidget(parent),
      back_cb(std::move(back_cb_)),
      get_lang_cb(std::move(get_lang_cb_)),
      rng_(std::random_device{}()) {
    _build_ui();
    _init_simulation();
    _start_timer();
    update_language(get_lang_cb());
    _reset_data();
}

// ---------------------------------------------------------------- accessors

const std::vector<QCPItemEllipse*>& SimulationWidget::particle_circles() const {
    return canvas_anim->circles();
}
QCPCurve* SimulationWidget::vessel_artist() const {
    return canvas_anim->outline();
}
QCPItemLine* SimulationWidget::distance_line() const {
    return canvas_anim->pair_line();
}
QCPAxisRect* SimulationWidget::ax_anim() const {
    return canvas_anim->ax_anim();
}

double SimulationWidget::now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

QString SimulationWidget::_text(const char* key) const {
    return QString::fromUtf8(statphys::tr(_lang(), key));
}

QString SimulationWidget::_text_or(const char* key, const char* fallback) const {
    return QString::fromUtf8(statphys::tr_or(_lang(), key, fallback));
}

// ---------------------------------------------------------------- simulation and scene

void SimulationWidget::_init_simulation(int N, double radius, double temp, double dt,
                                        const std::string& vessel_kind,
                                        std::optional<ParticleArray> poly,
                                        std::optional<PotentialParams> potential_params,
                                        double mass, bool enable_collisions, int interaction_step) {
    Vessel vessel;
    if (vessel_kind == "circle" || vessel_kind == "Круг") {
        vessel.kind = "Круг";
        vessel.circle = VESSEL_CIRCLE_CENTER_AND_RADIUS;
    } else if (vessel_kind == "poly" || vessel_kind == "Многоугольник") {
        vessel.kind = "Многоугольник";
        if (poly) {
            vessel.poly = std::move(*poly);
        } else {
            ParticleArray tri(static_cast<Eigen::Index>(VESSEL_POLYGON_DEFAULT.size()), 2);
            for (std::size_t i = 0; i < VESSEL_POLYGON_DEFAULT.size(); ++i) {
                tri(static_cast<Eigen::Index>(i), 0) = VESSEL_POLYGON_DEFAULT[i][0];
                tri(static_cast<Eigen::Index>(i), 1) = VESSEL_POLYGON_DEFAULT[i][1];
            }
            vessel.poly = std::move(tri);
        }
    } else {
        // "rect", "Прямоугольник" and any text that names no vessel.
        vessel.kind = "Прямоугольник";
        vessel.rect = VESSEL_RECT_BOUNDS;
    }

    auto s = std::make_unique<System>();
    s->vessel = std::move(vessel);
    s->N = N;
    s->radius = radius;
    s->visual_radius = radius;
    s->temp = temp;
    s->dt = dt;
    s->params = potential_params ? std::move(*potential_params) : PotentialParams{};
    s->mass = mass;
    s->enable_collisions = enable_collisions;
    s->interaction_step = interaction_step;
    s->thermal_walls = check_thermostat != nullptr && check_thermostat->isChecked();
    s->seed();
    system = std::move(s);
    _restart_experiment();

    canvas_anim->rebuild_circles(system->pos ? &*system->pos : nullptr, system->visual_radius);
    _draw_vessel_patch();
    canvas_anim->request_repaint();
    hist_panel->request_repaint();

    running = true;
    _last_hist_update = 0.0;
    _last_canvas_update = 0.0;
    _steps_since_sample = 0;
}

void SimulationWidget::_draw_vessel_patch() {
    canvas_anim->remove_outline();
    canvas_anim->remove_ghost();
    const Vessel& v = system->vessel;
    const QString key = _vessel_kind_to_key(v.kind);
    if (key == QLatin1String("rect")) {
        const auto [xmin, ymin, xmax, ymax] = v.rect;
        canvas_anim->set_outline_rect(xmin, ymin, xmax, ymax);
        canvas_anim->set_view(xmin - 10.0, xmax + 10.0, ymin - 10.0, ymax + 10.0);
    } else if (key == QLatin1String("circle")) {
        const auto [cx, cy, r] = v.circle;
        canvas_anim->set_outline_circle(cx, cy, r);
        canvas_anim->set_view(cx - r - 10.0, cx + r + 10.0, cy - r - 10.0, cy + r + 10.0);
    } else if (key == QLatin1String("poly") && v.poly && v.poly->rows() > 0) {
        const ParticleArray& p = *v.poly;
        canvas_anim->set_outline_polygon(p);
        canvas_anim->set_view(p.col(0).minCoeff() - 10.0, p.col(0).maxCoeff() + 10.0,
                              p.col(1).minCoeff() - 10.0, p.col(1).maxCoeff() + 10.0);
    }
    // Otherwise no outline, and the view stays where it was.
    if (draw_mode) _show_drawing();
}

void SimulationWidget::_start_timer() {
    timer = new QTimer(this);
    timer->setInterval(16);
    timer->setTimerType(Qt::PreciseTimer);
    connect(timer, &QTimer::timeout, this, &SimulationWidget::_on_timer);
    timer->start();
}

void SimulationWidget::_on_timer() {
    if (!running || !system) return;
    if (speed <= 1) {
        _step();
        _redraw_particles();
        const double now = now_seconds();
        if (now - _last_hist_update > 1.0) {
            _update_histograms();
            _last_hist_update = now;
        }
        return;
    }
    // Fast: the samples were taken along the way, by simulated time; the circles show the
    // last state, and the canvas catches up with the stores at most once a second.
    const int taken = _advance_fast();
    _redraw_particles();
    const double now = now_seconds();
    if (_samples_undrawn && now - _last_hist_update > 1.0) {
        _draw_histograms();
        _last_hist_update = now;
    }
    _speed_window_steps += taken;
    ++_speed_window_ticks;
    _update_speed_label(now);
}

int SimulationWidget::_advance_fast() {
    using clock = std::chrono::steady_clock;
    const clock::time_point start = clock::now();
    int taken = 0;
    while (taken < speed) {
        _step();
        ++taken;
        if (++_steps_since_sample >= STEPS_PER_SAMPLE) {
            _steps_since_sample = 0;
            _sample_histograms();
        }
        // The steps of this tick so far tell what one more will cost: a slow interaction or a
        // polygon of many edges ends the tick short rather than making the clock fall behind.
        const double spent = std::chrono::duration<double>(clock::now() - start).count();
        if (spent + spent / taken > tick_budget) break;
    }
    return taken;
}

void SimulationWidget::_update_speed_label(double now) {
    if (now - _speed_window_start < 1.0) return;
    if (_speed_window_ticks > 0) {
        const double reached = double(_speed_window_steps) / double(_speed_window_ticks);
        // A tick cut short now and then, when the machine is busy elsewhere for a moment, is
        // not worth a word; a lasting shortfall is.
        const bool short_of = reached < 0.95 * speed;
        const long shown = std::max(1L, std::lround(reached));
        lbl_speed_actual->setText(short_of ? QStringLiteral("≈ ×%1").arg(shown) : QString());
    }
    _speed_window_start = now;
    _speed_window_steps = 0;
    _speed_window_ticks = 0;
}

void SimulationWidget::_on_speed_changed(int index) {
    if (index < 0 || index >= static_cast<int>(SPEED_FACTORS.size())) return;
    speed = SPEED_FACTORS[static_cast<std::size_t>(index)];
    _steps_since_sample = 0;
    _speed_window_steps = 0;
    _speed_window_ticks = 0;
    _speed_window_start = now_seconds();
    lbl_speed_actual->clear();
}

void SimulationWidget::_redraw_particles() {
    if (!system || !system->pos) {
        _update_particle_visualization();
        return;
    }
    _sanitize_selected_particles();
    if (system->n() == 0) return;
    canvas_anim->move_circles(*system->pos, system->visual_radius, selected_particles);
    // The pair line moves with the circles and is painted with them, at the same limited
    // rate: a repaint per tick for one line cost a fifth of a core.
    if (particle_selection_mode && selected_particles.size() == 2) _update_distance_display(false);
    const double now = now_seconds();
    if (now - _last_canvas_update > 0.033) {
        canvas_anim->request_repaint();
        _last_canvas_update = now;
    }
}

void SimulationWidget::_update_particle_visualization() {
    const bool has = system && system->pos;
    canvas_anim->rebuild_circles(has ? &*system->pos : nullptr,
                                 system ? system->visual_radius : DEFAULT_RADIUS);
    canvas_anim->request_repaint();
}

void SimulationWidget::_sanitize_selected_particles() {
    const bool has = system && system->pos;
    const SanitizedSelection s =
        sanitize_selection(selected_particles, particle_selection_mode, has, has ? system->n() : 0);
    selected_particles = s.selected;
    particle_selection_mode = s.selection_mode;
    if (s.mode_ended) {
        btn_particle_select->setText(_text_or("sim.btn.select_particles", "Выбор частиц"));
        canvas_anim->remove_pair_line();
    }
}

}  // namespace statphys
