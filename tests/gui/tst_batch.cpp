// Batch runs: a seeded setup gives the same histograms every time, and the same as the page's
// own fast-forward gives for the same seed and steps.
#include <QTest>

#include "gui/setup_file.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

Setup seeded(qint64 seed) {
    Setup s;
    s.N = 40;
    s.interaction = 1;  // repulsion: the forces, not only the contacts, shape the run
    s.thermal_walls = true;
    s.speed = 100;
    s.seed = seed;
    return s;
}

constexpr long STEPS = 600;

}  // namespace

class TestBatch : public QObject {
    Q_OBJECT
    SimPage sim;

    QString batch_csv(const Setup& setup) {
        SimulationWidget* page = sim.make();
        page->apply_setup(setup);
        page->run_steps(STEPS);
        const QString csv = page->histograms_csv() + page->temperature_csv();
        sim.destroy();
        return csv;
    }

  private slots:
    void same_seed_same_run() {
        const QString first = batch_csv(seeded(7));
        QVERIFY(first.count(u'\n') > 30);
        QCOMPARE(batch_csv(seeded(7)), first);
        // The seed is what makes them equal: another gives another run.
        QVERIFY(batch_csv(seeded(8)) != first);
    }

    // The page at x100, tick by tick through its fast-forward, samples as the batch does.
    void batch_matches_the_page() {
        const QString batch = batch_csv(seeded(11));
        SimulationWidget* page = sim.make();
        page->apply_setup(seeded(11));
        QCOMPARE(page->speed, 100);
        page->tick_budget = 1e9;  // every tick takes all its steps, however busy the machine
        long steps = 0;
        while (steps < STEPS) steps += page->_advance_fast();
        QCOMPARE(steps, STEPS);
        page->_draw_histograms();
        QCOMPARE(page->histograms_csv() + page->temperature_csv(), batch);
    }
};

QTEST_MAIN(TestBatch)
#include "tst_batch.moc"
