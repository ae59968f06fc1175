// The energy over time in the speed and temperature view: the lower plot shows T_kin until
// its E(t) button is on, then the kinetic, pair and total energy per particle and the
// ledger's entries, each as the gas had it, and what the ledger does not explain.
#include <qcustomplot.h>

#include <QPushButton>
#include <QTest>

#include "gui/number_text.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/energy_stats.h"

using namespace statphys;

namespace {

double last_value(const QCPGraph* g) {
    return (g->data()->constEnd() - 1)->value;
}

}  // namespace

class TestEnergyTime : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void lower_plot_switches_between_temperature_and_energy() {
        page->spin_N->setValue(100);  // a crowd, so that contacts happen within seconds
        page->btn_energy_view->click();
        EnergyView* view = page->hist_panel->energy_view;
        QPushButton* button = view->findChild<QPushButton*>(QStringLiteral("btn_energy_time"));
        QVERIFY(button == view->btn_energy_time && button != nullptr);
        // As written until the user asks: T_kin over time, no energy lines.
        QVERIFY(button->isVisible() && !button->isChecked());
        QCOMPARE(button->text(), text_of(Lang::RU, "sim.energy.e.button"));
        // Twenty refreshes 60 steps apart, as the page takes them running fast.
        for (int k = 0; k < 20; ++k) {
            for (int i = 0; i < 60; ++i) page->system->integrate();
            sim.timed_refreshes(1);
        }
        QVERIFY(view->graph_T->visible());
        for (QCPGraph* g : view->graphs_energy) QVERIFY(!g->visible());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(button->isChecked());
        QVERIFY(!view->graph_T->visible());
        const auto points = page->experiment.energy().points();
        QVERIFY(points.size() >= 4);
        // The default gas: no pair forces, contacts and damped walls, no friction, no cap.
        const System& s = *page->system;
        const double kinetic = kinetic_temperature(*s.vel, s.mass);  // E_k/N in the plane
        const std::array<bool, 7> shown{true, true, true, true, true, false, false};
        const std::array<const char*, 7> names{"sim.energy.e.kinetic",  "sim.energy.e.pair",
                                               "sim.energy.e.total",    "sim.energy.e.walls",
                                               "sim.energy.e.contacts", "sim.energy.e.friction",
                                               "sim.energy.e.cap"};
        for (std::size_t k = 0; k < shown.size(); ++k) {
            QCPGraph* g = view->graphs_energy[k];
            QCOMPARE(g->visible(), shown[k]);
            if (!shown[k]) continue;
            QCOMPARE(std::size_t(g->data()->size()), points.size());
            QCOMPARE(g->name(), text_of(Lang::RU, names[k]));
        }
        QCOMPARE(last_value(view->graphs_energy[0]), kinetic);
        QCOMPARE(last_value(view->graphs_energy[1]), 0.0);
        QCOMPARE(last_value(view->graphs_energy[2]), kinetic);
        // The walls and contacts only take energy away: what the gas lost since the start,
        // per particle, is what they booked.
        const double lost = points.front().total() - kinetic;
        QVERIFY(lost > 0.0);
        const double booked =
            last_value(view->graphs_energy[3]) + last_value(view->graphs_energy[4]);
        QVERIFY(std::abs(booked + lost) <= 1e-9 * points.front().total());
        // Under the title, what the ledger does not explain: for the ideal gas only rounding.
        QCOMPARE(view->title_temperature->text(),
                 text_of(Lang::RU, "sim.energy.e.title") + "\n" +
                     text_of(Lang::RU, "sim.energy.e.unexplained").arg(number_text(0.0, 3)));
        QVERIFY(!view->fit_status->visible());

        QTest::mouseClick(button, Qt::LeftButton);
        QVERIFY(view->graph_T->visible());
        for (QCPGraph* g : view->graphs_energy) QVERIFY(!g->visible());
        QCOMPARE(view->title_temperature->text(), text_of(Lang::RU, "sim.energy.temperature"));
        QVERIFY(view->fit_status->visible());
    }

    // A new experiment begins the energy over time again, with the ledger's entries at 0.
    void new_experiment_restarts_the_energy() {
        page->btn_energy_view->click();
        sim.timed_refreshes(3);
        QVERIFY(page->experiment.energy().points().size() >= 3);
        page->_restart_experiment();
        const auto points = page->experiment.energy().points();
        QCOMPARE(points.size(), std::size_t(1));
        QCOMPARE(points.front().booked(), 0.0);
        QCOMPARE(points.front().time, 0.0);
    }
};

QTEST_MAIN(TestEnergyTime)
#include "tst_energy_time.moc"
