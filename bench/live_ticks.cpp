// The live clock of the simulation page on a real display: the page full-screen at N = 100,
// its own 16 ms timer, its paints; counts the timer's ticks over a window of wall-clock time
// and reads the process's CPU time, so that ticks per second and CPU use of one core come out.
//
//   live_ticks [seconds=10] [--prefill] [--speed K] [--pot I] [--vessel V] [--poly-vertices M]
//
// --prefill fills every histogram buffer to its cap first, the state a run reaches after a
// while, so each once-a-second refresh bins the largest stores. --speed picks ×1, ×10 or ×100
// in the page's speed list; --pot the interaction by list position (0 none … 4 Morse); --vessel
// the vessel by list position (0 rectangle, 1 circle, 2 polygon); --poly-vertices puts the
// particles into a drawn polygon of M vertices on a circle of radius 100, the slow case whose
// walls cost a test per vertex and particle on every step.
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

}  // namespace

int main(int argc, char** argv) {
    double seconds = 10.0;
    bool fill = false;
    int speed = 1;
    int pot = 0;
    int vessel = 0;
    int poly_vertices = 0;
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
            std::printf("platform %s, screen %dx%d, page %dx%d, N %d, buffers %zu/%zu%s\n",
                        qPrintable(QGuiApplication::platformName()), page.screen()->size().width(),
                        page.screen()->size().height(), page.width(), page.height(),
                        page.system->n(), page.accumulated_x().size(),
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
