// The live clock of the simulation page on a real display: the page full-screen at N = 100,
// its own 16 ms timer, its paints; counts the timer's ticks over a window of wall-clock time
// and reads the process's CPU time, so that ticks per second and CPU use of one core come out.
//
//   live_ticks [seconds=10] [--prefill]
//
// --prefill fills every histogram buffer to its cap first, the state a run reaches after a
// while, so each once-a-second refresh bins the largest stores.
#include <qcustomplot.h>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QScreen>
#include <QSlider>
#include <QTimer>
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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--prefill") == 0) {
            fill = true;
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
    page.spin_N->setValue(100);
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
    QTimer::singleShot(2000, Qt::PreciseTimer, [&] {
        ticks = scene_paints = hist_paints = 0;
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
            std::printf("process CPU %.3f s = %.1f %% of one core\n", cpu, 100.0 * cpu / elapsed);
            QApplication::quit();
        });
    });
    return app.exec();
}
