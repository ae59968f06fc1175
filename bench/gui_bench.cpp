// Timings of the simulation page's hot paths on the offscreen platform, at the size the
// program runs at (N = 100, a 1920 × 1080 page): the running tick, at ×1 and fast-forwarded at
// ×100, a scene replot (also with a long drawing open), a histogram refresh with every buffer
// at its cap, and one step of a drag of the N slider.
#include <benchmark/benchmark.h>
#include <qcustomplot.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <cstdio>
#include <functional>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

#include "gui/app_setup.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"

namespace {

using namespace statphys;

// The offscreen platform warns at every first show that it cannot pass size hints on; that
// line would only clutter the table.
void quiet_platform(QtMsgType type, const QMessageLogContext& ctx, const QString& msg) {
    if (msg.contains(QLatin1String("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, ctx, msg)));
}

// The application, able to time every event it delivers while `timing` is set: each one
// from the moment the event loop hands it over until its handler returns, with whatever the
// handler sends on meanwhile (a repaint, a nested event) counted in it, as the user waits for
// all of it. The longest one is kept with its receiver's class and the event's type.
class TimedApplication : public QApplication {
  public:
    using QApplication::QApplication;

    bool timing = false;
    long events = 0;
    qint64 longest_ns = 0;
    QString longest_what;
    // The most processor time the page's thread spent on one event: the longest event less
    // the time the thread waited for the processor on a busy machine, or for another thread.
    double longest_cpu_ms = 0.0;

    static double thread_cpu_ms() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
    }

    void start_timing() {
        timing = true;
        events = 0;
        longest_ns = 0;
        longest_what.clear();
        longest_cpu_ms = 0.0;
    }

    bool notify(QObject* receiver, QEvent* event) override {
        if (!timing || depth_ > 0) {
            ++depth_;
            const bool r = QApplication::notify(receiver, event);
            --depth_;
            return r;
        }
        const int type = event->type();  // the event may not outlive its handling
        const char* cls = receiver->metaObject()->className();
        QElapsedTimer clock;
        clock.start();
        const double cpu0 = thread_cpu_ms();
        ++depth_;
        const bool r = QApplication::notify(receiver, event);
        --depth_;
        const qint64 ns = clock.nsecsElapsed();
        longest_cpu_ms = std::max(longest_cpu_ms, thread_cpu_ms() - cpu0);
        ++events;
        if (ns > longest_ns) {
            longest_ns = ns;
            const char* name = QMetaEnum::fromType<QEvent::Type>().valueToKey(type);
            longest_what = QString("%1, %2").arg(QLatin1String(cls),
                                                 name ? QLatin1String(name) : QLatin1String("?"));
        }
        return r;
    }

  private:
    int depth_ = 0;
};

// One application for the whole run, made on first use; never destroyed, so that no widget
// outlives it at exit.
TimedApplication& app() {
    static TimedApplication* instance = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static char name[] = "gui_bench";
        static char* argv[] = {name, nullptr};
        qInstallMessageHandler(quiet_platform);
        auto* a = new TimedApplication(argc, argv);
        setup_application(*a);
        return a;
    }();
    return *instance;
}

// A page as the window shows it, laid out and painted once, with its clock stopped so that
// only the benchmark advances it.
std::unique_ptr<SimulationWidget> make_page(int n) {
    app();
    auto page = std::make_unique<SimulationWidget>(
        nullptr, [] {}, [] { return Lang::RU; });
    page->timer->stop();
    page->resize(1920, 1080);
    page->show();
    QApplication::processEvents();
    if (page->spin_N->value() != n) page->spin_N->setValue(n);
    page->canvas_anim->replot(QCustomPlot::rpImmediateRefresh);
    page->canvas_hist->replot(QCustomPlot::rpImmediateRefresh);
    QApplication::processEvents();
    // The clock's once-a-second refresh stays out of the tick benchmarks.
    page->_last_hist_update = SimulationWidget::now_seconds() + 1.0e9;
    return page;
}

// Fills every all-particles buffer to its cap with values spread like a running system's, in
// snapshots of the sizes a refresh at N = 100 appends (100 coordinates, 4 950 pairs), so that
// the readouts measure their noise between snapshots as they do on the page.
void fill_to_caps(SimulationWidget& page) {
    std::mt19937_64 rng(7);
    std::normal_distribution<double> spread(0.0, 50.0);
    auto fill = [&](BoundedSeries& s, std::size_t snapshot) {
        std::vector<double> values(snapshot);
        for (std::size_t filled = 0; filled < page.max_accumulated_points(); filled += snapshot) {
            for (double& v : values) v = spread(rng);
            s.append(values);
        }
    };
    HistogramStores& st = page.stores;
    for (BoundedSeries* s : {&st.accumulated_x, &st.accumulated_y}) fill(*s, 100);
    for (BoundedSeries* s : {&st.accumulated_distances, &st.accumulated_dx, &st.accumulated_dy,
                             &st.accumulated_signed})
        fill(*s, 4950);
}

// One running tick at N = 100 without the paint: integrate, move and restyle the circles,
// and the repaint request (a posted event, never delivered here).
void BM_GuiRunningTick(benchmark::State& state) {
    auto page = make_page(100);
    for (auto _ : state) page->_on_timer();
    state.counters["N"] = page->system->n();
}
BENCHMARK(BM_GuiRunningTick)->Unit(benchmark::kMicrosecond);

// The same with a selected pair, whose line is made anew and repainted on every tick.
void BM_GuiRunningTickPairShown(benchmark::State& state) {
    auto page = make_page(100);
    page->_toggle_particle_selection();
    page->selected_particles = {3, 42};
    page->_redraw_particles();
    for (auto _ : state) page->_on_timer();
    if (!page->distance_line()) state.SkipWithError("no pair line");
}
BENCHMARK(BM_GuiRunningTickPairShown)->Unit(benchmark::kMicrosecond);

// The two halves of the tick, to see where its time goes.
void BM_GuiTickIntegrateOnly(benchmark::State& state) {
    auto page = make_page(100);
    for (auto _ : state) page->system->integrate();
}
BENCHMARK(BM_GuiTickIntegrateOnly)->Unit(benchmark::kMicrosecond);

void BM_GuiTickRedrawOnly(benchmark::State& state) {
    auto page = make_page(100);
    for (auto _ : state) {
        // Nudge every particle so that each redraw really moves its circle.
        page->system->pos->col(0).array() += 1e-9;
        page->_redraw_particles();
    }
}
BENCHMARK(BM_GuiTickRedrawOnly)->Unit(benchmark::kMicrosecond);

// One paint of the scene with 100 circles (and the outline) into the offscreen backing
// store, the particles moved by one tick before each.
void BM_GuiSceneReplot(benchmark::State& state) {
    auto page = make_page(100);
    for (auto _ : state) {
        state.PauseTiming();
        page->system->integrate();
        page->_redraw_particles();
        state.ResumeTiming();
        page->canvas_anim->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["circles"] = double(page->particle_circles().size());
    state.counters["width_px"] = page->canvas_anim->width();
    state.counters["height_px"] = page->canvas_anim->height();
}
BENCHMARK(BM_GuiSceneReplot)->Unit(benchmark::kMicrosecond);

// One histogram refresh with every buffer at its cap, in display mode `range(0)`: the
// sample of N = 100 (appended, so the buffers slide), binning of the whole stores, and the
// paint of the three plotting areas.
void BM_GuiHistogramRefreshAtCaps(benchmark::State& state) {
    auto page = make_page(100);
    while (page->distance_display_mode != state.range(0)) page->_switch_display_mode();
    fill_to_caps(*page);
    for (auto _ : state) {
        page->_update_histograms();
        page->canvas_hist->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["x_values"] = double(page->accumulated_x().size());
}
BENCHMARK(BM_GuiHistogramRefreshAtCaps)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

// The same refresh with the ideal-gas lines off (range(1) = 0) and on (1), in display mode
// `range(0)`: on, each drawn series also gets its law's mass per bin, a step line, and its
// agreement (total variation and the noise level), over the same capped stores.
void BM_GuiHistogramRefreshReference(benchmark::State& state) {
    auto page = make_page(100);
    while (page->distance_display_mode != state.range(0)) page->_switch_display_mode();
    fill_to_caps(*page);
    if (state.range(1) != 0) {
        page->btn_reference->click();
        // The laws come from a worker thread; the refresh is timed once they are in.
        while (!page->reference_laws) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (auto _ : state) {
        page->_update_histograms();
        page->canvas_hist->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["lines_on"] = double(state.range(1));
}
BENCHMARK(BM_GuiHistogramRefreshReference)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// The refresh in the distance mode with g(r) off (range(0) = 0) and on (1), the ideal-gas lines
// off, over the capped stores: on, the distances are counted batch by batch of their snapshots
// and divided by the law's masses, with the first shell's readout.
void BM_GuiHistogramRefreshPairCorrelation(benchmark::State& state) {
    auto page = make_page(100);
    fill_to_caps(*page);
    if (state.range(0) != 0) {
        page->btn_gr->click();
        while (!page->reference_laws) QApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    for (auto _ : state) {
        page->_update_histograms();
        page->canvas_hist->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.counters["gr_on"] = double(state.range(0));
}
BENCHMARK(BM_GuiHistogramRefreshPairCorrelation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The refresh's two halves at the caps (mode 1, the largest): sampling and binning with the
// bars' data set, then the paint alone.
void BM_GuiHistogramDataAtCaps(benchmark::State& state) {
    auto page = make_page(100);
    page->_switch_display_mode();
    fill_to_caps(*page);
    for (auto _ : state) page->_update_histograms();
}
BENCHMARK(BM_GuiHistogramDataAtCaps)->Unit(benchmark::kMillisecond);

void BM_GuiHistogramPaintOnly(benchmark::State& state) {
    auto page = make_page(100);
    page->_switch_display_mode();
    fill_to_caps(*page);
    page->_update_histograms();
    for (auto _ : state) page->canvas_hist->replot(QCustomPlot::rpImmediateRefresh);
}
BENCHMARK(BM_GuiHistogramPaintOnly)->Unit(benchmark::kMillisecond);

// One running tick fast-forwarded at ×100 (N = 100), for interaction `range(0)` (list position
// 0 none … 4 Morse) in vessel `range(1)` (0 rectangle, 1 circle, 2 the default triangle), the
// tick's budget in force: up to 100 steps, a histogram sample every 60 of them, the circles
// moved once. The once-a-second draw of the histograms is measured above. Counters: the steps a
// tick took on average, and the time per step.
void BM_GuiFastTick(benchmark::State& state) {
    auto page = make_page(100);
    page->pot_box->setCurrentIndex(int(state.range(0)));
    page->vessel_box->setCurrentIndex(int(state.range(1)));
    page->spin_N->setValue(100);
    page->box_speed->setCurrentIndex(2);
    page->_last_hist_update = SimulationWidget::now_seconds() + 1.0e9;
    // Let the gas leave its seeding arrangement before timing.
    for (int i = 0; i < 20; ++i) page->_on_timer();
    const auto step0 = page->system->step;
    long ticks = 0;
    for (auto _ : state) {
        page->_on_timer();
        ++ticks;
    }
    const double steps = double(page->system->step - step0);
    state.counters["speed"] = double(page->speed);
    state.counters["steps_per_tick"] = steps / double(ticks);
    state.counters["us_per_step"] =
        benchmark::Counter(steps * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    if (page->system->n() != 100) state.SkipWithError("not N = 100");
}
BENCHMARK(BM_GuiFastTick)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1, 2}})
    ->ArgNames({"pot", "vessel"})
    ->Unit(benchmark::kMillisecond);
// Fills the speed window and the temperature record (past its first thinning) from a running
// system, as some minutes of refreshes would.
void fill_energy_store(SimulationWidget& page) {
    while (page.experiment.snapshots() < page.experiment.max_history() + 100) {
        for (int i = 0; i < 60; ++i) page.system->integrate();
        page._sample_energy();
    }
}

// The live readout that every refresh now makes: T_kin and the speeds of N = 100 into the
// experiment (the speed window full, the record thinned), and the label's text.
void BM_GuiTemperatureReadout(benchmark::State& state) {
    auto page = make_page(100);
    fill_energy_store(*page);
    for (auto _ : state) page->_sample_energy();
}
BENCHMARK(BM_GuiTemperatureReadout)->Unit(benchmark::kMicrosecond);

// One refresh at the caps (mode 0) with the paint of the canvas that shows: the three
// histograms (range 0), or the speed and temperature view in their place (range 1), with the
// cooling fit made on the whole record of an experiment several minutes long.
void BM_GuiRefreshEnergyView(benchmark::State& state) {
    auto page = make_page(100);
    fill_to_caps(*page);
    fill_energy_store(*page);
    if (state.range(0) == 1) page->_toggle_energy_view();
    QApplication::processEvents();
    QCustomPlot* shown =
        state.range(0) == 1 ? page->hist_panel->energy_view->canvas_energy : page->canvas_hist;
    for (auto _ : state) {
        page->_update_histograms();
        shown->replot(QCustomPlot::rpImmediateRefresh);
    }
    state.SetLabel(state.range(0) == 1 ? "speed and temperature view" : "three histograms");
}
BENCHMARK(BM_GuiRefreshEnergyView)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A drag of the N slider from 1 to 100, one slider step per iteration: each step rebuilds
// the system (seeding, new circles, outline). The iteration count covers whole drags, so the
// time per iteration is the mean cost of a step over the drag; the step back from 100 to 1
// that starts each drag is one of them.
void BM_GuiNSliderDragStep(benchmark::State& state) {
    auto page = make_page(1);
    int n = 1;
    for (auto _ : state) {
        n = n == 100 ? 1 : n + 1;
        page->spin_N->setValue(n);
    }
    state.counters["N_end"] = page->system->n();
}
BENCHMARK(BM_GuiNSliderDragStep)->Iterations(1000)->Unit(benchmark::kMicrosecond);

// What a drag costs once the clock runs between the steps: every rebuild makes the next tick
// refresh the histograms, here with the buffers at their caps.
void BM_GuiNSliderDragStepWithTick(benchmark::State& state) {
    auto page = make_page(1);
    fill_to_caps(*page);
    int n = 1;
    for (auto _ : state) {
        n = n == 100 ? 1 : n + 1;
        page->spin_N->setValue(n);
        page->_on_timer();
    }
}
BENCHMARK(BM_GuiNSliderDragStepWithTick)->Iterations(500)->Unit(benchmark::kMicrosecond);

// A scene redraw while a drawing of 1 000 vertices is open, as a long random session leaves
// one: clicks scattered over the whole area, the preview crossing itself everywhere, over a
// small polygon in force (the view fitted to it until drawing starts). `range(0)` 0: the
// particles moved, the preview unchanged; 1: a click before each redraw, one vertex more
// (the drawing grows on from 1 000 vertices).
void BM_GuiSceneReplotDrawing(benchmark::State& state) {
    auto page = make_page(100);
    page->vessel_box->setCurrentIndex(2);
    ParticleArray small(3, 2);
    small << -25.0, -20.0, 25.0, -20.0, 0.0, 25.0;
    page->system->vessel.poly = small;
    page->_draw_vessel_patch();
    page->_enter_draw_mode();
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> across(-109.0, 109.0);
    for (int k = 0; k < 1000; ++k) {
        page->poly_points.emplace_back(across(rng), across(rng));
    }
    page->_preview_poly();
    page->canvas_anim->replot(QCustomPlot::rpImmediateRefresh);
    const bool click = state.range(0) == 1;
    for (auto _ : state) {
        state.PauseTiming();
        page->system->integrate();
        page->_redraw_particles();
        state.ResumeTiming();
        if (click) {
            page->poly_points.emplace_back(across(rng), across(rng));
            page->_preview_poly();
        }
        page->canvas_anim->replot(QCustomPlot::rpImmediateRefresh);
    }
    if (!page->canvas_anim->showing_preview()) state.SkipWithError("no preview");
    state.counters["vertices"] = double(page->poly_points.size());
    state.counters["view_x"] = page->ax_anim()->axis(QCPAxis::atBottom)->range().size();
}
BENCHMARK(BM_GuiSceneReplotDrawing)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Responsiveness while the vessel changes quickly with the ideal-gas lines on: twenty changes
// of the vessel list and drawn outlines, one every 40 ms of a running page (the clock ticking,
// the histograms refreshed once a second), each drawn outline a burst of presses on the scene
// closed with a right press: squares, stars that cross themselves, smooth rings of several
// hundred vertices, rings wound twice, scribbles of hundreds of random clicks. Every event is
// delivered by the event loop and timed. Counters: the longest single event (its receiver and
// type in the label) and the most processor time one event took, and the time from the last
// change until the laws of the vessel then in force are on screen. No event may take longer
// than 100 ms: a user feels a longer one as the page standing still.
using Outline = std::vector<QPointF>;

Outline star(int points, int skip, double r) {
    Outline o;
    for (int k = 0; k < points; ++k) {
        const double t = 2.0 * std::numbers::pi * k * skip / points + 0.3;
        o.emplace_back(r * std::cos(t), r * std::sin(t));
    }
    return o;
}

// `turns` times round the centre with the radius waving, `n` vertices in all: once round it
// is a simple outline, twice round it crosses itself wherever the two windings meet.
Outline ring(int n, int turns, double r, double wave) {
    Outline o;
    for (int k = 0; k < n; ++k) {
        const double t = 2.0 * std::numbers::pi * turns * k / n;
        const double rr = r + wave * std::sin(2.5 * t);
        o.emplace_back(rr * std::cos(t), rr * std::sin(t));
    }
    return o;
}

Outline scribble(int n, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> across(-95.0, 95.0);
    Outline o;
    for (int k = 0; k < n; ++k) o.emplace_back(across(rng), across(rng));
    return o;
}

void BM_GuiVesselChangesResponsiveness(benchmark::State& state) {
    TimedApplication& a = app();
    auto page = make_page(100);
    page->_last_hist_update = 0.0;
    page->timer->start();
    page->btn_reference->click();
    while (!page->reference_laws) QApplication::processEvents(QEventLoop::WaitForMoreEvents);

    // Runs the event loop for `ms` milliseconds.
    auto run_for = [](int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
    };
    // A change through the event loop, as a user's input arrives.
    auto post = [&](std::function<void()> f) {
        QMetaObject::invokeMethod(page.get(), std::move(f), Qt::QueuedConnection);
    };
    auto press = [&](QPointF data, Qt::MouseButton b) {
        QCPAxisRect* r = page->ax_anim();
        const QPointF px(r->axis(QCPAxis::atBottom)->coordToPixel(data.x()),
                         r->axis(QCPAxis::atLeft)->coordToPixel(data.y()));
        const QPointF global = page->canvas_anim->mapToGlobal(px);
        QCoreApplication::postEvent(page->canvas_anim, new QMouseEvent(QEvent::MouseButtonPress, px,
                                                                      global, b, b, Qt::NoModifier));
        QCoreApplication::postEvent(page->canvas_anim,
                                    new QMouseEvent(QEvent::MouseButtonRelease, px, global, b,
                                                    Qt::NoButton, Qt::NoModifier));
    };
    std::mt19937_64 rng(5);
    int accepted = 0, refused = 0;
    auto vessel = [&](int index) { post([&, index] { page->vessel_box->setCurrentIndex(index); }); };
    auto draw = [&](const Outline& o) {
        if (page->vessel_box->currentIndex() != 2) {
            post([&] { page->vessel_box->setCurrentIndex(2); });
            run_for(5);
        }
        post([&] { page->btn_draw->click(); });
        // The view the presses land in is the drawing's: wait until it is set.
        while (!page->draw_mode) QApplication::processEvents(QEventLoop::AllEvents, 5);
        for (const QPointF& p : o) press(p, Qt::LeftButton);
        press(QPointF(0.0, 0.0), Qt::RightButton);
        // Posted events keep their order: once this one runs, the presses have been handled.
        bool handled = false;
        post([&] { handled = true; });
        while (!handled) QApplication::processEvents(QEventLoop::AllEvents, 5);
        if (page->draw_mode) {
            ++refused;
        } else {
            ++accepted;
        }
    };

    for (auto _ : state) {
        a.start_timing();
        QElapsedTimer since_last;
        const std::vector<std::function<void()>> script{
            [&] { vessel(1); },
            [&] { vessel(0); },
            [&] { draw(star(4, 1, 85.0)); },
            [&] { draw(star(5, 2, 90.0)); },
            [&] { vessel(1); },
            [&] { draw(ring(40, 1, 80.0, 8.0)); },
            [&] { draw(scribble(12, rng)); },
            [&] { vessel(0); },
            [&] { draw(ring(500, 1, 85.0, 10.0)); },
            [&] { draw(star(7, 3, 90.0)); },
            [&] { draw(ring(300, 2, 70.0, 20.0)); },
            [&] { vessel(1); },
            [&] { draw(scribble(250, rng)); },
            [&] { draw(ring(120, 1, 60.0, 25.0)); },
            [&] { vessel(0); },
            [&] { draw(star(11, 4, 92.0)); },
            [&] { draw(ring(600, 2, 75.0, 15.0)); },
            [&] { draw(scribble(40, rng)); },
            [&] { vessel(1); },
            [&] { draw(ring(800, 1, 88.0, 6.0)); },
        };
        for (const auto& change : script) {
            change();
            since_last.start();
            run_for(40);
        }
        // The laws of the vessel in force, on screen: computed for the current request and
        // drawn by the handler of the worker's result.
        while (!page->reference_laws) QApplication::processEvents(QEventLoop::AllEvents, 5);
        const double laws_ms = since_last.nsecsElapsed() * 1e-6;
        run_for(20);
        a.timing = false;
        state.counters["longest_event_ms"] = a.longest_ns * 1e-6;
        state.counters["longest_event_cpu_ms"] = a.longest_cpu_ms;
        state.counters["laws_shown_ms"] = laws_ms;
        state.counters["events"] = double(a.events);
        state.SetLabel(a.longest_what.toStdString());
    }
    state.counters["outlines_accepted"] = accepted;
    state.counters["outlines_refused"] = refused;
    state.counters["law_runs"] = double(page->reference_runs->load());
    page->timer->stop();
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == QLatin1String("box_polygon_refused")) w->close();
}
BENCHMARK(BM_GuiVesselChangesResponsiveness)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A batch run of the default ideal gas at N = 100: steps at full speed with a sample every
// STEPS_PER_SAMPLE steps and the histograms drawn at the end, as `--batch` runs. `vs_x1` is the
// speed over the page's x1 (one step per 16 ms tick).
void BM_BatchRun(benchmark::State& state) {
    auto page = make_page(100);
    const long steps = state.range(0);
    long total = 0;
    for (auto _ : state) {
        page->run_steps(steps);
        total += steps;
    }
    state.counters["steps_per_s"] = benchmark::Counter(double(total), benchmark::Counter::kIsRate);
    state.counters["vs_x1"] =
        benchmark::Counter(double(total) / 62.5, benchmark::Counter::kIsRate);
    if (page->system->n() != 100) state.SkipWithError("not N = 100");
}
BENCHMARK(BM_BatchRun)->Arg(6000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
