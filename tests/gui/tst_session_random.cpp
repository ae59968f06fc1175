// A long random session on the simulation page: thousands of user actions drawn from a fixed
// seed, played through the real controls and the real animation canvas, with the page's
// invariants checked after every single action. It looks for the faults that only a sequence
// finds: a stale index after N drops, a shape left behind by a rebuild, a store past its cap,
// a NaN that a degenerate polygon lets into the particles, a speed or a temperature of an
// earlier experiment left among the page's own measurements.
//
// The action sequence follows from the seed; the page seeds its own particles from system
// entropy, so a replay repeats the actions until one depends on where the particles are (a
// click that does or does not reach one), and the positions never. On a failure the seed,
// the failing action and the actions before it are printed; on a crash the action under way
// is written to standard error. STATPHYS_SESSION_SEED and STATPHYS_SESSION_ACTIONS override
// the seed and the length for exploring other sequences.
#include <qcustomplot.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <numbers>
#include <random>
#include <span>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

#include "config/constants.h"
#include "config/strings.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/sim_rules.h"
#include "gui/widgets/simulation.h"

using namespace statphys;

namespace {

constexpr std::uint64_t DEFAULT_SEED = 0x5e55'10f0'2b1d'7a3cULL;
constexpr int DEFAULT_ACTIONS = 4000;
constexpr std::size_t PAIR_CAP = 1000;

// ---------------------------------------------------------------- crash note
// The action under way, kept in a plain buffer so that a fatal signal or a sanitizer report
// can name it without allocating.
char g_action_note[256] = "no action yet";

void write_note() {
    const char head[] = "\n*** session test: crashed during ";
    ssize_t ignored = ::write(STDERR_FILENO, head, sizeof head - 1);
    ignored = ::write(STDERR_FILENO, g_action_note, std::strlen(g_action_note));
    ignored = ::write(STDERR_FILENO, "\n", 1);
    (void)ignored;
}

struct sigaction g_previous[32];
constexpr std::array<int, 4> FATAL_SIGNALS{SIGSEGV, SIGABRT, SIGFPE, SIGBUS};

void on_fatal_signal(int sig) {
    write_note();
    // Hand the signal on to the handler that was there before (Qt Test's, which prints the
    // test function), which runs when the signal is delivered again.
    ::sigaction(sig, &g_previous[sig], nullptr);
    ::raise(sig);
}

void install_crash_note() {
    for (int sig : FATAL_SIGNALS) {
        struct sigaction sa {};
        sa.sa_handler = on_fatal_signal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(sig, &sa, &g_previous[sig]);
    }
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(write_note);
#endif
}

void remove_crash_note() {
    for (int sig : FATAL_SIGNALS) ::sigaction(sig, &g_previous[sig], nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_set_death_callback(nullptr);
#endif
}

std::uint64_t env_number(const char* name, std::uint64_t fallback) {
    const QByteArray v = qgetenv(name);
    if (v.isEmpty()) return fallback;
    bool ok = false;
    const qulonglong n = v.toULongLong(&ok, 0);
    return ok ? n : fallback;
}

QString text_of(Lang lang, const char* key) {
    return QString::fromUtf8(tr(lang, key));
}

QString text_or(Lang lang, const char* key, const char* fallback) {
    return QString::fromUtf8(tr_or(lang, key, fallback));
}

// What the vessel list's positions mean, whatever the language.
constexpr std::array<const char*, 3> VESSEL_KEYS{"rect", "circle", "poly"};

// The stores' sizes, to compare before and after an action.
struct StoreSizes {
    std::array<std::size_t, 6> all{};
    std::array<std::size_t, 6> pair{};
    bool operator==(const StoreSizes&) const = default;
};

// ---------------------------------------------------------------- the session

class Session {
  public:
    explicit Session(std::uint64_t seed) : rng(seed) {}

    std::mt19937_64 rng;
    Lang lang = Lang::RU;
    std::unique_ptr<QStackedWidget> stack;
    QWidget* menu = nullptr;
    SimulationWidget* page = nullptr;

    std::vector<std::string> log;  // every action's name, in order
    QString failure;               // the first failed check, with the action that broke it
    int cap_bursts = 0;
    int pair_bursts = 0;
    int big_polygons = 0;
    // How often the action-specific expectations were put to the test.
    int pick_checks = 0;
    int closes = 0;
    int refusals = 0;  // closes refused as too small or degenerate
    int refresh_checks = 0;
    int restart_checks = 0;  // restarting changes whose new experiment was checked

    // The last change that started a new experiment, as the session saw it: the system then
    // and its step. T(t) may not cover more simulated time than the steps since.
    const System* restart_system = nullptr;
    std::int64_t restart_step = 0;

    bool build() {
        stack = std::make_unique<QStackedWidget>();
        menu = new QWidget();
        stack->addWidget(menu);
        page = new SimulationWidget(
            nullptr, [this] { stack->setCurrentWidget(menu); }, [this] { return lang; });
        stack->addWidget(page);
        stack->setCurrentWidget(page);
        stack->resize(1920, 1080);
        stack->show();
        if (!QTest::qWaitForWindowExposed(stack.get())) return false;
        page->canvas_anim->replot();
        // The first experiment began with the page's first system, at its step 0.
        restart_system = page->system.get();
        restart_step = 0;
        return true;
    }

    // ------------------------------------------------------------ random helpers
    int uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
    double uniform_real(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng); }

    // ------------------------------------------------------------ state views
    bool page_shown() const { return stack->currentWidget() == page; }
    bool settings_shown() const { return !page->scroll_settings->isHidden(); }
    int n() const { return page->system ? page->system->n() : 0; }
    bool vessel_is_poly() const { return page->vessel_box->currentIndex() == 2; }
    QCPAxis* xaxis() const { return page->canvas_anim->xAxis; }
    QCPAxis* yaxis() const { return page->canvas_anim->yAxis; }
    QRect plot_rect() const { return page->ax_anim()->rect(); }

    StoreSizes store_sizes() const {
        StoreSizes s;
        s.all = {page->accumulated_x().size(),         page->accumulated_y().size(),
                 page->accumulated_distances().size(), page->accumulated_dx().size(),
                 page->accumulated_dy().size(),        page->accumulated_signed().size()};
        const PairSeries& p = page->selected_particles_data();
        s.pair = {p.x.size(),  p.y.size(),  p.distances.size(),
                  p.dx.size(), p.dy.size(), p.signed_distance.size()};
        return s;
    }

    // After a press that changed the selection: the per-pair series start afresh with one
    // sample of the particles now followed (none while no vessel holds the gas); the
    // all-particles buffers are left alone, or sampled when nothing is followed any more.
    QString fresh_pair_series(const StoreSizes& before) const {
        const StoreSizes now = store_sizes();
        const std::size_t k = page->selected_particles.size();
        if (k == 0) {
            for (std::size_t i = 0; i < now.all.size(); ++i)
                if (now.all[i] < before.all[i]) return "a press shrank the histogram data";
            return {};
        }
        if (now.all != before.all) return "a press on a particle changed the all-particles data";
        const bool sampled = vessel_in_force(page->system->vessel);
        const std::size_t xs = sampled ? k : 0;
        const std::size_t seps = sampled && k == 2 ? 1 : 0;
        const std::array<std::size_t, 6> want{xs, xs, seps, seps, seps, seps};
        if (now.pair != want)
            return QString(
                       "the series of a new selection hold %1 x and %2 distances, not %3 "
                       "and %4")
                .arg(now.pair[0])
                .arg(now.pair[2])
                .arg(xs)
                .arg(seps);
        return {};
    }

    // The selection as the rules allow it for the current system.
    bool selection_valid() const {
        const int count = n();
        for (int i : page->selected_particles)
            if (i < 0 || i >= count) return false;
        return !page->particle_selection_mode || count >= 2;
    }

    // A pixel of the canvas for data point (x, y), through the canvas's own axes; clamped to
    // the widget so that far-away particles give a pixel on its border.
    QPoint pixel_of(double x, double y) const {
        const double px = std::clamp(xaxis()->coordToPixel(x), -1.0, 1.0e5);
        const double py = std::clamp(yaxis()->coordToPixel(y), -1.0, 1.0e5);
        return QPoint(qRound(px), qRound(py));
    }
    static QString rect_text(const QRect& r) {
        return QString("[%1,%2 .. %3,%4]")
            .arg(r.left())
            .arg(r.top())
            .arg(r.right())
            .arg(r.bottom());
    }
    bool in_widget(QPoint p) const { return page->canvas_anim->rect().contains(p); }

    // ------------------------------------------------------------ checks
    enum class After { Action, Sanitised, Redrawn };

    // Invariants after every action. `after` says how far the page has come since the last
    // change: a sanitising point (a refresh) or a redraw (circles moved onto the particles).
    QString check(After after) const {
        const SimulationWidget& p = *page;
        if (!p.system) return "no system";
        const System& s = *p.system;
        if (!s.pos || !s.vel) return "system without positions or velocities";
        const int count = s.n();
        if (count != s.N || count != p.spin_N->value())
            return QString("particle rows %1, N %2, slider %3")
                .arg(count)
                .arg(s.N)
                .arg(p.spin_N->value());
        if (s.vel->rows() != count) return "velocity rows differ from position rows";
        if (!s.pos->allFinite()) return "a position is NaN or infinite";
        if (!s.vel->allFinite()) return "a velocity is NaN or infinite";

        // Stores: caps and paired lengths.
        const std::size_t cap = p.max_accumulated_points();
        if (cap != std::size_t(MAX_ACCUMULATED_POINTS)) return "cap of the buffers changed";
        const StoreSizes z = store_sizes();
        for (std::size_t k = 0; k < 6; ++k) {
            if (z.all[k] > cap)
                return QString("all-particles buffer %1 holds %2").arg(k).arg(z.all[k]);
            if (z.pair[k] > PAIR_CAP)
                return QString("per-pair series %1 holds %2").arg(k).arg(z.pair[k]);
        }
        if (z.all[0] != z.all[1]) return "accumulated_x and accumulated_y differ in length";
        if (z.all[3] != z.all[4]) return "accumulated_dx and accumulated_dy differ in length";
        if (z.pair[0] != z.pair[1]) return "per-pair x and y differ in length";
        if (!(z.pair[2] == z.pair[3] && z.pair[3] == z.pair[4] && z.pair[4] == z.pair[5]))
            return "per-pair separation series differ in length";

        // Selection: the rules that hold at every moment.
        const auto& sel = p.selected_particles;
        if (!p.particle_selection_mode && !sel.empty()) return "selection without selection mode";
        if (!p.particle_selection_mode && p.distance_line())
            return "pair line without selection mode";
        if (p.particle_selection_mode && sel.size() > 2) return "more than two selected";
        for (std::size_t a = 0; a < sel.size(); ++a) {
            if (sel[a] < 0) return "negative selected index";
            for (std::size_t b = a + 1; b < sel.size(); ++b)
                if (sel[a] == sel[b]) return "a particle selected twice";
        }

        // Scene: one circle per particle, no shape left behind by a rebuild.
        const auto& circles = p.particle_circles();
        if (int(circles.size()) != count)
            return QString("%1 circles for %2 particles").arg(circles.size()).arg(count);
        const int expected_items = count + (p.distance_line() ? 1 : 0);
        if (p.canvas_anim->itemCount() != expected_items)
            return QString("scene holds %1 items, expected %2")
                .arg(p.canvas_anim->itemCount())
                .arg(expected_items);
        for (QCPItemEllipse* c : circles)
            if (!p.canvas_anim->hasItem(c)) return "a circle of the list is not in the scene";
        // The outline (or preview) and, while a preview stands in for it, the old outline
        // dimmed.
        if (p.canvas_anim->plottableCount() !=
            (p.vessel_artist() ? 1 : 0) + (p.canvas_anim->ghost_outline() ? 1 : 0))
            return QString("scene holds %1 outlines").arg(p.canvas_anim->plottableCount());

        // Controls and the system agree, in every language.
        if (p.pot_box->count() != 5 || p.vessel_box->count() != 3) return "a list lost its items";
        if (QString::fromStdString(s.params.kind) != p.pot_box->currentText())
            return "system potential '" + QString::fromStdString(s.params.kind) +
                   "' differs from the list's '" + p.pot_box->currentText() + "'";
        const int vessel_index = p.vessel_box->currentIndex();
        if (vessel_index < 0) return "no vessel selected";
        const QString kind = QString::fromStdString(s.vessel.kind);
        const bool kind_ok = vessel_index == 0 ? kind == QStringLiteral("Прямоугольник")
                             : vessel_index == 1 ? kind == QStringLiteral("Круг")
                                                 : (kind == QStringLiteral("Многоугольник") ||
                                                    kind == QStringLiteral("poly"));
        if (!kind_ok)
            return "vessel kind '" + kind + "' for list position " + QString::number(vessel_index);
        if (p.btn_draw->isEnabled() != (vessel_index == 2) ||
            p.btn_clear->isEnabled() != (vessel_index == 2))
            return "Draw/Clear enabled state does not follow the vessel";
        if (p.draw_mode && vessel_index != 2) return "drawing with a vessel other than the polygon";
        if (p.bins_count != p.spin_bins->value() || p.bins_count < 5 || p.bins_count > 100)
            return "bin count out of step with its box";
        if (p.distance_display_mode < 0 || p.distance_display_mode > 2)
            return "display mode out of range";
        if (p.btn_run->text() != text_of(lang, p.running ? "sim.btn.pause" : "sim.btn.start"))
            return "run button reads '" + p.btn_run->text() + "'";
        if (const QString why = experiment_problem(); !why.isEmpty()) return why;
        if (p.check_thermostat->isChecked() != s.thermal_walls)
            return "the walls hold T in the box but not in the system, or the other way";
        if (p.speed != SPEED_FACTORS[std::size_t(std::max(p.box_speed->currentIndex(), 0))])
            return QString("speed x%1 with the list at position %2")
                .arg(p.speed)
                .arg(p.box_speed->currentIndex());
        if (p.btn_energy_view->isChecked() != p.energy_view)
            return "the speed and temperature button does not show whether the view is on";
        if (p.btn_reference->isChecked() != p.reference_on)
            return "the ideal-gas button does not show whether the lines are on";

        if (after == After::Action) return {};

        // After a sanitising point the selection is valid for the system.
        if (!selection_valid())
            return QString("selection not valid after sanitising: n %1, mode %2, %3 selected")
                .arg(count)
                .arg(p.particle_selection_mode)
                .arg(sel.size());
        const QString select_text =
            p.particle_selection_mode ? text_or(lang, "sim.btn.cancel_selection", "Отменить выбор")
                                      : text_or(lang, "sim.btn.select_particles", "Выбор частиц");
        if (p.btn_particle_select->text() != select_text)
            return "selection button reads '" + p.btn_particle_select->text() + "'";

        if (after == After::Sanitised) return {};

        // After a redraw every circle sits on its particle with its highlight, and the pair
        // line joins the pair.
        const QColor selected_face(QString::fromLatin1(SELECTED_PARTICLE_COLOR.data(),
                                                       qsizetype(SELECTED_PARTICLE_COLOR.size())));
        for (int i = 0; i < count; ++i) {
            const QPointF c =
                (circles[i]->topLeft->coords() + circles[i]->bottomRight->coords()) / 2.0;
            if (std::abs(c.x() - (*s.pos)(i, 0)) > 1e-9 || std::abs(c.y() - (*s.pos)(i, 1)) > 1e-9)
                return QString("circle %1 is not on its particle").arg(i);
            const bool is_sel = std::find(sel.begin(), sel.end(), i) != sel.end();
            if ((circles[i]->brush().color() == selected_face) != is_sel)
                return QString("circle %1 highlight does not follow the selection").arg(i);
        }
        const bool want_line = p.particle_selection_mode && sel.size() == 2;
        if (bool(p.distance_line()) != want_line)
            return "pair line shown where it should not be, or missing";
        if (want_line) {
            const QPointF a = p.distance_line()->start->coords();
            const QPointF b = p.distance_line()->end->coords();
            if (a != QPointF((*s.pos)(sel[0], 0), (*s.pos)(sel[0], 1)) ||
                b != QPointF((*s.pos)(sel[1], 0), (*s.pos)(sel[1], 1)))
                return "pair line does not join the selected pair";
        }
        return {};
    }

    // Every value of the page's own measurements belongs to the experiment in force: T(t)
    // starts at its restart and covers no more simulated time than the steps since the last
    // restart the session saw; the speed window holds no snapshot more than were taken since,
    // each of the current N speeds.
    QString experiment_problem() const {
        const Experiment& e = page->experiment;
        const System& s = *page->system;
        const std::span<const double> t = e.times();
        if (t.size() != e.temperatures().size()) return "T(t) has times and temperatures apart";
        if (t.size() > e.max_history() || t.size() > e.snapshots())
            return QString("T(t) keeps %1 points of %2 snapshots").arg(t.size()).arg(e.snapshots());
        if (!t.empty() && t.front() != 0.0)
            return QString("T(t) starts at t = %1, not at its experiment's start").arg(t.front());
        for (std::size_t i = 1; i < t.size(); ++i)
            if (!(t[i] > t[i - 1])) return "T(t)'s times do not increase";
        if (!t.empty() && t.back() > e.time()) return "T(t) runs past the experiment's time";
        if (restart_system == &s && s.step >= restart_step) {
            const double since = double(s.step - restart_step) * s.dt;
            if (e.time() > since * (1.0 + 1e-12) + 1e-12)
                return QString("T(t) covers t = %1 though %2 have passed since the restart")
                    .arg(e.time())
                    .arg(since);
        }
        const std::size_t snaps = e.window_snapshots();
        if (snaps > std::min<std::uint64_t>(e.snapshots(), e.window_capacity()))
            return QString("the speed window holds %1 snapshots of %2 taken since the restart")
                .arg(snaps)
                .arg(e.snapshots());
        if (e.window_speeds().size() != snaps * std::size_t(s.n()))
            return QString("the speed window holds %1 speeds for %2 snapshots of %3 particles")
                .arg(e.window_speeds().size())
                .arg(snaps)
                .arg(s.n());
        if (e.window_scaled_speeds().size() > e.window_speeds().size())
            return "more scaled speeds than speeds";
        return {};
    }

    // After a change that starts a new experiment: the measurements hold the one snapshot
    // taken at the change, at time 0. Marks the restart for the checks that follow.
    QString fresh_experiment(const std::string& what) {
        const Experiment& e = page->experiment;
        restart_system = page->system.get();
        restart_step = page->system->step;
        ++restart_checks;
        if (e.snapshots() != 1 || e.time() != 0.0 || e.times().size() != 1 ||
            e.window_snapshots() != 1)
            return QString::fromStdString(what) +
                   QString(" left %1 snapshots over t = %2 (%3 in the speed window)")
                       .arg(e.snapshots())
                       .arg(e.time())
                       .arg(e.window_snapshots());
        return {};
    }

    // ------------------------------------------------------------ one action
    // Runs `body` as action number log.size(), then the invariants. `body` may return a
    // failure of its own (an action-specific expectation).
    template <class Body>
    void act(const std::string& name, After after, Body&& body) {
        if (!failure.isEmpty()) return;
        log.push_back(name);
        std::snprintf(g_action_note, sizeof g_action_note, "action %zu: %s", log.size() - 1,
                      name.c_str());
        QString err = body();
        if (err.isEmpty()) err = check(after);
        if (!err.isEmpty())
            failure = QString("action %1 (%2): %3")
                          .arg(log.size() - 1)
                          .arg(QString::fromStdString(name), err);
    }
    void act_plain(const std::string& name, After after, const std::function<void()>& body) {
        act(name, after, [&] {
            body();
            return QString();
        });
    }

    // ------------------------------------------------------------ canvas presses
    // A press (and release) at `px`, with what the rules promise for it checked against the
    // state before the press.
    void press(QPoint px, Qt::MouseButton button, const std::string& what) {
        // QTest reads the null point as "the widget's centre"; the corner pixel next to it is
        // as far outside the plot.
        if (px.isNull()) px = QPoint(1, 0);
        const char* bname = button == Qt::LeftButton    ? "left"
                            : button == Qt::RightButton ? "right"
                                                        : "middle";
        const std::string name = std::string("press ") + bname + " " + what + " at (" +
                                 std::to_string(px.x()) + "," + std::to_string(px.y()) + ")";
        act(name, After::Action, [&]() -> QString {
            SimulationWidget& p = *page;
            const bool inside = plot_rect().contains(px);
            const double dx = xaxis()->pixelToCoord(px.x());
            const double dy = yaxis()->pixelToCoord(px.y());
            const bool old_draw_mode = p.draw_mode;
            const bool drawing = p.draw_mode && vessel_is_poly();
            const std::size_t points = p.poly_points.size();
            const std::vector<QPointF> old_points = p.poly_points;
            const System* sys = p.system.get();
            const int count = n();
            const bool was_running = p.running;
            const StoreSizes stores = store_sizes();
            const std::vector<int> sel = p.selected_particles;
            const bool sel_mode = p.particle_selection_mode;
            const bool could_pick = sel_mode && selection_valid();
            const Vessel old_vessel = sys ? sys->vessel : Vessel{};

            // The selection a left press should leave: the nearest particle (lowest index on
            // a tie) within three visual radii is toggled, a third one ignored.
            std::vector<int> want_sel = sel;
            if (inside && could_pick && button == Qt::LeftButton && count > 0) {
                int best = -1;
                double best_d = 0.0;
                for (int i = 0; i < count; ++i) {
                    const double d = std::hypot((*sys->pos)(i, 0) - dx, (*sys->pos)(i, 1) - dy);
                    if (best < 0 || d < best_d) {
                        best = i;
                        best_d = d;
                    }
                }
                if (best_d < 3.0 * sys->visual_radius) {
                    auto it = std::find(want_sel.begin(), want_sel.end(), best);
                    if (it != want_sel.end())
                        want_sel.erase(it);
                    else if (want_sel.size() < 2)
                        want_sel.push_back(best);
                }
            }

            QTest::mousePress(p.canvas_anim, button, Qt::NoModifier, px);
            QTest::mouseRelease(p.canvas_anim, button, Qt::NoModifier, px);

            if (p.system.get() != sys) return "a press rebuilt the system";
            if (p.running != was_running) return "a press changed the run state";
            if (p.selected_particles == sel) {
                if (store_sizes() != stores) return "a press changed the histogram data";
            } else if (const QString why = fresh_pair_series(stores); !why.isEmpty()) {
                return why;
            }
            if (!inside) {
                if (p.poly_points != old_points || p.draw_mode != old_draw_mode)
                    return QString(
                               "a press outside the plot %1 changed the drawing: %2 -> %3 "
                               "points, drawing %4 -> %5")
                        .arg(rect_text(plot_rect()))
                        .arg(old_points.size())
                        .arg(p.poly_points.size())
                        .arg(old_draw_mode)
                        .arg(p.draw_mode);
                if (p.selected_particles != sel)
                    return "a press outside the plot changed the selection";
                return {};
            }
            if (could_pick && button == Qt::LeftButton) ++pick_checks;
            if (could_pick && p.selected_particles != want_sel)
                return button == Qt::LeftButton
                           ? "selection after the press differs from the nearest-particle rule"
                           : "a right or middle press changed the selection";
            if (!drawing) {
                if (p.poly_points != old_points || p.draw_mode != old_draw_mode)
                    return "a press changed the drawing while not drawing";
                return {};
            }
            if (button == Qt::LeftButton) {
                if (p.poly_points.size() != points + 1 || !p.draw_mode)
                    return "a left press while drawing did not add exactly one point";
                const QPointF last = p.poly_points.back();
                if (std::abs(last.x() - dx) > 1e-9 || std::abs(last.y() - dy) > 1e-9)
                    return "the vertex is not the press's data point";
                return {};
            }
            if (button == Qt::RightButton && points >= 3) {
                // An outline that cannot hold the particles is refused with a message; the
                // vessel in force and the points drawn so far stay.
                ParticleArray drawn(Eigen::Index(points), 2);
                for (std::size_t i = 0; i < points; ++i) {
                    drawn(Eigen::Index(i), 0) = old_points[i].x();
                    drawn(Eigen::Index(i), 1) = old_points[i].y();
                }
                if (polygon_problem(drawn, sys->N, sys->radius) != PolygonProblem::None) {
                    ++refusals;
                    auto* box = p.findChild<QMessageBox*>(QStringLiteral("box_polygon_refused"));
                    if (!box) return "a refused polygon showed no message";
                    box->close();
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    if (!p.draw_mode || p.poly_points != old_points)
                        return "a refused polygon ended the drawing or lost its points";
                    const Vessel& now = p.system->vessel;
                    if (now.kind != old_vessel.kind || now.poly.has_value() != old_vessel.poly.has_value() ||
                        (now.poly && *now.poly != *old_vessel.poly))
                        return "a refused polygon changed the vessel";
                    return {};
                }
                ++closes;
                const System& s = *p.system;
                if (p.draw_mode || !p.poly_points.empty()) return "drawing goes on after closing";
                if (s.vessel.kind != "poly" || !s.vessel.poly ||
                    s.vessel.poly->rows() != Eigen::Index(points))
                    return "closed polygon is not the vessel's";
                for (std::size_t i = 0; i < points; ++i)
                    if ((*s.vessel.poly)(Eigen::Index(i), 0) != old_points[i].x() ||
                        (*s.vessel.poly)(Eigen::Index(i), 1) != old_points[i].y())
                        return "polygon vertices are not the clicked points in order";
                if (!p.vessel_artist()) return "closed polygon has no outline";
                const auto xs = s.vessel.poly->col(0);
                const auto ys = s.vessel.poly->col(1);
                if (xaxis()->range().lower != xs.minCoeff() - 10.0 ||
                    xaxis()->range().upper != xs.maxCoeff() + 10.0 ||
                    yaxis()->range().lower != ys.minCoeff() - 10.0 ||
                    yaxis()->range().upper != ys.maxCoeff() + 10.0)
                    return "view does not fit the closed polygon with 10 units to spare";
                return fresh_experiment("a closed polygon");
            }
            if (p.poly_points != old_points || !p.draw_mode)
                return "a right press with fewer than 3 points or a middle press changed the "
                       "drawing";
            return {};
        });
    }

    void press_data(double x, double y, Qt::MouseButton b, const std::string& what) {
        press(pixel_of(x, y), b, what);
    }

    Qt::MouseButton random_button() {
        const int k = uniform(0, 9);
        return k < 6 ? Qt::LeftButton : k < 8 ? Qt::RightButton : Qt::MiddleButton;
    }

    QPoint random_plot_pixel() {
        const QRect r = plot_rect();
        return QPoint(uniform(r.left(), r.right()), uniform(r.top(), r.bottom()));
    }

    // A data point inside the current view.
    QPointF random_view_point() {
        return QPointF(uniform_real(xaxis()->range().lower, xaxis()->range().upper),
                       uniform_real(yaxis()->range().lower, yaxis()->range().upper));
    }

    // The corners and edge midpoints of the plotting area, and the pixels just outside them.
    QPoint edge_pixel(bool outside) {
        const QRect r = plot_rect();
        const int o = outside ? 1 : 0;
        const std::array<QPoint, 8> pts{
            QPoint(r.left() - o, r.top() - o),      QPoint(r.right() + o, r.top() - o),
            QPoint(r.right() + o, r.bottom() + o),  QPoint(r.left() - o, r.bottom() + o),
            QPoint(r.center().x(), r.top() - o),    QPoint(r.right() + o, r.center().y()),
            QPoint(r.center().x(), r.bottom() + o), QPoint(r.left() - o, r.center().y())};
        return pts[std::size_t(uniform(0, 7))];
    }

    // ------------------------------------------------------------ controls
    struct SliderRef {
        const char* key;
        QSlider* SimulationWidget::*field;
    };
    static constexpr std::array<SliderRef, 8> SLIDERS{{
        {"N", &SimulationWidget::spin_N},
        {"T", &SimulationWidget::edit_T},
        {"m", &SimulationWidget::edit_m},
        {"eps", &SimulationWidget::edit_eps},
        {"sigma", &SimulationWidget::edit_sigma},
        {"De", &SimulationWidget::edit_De},
        {"a", &SimulationWidget::edit_a},
        {"r0", &SimulationWidget::edit_r0},
    }};

    // Every slider starts a new experiment when it moves: N rebuilds the gas, T and m
    // rescale its velocities, the others change the interaction.
    void set_slider(const SliderRef& ref, int value) {
        QSlider* s = page->*ref.field;
        const std::string name = std::string("slider ") + ref.key + " = " + std::to_string(value);
        act(name, After::Action, [&]() -> QString {
            const bool moves = s->value() != value;
            s->setValue(value);
            return moves ? fresh_experiment(name) : QString();
        });
    }

    void random_slider() {
        const SliderRef& ref = SLIDERS[std::size_t(uniform(0, 7))];
        QSlider* s = page->*ref.field;
        const int k = uniform(0, 9);
        const int value = k == 0   ? s->minimum()
                          : k == 1 ? s->maximum()
                                   : uniform(s->minimum(), s->maximum());
        set_slider(ref, value);
    }

    // A drag of the N slider: every position on the way rebuilds the system.
    void drag_N() {
        const int target = chance(0.3) ? (chance(0.5) ? 1 : 100) : uniform(1, 100);
        int v = page->spin_N->value();
        int steps = 0;
        while (v != target && steps < 12 && failure.isEmpty()) {
            const int stride = uniform(1, 4);
            v = v < target ? std::min(target, v + stride) : std::max(target, v - stride);
            set_slider(SLIDERS[0], v);
            ++steps;
        }
    }

    void click(QPushButton* b, const char* name) {
        act_plain(std::string("click ") + name, After::Action,
                  [&] { QTest::mouseClick(b, Qt::LeftButton); });
    }

    // Buttons whose handlers end with a redraw (or a refresh) say so, to get the stricter
    // checks.
    void random_button_click() {
        SimulationWidget& p = *page;
        switch (uniform(0, 15)) {
            case 0:
            case 1:
                click(p.btn_toggle_settings_small, "settings");
                break;
            case 2:
            case 3:
                click(p.btn_draw, "draw");
                break;
            case 4:
                clear();
                break;
            case 5:
            case 6:
                act_plain("click select particles", After::Redrawn,
                          [&] { QTest::mouseClick(p.btn_particle_select, Qt::LeftButton); });
                break;
            case 7:
            case 8:
            case 9:
                click(p.btn_run, "run/pause");
                break;
            case 10:
            case 11:
                act("click reset", After::Redrawn, [&] {
                    QTest::mouseClick(p.btn_reset_data, Qt::LeftButton);
                    return fresh_experiment("Reset");
                });
                break;
            case 12:
            case 13:
            case 14:
                display_mode();
                break;
            default:
                if (p.btn_back->isVisible()) click(p.btn_back, "back");
                break;
        }
    }

    // Clear with the polygon selected leaves the vessel without a polygon and the scene
    // without an outline.
    void clear() {
        act("click clear", After::Action, [&]() -> QString {
            QTest::mouseClick(page->btn_clear, Qt::LeftButton);
            if (!vessel_is_poly()) return {};
            if (page->system->vessel.poly) return "Clear left the polygon on the vessel";
            if (page->vessel_artist()) return "Clear left an outline in the scene";
            return {};
        });
    }

    void display_mode() {
        act("click display mode", After::Sanitised, [&]() -> QString {
            const int before = page->distance_display_mode;
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
            if (page->distance_display_mode != (before + 1) % 3)
                return "display mode did not advance";
            return {};
        });
    }

    void contacts() {
        act("press contacts", After::Action, [&]() -> QString {
            const bool before = page->check_collisions->isChecked();
            QTest::mousePress(page->check_collisions, Qt::LeftButton);
            const bool pressed = page->check_collisions->isChecked();
            QTest::mouseRelease(page->check_collisions, Qt::LeftButton);
            if (pressed == before) return "contacts did not flip on the press";
            if (page->check_collisions->isChecked() != pressed)
                return "contacts flipped back on the release";
            if (page->system->enable_collisions != pressed)
                return "system contacts differ from the box";
            return fresh_experiment("the contacts");
        });
    }

    void potential() {
        const int i = uniform(0, 4);
        act("potential " + std::to_string(i), After::Action, [&]() -> QString {
            const bool changes = page->pot_box->currentIndex() != i;
            page->pot_box->setCurrentIndex(i);
            return changes ? fresh_experiment("another interaction") : QString();
        });
    }

    void vessel(int i) {
        act(std::string("vessel ") + VESSEL_KEYS[std::size_t(i)], After::Action, [&]() -> QString {
            const bool changes = page->vessel_box->currentIndex() != i;
            page->vessel_box->setCurrentIndex(i);
            return changes ? fresh_experiment("another vessel") : QString();
        });
    }

    // ------------------------------------------------------------ later controls
    void thermal_walls() {
        act("press walls hold T", After::Action, [&]() -> QString {
            QCheckBox* box = page->check_thermostat;
            const bool before = box->isChecked();
            QTest::mousePress(box, Qt::LeftButton);
            QTest::mouseRelease(box, Qt::LeftButton);
            if (box->isChecked() == before) return "walls hold T did not flip";
            return fresh_experiment("switching the thermal walls");
        });
    }

    void speed_list() {
        const int i = uniform(0, int(SPEED_FACTORS.size()) - 1);
        act("speed list x" + std::to_string(SPEED_FACTORS[std::size_t(i)]), After::Action,
            [&]() -> QString {
                const std::uint64_t snaps = page->experiment.snapshots();
                page->box_speed->setCurrentIndex(i);
                // Another pace of the same gas: the experiment goes on.
                if (page->experiment.snapshots() < snaps) return "a new speed restarted T(t)";
                return {};
            });
    }

    void reference_lines() {
        act("click ideal-gas lines", After::Action, [&]() -> QString {
            const bool before = page->reference_on;
            QTest::mouseClick(page->btn_reference, Qt::LeftButton);
            if (page->reference_on == before) return "the ideal-gas lines did not toggle";
            return {};
        });
    }

    // The view in place of the histograms, and the scaled speeds' toggle over it while it
    // shows. Neither touches any measurement.
    void energy_view() {
        QPushButton* scaled = page->hist_panel->energy_view->btn_speeds_scaled;
        const bool toggle_scaled = scaled->isVisible() && chance(0.5);
        const std::string name =
            toggle_scaled ? "click scaled speeds" : "click speed and temperature view";
        act(name, After::Action, [&]() -> QString {
            const std::uint64_t snaps = page->experiment.snapshots();
            const double time = page->experiment.time();
            if (toggle_scaled) {
                const bool before = scaled->isChecked();
                QTest::mouseClick(scaled, Qt::LeftButton);
                if (scaled->isChecked() == before) return "the scaled speeds did not toggle";
            } else {
                const bool before = page->energy_view;
                QTest::mouseClick(page->btn_energy_view, Qt::LeftButton);
                if (page->energy_view == before) return "the view did not toggle";
            }
            if (page->experiment.snapshots() != snaps || page->experiment.time() != time)
                return "showing the measurements changed them";
            return {};
        });
    }

    void bins() {
        const int k = uniform(0, 5);
        if (k == 0 || k == 1) {
            const int value = k == 0 ? 5 : 100;
            act_plain("bins " + std::to_string(value), After::Action,
                      [&] { page->spin_bins->setValue(value); });
        } else if (k == 2) {
            const int step = chance(0.5) ? 1 : -1;
            act_plain("bins step " + std::to_string(step), After::Action,
                      [&] { page->spin_bins->stepBy(step); });
        } else {
            const int value = uniform(5, 100);
            act_plain("bins " + std::to_string(value), After::Action,
                      [&] { page->spin_bins->setValue(value); });
        }
    }

    void language() {
        const Lang next =
            std::array<Lang, 3>{Lang::RU, Lang::EN, Lang::CN}[std::size_t(uniform(0, 2))];
        act("language " + std::string(lang_code(next)), After::Action, [&]() -> QString {
            const int pot = page->pot_box->currentIndex();
            const int ves = page->vessel_box->currentIndex();
            const System* sys = page->system.get();
            const std::optional<ParticleArray> poly = sys->vessel.poly;
            const StoreSizes stores = store_sizes();
            lang = next;
            page->update_language(next);
            if (page->pot_box->currentIndex() != pot || page->vessel_box->currentIndex() != ves)
                return "a language change moved a list";
            if (page->system.get() != sys) return "a language change rebuilt the system";
            if (store_sizes() != stores) return "a language change touched the histogram data";
            if (page->system->vessel.poly.has_value() != poly.has_value() ||
                (poly && *page->system->vessel.poly != *poly))
                return "a language change lost the polygon";
            return {};
        });
    }

    void switch_page() {
        const bool to_page = !page_shown();
        act_plain(to_page ? "show page" : "show menu", After::Action,
                  [&] { stack->setCurrentWidget(to_page ? page : menu); });
    }

    // Ticks through the handler, as the clock would deliver them.
    void ticks() {
        // Fast forward, a tick is up to a hundred steps: a few of them reach as far.
        const int k = page->speed == 1 ? uniform(1, 20) : uniform(1, 3);
        const bool running = page->running;
        act_plain("ticks x" + std::to_string(k), running ? After::Redrawn : After::Action, [&] {
            for (int i = 0; i < k; ++i) page->_on_timer();
        });
    }

    // Lets the event loop run: the real 16 ms clock ticks and the queued repaints paint.
    void process_events() {
        const int ms = uniform(1, 40);
        act_plain("events " + std::to_string(ms) + " ms", After::Action, [&] { QTest::qWait(ms); });
    }

    // A refresh now: through the clock with the last refresh put back, or straight. Only at
    // ×1 does the clock's refresh take its sample then; faster, the samples come every so
    // many simulated steps along the tick, checked by the invariants alone.
    void refresh() {
        if (chance(0.5) && page->running && page->speed == 1) {
            act("timed refresh", After::Redrawn, [&] { return refresh_body(true); });
        } else {
            act("refresh", After::Sanitised, [&] { return refresh_body(false); });
        }
    }

    // Every refresh adds one sample while a vessel holds the gas: n values of x and y on the
    // all-particles path, the selected particles' on the per-pair path. Without one (a polygon
    // after Clear) a refresh adds nothing.
    QString refresh_body(bool timed) {
        const bool sampled = page->system && vessel_in_force(page->system->vessel);
        const bool pair_path =
            page->particle_selection_mode && selection_valid() && !page->selected_particles.empty();
        const bool all_path = !page->particle_selection_mode;
        const std::size_t picked = page->selected_particles.size();
        const StoreSizes before = store_sizes();
        if (timed) {
            page->_last_hist_update = 0.0;
            page->_on_timer();
        } else {
            page->_update_histograms();
        }
        const StoreSizes after = store_sizes();
        if (all_path || pair_path) ++refresh_checks;
        if (!sampled) {
            if (after != before) return "a refresh added a sample while no vessel held the gas";
            return {};
        }
        const std::size_t cap = page->max_accumulated_points();
        if (all_path && after.all[0] != std::min(before.all[0] + std::size_t(n()), cap))
            return QString("accumulated_x went from %1 to %2 with %3 particles")
                .arg(before.all[0])
                .arg(after.all[0])
                .arg(n());
        if (pair_path) {
            if (after.all != before.all)
                return "the per-pair path touched the all-particles buffers";
            if (after.pair[0] != std::min(before.pair[0] + picked, PAIR_CAP))
                return "per-pair x did not grow by the selected particles";
            const std::size_t sep =
                picked == 2 ? std::min(before.pair[2] + 1, PAIR_CAP) : before.pair[2];
            if (after.pair[2] != sep) return "per-pair distances did not follow the pair";
        }
        return {};
    }

    // ------------------------------------------------------------ composite scripts
    // A polygon: select the polygon, press Draw, click vertices of one kind, then close it,
    // fail to close it, or leave the drawing open.
    void polygon_script() {
        if (!settings_shown()) click(page->btn_toggle_settings_small, "settings");
        if (!vessel_is_poly()) vessel(2);
        click(page->btn_draw, "draw");
        if (!failure.isEmpty()) return;
        if (!page->draw_mode) {
            failure = "Draw with the polygon selected did not start drawing";
            return;
        }
        std::vector<QPointF> pts;  // data points; pixel scripts go straight to press()
        const QPointF c = random_view_point();
        const double span = std::min(xaxis()->range().size(), yaxis()->range().size());
        std::string kind;
        int pick = uniform(0, 8);
        if (pick == 4 && big_polygons >= 3) pick = 0;  // 200 presses each: a few per run
        switch (pick) {
            case 0: {
                kind = "random";
                const int k = uniform(0, 8);
                for (int i = 0; i < k; ++i) pts.push_back(random_view_point());
                break;
            }
            case 1: {
                kind = "collinear";
                const QPointF a = random_view_point();
                const QPointF b = random_view_point();
                const int k = uniform(3, 6);
                for (int i = 0; i < k; ++i) pts.push_back(a + (b - a) * (double(i) / (k - 1)));
                break;
            }
            case 2: {
                kind = "repeated";
                const QPointF a = random_view_point();
                const QPointF b = random_view_point();
                const int k = uniform(3, 6);
                for (int i = 0; i < k; ++i) pts.push_back(i % 3 == 2 ? b : a);
                break;
            }
            case 3: {
                kind = "self-crossing";
                const double h = span * 0.3;
                pts = {c + QPointF(-h, -h), c + QPointF(h, h), c + QPointF(h, -h),
                       c + QPointF(-h, h)};
                break;
            }
            case 4: {
                ++big_polygons;
                kind = "200 vertices";
                const bool shuffled = chance(0.5);
                for (int i = 0; i < 200; ++i) {
                    const double t = 2.0 * std::numbers::pi * i / 200.0;
                    const double r = span * uniform_real(0.1, 0.45);
                    pts.push_back(QPointF(xaxis()->range().center() + r * std::cos(t),
                                          yaxis()->range().center() + r * std::sin(t)));
                }
                if (shuffled) {
                    kind += " shuffled";
                    std::shuffle(pts.begin(), pts.end(), rng);
                }
                break;
            }
            case 5: {
                kind = "tiny";
                for (int i = 0; i < 3; ++i)
                    pts.push_back(c + QPointF(uniform_real(-0.5, 0.5), uniform_real(-0.5, 0.5)));
                break;
            }
            default:
                kind = "edges";
                break;
        }
        if (kind == "edges") {
            const int k = uniform(3, 8);
            for (int i = 0; i < k && failure.isEmpty(); ++i) {
                const bool outside = chance(0.25);
                press(edge_pixel(outside), Qt::LeftButton,
                      outside ? "vertex just outside the plot" : "vertex at the plot edge");
            }
        } else {
            for (std::size_t i = 0; i < pts.size() && failure.isEmpty(); ++i) {
                press_data(pts[i].x(), pts[i].y(), Qt::LeftButton, kind + " vertex");
                if (pts.size() < 50 && chance(0.15)) ticks();
            }
        }
        if (!failure.isEmpty()) return;
        const int finish = uniform(0, 9);
        if (finish < 7) {
            press(random_plot_pixel(), Qt::RightButton, "close " + kind);
        } else if (finish == 7) {
            press(edge_pixel(true), Qt::RightButton, "close outside the plot");
        } else if (finish == 8) {
            press(random_plot_pixel(), Qt::MiddleButton, "middle while drawing");
        }  // else: the drawing stays open for the actions that follow
        if (failure.isEmpty() && chance(0.5)) ticks();
    }

    // Selection: switch the mode on, click a few particles (sometimes a little off centre),
    // tick so the line follows, and sometimes switch the mode off again.
    void selection_script() {
        if (!page->particle_selection_mode)
            act_plain("click select particles", After::Redrawn,
                      [&] { QTest::mouseClick(page->btn_particle_select, Qt::LeftButton); });
        const int k = uniform(1, 4);
        for (int i = 0; i < k && failure.isEmpty(); ++i) {
            particle_press(Qt::LeftButton);
            if (chance(0.5)) ticks();
        }
        if (failure.isEmpty() && chance(0.3))
            act_plain("click cancel selection", After::Redrawn,
                      [&] { QTest::mouseClick(page->btn_particle_select, Qt::LeftButton); });
    }

    // A press on a particle (or a selected one), its pixel from the particle's data
    // coordinates, up to 3 px off.
    void particle_press(Qt::MouseButton b) {
        const int count = n();
        if (count == 0) return;
        int i = uniform(0, count - 1);
        if (!page->selected_particles.empty() && chance(0.3)) {
            const int s = page->selected_particles[std::size_t(
                uniform(0, int(page->selected_particles.size()) - 1))];
            if (s < count) i = s;
        }
        QPoint px = pixel_of((*page->system->pos)(i, 0), (*page->system->pos)(i, 1));
        if (chance(0.5)) px += QPoint(uniform(-3, 3), uniform(-3, 3));
        if (!in_widget(px)) px = random_plot_pixel();
        press(px, b, "particle " + std::to_string(i));
    }

    void canvas_press_anywhere() {
        const QRect w = page->canvas_anim->rect();
        const QPoint px(uniform(0, w.width() - 1), uniform(0, w.height() - 1));
        press(px, random_button(), "anywhere");
    }

    void vertex_press() {
        const System& s = *page->system;
        if (s.vessel.poly && s.vessel.poly->rows() > 0 && chance(0.6)) {
            const Eigen::Index v = uniform(0, int(s.vessel.poly->rows()) - 1);
            const QPoint px = pixel_of((*s.vessel.poly)(v, 0), (*s.vessel.poly)(v, 1));
            press(in_widget(px) ? px : random_plot_pixel(), random_button(),
                  "vessel vertex " + std::to_string(v));
        } else {
            const bool outside = chance(0.4);
            press(edge_pixel(outside), random_button(),
                  outside ? "just outside the plot" : "plot edge");
        }
    }

    // Rare and costly: N = 100 and enough refreshes for the separation buffers of the current
    // mode to reach their cap and slide.
    void cap_burst() {
        ++cap_bursts;
        if (!settings_shown()) click(page->btn_toggle_settings_small, "settings");
        if (page->spin_N->value() != 100) set_slider(SLIDERS[0], 100);
        const int k = uniform(22, 30);
        for (int i = 0; i < k && failure.isEmpty(); ++i) refresh();
    }

    // Rare: follow a pair long enough for the per-pair series to reach their cap.
    void pair_burst() {
        ++pair_bursts;
        if (!settings_shown()) click(page->btn_toggle_settings_small, "settings");
        if (n() < 2) set_slider(SLIDERS[0], uniform(2, 30));
        if (!page->particle_selection_mode)
            act_plain("click select particles", After::Redrawn,
                      [&] { QTest::mouseClick(page->btn_particle_select, Qt::LeftButton); });
        for (int tries = 0; tries < 6 && page->selected_particles.size() < 2 && failure.isEmpty();
             ++tries)
            particle_press(Qt::LeftButton);
        if (page->selected_particles.size() < 2) return;  // the particles overlapped; fine
        act("pair refreshes x1100", After::Sanitised, [&]() -> QString {
            const StoreSizes before = store_sizes();
            for (int i = 0; i < 1100; ++i) {
                page->_update_histograms();
                const PairSeries& d = page->selected_particles_data();
                if (d.x.size() > PAIR_CAP || d.distances.size() > PAIR_CAP)
                    return "per-pair series past the cap";
            }
            // A gas that no vessel holds (a polygon after Clear) is not sampled at all.
            if (!vessel_in_force(page->system->vessel)) {
                if (store_sizes() != before) return "refreshes sampled a gas without a vessel";
                return {};
            }
            const PairSeries& d = page->selected_particles_data();
            if (d.x.size() != PAIR_CAP || d.distances.size() != PAIR_CAP)
                return "per-pair series did not fill to the cap";
            return {};
        });
    }

    // ------------------------------------------------------------ the mix
    void random_action() {
        if (!page_shown()) {
            // Behind the menu only the clock, the language and the way back remain.
            const int k = uniform(0, 9);
            if (k < 3)
                switch_page();
            else if (k < 6)
                ticks();
            else if (k < 8)
                process_events();
            else
                language();
            return;
        }
        const int k = uniform(0, 999);
        if (k < 2 && cap_bursts < 4) return cap_burst();
        if (k < 4 && pair_bursts < 3) return pair_burst();
        // Controls of the settings pane need the pane shown: the user opens it first.
        const bool needs_pane = k < 330;
        if (needs_pane && !settings_shown())
            return click(page->btn_toggle_settings_small, "settings");
        if (k < 125) return random_slider();
        if (k < 140) return thermal_walls();
        if (k < 170) return drag_N();
        if (k < 200) return contacts();
        if (k < 230) return potential();
        if (k < 270) return vessel(chance(0.5) ? 2 : uniform(0, 1));
        if (k < 300) return bins();
        if (k < 330)
            return page->btn_back->isVisible() && chance(0.1) ? click(page->btn_back, "back")
                                                              : random_button_click();
        if (k < 440) return random_button_click();
        if (k < 520) return canvas_press_anywhere();
        if (k < 580) return particle_press(random_button());
        if (k < 610) return vertex_press();
        if (k < 650) return polygon_script();
        if (k < 690) return selection_script();
        if (k < 730) return language();
        if (k < 745) return switch_page();
        if (k < 755) return speed_list();
        if (k < 765) return energy_view();
        if (k < 772) return reference_lines();
        if (k < 860) return ticks();
        if (k < 910) return process_events();
        return refresh();
    }

    // How often each kind of action ran: the action's name up to its first digit or bracket.
    void print_coverage() const {
        std::map<std::string, int> kinds;
        for (const std::string& name : log) {
            const std::size_t cut = name.find_first_of("0123456789(=");
            std::string kind = name.substr(0, cut);
            while (!kind.empty() && kind.back() == ' ') kind.pop_back();
            ++kinds[kind];
        }
        std::string line;
        for (const auto& [kind, count] : kinds) line += kind + " " + std::to_string(count) + "; ";
        qInfo("%s", line.c_str());
    }

    void print_tail(int count) const {
        const int from = std::max(0, int(log.size()) - count);
        for (int i = from; i < int(log.size()); ++i)
            std::fprintf(stderr, "  #%d %s\n", i, log[std::size_t(i)].c_str());
    }
};

}  // namespace

class TestSessionRandom : public QObject {
    Q_OBJECT

  public:
    // Qt Test stops a test function after QTEST_FUNCTION_TIMEOUT milliseconds (five minutes when
    // unset) and reports a hang. A session lengthened with STATPHYS_SESSION_ACTIONS is no hang:
    // unless the variable is set by hand, the limit grows with the number of actions (a quarter
    // of a second each, many times what an action takes even under the sanitizers). Qt Test
    // calls this before it reads the variable.
    static void initMain() {
        if (qEnvironmentVariableIsSet("QTEST_FUNCTION_TIMEOUT")) return;
        const std::uint64_t actions = env_number("STATPHYS_SESSION_ACTIONS", DEFAULT_ACTIONS);
        const std::uint64_t ms = std::max<std::uint64_t>(300'000, actions * 250);
        qputenv("QTEST_FUNCTION_TIMEOUT", QByteArray::number(static_cast<qulonglong>(ms)));
    }

  private slots:
    void initTestCase() { install_crash_note(); }
    void cleanupTestCase() { remove_crash_note(); }

    void random_session() {
        const std::uint64_t seed = env_number("STATPHYS_SESSION_SEED", DEFAULT_SEED);
        const int actions = int(env_number("STATPHYS_SESSION_ACTIONS", DEFAULT_ACTIONS));
        qInfo("session seed 0x%llx, %d actions", static_cast<unsigned long long>(seed), actions);

        Session s(seed);
        QVERIFY(s.build());
        const QString first = s.check(Session::After::Redrawn);
        QVERIFY2(first.isEmpty(), qPrintable("fresh page: " + first));

        QElapsedTimer clock;
        clock.start();
        while (int(s.log.size()) < actions && s.failure.isEmpty()) s.random_action();

        if (!s.failure.isEmpty()) {
            std::fprintf(stderr, "session seed 0x%llx; the last actions:\n",
                         static_cast<unsigned long long>(seed));
            s.print_tail(40);
            QFAIL(qPrintable(s.failure));
        }
        qInfo(
            "%zu actions in %.1f s: %d polygons closed (%d of 200 vertices), %d refused, %d selection "
            "clicks checked, %d refreshes checked, %d new experiments checked, %d cap bursts, %d "
            "pair bursts",
            s.log.size(), clock.elapsed() / 1000.0, s.closes, s.big_polygons, s.refusals, s.pick_checks,
            s.refresh_checks, s.restart_checks, s.cap_bursts, s.pair_bursts);
        if (qEnvironmentVariableIsSet("STATPHYS_SESSION_COVERAGE")) s.print_coverage();
    }
};

QTEST_MAIN(TestSessionRandom)
#include "tst_session_random.moc"
