// The live clock of the simulation page on a real display: the page full-screen at N = 100,
// its own 16 ms timer, its paints; counts the timer's ticks over a window of wall-clock time
// and reads the process's CPU time, so that ticks per second and CPU use of one core come out.
//
//   live_ticks [seconds=10] [--prefill] [--speed K] [--pot I] [--vessel V] [--poly-vertices M]
//              [--state NAME]
//
// --prefill fills every histogram buffer to its cap first, the state a run reaches after a
// while, so each once-a-second refresh bins the largest stores. --speed picks ×1, ×10 or ×100
// in the page's speed list; --pot the interaction by list position (0 none … 4 Morse); --vessel
// the vessel by list position (0 rectangle, 1 circle, 2 polygon); --poly-vertices puts the
// particles into a drawn polygon of M vertices on a circle of radius 100, the slow case whose
// walls cost a test per vertex and particle on every step.
// --state sets the page up as a user would have left it before the measured window:
//   plain      nothing more (the default)
//   select1    selection mode on, one particle followed
//   select2    selection mode on, two particles followed and joined by the pair line
//   draw       polygon vessel, drawing in progress with four points of a preview
//   mode1      the third histogram in projections
//   mode2      the third histogram in signed distances
//   energy     the speed and temperature view in place of the histograms
#include <qcustomplot.h>
#include <sys/resource.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "gui/app_setup.h"
#include "gui/widgets/simulation.h"

namespace {

double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto sec = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

void prefill(statphys::SimulationWidget& page) {
    std::mt19937_64 rng(11);
    std::normal_distribution<double> spread(0.0, 50.0);
    std::vector<double> values(page.max_accumulated_points());
    statphys::HistogramStores& st = page.stores;
    for (statphys::BoundedSeries* s :
         {&st.accumulated_x, &st.accumulated_y, &st.accumulated_distances, &st.accumulated_dx,
          &st.accumulated_dy, &st.accumulated_signed}) {
        for (double& v : values) v = spread(rng);
        s->append(values);
    }
}

// Puts the page into the named state; false for a name it does not know.
bool set_up_state(statphys::SimulationWidget& page, const std::string& state) {
    if (state == "plain") return true;
    if (state == "select1" || state == "select2") {
        page._toggle_particle_selection();
        page.selected_particles = state == "select1" ? std::vector<int>{0} : std::vector<int>{0, 1};
        page._update_distance_display();
        return true;
    }
    if (state == "draw") {
        page.vessel_box->setCurrentIndex(2);  // the polygon, in every language
        page._enter_draw_mode();
        for (const QPointF p :
             {QPointF(-80, -80), QPointF(80, -80), QPointF(90, 60), QPointF(-60, 80)}) {
            page._on_mouse(statphys::SceneClick{1, p.x(), p.y(), true});
        }
        return true;
    }
    if (state == "energy") {
        page._toggle_energy_view();
        return true;
    }
    if (state == "mode1" || state == "mode2") {
        page._switch_display_mode();
        if (state == "mode2") page._switch_display_mode();
        return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    bool fill = false;
    int speed = 1;
    int pot = 0;
    int vessel = 0;
    int poly_vertices = 0;
    std::string state = "plain";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--prefill") == 0) {
            fill = true;
        } else if (std::strcmp(argv[i], "--speed") == 0 && i + 1 < argc) {
            speed = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--pot") == 0 && i + 1 < argc) {
            pot = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--vessel") == 0 && i + 1 < argc) {
            vessel = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--poly-vertices") == 0 && i + 1 < argc) {
            poly_vertices = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--state") == 0 && i + 1 < argc) {
            state = argv[++i];
        } else {
            seconds = std::atof(argv[i]);
        }
    }
    QApplication app(argc, argv);
    statphys::setup_application(app);

    statphys::SimulationWidget page(
        nullptr, [] {}, [] { return statphys::Lang::RU; });
    // Without a window manager the full-screen request alone leaves the window at its
    // default size; the geometry makes it the whole screen either way.
    page.setGeometry(page.screen()->geometry());
    page.showFullScreen();
    page.pot_box->setCurrentIndex(pot);
    page.vessel_box->setCurrentIndex(vessel);
    page.spin_N->setValue(100);
    if (poly_vertices >= 3) {
        // As a closed drawing would leave it: the polygon vessel with the page's settings.
        statphys::ParticleArray poly(poly_vertices, 2);
        for (int k = 0; k < poly_vertices; ++k) {
            const double phi = 2.0 * 3.14159265358979323846 * k / poly_vertices;
            poly(k, 0) = 100.0 * std::cos(phi);
            poly(k, 1) = 100.0 * std::sin(phi);
        }
        const statphys::System& s = *page.system;
        page._init_simulation(s.N, s.radius, s.temp, s.dt, "poly", poly, s.params, s.mass,
                              s.enable_collisions, s.interaction_step);
    }
    const int speed_index = page.box_speed->findText(QStringLiteral("×%1").arg(speed));
    if (speed_index < 0) {
        std::fprintf(stderr, "no speed ×%d in the list\n", speed);
        return 2;
    }
    page.box_speed->setCurrentIndex(speed_index);
    if (fill) prefill(page);
    if (!set_up_state(page, state)) {
        std::fprintf(stderr, "unknown state %s\n", state.c_str());
        return 2;
    }

    long ticks = 0;
    long scene_paints = 0;
    long hist_paints = 0;
    QObject::connect(page.timer, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(page.canvas_anim, &QCustomPlot::afterReplot, [&] { ++scene_paints; });
    QObject::connect(page.canvas_hist, &QCustomPlot::afterReplot, [&] { ++hist_paints; });

    // Two seconds to settle (window mapped, first paints, fonts), then the measured window.
    QElapsedTimer wall;
    double cpu0 = 0.0;
    std::int64_t step0 = 0;
    QTimer::singleShot(2000, Qt::PreciseTimer, [&] {
        ticks = scene_paints = hist_paints = 0;
        step0 = page.system->step;
        cpu0 = cpu_seconds();
        wall.start();
        QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [&] {
            const double elapsed = wall.nsecsElapsed() * 1e-9;
            const double cpu = cpu_seconds() - cpu0;
            std::printf(
                "state %s, platform %s, screen %dx%d, page %dx%d, N %d, buffers %zu/%zu%s\n",
                state.c_str(), qPrintable(QGuiApplication::platformName()),
                page.screen()->size().width(), page.screen()->size().height(), page.width(),
                page.height(), page.system->n(), page.accumulated_x().size(),
                page.accumulated_distances().size(), fill ? " (prefilled)" : "");
            std::printf(
                "window %.2f s: %ld ticks = %.1f ticks/s; scene paints %.1f/s; "
                "histogram paints %.1f/s\n",
                elapsed, ticks, ticks / elapsed, scene_paints / elapsed, hist_paints / elapsed);
            const double steps = double(page.system->step - step0);
            std::printf(
                "speed ×%d, interaction %s, vessel %s (%lld vertices): %.1f steps/tick, "
                "%.0f steps/s; label '%s'\n",
                page.speed, qPrintable(page.pot_box->currentText()),
                qPrintable(page.vessel_box->currentText()),
                page.system->vessel.poly ? (long long)page.system->vessel.poly->rows() : 0LL,
                ticks ? steps / ticks : 0.0, steps / elapsed,
                qPrintable(page.lbl_speed_actual->text()));
            std::printf("process CPU %.3f s = %.1f %% of one core\n", cpu, 100.0 * cpu / elapsed);
            QApplication::quit();
        });
    });
    return app.exec();
}
