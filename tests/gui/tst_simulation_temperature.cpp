// The temperature on the simulation page: the live T_kin beside the T control, the check box
// that makes the walls hold the set temperature, the speed and temperature view that takes the
// place of the three histograms and gives them back as they were, and the experiment it shows,
// which every change of the gas's state begins afresh.
#include <qcustomplot.h>

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gui/number_text.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/cooling_theory.h"
#include "stats/density_histogram.h"
#include "stats/energy_stats.h"

using namespace statphys;

namespace {

QString live_text(Lang lang, double t) {
    return text_of(lang, "sim.T_live").arg(number_text(t));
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

    // A minute of the default gas, refreshed once a second (60 steps apart).
    void cooling_minute() {
        for (int k = 0; k < 60; ++k) {
            steps(page, 60);
            page->_update_histograms();
        }
    }

    // The fit's readout: τ, the losses that act, and kinetic theory's τ at the fit's T₀ for
    // those losses (and for the contacts alone, when the walls act too).
    QString haff_text(const HaffFit& fit, bool contacts) const {
        const System& s = *page->system;
        const auto g = cooling_geometry(s.vessel, s.radius);
        const double c = contacts ? contact_cooling_rate(s.n(), s.radius, s.mass, *g) : 0.0;
        const double w = wall_cooling_rate(s.mass, *g);
        // τ and its error to the error's place: "τ = 850 ± 310", never "848.5".
        const ValueErrorText tau = value_error_text(fit.tau, fit.tau_error);
        if (tau.error.isEmpty()) return QStringLiteral("a fit without an error");
        QString out = text_of(Lang::RU, "sim.energy.haff").arg(tau.value, tau.error) + "\n" +
                      text_of(Lang::RU, contacts ? "sim.energy.losses.both"
                                                 : "sim.energy.losses.walls") +
                      "\n" +
                      text_of(Lang::RU, "sim.energy.theory")
                          .arg(number_text(haff_tau(c + w, fit.T0), 1));
        if (contacts) {
            out += "\n" + text_of(Lang::RU, "sim.energy.theory.contacts")
                              .arg(number_text(haff_tau(c, fit.T0), 1));
        }
        return out;
    }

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
        QCOMPARE(label->text(), QStringLiteral("T_kin = %1").arg(number_text(after)));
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
            QCOMPARE(view->title_speeds->text(),
                     text_of(Lang::RU, "sim.energy.speeds") + "\n" +
                         text_of(Lang::RU, "sim.energy.window")
                             .arg(page->experiment.window_snapshots()));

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
        const std::size_t t_before = page->experiment.times().size();
        sim.timed_refreshes(3);
        QCOMPARE(page->accumulated_x().size(), x_before + 30);
        QCOMPARE(page->experiment.times().size(), t_before + 3);
        EnergyView* view = page->hist_panel->energy_view;
        QCOMPARE(std::size_t(view->graph_T->data()->size()), page->experiment.times().size());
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

        cooling_minute();
        const HaffFit fit = page->experiment.cooling_fit();
        QVERIFY(fit.fitted());
        QCOMPARE(fit.t0, 0.0);
        QCOMPARE(page->experiment.times().size(), std::size_t(61));
        QCOMPARE(view->fit_status->text(), haff_text(fit, true));
        QVERIFY(!view->curve_haff->data()->isEmpty());
        QVERIFY(view->curve_haff->visible());
        QCOMPARE(view->curve_haff->data()->constBegin()->key, 0.0);
        QVERIFY(!view->curve_maxwell_walls->visible());

        // Walls that hold T: no fit, a second Maxwell curve at the set T.
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->_update_histograms();
        QCOMPARE(view->fit_status->text(), text_of(Lang::RU, "sim.energy.fit.not_cooling"));
        QVERIFY(!view->curve_haff->visible());
        QVERIFY(view->curve_maxwell_walls->visible());
        QCOMPARE(view->curve_maxwell_walls->name(),
                 text_of(Lang::RU, "sim.energy.maxwell").arg(number_text(page->system->temp)));
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);

        // No contacts: the damped walls alone cool the gas, and that cooling is fitted too.
        QTest::mouseClick(page->check_collisions, Qt::LeftButton);
        QVERIFY(!page->system->enable_collisions);
        QCOMPARE(view->fit_status->text(), text_of(Lang::RU, "sim.energy.fit.few"));
        cooling_minute();
        const HaffFit walls = page->experiment.cooling_fit();
        QVERIFY(walls.fitted());
        QCOMPARE(view->fit_status->text(), haff_text(walls, false));
        QVERIFY(view->curve_haff->visible());
        // The walls take energy away far more slowly than the contacts did.
        QVERIFY2(walls.tau > 3.0 * fit.tau,
                 qPrintable(QStringLiteral("%1 %2").arg(walls.tau).arg(fit.tau)));
    }

    // Every change that puts the gas into a new state starts a new experiment: the speed
    // window, T_kin over time and the time itself hold only the new state.
    void every_new_state_starts_a_new_experiment_data() {
        QTest::addColumn<int>("change");
        const char* names[] = {"reset",  "T",      "m",           "walls",         "N",
                               "vessel", "interaction", "contacts", "closed outline"};
        for (int k = 0; k < 9; ++k) QTest::newRow(names[k]) << k;
    }
    void every_new_state_starts_a_new_experiment() {
        QFETCH(int, change);
        page->spin_N->setValue(50);
        if (change == 8) {
            // In the polygon vessel, drawing: the outline is closed below.
            page->vessel_box->setCurrentIndex(2);
            QTest::mouseClick(page->btn_draw, Qt::LeftButton);
            QVERIFY(page->draw_mode);
        }
        page->btn_energy_view->click();
        for (int k = 0; k < 12; ++k) {
            steps(page, 60);
            page->_update_histograms();
        }
        QCOMPARE(page->experiment.times().size(), std::size_t(13));
        const std::size_t x_before = page->accumulated_x().size();
        switch (change) {
            case 0: page->btn_reset_data->click(); break;
            case 1: page->edit_T->setValue(page->edit_T->value() + 20); break;
            case 2: page->edit_m->setValue(page->edit_m->value() + 500); break;
            case 3: QTest::mouseClick(page->check_thermostat, Qt::LeftButton); break;
            case 4: page->spin_N->setValue(40); break;
            case 5: page->vessel_box->setCurrentIndex(page->vessel_box->currentIndex() == 0 ? 1 : 0); break;
            case 6: page->pot_box->setCurrentIndex(page->pot_box->currentIndex() == 0 ? 3 : 0); break;
            case 7: QTest::mouseClick(page->check_collisions, Qt::LeftButton); break;
            default:
                for (auto [x, y] : {std::pair{-80.0, -80.0}, {80.0, -80.0}, {80.0, 80.0}, {-80.0, 80.0}}) {
                    sim.click_scene(x, y);
                }
                sim.click_scene(0.0, 0.0, Qt::RightButton);
                QVERIFY(!page->draw_mode);
                QCOMPARE(page->system->vessel.poly->rows(), 4);
                break;
        }
        // One snapshot, at t = 0: the gas as the change left it.
        const Experiment& e = page->experiment;
        QCOMPARE(e.times().size(), std::size_t(1));
        QCOMPARE(e.times()[0], 0.0);
        QCOMPARE(e.temperatures()[0], current_T_kin(page));
        QCOMPARE(e.window_snapshots(), std::size_t(1));
        const ParticleArray& v = *page->system->vel;
        QCOMPARE(e.window_speeds().size(), std::size_t(v.rows()));
        for (Eigen::Index i = 0; i < v.rows(); ++i) {
            QCOMPARE(e.window_speeds()[std::size_t(i)], std::hypot(v(i, 0), v(i, 1)));
        }
        QCOMPARE(page->T_kin, current_T_kin(page));
        EnergyView* view = page->hist_panel->energy_view;
        QCOMPARE(view->graph_T->data()->size(), 1);
        QCOMPARE(view->title_speeds->text().section('\n', 1),
                 text_of(Lang::RU, "sim.energy.window").arg(1));
        // The written histograms keep their own rules: T, m and the walls leave them as they
        // were; a change of N and a closed outline (as written) too.
        if ((change >= 1 && change <= 4) || change == 8) {
            QVERIFY(page->accumulated_x().size() >= x_before);
        }

        steps(page, 60);
        page->_update_histograms();
        QCOMPARE(e.times().size(), std::size_t(2));
        QCOMPARE(e.times()[1], 60 * page->system->dt);
    }

    // The speeds of the window and the law at the window's T; or the same speeds scaled by the
    // thermal speed of their own snapshot, against the one scaled law.
    void speeds_of_the_window_against_their_law() {
        page->spin_N->setValue(100);
        page->btn_reset_data->click();
        page->btn_energy_view->click();
        cooling_minute();
        const Experiment& e = page->experiment;
        EnergyView* view = page->hist_panel->energy_view;
        QCOMPARE(e.window_snapshots(), SPEED_WINDOW_SNAPSHOTS);
        QCOMPARE(e.window_speeds().size(), SPEED_WINDOW_SNAPSHOTS * 100);
        QCOMPARE(view->title_speeds->text().section('\n', 1),
                 text_of(Lang::RU, "sim.energy.window").arg(SPEED_WINDOW_SNAPSHOTS));
        // Maxwell's law at the mean T_kin of the window, not at the last one.
        QVERIFY(std::abs(e.window_temperature() - page->T_kin) > 1e-3 * page->T_kin);
        QCOMPARE(view->curve_maxwell->name(),
                 text_of(Lang::RU, "sim.energy.maxwell").arg(number_text(e.window_temperature())));
        const auto v_bars = bars_of(view->bars_speeds);

        QPushButton* scaled = view->findChild<QPushButton*>(QStringLiteral("btn_speeds_scaled"));
        QVERIFY(scaled == view->btn_speeds_scaled && scaled != nullptr);
        QVERIFY(scaled->isVisible() && !scaled->isChecked());
        QCOMPARE(scaled->text(), text_of(Lang::RU, "sim.energy.scaled"));
        QTest::mouseClick(scaled, Qt::LeftButton);
        QVERIFY(scaled->isChecked());
        const DensityHistogram h = density_histogram(e.window_scaled_speeds(), page->bins_count);
        const auto u_bars = bars_of(view->bars_speeds);
        QCOMPARE(u_bars.size(), page->bins_count);
        for (int k = 0; k < u_bars.size(); ++k) {
            QCOMPARE(u_bars[k].first, h.center(std::size_t(k)));
            QCOMPARE(u_bars[k].second, h.heights[std::size_t(k)]);
        }
        QVERIFY(u_bars != v_bars);
        QCOMPARE(view->curve_maxwell->name(), text_of(Lang::RU, "sim.energy.scaled.law"));
        // u·e^(−u²/2), whose peak is at u = 1.
        double peak_u = 0.0, peak_p = 0.0;
        for (auto it = view->curve_maxwell->data()->constBegin();
             it != view->curve_maxwell->data()->constEnd(); ++it) {
            QCOMPARE(it->value, it->key * std::exp(-0.5 * it->key * it->key));
            if (it->value > peak_p) peak_p = it->value, peak_u = it->key;
        }
        QVERIFY(std::abs(peak_u - 1.0) < 0.1);
        QVERIFY(!view->curve_maxwell_walls->visible());
        // The bars follow the law: the scaled speeds of a cooling gas keep one shape. In the
        // first minute the distance (total variation) stays near the noise of 5 000 speeds in
        // 36 bins, 0.08–0.15; later a cooled gas may gather into clusters that move together,
        // whose speeds no longer scatter around zero.
        double tv = 0.0;
        for (int k = 0; k < u_bars.size(); ++k) {
            const double u = u_bars[k].first;
            tv += std::abs(u_bars[k].second - u * std::exp(-0.5 * u * u)) * h.width;
        }
        QVERIFY2(tv < 0.25, qPrintable(QString::number(tv)));

        // The next refresh keeps the choice; off again, the speeds as they are.
        steps(page, 60);
        page->_update_histograms();
        QCOMPARE(view->curve_maxwell->name(), text_of(Lang::RU, "sim.energy.scaled.law"));
        QTest::mouseClick(scaled, Qt::LeftButton);
        QCOMPARE(view->curve_maxwell->name(),
                 text_of(Lang::RU, "sim.energy.maxwell").arg(number_text(e.window_temperature())));
        sim.set_language(Lang::EN);
        QCOMPARE(scaled->text(), QStringLiteral("u = v/√(T/m)"));
    }

    // A cold gas keeps three significant digits in every readout.
    void a_cold_gas_reads_three_digits() {
        page->btn_energy_view->click();
        *page->system->vel *= std::sqrt(0.005 / current_T_kin(page));
        // The walls held, then let go: a new experiment from the gas at 0.005.
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        QVERIFY(std::abs(current_T_kin(page) - 0.005) < 1e-12);
        sim.set_language(Lang::EN);
        QCOMPARE(page->lbl_T_live->text(), QStringLiteral("T_kin = 0.00500"));
        QCOMPARE(page->hist_panel->energy_view->curve_maxwell->name(),
                 QStringLiteral("Maxwell, T = 0.00500"));
    }

    void numbers_keep_three_digits_when_small_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("T 0.005") << 0.005 << 2 << "0.00500";
        QTest::newRow("T 0.0123456") << 0.0123456 << 2 << "0.0123";
        QTest::newRow("T 0.5") << 0.5 << 2 << "0.500";
        QTest::newRow("rounds up to 1") << 0.9996 << 2 << "1.00";
        QTest::newRow("rounds into the next place") << 0.0009996 << 2 << "0.00100";
        QTest::newRow("T 1") << 1.0 << 2 << "1.00";
        QTest::newRow("large, written form") << 138.444 << 2 << "138.44";
        QTest::newRow("tau, one decimal") << 138.444 << 1 << "138.4";
        QTest::newRow("small tau") << 0.0421 << 1 << "0.0421";
        QTest::newRow("zero") << 0.0 << 2 << "0.00";
        QTest::newRow("negative small") << -0.005 << 2 << "-0.00500";
    }
    void numbers_keep_three_digits_when_small() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(number_text(value, decimals), text);
    }
};

QTEST_MAIN(TestSimulationTemperature)
#include "tst_simulation_temperature.moc"
