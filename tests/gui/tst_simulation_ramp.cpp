// The slow heating or cooling run on the page: the list under the thermal walls' check box,
// the walls' T following the ramp in simulated time, and everything that interrupts it.
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <algorithm>
#include <cmath>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

// Steps the gas through the page's own step and refreshes, as the page's timer does once a
// second.
void run(SimulationWidget* page, int steps) {
    for (int i = 0; i < steps; ++i) page->_step();
    page->_update_histograms();
}

}  // namespace

class TestSimulationRamp : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;
    QComboBox* box = nullptr;

    // The walls held, the list at `index`, and the slider moved to `position`.
    void start_ramp(int index, int position) {
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        QVERIFY(box->isEnabled());
        box->setCurrentIndex(index);
        page->edit_T->setValue(position);
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
        box = page->findChild<QComboBox*>(QStringLiteral("box_ramp"));
        QVERIFY(box != nullptr && box == page->box_ramp);
    }
    void cleanup() { sim.destroy(); }

    // The list starts at "at once", usable only while the walls hold T, with its texts in
    // every language; "at once" rescales the gas to the new T at the slider's move, as ever.
    void at_once_is_the_default_and_unchanged() {
        QCOMPARE(box->currentIndex(), 0);
        QVERIFY(!box->isEnabled());
        for (Lang lang : {Lang::RU, Lang::EN, Lang::CN}) {
            sim.set_language(lang);
            QCOMPARE(box->itemText(0), text_of(lang, "sim.ramp.at_once"));
            QVERIFY(box->itemText(3).contains(QStringLiteral("0.0002")));
        }
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        QVERIFY(box->isEnabled());
        const auto before = *page->system->vel;
        page->edit_T->setValue(200);
        QCOMPARE(page->system->temp, 20.0);
        QVERIFY(!page->ramping);
        for (int i = 0; i < page->system->n(); ++i) {
            QVERIFY(std::abs((*page->system->vel)(i, 0) - 2.0 * before(i, 0)) < 1e-12);
            QVERIFY(std::abs((*page->system->vel)(i, 1) - 2.0 * before(i, 1)) < 1e-12);
        }
    }

    // At 0.02 T per unit time from 5 to 6: no rescale at the move, the walls' T a straight
    // line in the simulated time (steps × dt), the label showing it, and held at 6 once there.
    void the_walls_follow_the_ramp_in_simulated_time() {
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        box->setCurrentIndex(1);
        // Steps since the last refresh do not count: the ramp begins at the slider's move.
        for (int i = 0; i < 30; ++i) page->system->integrate();
        page->edit_T->setValue(60);
        const auto before = *page->system->vel;
        QVERIFY(page->ramping);
        // The step is planned for the whole move, not anew at every step of it.
        QVERIFY(page->system->plan_temp_span == std::pair(5.0, 6.0));
        QCOMPARE(page->system->temp, 5.0);
        QCOMPARE(page->edit_T_label->text(), QStringLiteral("5.0"));
        QVERIFY((*page->system->vel - before).cwiseAbs().maxCoeff() == 0.0);
        const double dt = page->system->dt;
        run(page, 100);
        QVERIFY(std::abs(page->system->temp - (5.0 + 0.02 * 100 * dt)) < 1e-9);
        QCOMPARE(page->edit_T_label->text(), QString::number(page->system->temp, 'f', 1));
        QCOMPARE(page->edit_T->value(), 60);
        run(page, 500);
        QVERIFY(!page->ramping);
        QVERIFY(!page->system->plan_temp_span);
        QCOMPARE(page->system->temp, 6.0);
        // Cooling as well: 6 back to 5.5.
        page->edit_T->setValue(55);
        QVERIFY(page->ramping);
        run(page, 100);
        QVERIFY(std::abs(page->system->temp - (6.0 - 0.02 * 100 * dt)) < 1e-9);
    }

    // Between refreshes too the walls follow the ramp step by step, in each loop of the page
    // that steps the gas: the batch run (a step at a time here, so that each step's walls can
    // be read) and a fast tick of 100 steps. Moved only where the stores take a sample (every
    // STEPS_PER_SAMPLE steps), the walls would hold still and then jump by 0.12 at this rate.
    void the_walls_move_every_step_data() {
        QTest::addColumn<bool>("fast_tick");
        QTest::newRow("batch steps") << false;
        QTest::newRow("fast tick") << true;
    }
    void the_walls_move_every_step() {
        QFETCH(bool, fast_tick);
        start_ramp(1, 150);
        const double dt = page->system->dt;
        const double one_step = 0.02 * dt;
        if (!fast_tick) {
            double worst = 0.0;
            for (int k = 1; k <= 3 * STEPS_PER_SAMPLE; ++k) {
                page->run_steps(1);
                // The walls of the step just taken (k − 1) or, after a sample, of the next (k).
                worst = std::max(worst, std::abs(page->system->temp - (5.0 + 0.02 * k * dt)));
            }
            QVERIFY2(worst <= one_step * (1.0 + 1e-9), qPrintable(QString::number(worst)));
            return;
        }
        page->tick_budget = 1e9;  // no tick cut short on a busy machine
        page->box_speed->setCurrentIndex(2);
        QCOMPARE(page->speed, 100);
        page->_advance_fast();
        // The tick's last step saw the walls at 99 steps; a sample at 60 would leave them there.
        QVERIFY(std::abs(page->system->temp - (5.0 + 0.02 * 99 * dt)) < 1e-9);
    }

    // To either end of the slider: the ramp arrives there and stops.
    void ramps_reach_the_slider_ends_data() {
        QTest::addColumn<bool>("up");
        QTest::newRow("top") << true;
        QTest::newRow("bottom") << false;
    }
    void ramps_reach_the_slider_ends() {
        QFETCH(bool, up);
        const int end = up ? page->edit_T->maximum() : page->edit_T->minimum();
        start_ramp(1, end);
        const double span = std::abs(end / 10.0 - 5.0);
        run(page, int(std::ceil(span / 0.02 / page->system->dt)) + 10);
        QVERIFY(!page->ramping);
        QCOMPARE(page->system->temp, end / 10.0);
    }

    // Whatever interrupts a ramp leaves the slider, its label and the walls' T agreeing.
    void interruptions_leave_nothing_inconsistent_data() {
        QTest::addColumn<int>("what");
        QTest::newRow("walls let go") << 0;
        QTest::newRow("back to at once") << 1;
        QTest::newRow("N") << 2;
        QTest::newRow("reset") << 3;
        QTest::newRow("interaction") << 4;
    }
    void interruptions_leave_nothing_inconsistent() {
        QFETCH(int, what);
        start_ramp(1, 150);
        run(page, 200);  // the walls at 5.4
        QVERIFY(page->ramping);
        switch (what) {
            case 0: QTest::mouseClick(page->check_thermostat, Qt::LeftButton); break;
            case 1: box->setCurrentIndex(0); break;
            case 2: page->spin_N->setValue(20); break;
            case 3: page->btn_reset_data->click(); break;
            case 4: page->check_collisions->click(); break;
        }
        const double slider_T = page->edit_T->value() / 10.0;
        if (what == 4) {
            // A new experiment under the ramp: it begins again from where the walls were.
            QVERIFY(page->ramping);
            QCOMPARE(page->edit_T->value(), 150);
            QVERIFY(std::abs(page->system->temp - 5.4) < 1e-9);
            QVERIFY(page->system->plan_temp_span.has_value());
            QVERIFY(std::abs(page->system->plan_temp_span->first - 5.4) < 1e-9);
            QCOMPARE(page->system->plan_temp_span->second, 15.0);
            return;
        }
        QVERIFY(!page->ramping);
        QVERIFY(!page->system->plan_temp_span);
        QCOMPARE(page->system->temp, slider_T);
        QCOMPARE(page->edit_T_label->text(), QString::number(slider_T, 'f', 1));
        if (what <= 1) QCOMPARE(page->edit_T->value(), 54);  // stopped where it was
        else QCOMPARE(page->edit_T->value(), 150);           // a new gas at the set T
        QCOMPARE(box->isEnabled(), page->check_thermostat->isChecked());
        const double held = page->system->temp;
        run(page, 200);
        QCOMPARE(page->system->temp, held);
    }

    // Paused, the simulated time stands still and so does the ramp.
    void pause_holds_the_ramp() {
        start_ramp(1, 60);
        run(page, 100);
        const double at = page->system->temp;
        page->btn_run->click();
        QVERIFY(!page->running);
        sim.timed_refreshes(2);
        QCOMPARE(page->system->temp, at);
        QVERIFY(page->ramping);
        page->btn_run->click();
        run(page, 100);
        QVERIFY(page->system->temp > at);
    }
};

QTEST_MAIN(TestSimulationRamp)
#include "tst_simulation_ramp.moc"
