// The histograms hold only what the gas did inside its vessel: after Clear the polygon vessel
// has no walls and the particles fly off, so no refresh adds a sample until a vessel is in force
// again, and a reset samples the system it has just built, not the one it replaces.
#include <qcustomplot.h>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>
#include <algorithm>
#include <array>
#include <cmath>
#include <span>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

double largest_magnitude(std::span<const double> values) {
    double m = 0.0;
    for (double v : values) m = std::max(m, std::abs(v));
    return m;
}

}  // namespace

class TestSimulationVesselSamples : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    // The polygon vessel through its list entry, the hottest temperature so that particles
    // leave quickly once the walls are gone, then Clear pressed.
    void clear_the_polygon() {
        page->vessel_box->setCurrentIndex(2);
        page->edit_T->setValue(page->edit_T->maximum());
        QVERIFY(page->btn_clear->isEnabled());
        QTest::mouseClick(page->btn_clear, Qt::LeftButton);
        QVERIFY(!page->system->vessel.poly.has_value());
    }
    // Running ticks until some particle is farther than `distance` from the origin on an
    // axis; each tick may refresh, as the clock's does once a second.
    void run_until_a_particle_is_beyond(double distance) {
        for (int tick = 0; tick < 5000; ++tick) {
            sim.timed_refreshes(1);
            const ParticleArray& pos = *page->system->pos;
            if (pos.cwiseAbs().maxCoeff() > distance) return;
        }
        QFAIL("no particle left the cleared vessel");
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void clear_then_running_adds_nothing() {
        clear_the_polygon();
        const std::size_t x_before = page->accumulated_x().size();
        const std::size_t d_before = page->accumulated_distances().size();
        QVERIFY(x_before > 0);
        run_until_a_particle_is_beyond(300.0);
        // Neither the timed refreshes nor the refreshes of the controls add a sample.
        page->spin_bins->setValue(20);
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        QCOMPARE(page->accumulated_x().size(), x_before);
        QCOMPARE(page->accumulated_distances().size(), d_before);
        QVERIFY(page->accumulated_dx().empty());
        // Everything stored lies within the vessels' ±100.
        QVERIFY(largest_magnitude(page->accumulated_x().values()) <= 100.0);
        QVERIFY(largest_magnitude(page->accumulated_y().values()) <= 100.0);
        // What was stored is still shown.
        QCOMPARE(page->hist_panel->bars_x->data()->size(), 20);
        QVERIFY(page->hist_panel->bars_x->visible());

        // A newly drawn polygon puts a vessel in force again, and sampling resumes.
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        sim.click_scene(-60.0, -60.0);
        sim.click_scene(60.0, -60.0);
        sim.click_scene(0.0, 60.0);
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(page->system->vessel.poly.has_value());
        sim.timed_refreshes(1);
        QCOMPARE(page->accumulated_x().size(), x_before + 10);
        QVERIFY(largest_magnitude(page->accumulated_x().values()) <= 100.0);
    }

    void clear_in_selection_mode_adds_nothing_to_the_pair() {
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        clear_the_polygon();
        // The rebuild into the polygon picked a pair at random.
        QCOMPARE(page->selected_particles.size(), std::size_t{2});
        sim.timed_refreshes(1);
        const std::size_t before = page->selected_particles_data().x.size();
        run_until_a_particle_is_beyond(300.0);
        QCOMPARE(page->selected_particles_data().x.size(), before);
        QVERIFY(largest_magnitude(page->selected_particles_data().x.values()) <= 100.0);
    }

    void clearing_after_clear_leaves_the_stores_empty() {
        clear_the_polygon();
        run_until_a_particle_is_beyond(300.0);
        // An interaction setting clears the stores; the refresh that follows adds nothing.
        page->edit_eps->setValue(300);
        QVERIFY(page->accumulated_x().empty());
        QVERIFY(page->accumulated_distances().empty());
    }

    void reset_after_clear_samples_the_new_system_data() {
        QTest::addColumn<int>("mode");  // display mode at the reset
        QTest::newRow("distance") << 0;
        QTest::newRow("projections") << 1;
        QTest::newRow("signed distance") << 2;
    }
    void reset_after_clear_samples_the_new_system() {
        QFETCH(int, mode);
        clear_the_polygon();
        run_until_a_particle_is_beyond(300.0);
        while (page->distance_display_mode != mode)
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);

        QTest::mouseClick(page->btn_reset_data, Qt::LeftButton);

        // The default triangle again, and one sample: the new particles, in order.
        QVERIFY(page->system->vessel.poly.has_value());
        const ParticleArray& pos = *page->system->pos;
        QCOMPARE(page->accumulated_x().size(), std::size_t(pos.rows()));
        for (Eigen::Index i = 0; i < pos.rows(); ++i) {
            QCOMPARE(page->accumulated_x().values()[std::size_t(i)], pos(i, 0));
            QCOMPARE(page->accumulated_y().values()[std::size_t(i)], pos(i, 1));
        }
        // Separations of the new system only, for the mode in force: no runaway pair, which
        // would lie hundreds of units apart.
        const std::array<std::span<const double>, 3> separations{
            page->accumulated_distances().values(), page->accumulated_dx().values(),
            page->accumulated_signed().values()};
        for (int m = 0; m < 3; ++m) QCOMPARE(separations[std::size_t(m)].empty(), m != mode);
        QVERIFY(largest_magnitude(separations[std::size_t(mode)]) <= std::hypot(200.0, 200.0));
        QVERIFY(largest_magnitude(page->accumulated_dy().values()) <= 200.0);
        // No runaway value stretches the axes: the x histogram spans the gas in its vessel.
        const QCPRange x_range = page->hist_panel->ax_histx->axis(QCPAxis::atBottom)->range();
        QVERIFY2(x_range.lower >= -110.0 && x_range.upper <= 110.0,
                 qPrintable(QStringLiteral("%1 … %2").arg(x_range.lower).arg(x_range.upper)));
    }
};

QTEST_MAIN(TestSimulationVesselSamples)
#include "tst_simulation_vessel_samples.moc"
