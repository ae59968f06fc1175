// The calorimeter on the page: during a ramp of the walls' T, T_kin against the heat that
// entered through the walls, under the speed and temperature view in the pressure's place, and
// the heat capacity per particle read over the recent part of the ramp.
#include <qcustomplot.h>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>
#include <vector>

#include "gui/number_text.h"
#include "gui/widgets/calorimeter_view.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/pressure_view.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/energy_stats.h"

using namespace statphys;

namespace {

// Steps the gas and refreshes, as the page's timer does once a second.
void run(SimulationWidget* page, int steps) {
    for (int i = 0; i < steps; ++i) page->system->integrate();
    page->_update_histograms();
}

// The least-squares slope of y on x over the points whose x lie within `span` of the last
// one's, and its plain standard error (independent points).
struct Slope {
    double value = 0.0;
    double plain_error = 0.0;
    std::size_t points = 0;
};
Slope recent_slope(std::span<const double> x, std::span<const double> y, double span) {
    std::vector<double> xs, ys;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::abs(x[i] - x.back()) <= span) xs.push_back(x[i]), ys.push_back(y[i]);
    }
    const double m = double(xs.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        sx += xs[i], sy += ys[i], sxx += xs[i] * xs[i], sxy += xs[i] * ys[i];
    }
    const double dxx = sxx - sx * sx / m;
    Slope s;
    s.value = (sxy - sx * sy / m) / dxx;
    const double b = (sy - s.value * sx) / m;
    double ss = 0;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        const double r = ys[i] - b - s.value * xs[i];
        ss += r * r;
    }
    s.plain_error = std::sqrt(ss / (m - 2.0) / dxx);
    s.points = xs.size();
    return s;
}

}  // namespace

class TestSimulationCalorimeter : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;
    CalorimeterView* view = nullptr;
    PressureView* pressure = nullptr;

    // The walls held, the energy view on, and a ramp at 0.002 T per unit time from 5 to 8: a
    // refresh of 100 steps moves the walls by 0.02, so that the readout's 2 of T at this rate
    // hold 100 points.
    void start_ramp() {
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->btn_energy_view->click();
        page->box_ramp->setCurrentIndex(2);
        page->edit_T->setValue(80);
        QVERIFY(page->ramping);
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
        view = page->hist_panel->calorimeter_view;
        pressure = page->hist_panel->pressure_view;
        QVERIFY(view != nullptr && pressure != nullptr);
    }
    void cleanup() { sim.destroy(); }

    // Without a ramp the view is as it was: the pressure under the energy view, no record,
    // whether the walls' T is moved at once or the walls do not hold it at all.
    void nothing_without_a_ramp() {
        page->btn_energy_view->click();
        run(page, 200);
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->edit_T->setValue(80);  // at once
        QVERIFY(!page->ramping);
        run(page, 200);
        QVERIFY(pressure->isVisible());
        QVERIFY(!view->isVisible());
        QVERIFY(page->experiment.calorimeter().heats().empty());
    }

    // Each refresh of a ramp adds one point: the walls' T, the gas's T_kin at that moment and
    // the heat per particle the gas kept since the ramp began (with no pair forces, the change
    // of its kinetic energy, which the contacts lower and the walls raise); the plot shows
    // exactly those points, in order, in the pressure's place. The readout is a dash and the
    // reason until the recent part holds enough points, then the least-squares slope of Q
    // against the walls' T with the record's error, which allows for neighbouring points
    // being alike and so is never below the error of independent points.
    void a_ramp_records_plots_and_reads_c() {
        start_ramp();
        const double energy0 = page->system->kinetic_energy();
        const int n = page->system->n();
        const Calorimeter& cal = page->experiment.calorimeter();
        QCOMPARE(cal.heats().size(), std::size_t(1));
        QCOMPARE(cal.heats()[0], 0.0);
        QCOMPARE(cal.wall_temps()[0], 5.0);

        // The readout's span at this rate: 1000 units of time's move of the walls.
        const double span = 2.0;
        QCOMPARE(calorimeter_span(0.002), span);
        run(page, 100);
        QVERIFY(view->isVisible());
        QVERIFY(!pressure->isVisible());
        QCOMPARE(view->readout->text(),
                 text_of(Lang::RU, "sim.cal.measuring")
                     .arg(number_text(span, 1))
                     .arg(int(CALORIMETER_MIN_POINTS)));

        // 2.4 of T: the first points fall out of the readout's recent part.
        constexpr int REFRESHES = 120;
        for (int k = 0; k < REFRESHES; ++k) {
            run(page, 100);
            const double kept = (page->system->kinetic_energy() - energy0) / n;
            QVERIFY2(std::abs(cal.heats().back() - kept) < 1e-9 * (1.0 + std::abs(kept)),
                     qPrintable(QStringLiteral("%1 against %2").arg(cal.heats().back()).arg(kept)));
            QCOMPARE(cal.kinetic_temps().back(),
                     kinetic_temperature(*page->system->vel, page->system->mass));
            QCOMPARE(cal.wall_temps().back(), page->system->temp);
        }
        QVERIFY(page->ramping);
        QCOMPARE(cal.heats().size(), std::size_t(REFRESHES + 2));
        QCPCurveDataContainer& data = *view->curve->data();
        QCOMPARE(data.size(), REFRESHES + 2);
        for (int i = 0; i < data.size(); ++i) {
            QCOMPARE(data.at(i)->key, cal.heats()[std::size_t(i)]);
            QCOMPARE(data.at(i)->value, cal.kinetic_temps()[std::size_t(i)]);
        }

        const Slope s = recent_slope(cal.wall_temps(), cal.heats(), span);
        const HeatCapacity c = cal.capacity(span);
        QVERIFY(c.valid);
        QCOMPARE(c.points, s.points);
        QVERIFY(s.points < cal.heats().size() && s.points > CALORIMETER_MIN_POINTS);
        QVERIFY(std::abs(c.per_particle - s.value) < 1e-9 * (1.0 + std::abs(s.value)));
        QVERIFY(c.error >= s.plain_error * (1.0 - 1e-9));
        for (Lang lang : {Lang::RU, Lang::EN, Lang::CN}) {
            sim.set_language(lang);
            page->_draw_energy_view();
            const ValueErrorText v = value_error_text(s.value, c.error);
            QCOMPARE(view->readout->text(),
                     text_of(lang, "sim.cal.value")
                         .arg(v.value, v.error, number_text(span, 1)));
            QCOMPARE(view->title->text(), text_of(lang, "sim.cal.title"));
        }
    }

    // The readout says over how much of T it reads, which the rate sets (1000 units of time's
    // move of the walls, at least 0.5) and the ramp's own length, 5 to 8 here, bounds.
    void the_readouts_span_follows_the_rate_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<double>("span");
        QTest::newRow("0.02, the whole ramp") << 1 << 3.0;
        QTest::newRow("0.002") << 2 << 2.0;
        QTest::newRow("0.0002") << 3 << 0.5;
    }
    void the_readouts_span_follows_the_rate() {
        QFETCH(int, index);
        QFETCH(double, span);
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->btn_energy_view->click();
        page->box_ramp->setCurrentIndex(index);
        page->edit_T->setValue(80);
        run(page, 100);
        QCOMPARE(view->readout->text(), text_of(Lang::RU, "sim.cal.measuring")
                                            .arg(number_text(span, 1))
                                            .arg(int(CALORIMETER_MIN_POINTS)));
    }

    // At the fastest rate the gas cannot follow the walls and its lag is not in the error:
    // the readout says so, in every language; at the rates whose error holds it does not.
    void the_fastest_rate_says_the_gas_lags_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("lags");
        QTest::newRow("0.02") << 1 << true;
        QTest::newRow("0.002") << 2 << false;
    }
    void the_fastest_rate_says_the_gas_lags() {
        QFETCH(int, index);
        QFETCH(bool, lags);
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->btn_energy_view->click();
        page->box_ramp->setCurrentIndex(index);
        page->edit_T->setValue(80);
        for (int k = 0; k < 12; ++k) run(page, 100);
        for (Lang lang : {Lang::RU, Lang::EN, Lang::CN}) {
            sim.set_language(lang);
            page->_draw_energy_view();
            const QString readout = view->readout->text();
            // A value read, not the note that points are still too few.
            QVERIFY2(readout.startsWith(text_of(lang, "sim.cal.value").section('=', 0, 0)),
                     qPrintable(readout));
            QCOMPARE(readout.endsWith(QLatin1Char('\n') + text_of(lang, "sim.cal.lags")), lags);
        }
    }

    // Paused, no time passes: the refreshes add no point, and the record goes on after.
    void pause_adds_nothing() {
        start_ramp();
        run(page, 100);
        const Calorimeter& cal = page->experiment.calorimeter();
        const std::size_t before = cal.heats().size();
        page->btn_run->click();
        QVERIFY(!page->running);
        sim.timed_refreshes(3);
        page->_update_histograms();
        QCOMPARE(cal.heats().size(), before);
        page->btn_run->click();
        run(page, 100);
        QCOMPARE(cal.heats().size(), before + 1);
    }

    // A new experiment empties the record and gives the pressure its place back; under a ramp
    // that goes on (the interaction changed), Q counts again from the new experiment's start.
    void a_new_experiment_empties_it_data() {
        QTest::addColumn<bool>("reset");
        QTest::newRow("reset") << true;
        QTest::newRow("contacts, ramp goes on") << false;
    }
    void a_new_experiment_empties_it() {
        QFETCH(bool, reset);
        start_ramp();
        run(page, 100);
        run(page, 100);
        QVERIFY(view->isVisible());
        const Calorimeter& cal = page->experiment.calorimeter();
        if (reset) {
            page->btn_reset_data->click();
            QVERIFY(cal.heats().empty());
            QVERIFY(!view->isVisible());
            QVERIFY(pressure->isVisible());
            run(page, 100);
            QVERIFY(cal.heats().empty());
            return;
        }
        page->check_collisions->click();
        QVERIFY(page->ramping);
        // The new experiment's first refresh is its first point.
        QCOMPARE(cal.heats().size(), std::size_t(1));
        QCOMPARE(cal.heats()[0], 0.0);
        const double energy0 = page->system->kinetic_energy();
        run(page, 100);
        const double kept = (page->system->kinetic_energy() - energy0) / page->system->n();
        QVERIFY(std::abs(cal.heats().back() - kept) < 1e-9 * (1.0 + std::abs(kept)));
        QCOMPARE(view->curve->data()->size(), 2);
    }
};

QTEST_MAIN(TestSimulationCalorimeter)
#include "tst_simulation_calorimeter.moc"
