// The speed control of the simulation page: steps per running tick, samples by simulated time,
// the canvas redrawn at most once a second, the tick cut short when over its budget, and the
// speed kept through everything else the page does. The clock is stopped; each test calls the
// page's tick itself.
#include <qcustomplot.h>

#include <QComboBox>
#include <QLabel>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

constexpr double NO_BUDGET_LIMIT = std::numeric_limits<double>::infinity();

// The largest distance between the empirical distribution functions of two samples.
double ks_statistic(std::vector<double> a, std::vector<double> b) {
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    const double na = double(a.size());
    const double nb = double(b.size());
    std::size_t i = 0;
    std::size_t j = 0;
    double d = 0.0;
    while (i < a.size() && j < b.size()) {
        const double v = std::min(a[i], b[j]);
        while (i < a.size() && a[i] == v) ++i;
        while (j < b.size() && b[j] == v) ++j;
        d = std::max(d, std::abs(double(i) / na - double(j) / nb));
    }
    return d;
}

std::vector<double> copy_of(std::span<const double> values) {
    return {values.begin(), values.end()};
}

std::vector<double> heights_of(QCPBars* bars) {
    std::vector<double> h;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        h.push_back(it->value);
    }
    return h;
}

}  // namespace

class TestSimulationSpeed : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    // Chooses ×k through the control; the tick may take every step it is asked for.
    void set_speed(int k) {
        const int index = page->box_speed->findText(QStringLiteral("×%1").arg(k));
        QVERIFY(index >= 0);
        page->box_speed->setCurrentIndex(index);
        QCOMPARE(page->speed, k);
        page->tick_budget = NO_BUDGET_LIMIT;
    }

    // A fresh system in the rectangle without interaction or contacts (an ideal gas), with
    // empty stores.
    void fresh_ideal_gas(int n) {
        page->pot_box->setCurrentIndex(0);
        page->check_collisions->setChecked(false);
        page->spin_N->setValue(n);
        page->_reset_data();
        page->stores.clear();
        QCOMPARE(page->system->n(), n);
        QVERIFY(!page->system->enable_collisions);
        QCOMPARE(potential_code(page->system->params.kind), 0);
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void control_starts_at_x1_and_reads_the_same_in_every_language() {
        QCOMPARE(page->box_speed->objectName(), QStringLiteral("box_speed"));
        QCOMPARE(page->box_speed->currentText(), QStringLiteral("×1"));
        QCOMPARE(page->speed, 1);
        for (Lang lang : {Lang::EN, Lang::CN, Lang::RU}) {
            sim.set_language(lang);
            QCOMPARE(page->box_speed->count(), 3);
            QCOMPARE(page->box_speed->itemText(0), QStringLiteral("×1"));
            QCOMPARE(page->box_speed->itemText(1), QStringLiteral("×10"));
            QCOMPARE(page->box_speed->itemText(2), QStringLiteral("×100"));
            QCOMPARE(page->box_speed->toolTip(), text_of(lang, "sim.speed.tooltip"));
            QCOMPARE(page->lbl_speed_actual->toolTip(), text_of(lang, "sim.speed.actual.tooltip"));
        }
        // The three tooltips really are three translations.
        QVERIFY(text_of(Lang::RU, "sim.speed.tooltip") != text_of(Lang::EN, "sim.speed.tooltip"));
        QVERIFY(text_of(Lang::CN, "sim.speed.tooltip") != text_of(Lang::EN, "sim.speed.tooltip"));
    }

    void running_tick_takes_k_steps_and_shows_the_last_state_data() {
        QTest::addColumn<int>("k");
        QTest::newRow("x1") << 1;
        QTest::newRow("x10") << 10;
        QTest::newRow("x100") << 100;
    }
    void running_tick_takes_k_steps_and_shows_the_last_state() {
        QFETCH(int, k);
        set_speed(k);
        for (int tick = 0; tick < 3; ++tick) {
            const auto before = page->system->step;
            page->_on_timer();
            QCOMPARE(page->system->step, before + k);
            // The circles stand where the last step left the particles.
            const ParticleArray& pos = *page->system->pos;
            for (int i : {0, 5, 9}) {
                const QPointF centre =
                    page->particle_circles()[std::size_t(i)]->topLeft->coords() +
                    page->particle_circles()[std::size_t(i)]->bottomRight->coords();
                QCOMPARE(centre / 2.0, QPointF(pos(i, 0), pos(i, 1)));
            }
        }
    }

    void stores_take_one_sample_per_60_simulated_steps_data() {
        QTest::addColumn<int>("k");
        QTest::newRow("x10") << 10;
        QTest::newRow("x100") << 100;
    }
    void stores_take_one_sample_per_60_simulated_steps() {
        QFETCH(int, k);
        set_speed(k);
        fresh_ideal_gas(10);
        // A twin of the system, stepped alongside, knows the state at every 60th step: each
        // sample must be that state, not the one the tick ends on.
        System twin = *page->system;
        std::vector<double> expected_x;
        long steps = 0;
        for (int tick = 0; tick < 600 / k + 1; ++tick) {
            page->_last_hist_update = 0.0;  // the clock's own refresh would also sample at ×1
            page->_on_timer();
            for (int s = 0; s < k; ++s) {
                twin.integrate();
                if (++steps % 60 == 0) {
                    for (int i = 0; i < twin.n(); ++i) expected_x.push_back((*twin.pos)(i, 0));
                }
            }
            QCOMPARE(page->accumulated_x().size(), std::size_t(steps / 60) * 10);
            QCOMPARE(page->accumulated_distances().size(), std::size_t(steps / 60) * 45);
        }
        QCOMPARE(copy_of(page->accumulated_x().values()), expected_x);
        QCOMPARE(page->system->step, twin.step);
    }

    void canvas_is_redrawn_at_most_once_a_second_while_samples_pile_up() {
        set_speed(100);
        fresh_ideal_gas(10);
        HistogramPanel* panel = page->hist_panel;
        page->_on_timer();  // the first draw after a rebuild comes at once
        QVERIFY(!page->_samples_undrawn);
        const std::vector<double> drawn = heights_of(panel->bars_x);
        QVERIFY(!drawn.empty());
        const std::size_t drawn_count = page->accumulated_x().size();

        page->_last_hist_update = SimulationWidget::now_seconds();
        for (int tick = 0; tick < 6; ++tick) page->_on_timer();
        QCOMPARE(page->accumulated_x().size(), drawn_count + 10 * 10);
        QVERIFY(page->_samples_undrawn);
        QCOMPARE(heights_of(panel->bars_x), drawn);

        // A second later the canvas shows everything the stores took meanwhile, at once.
        page->_last_hist_update = SimulationWidget::now_seconds() - 1.01;
        page->_on_timer();
        QVERIFY(!page->_samples_undrawn);
        QVERIFY(heights_of(panel->bars_x) != drawn);
        double area = 0.0;
        for (double h : heights_of(panel->bars_x)) area += h * panel->bars_x->width();
        QVERIFY(std::abs(area - 1.0) < 1e-9);
    }

    // An ideal gas fills its vessel the same way whether its samples were taken one a second
    // at ×1 or by simulated time at ×100: over the same simulated time the two x histograms
    // are two samples of one distribution.
    void ideal_gas_histograms_at_x100_match_those_at_x1() {
        constexpr int N = 100;
        constexpr int SAMPLES = 300;  // 18 000 steps, 1 800 time units, each run

        fresh_ideal_gas(N);
        for (int s = 0; s < SAMPLES; ++s) {
            // 59 ticks inside the second, then one that finds the second over.
            page->_last_hist_update = std::numeric_limits<double>::infinity();
            for (int t = 0; t < 59; ++t) page->_on_timer();
            page->_last_hist_update = 0.0;
            page->_on_timer();
        }
        QCOMPARE(page->system->step, std::int64_t{SAMPLES} * 60);
        const std::vector<double> x1 = copy_of(page->accumulated_x().values());
        QCOMPARE(x1.size(), std::size_t{SAMPLES} * N);

        set_speed(100);
        fresh_ideal_gas(N);
        for (int t = 0; t < SAMPLES * 60 / 100; ++t) page->_on_timer();
        QCOMPARE(page->system->step, std::int64_t{SAMPLES} * 60);
        const std::vector<double> x100 = copy_of(page->accumulated_x().values());
        QCOMPARE(x100.size(), x1.size());

        // Successive samples of one particle are not independent (between two samples it
        // moves about a tenth of the vessel's width), so the raw count of values would make
        // the test far too strict. The spread of D over repeated runs matches about one
        // independent value per particle per three samples; the test counts one per five,
        // 6 000 a run, and takes the two-sample critical value for a significance of 0.001 at
        // that size, 1.95 · sqrt(2 / 6000).
        const double n_eff = double(N) * SAMPLES / 5.0;
        const double critical = 1.95 * std::sqrt(2.0 / n_eff);
        const double d = ks_statistic(x1, x100);
        qInfo("KS distance of x at x1 and x100: %.4f (critical %.4f)", d, critical);
        QVERIFY2(d < critical, qPrintable(QStringLiteral("D = %1").arg(d)));
    }

    void paused_ticks_do_nothing_at_any_speed_data() {
        QTest::addColumn<int>("k");
        QTest::newRow("x10") << 10;
        QTest::newRow("x100") << 100;
    }
    void paused_ticks_do_nothing_at_any_speed() {
        QFETCH(int, k);
        set_speed(k);
        page->_toggle_run();
        QVERIFY(!page->running);
        const auto step = page->system->step;
        const ParticleArray pos = *page->system->pos;
        const std::size_t stored = page->accumulated_x().size();
        for (int t = 0; t < 10; ++t) {
            page->_last_hist_update = 0.0;
            page->_on_timer();
        }
        QCOMPARE(page->system->step, step);
        QVERIFY(*page->system->pos == pos);
        QCOMPARE(page->accumulated_x().size(), stored);
        page->_toggle_run();
        page->_on_timer();
        QCOMPARE(page->system->step, step + k);
    }

    void speed_survives_rebuilds_and_changing_it_clears_nothing() {
        set_speed(10);
        for (int t = 0; t < 12; ++t) page->_on_timer();
        const System* before = page->system.get();
        const ParticleArray pos = *page->system->pos;
        const std::size_t stored = page->accumulated_x().size();
        QVERIFY(stored > 0);
        set_speed(100);
        set_speed(1);
        set_speed(100);
        QCOMPARE(page->system.get(), before);
        QVERIFY(*page->system->pos == pos);
        QCOMPARE(page->accumulated_x().size(), stored);

        auto still_x100 = [&] {
            QCOMPARE(page->speed, 100);
            QCOMPARE(page->box_speed->currentText(), QStringLiteral("×100"));
            const auto step = page->system->step;
            page->_on_timer();
            QCOMPARE(page->system->step, step + 100);
        };
        page->spin_N->setValue(20);  // rebuild keeping the data
        still_x100();
        page->vessel_box->setCurrentIndex(1);  // rebuild clearing the data
        still_x100();
        page->check_collisions->setChecked(!page->check_collisions->isChecked());  // clears
        still_x100();
        page->_reset_data();
        still_x100();
        page->_toggle_run();
        page->_reset_data();  // a reset while paused runs again, at the same speed
        still_x100();
        sim.set_language(Lang::EN);
        still_x100();
        sim.set_language(Lang::CN);
        still_x100();
    }

    void pair_line_and_per_pair_series_follow_at_x100() {
        set_speed(100);
        fresh_ideal_gas(10);
        page->_toggle_particle_selection();
        page->selected_particles = {2, 7};
        page->_redraw_particles();
        page->stores.clear();
        for (int tick = 1; tick <= 3; ++tick) {
            page->_on_timer();
            const ParticleArray& pos = *page->system->pos;
            QVERIFY(page->distance_line() != nullptr);
            QCOMPARE(page->distance_line()->start->coords(), QPointF(pos(2, 0), pos(2, 1)));
            QCOMPARE(page->distance_line()->end->coords(), QPointF(pos(7, 0), pos(7, 1)));
            // The pair's series, not the all-particles stores, take the samples.
            QCOMPARE(page->selected_particles_data().distances.size(),
                     std::size_t(tick * 100 / 60));
            QCOMPARE(page->accumulated_x().size(), std::size_t{0});
        }
    }

    // A tick over its budget takes fewer steps, never none, and the label says what the clock
    // actually reaches; at full speed, or nearly, it says nothing.
    void tick_over_budget_takes_fewer_steps_and_says_so() {
        set_speed(100);
        page->tick_budget = 0.0;  // every step is over the budget: one step a tick
        const auto step = page->system->step;
        for (int t = 0; t < 5; ++t) page->_on_timer();
        QCOMPARE(page->system->step, step + 5);
        QCOMPARE(page->lbl_speed_actual->text(), QString());  // not a second yet
        page->_speed_window_start = SimulationWidget::now_seconds() - 1.01;
        page->_on_timer();
        QCOMPARE(page->lbl_speed_actual->text(), QStringLiteral("≈ ×1"));

        // Some ticks full, some short: the label shows the mean steps per tick.
        page->tick_budget = NO_BUDGET_LIMIT;
        for (int t = 0; t < 3; ++t) page->_on_timer();
        page->tick_budget = 0.0;
        page->_speed_window_start = SimulationWidget::now_seconds() - 1.01;
        page->_on_timer();
        QCOMPARE(page->lbl_speed_actual->text(), QStringLiteral("≈ ×75"));  // 301 steps, 4 ticks

        // The label is updated once a second, not on every tick; one short tick among many
        // full ones is within the noise of a busy machine and clears it.
        page->tick_budget = NO_BUDGET_LIMIT;
        for (int t = 0; t < 20; ++t) page->_on_timer();
        QCOMPARE(page->lbl_speed_actual->text(), QStringLiteral("≈ ×75"));
        page->tick_budget = 0.0;
        page->_speed_window_start = SimulationWidget::now_seconds() - 1.01;
        page->_on_timer();  // 2001 steps in 21 ticks: 95 a tick
        QCOMPARE(page->lbl_speed_actual->text(), QString());

        // A change of speed starts afresh with an empty label.
        page->tick_budget = 0.0;
        page->_speed_window_start = SimulationWidget::now_seconds() - 1.01;
        page->_on_timer();
        QVERIFY(!page->lbl_speed_actual->text().isEmpty());
        page->box_speed->setCurrentIndex(0);
        QCOMPARE(page->lbl_speed_actual->text(), QString());
    }
};

QTEST_MAIN(TestSimulationSpeed)
#include "tst_simulation_speed.moc"
