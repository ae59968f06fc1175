// The wall pressure on the simulation page: the label under the live temperature, which reads
// the experiment's gauge, says why when it has nothing to show, begins again with every new
// experiment, and writes each value to the digits its error allows.
#include <qcustomplot.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gui/number_text.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/pressure_view.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/pressure_gauge.h"

using namespace statphys;

namespace {

// The label's text for a reading with a value, as the page must write it in `lang`.
QString value_text(Lang lang, const PressureReading& r) {
    const ValueErrorText p = value_error_text(r.P, r.P_err);
    const ValueErrorText z = value_error_text(r.Z, r.Z_err);
    return text_of(lang, "sim.P.value").arg(p.value, p.error, z.value, z.error);
}

}  // namespace

class TestSimulationPressure : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    // `seconds` refreshes of the page, 60 steps apart, as it runs fast.
    void run(int seconds) {
        for (int k = 0; k < seconds; ++k) {
            for (int i = 0; i < 60; ++i) page->system->integrate();
            page->_update_histograms();
        }
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void label_reads_the_gauge_in_every_language() {
        QLabel* label = page->findChild<QLabel*>(QStringLiteral("lbl_pressure"));
        QVERIFY(label != nullptr && label == page->lbl_pressure);
        QVERIFY(label->isVisible());
        QCOMPARE(label->text(), text_of(Lang::RU, "sim.P.measuring"));

        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        QVERIFY(page->system->thermal_walls);
        // Three batches of the window at 6 units of time a refresh.
        const int needed = static_cast<int>(PRESSURE_MIN_BATCHES * PRESSURE_WINDOW_TIME /
                                            PRESSURE_BATCHES / (60 * page->system->dt)) + 1;
        run(needed - 2);
        QCOMPARE(label->text(), text_of(Lang::RU, "sim.P.measuring"));
        run(2);
        const PressureReading r = page->experiment.pressure().reading();
        QCOMPARE(r.status, PressureStatus::Ok);
        QCOMPARE(label->text(), value_text(Lang::RU, r));
        QVERIFY(!label->toolTip().isEmpty());

        // A dilute gas held at T: an ideal gas's Z once the window is full. Three batches'
        // scatter says little about the error (one run in twenty read Z or T_kin past these
        // bounds there), ten do.
        run(300);
        const PressureReading full = page->experiment.pressure().reading();
        QCOMPARE(full.status, PressureStatus::Ok);
        QCOMPARE(label->text(), value_text(Lang::RU, full));
        QVERIFY2(std::abs(full.Z - 1.0) < 4.0 * full.Z_err + 0.05,
                 qPrintable(QStringLiteral("Z = %1 ± %2").arg(full.Z).arg(full.Z_err)));
        QVERIFY2(std::abs(full.T_kin - page->system->temp) < 0.3 * page->system->temp,
                 qPrintable(QStringLiteral("T_kin = %1").arg(full.T_kin)));

        sim.set_language(Lang::EN);
        QCOMPARE(label->text(), value_text(Lang::EN, full));
        sim.set_language(Lang::CN);
        QCOMPARE(label->text(), value_text(Lang::CN, full));
        QCOMPARE(label->toolTip(),
                 text_of(Lang::CN, "sim.P.tooltip").arg(number_text(PRESSURE_WINDOW_TIME, 0)));

        // A new particle count is a new experiment: the gauge counts from nothing again.
        page->spin_N->setValue(20);
        QCOMPARE(label->text(), text_of(Lang::CN, "sim.P.measuring"));
    }

    void a_still_gas_says_so() {
        page->system->vel->setZero();
        page->_restart_experiment();
        run(60);
        QCOMPARE(page->experiment.pressure().reading().status, PressureStatus::Frozen);
        QCOMPARE(page->lbl_pressure->text(), text_of(Lang::RU, "sim.P.frozen"));
    }

    // P over time lies under the speed and temperature view and comes and goes with it: the
    // gauge's batches as points, and the ideal law N·T_kin/A_c beside them, which a gas held
    // at T by the walls must follow.
    void pressure_over_time_under_the_energy_view() {
        PressureView* view = page->hist_panel->pressure_view;
        QVERIFY(view != nullptr);
        QVERIFY(!view->isVisible());
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->btn_energy_view->click();
        QVERIFY(view->isVisible());
        QVERIFY(page->hist_panel->energy_view->isVisible());
        QCOMPARE(view->graph_P->data()->size(), 0);
        QCOMPARE(view->status->text(),
                 text_of(Lang::RU, "sim.P.view.waiting")
                     .arg(number_text(PRESSURE_WINDOW_TIME / PRESSURE_BATCHES, 0)));

        // Twenty-four batches: ten particles hit the walls a few dozen times in one, so fewer
        // would leave the means below to chance.
        run(400);
        const PressureGauge& gauge = page->experiment.pressure();
        const int points = static_cast<int>(gauge.times().size());
        QVERIFY(points >= 4);
        QCOMPARE(view->graph_P->data()->size(), points);
        QCOMPARE(view->graph_ideal->data()->size(), points);
        const System& s = *page->system;
        const double side = 200.0 - 2.0 * s.radius;
        double ideal_mean = 0.0, measured_mean = 0.0;
        for (int k = 0; k < points; ++k) {
            QCOMPARE(view->graph_P->data()->at(k)->key, gauge.times()[k]);
            QCOMPARE(view->graph_P->data()->at(k)->value, gauge.pressures()[k]);
            const double ideal = view->graph_ideal->data()->at(k)->value;
            QCOMPARE(ideal, gauge.ideal()[k]);
            ideal_mean += ideal / points;
            measured_mean += gauge.pressures()[k] / points;
        }
        // A batch's T_kin of ten particles wanders by tens of per cent, so only the mean over
        // the batches is held to the walls' T.
        QVERIFY2(std::abs(ideal_mean / (s.n() * s.temp / (side * side)) - 1.0) < 0.2,
                 qPrintable(QString::number(ideal_mean / (s.n() * s.temp / (side * side)))));
        QVERIFY2(std::abs(measured_mean / ideal_mean - 1.0) < 0.15,
                 qPrintable(QString::number(measured_mean / ideal_mean)));
        QVERIFY(view->status->text().startsWith(QStringLiteral("Z = ")));
        sim.set_language(Lang::EN);
        QCOMPARE(view->title->text(), QStringLiteral("Pressure on the walls"));

        page->btn_energy_view->click();
        QVERIFY(!view->isVisible());
    }

    void values_keep_the_digits_their_error_allows_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("error");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("error_shown");
        QTest::newRow("error begins with 1: two digits") << 0.013504 << 0.000192 << "0.01350"
                                                         << "0.00019";
        QTest::newRow("error begins with 4: one digit") << 1.00391 << 0.0046 << "1.004"
                                                        << "0.005";
        QTest::newRow("error rounds up a place") << 0.98765 << 0.0996 << "0.99" << "0.10";
        QTest::newRow("error above 1") << 123.456 << 7.3 << "123" << "7";
        QTest::newRow("error above 10: value to tens") << 1234.5 << 42.0 << "1230" << "40";
        QTest::newRow("negative value") << -0.5049 << 0.021 << "-0.505" << "0.021";
        QTest::newRow("no error: the value alone") << 0.0135 << 0.0 << "0.0135" << "";
    }
    void values_keep_the_digits_their_error_allows() {
        QFETCH(double, value);
        QFETCH(double, error);
        QFETCH(QString, shown);
        QFETCH(QString, error_shown);
        const ValueErrorText t = value_error_text(value, error);
        QCOMPARE(t.value, shown);
        QCOMPARE(t.error, error_shown);
    }
};

QTEST_MAIN(TestSimulationPressure)
#include "tst_simulation_pressure.moc"
