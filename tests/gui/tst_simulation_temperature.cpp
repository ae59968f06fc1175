// The temperature on the simulation page: the live T_kin beside the T control, the check box
// that makes the walls hold the set temperature, and the speed and temperature view that
// takes the place of the three histograms and gives them back as they were.
#include <qcustomplot.h>

#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/energy_stats.h"

using namespace statphys;

namespace {

QString live_text(Lang lang, double t) {
    return text_of(lang, "sim.T_live").arg(t, 0, 'f', 2);
}

// The drawn bars as (key, value) pairs, to compare two drawings.
QVector<QPair<double, double>> bars_of(QCPBars* bars) {
    QVector<QPair<double, double>> out;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        out.append({it->key, it->value});
    }
    return out;
}

double current_T_kin(const SimulationWidget* page) {
    return kinetic_temperature(*page->system->vel, page->system->mass);
}

// Advances the system without the page's drawing, which these runs do not look at.
void steps(SimulationWidget* page, int count) {
    for (int i = 0; i < count; ++i) page->system->integrate();
}

}  // namespace

class TestSimulationTemperature : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    // ---------------------------------------------------------------- the live label

    void label_shows_T_kin_of_the_last_refresh() {
        QLabel* label = page->findChild<QLabel*>(QStringLiteral("lbl_T_live"));
        QVERIFY(label == page->lbl_T_live && label != nullptr);
        QCOMPARE(label->text(), live_text(Lang::RU, current_T_kin(page)));

        // Velocities doubled: the label waits for the refresh, then reads four times as much.
        const double before = current_T_kin(page);
        *page->system->vel *= 2.0;
        QCOMPARE(label->text(), live_text(Lang::RU, before));
        sim.timed_refreshes(1);
        const double after = current_T_kin(page);
        QVERIFY(std::abs(after - 4.0 * before) < 0.5 * before);
        QCOMPARE(page->T_kin, after);
        QCOMPARE(label->text(), live_text(Lang::RU, after));

        sim.set_language(Lang::EN);
        QCOMPARE(label->text(), QStringLiteral("T_kin = %1").arg(after, 0, 'f', 2));
        sim.set_language(Lang::CN);
        QCOMPARE(label->text(), live_text(Lang::CN, after));
    }

    // ---------------------------------------------------------------- thermal walls

    void check_box_switches_the_walls_and_survives_rebuilds() {
        WinCheckBox* box = page->findChild<WinCheckBox*>(QStringLiteral("check_thermostat"));
        QVERIFY(box == page->check_thermostat && box != nullptr);
        QVERIFY(!box->isChecked());
        QVERIFY(!page->system->thermal_walls);
        QCOMPARE(box->text(), text_of(Lang::RU, "sim.thermostat"));

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(box->isChecked());
        QVERIFY(page->system->thermal_walls);
        // A new particle count and the reset build new systems, with thermal walls too.
        page->spin_N->setValue(20);
        QCOMPARE(page->system->n(), 20);
        QVERIFY(page->system->thermal_walls);
        page->btn_reset_data->click();
        QVERIFY(page->system->thermal_walls);

        QTest::mouseClick(box, Qt::LeftButton);
        QVERIFY(!box->isChecked());
        QVERIFY(!page->system->thermal_walls);
        sim.set_language(Lang::EN);
        QCOMPARE(box->text(), QStringLiteral("Walls hold T"));
    }

    // The page's default gas (contacts on) at N = 100: the written walls let it cool far below
    // the set T within a minute of ticks; the thermal walls keep it warm, though below the
    // walls' own T, since the contacts go on taking energy away inside the gas; and a new T
    // moves the walls with it.
    void thermal_walls_hold_the_set_temperature() {
        page->spin_N->setValue(100);
        steps(page, 3000);
        QVERIFY2(current_T_kin(page) < 2.0, qPrintable(QString::number(current_T_kin(page))));

        page->btn_reset_data->click();
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        steps(page, 3000);
        double sum = 0.0;
        for (int k = 0; k < 100; ++k) {
            steps(page, 10);
            sum += current_T_kin(page);
        }
        QVERIFY2(sum / 100 > 2.5 && sum / 100 < 5.5, qPrintable(QString::number(sum / 100)));

        page->edit_T->setValue(200);  // T = 20.0
        QCOMPARE(page->system->temp, 20.0);
        steps(page, 3000);
        sum = 0.0;
        for (int k = 0; k < 100; ++k) {
            steps(page, 10);
            sum += current_T_kin(page);
        }
        QVERIFY2(sum / 100 > 10.0 && sum / 100 < 22.0, qPrintable(QString::number(sum / 100)));
    }

    // ---------------------------------------------------------------- the view

    void view_toggles_and_the_histograms_come_back_unchanged() {
        HistogramPanel* panel = page->hist_panel;
        QPushButton* button = page->findChild<QPushButton*>(QStringLiteral("btn_energy_view"));
        QVERIFY(button == page->btn_energy_view && button != nullptr);
        QVERIFY(button->isCheckable() && !button->isChecked());
        QCOMPARE(button->text(), text_of(Lang::RU, "sim.energy.button"));
        page->_toggle_run();  // paused: only the test's actions change anything
        page->_update_histograms();
        for (int mode = 0; mode < 3; ++mode) {
            const auto x = bars_of(panel->bars_x);
            const auto y = bars_of(panel->bars_y);
            const auto d = bars_of(panel->bars_distances);
            const auto dx = bars_of(panel->bars_dx);
            const auto s = bars_of(panel->bars_signed);
            const QString title_d = panel->title_d->text();
            const std::size_t stored = page->accumulated_x().size();
            QVERIFY(!x.isEmpty());

            button->click();
            QVERIFY(page->energy_view && button->isChecked());
            QVERIFY(panel->canvas_hist->isHidden());
            QVERIFY(!panel->energy_view->isHidden());
            EnergyView* view = panel->energy_view;
            QVERIFY(!view->bars_speeds->data()->isEmpty());
            QVERIFY(!view->curve_maxwell->data()->isEmpty());
            QCOMPARE(view->title_speeds->text(), text_of(Lang::RU, "sim.energy.speeds"));

            button->click();
            QVERIFY(!page->energy_view && !button->isChecked());
            QVERIFY(!panel->canvas_hist->isHidden());
            QVERIFY(panel->energy_view->isHidden());
            QCOMPARE(bars_of(panel->bars_x), x);
            QCOMPARE(bars_of(panel->bars_y), y);
            QCOMPARE(bars_of(panel->bars_distances), d);
            QCOMPARE(bars_of(panel->bars_dx), dx);
            QCOMPARE(bars_of(panel->bars_signed), s);
            QCOMPARE(panel->title_d->text(), title_d);
            QCOMPARE(page->accumulated_x().size(), stored);
            page->btn_switch_display_mode->click();
        }
    }

    // While the view is shown the refreshes go on sampling every store; the histograms, drawn
    // from theirs when the view closes, are those the page would have shown without it.
    void view_follows_refreshes_and_the_histograms_keep_sampling() {
        page->btn_energy_view->click();
        const std::size_t x_before = page->accumulated_x().size();
        const std::size_t t_before = page->energy_store.times().size();
        sim.timed_refreshes(3);
        QCOMPARE(page->accumulated_x().size(), x_before + 30);
        QCOMPARE(page->energy_store.times().size(), t_before + 3);
        EnergyView* view = page->hist_panel->energy_view;
        QCOMPARE(std::size_t(view->graph_T->data()->size()), page->energy_store.times().size());
        QCOMPARE(std::size_t(view->bars_speeds->data()->size()), std::size_t(page->bins_count));
        QVERIFY(page->hist_panel->bars_x->data()->isEmpty());

        page->btn_energy_view->click();
        const auto shown = bars_of(page->hist_panel->bars_x);
        page->hist_panel->clear_axes();
        page->_draw_histograms();
        QCOMPARE(bars_of(page->hist_panel->bars_x), shown);
        QCOMPARE(shown.size(), page->bins_count);
    }

    void haff_fit_while_the_gas_cools_and_why_not_otherwise() {
        page->spin_N->setValue(100);
        page->btn_reset_data->click();
        page->btn_energy_view->click();
        EnergyView* view = page->hist_panel->energy_view;
        QCOMPARE(view->fit_status->text(), text_of(Lang::RU, "sim.energy.fit.few"));

        // A minute of the default gas, refreshed once a second (60 steps apart).
        for (int k = 0; k < 60; ++k) {
            steps(page, 60);
            page->_update_histograms();
        }
        const HaffFit fit =
            fit_haff(page->energy_store.segment_times(), page->energy_store.segment_temperatures());
        QVERIFY(fit.fitted());
        QCOMPARE(view->fit_status->text(),
                 text_of(Lang::RU, "sim.energy.haff").arg(fit.tau, 0, 'f', 1));
        QVERIFY(!view->curve_haff->data()->isEmpty());
        QVERIFY(view->curve_haff->visible());
        QVERIFY(!view->curve_maxwell_walls->visible());

        // Walls that hold T: no fit, a second Maxwell curve at the set T.
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->_update_histograms();
        QCOMPARE(view->fit_status->text(), text_of(Lang::RU, "sim.energy.fit.not_cooling"));
        QVERIFY(!view->curve_haff->visible());
        QVERIFY(view->curve_maxwell_walls->visible());
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);

        // No contacts: the histograms and the temperature record are cleared together, and
        // there is no collisional cooling to fit.
        QTest::mouseClick(page->check_collisions, Qt::LeftButton);
        QCOMPARE(page->energy_store.times().size(), std::size_t(1));
        QCOMPARE(page->energy_store.speeds().size(), std::size_t(100));
        QCOMPARE(page->accumulated_x().size(), std::size_t(100));
        QCOMPARE(view->fit_status->text(), text_of(Lang::RU, "sim.energy.fit.not_cooling"));
    }

    // A new T starts a new cooling segment: the fit does not reach across the jump.
    void a_new_temperature_starts_the_fit_afresh() {
        for (int k = 0; k < 12; ++k) {
            steps(page, 60);
            page->_update_histograms();
        }
        QVERIFY(page->energy_store.segment_times().size() >= 12);
        page->edit_T->setValue(300);
        QCOMPARE(page->energy_store.segment_times().size(), std::size_t(0));
        steps(page, 60);
        page->_update_histograms();
        QCOMPARE(page->energy_store.segment_times().size(), std::size_t(1));
        QVERIFY(page->energy_store.times().size() > 12);
    }
};

QTEST_MAIN(TestSimulationTemperature)
#include "tst_simulation_temperature.moc"
