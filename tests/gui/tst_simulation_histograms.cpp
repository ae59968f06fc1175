// The histogram panel driven through the page: refreshes from the clock and the controls, the
// density bars, the display modes and the stores behind them.
#include <qcustomplot.h>

#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTest>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

// Sums height times width over the stored bars, which for a density histogram must come to 1. For
// example, bars of 0.02 and 0.08 at width 10 give 0.2 + 0.8 = 1. Every bar is taken to have the
// same width, in plot coordinates, so this does not hold for uneven bins.
double bar_area(QCPBars* bars) {
    double area = 0.0;
    for (auto it = bars->data()->constBegin(); it != bars->data()->constEnd(); ++it) {
        area += it->value * bars->width();
    }
    return area;
}

// Counts stored bars, whatever their height, so a bin with no samples still counts as long as the
// panel keeps a bar for it.
int bar_count(QCPBars* bars) {
    return bars->data()->size();
}

}  // namespace

// Each test drives the page's own slots and controls and backdates its timestamps instead of
// sleeping, then checks the sample stores and the plotted items. Qt Test runs init and cleanup
// around every test function and every data row, so no samples, mode or particle count carry over
// from one case to the next.
class TestSimulationHistograms : public QObject {
    Q_OBJECT
    SimPage sim;
    // Borrowed from sim: both pointers are set in init and are usable only until cleanup destroys
    // the page.
    SimulationWidget* page = nullptr;
    HistogramPanel* panel = nullptr;

  private slots:
    void init() {
        page = sim.make();
        // QVERIFY returns from init when it fails, so the panel lookup below never dereferences a
        // null page.
        QVERIFY(page != nullptr);
        panel = page->hist_panel;
    }
    void cleanup() { sim.destroy(); }

    // A refresh appends one x per particle, so the growth of accumulated_x counts refreshes: with
    // ten particles on a fresh page, every refresh adds 10.
    void clock_refreshes_once_a_second() {
        const std::size_t start = page->accumulated_x().size();
        // The first tick after a (re)initialisation refreshes at once.
        page->_last_hist_update = 0.0;
        page->_on_timer();
        QCOMPARE(page->accumulated_x().size(), start + 10);
        QVERIFY(page->_last_hist_update > 0.0);
        // The next tick, well within the second, moves the particles but samples nothing.
        const auto step = page->system->step;
        page->_on_timer();
        // Exactly one simulation step per tick shows that the tick ran, so the unchanged store
        // below is due to the refresh interval and not to an idle page.
        QCOMPARE(page->system->step, step + 1);
        QCOMPARE(page->accumulated_x().size(), start + 10);
        // More than a second later it refreshes again.
        page->_last_hist_update = SimulationWidget::now_seconds() - 1.01;
        // The timestamp was set back 1.01 s, just past the one-second interval, so this single
        // tick is due for a refresh without any waiting.
        page->_on_timer();
        QCOMPARE(page->accumulated_x().size(), start + 20);
    }

    void motion_repaints_at_most_every_33_ms() {
        page->_last_canvas_update = 0.0;
        const long before = page->canvas_anim->repaint_requests();
        page->_on_timer();
        QCOMPARE(page->canvas_anim->repaint_requests(), before + 1);
        page->_last_hist_update = SimulationWidget::now_seconds();  // no refresh in between
        page->_on_timer();
        QCOMPARE(page->canvas_anim->repaint_requests(), before + 1);
        // 34 ms is just over the 33 ms limit, so the next tick has to request exactly one more
        // repaint.
        page->_last_canvas_update = SimulationWidget::now_seconds() - 0.034;
        page->_on_timer();
        QCOMPARE(page->canvas_anim->repaint_requests(), before + 2);
    }

    void ticks_move_the_circles_with_the_particles() {
        for (int i = 0; i < 5; ++i) page->_on_timer();
        const ParticleArray& pos = *page->system->pos;
        QCOMPARE(page->particle_circles().size(), std::size_t(pos.rows()));
        for (Eigen::Index i = 0; i < pos.rows(); ++i) {
            QCPItemEllipse* c = page->particle_circles()[std::size_t(i)];
            // A circle spans 3 units either side of its particle. The y axis points up, so the
            // bottom edge is the smaller y: a particle at (50, 20) has its left edge at 47 and its
            // bottom edge at 17.
            QCOMPARE(c->topLeft->coords().x(), pos(i, 0) - 3.0);
            QCOMPARE(c->bottomRight->coords().y(), pos(i, 1) - 3.0);
            QCOMPARE(c->brush().color(), QColor("#215a93"));
        }
    }

    void bars_are_densities_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("bins");
        QTest::newRow("distance, 36 bins") << 0 << 36;
        QTest::newRow("projections, 5 bins") << 1 << 5;
        QTest::newRow("signed, 100 bins") << 2 << 100;
    }
    void bars_are_densities() {
        QFETCH(int, mode);
        QFETCH(int, bins);
        // A fresh page starts in mode 0 and every click moves on by one, so the mode number is
        // also the number of clicks needed.
        for (int i = 0; i < mode; ++i)
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        page->spin_N->setValue(40);
        page->spin_bins->setValue(bins);
        sim.timed_refreshes(3);
        // The x and y histograms belong to every mode; only the third plot changes its bars with
        // the mode.
        QList<QCPBars*> drawn{panel->bars_x, panel->bars_y};
        if (mode == 0) drawn << panel->bars_distances;
        if (mode == 1) drawn << panel->bars_dx << panel->bars_dy;
        if (mode == 2) drawn << panel->bars_signed;
        for (QCPBars* bars : drawn) {
            QVERIFY(bars->visible());
            // One bar per bin is required even at 100 bins, so empty bins must be stored as
            // zero-height bars and not left out.
            QCOMPARE(bar_count(bars), bins);
            QVERIFY(qAbs(bar_area(bars) - 1.0) < 1e-9);
        }
        // The bars of the other modes are not shown.
        for (QCPBars* bars :
             {panel->bars_distances, panel->bars_dx, panel->bars_dy, panel->bars_signed}) {
            if (!drawn.contains(bars)) QVERIFY(!bars->visible());
        }
        QCOMPARE(panel->legend_d->visible(), mode == 1);
        QCOMPARE(panel->zero_line->visible(), mode == 2);
    }

    void third_axes_labels_by_mode_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("ylabel");
        QTest::addColumn<QString>("xlabel");
        QTest::addColumn<QString>("title");
        QTest::newRow("distance") << 0 << "p(r)"
                                  << "r"
                                  << "Distribution of pair distances";
        QTest::newRow("projections") << 1 << "p(Δ)"
                                     << "Δ"
                                     << "Projections";
        QTest::newRow("signed") << 2 << "p(rₛ)"
                                << "rₛ"
                                << "Signed distance";
    }
    void third_axes_labels_by_mode() {
        QFETCH(int, mode);
        QFETCH(QString, ylabel);
        QFETCH(QString, xlabel);
        QFETCH(QString, title);
        sim.set_language(Lang::EN);
        for (int i = 0; i < mode; ++i)
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        // Labels and titles take the new language only at a refresh. The clicks for modes 1 and 2
        // already cause one, but mode 0 needs no click and has to be refreshed by hand.
        if (mode == 0) page->_update_histograms();
        QCOMPARE(panel->ax_histd->axis(QCPAxis::atLeft)->label(), ylabel);
        QCOMPARE(panel->ax_histd->axis(QCPAxis::atBottom)->label(), xlabel);
        QCOMPARE(panel->title_d->text(), title);
        QCOMPARE(panel->ax_histx->axis(QCPAxis::atLeft)->label(), QStringLiteral("p(x)"));
        QCOMPARE(panel->ax_histy->axis(QCPAxis::atLeft)->label(), QStringLiteral("p(y)"));
        QCOMPARE(panel->title_x->text(), QStringLiteral("Distribution of X"));
        QCOMPARE(panel->title_y->text(), QStringLiteral("Distribution of Y"));
        QCOMPARE(panel->ax_histx->axis(QCPAxis::atBottom)->tickLabelFont().pointSizeF(), 11.0);
    }

    void projections_legend_names_both_series() {
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        QVERIFY(panel->legend_d->visible());
        QCOMPARE(panel->legend_d->itemCount(), 2);
        QCOMPARE(panel->legend_d->itemWithPlottable(panel->bars_dx) != nullptr, true);
        QCOMPARE(panel->legend_d->itemWithPlottable(panel->bars_dy) != nullptr, true);
        QCOMPARE(panel->bars_dx->name(), QStringLiteral("Δx"));
        QCOMPARE(panel->bars_dy->name(), QStringLiteral("Δy"));
        // Refreshing again does not add the entries twice.
        page->_update_histograms();
        QCOMPARE(panel->legend_d->itemCount(), 2);
    }

    void single_particle_data() {
        QTest::addColumn<int>("mode");
        QTest::newRow("distance") << 0;
        QTest::newRow("projections") << 1;
        QTest::newRow("signed") << 2;
    }
    void single_particle() {
        QFETCH(int, mode);
        page->spin_N->setValue(1);
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // paused: the particle stands still
        for (int i = 0; i < mode; ++i)
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        // The reset drops whatever the earlier clicks sampled and takes one sample itself. With
        // the two refreshes below that makes three x values in every mode.
        page->_reset_hist_data();
        page->_update_histograms();
        page->_update_histograms();
        // Every x value is the same: still exactly one bar, of area 1.
        QCOMPARE(page->accumulated_x().size(), std::size_t{3});
        // Identical values have no range to divide, so a single bar is expected here whatever the
        // bin setting; its height must be 1 / width to keep the area at 1.
        QCOMPARE(bar_count(panel->bars_x), 1);
        QVERIFY(qAbs(bar_area(panel->bars_x) - 1.0) < 1e-12);
        QCOMPARE(bar_count(panel->bars_y), 1);
        // No separation at all with one particle.
        for (QCPBars* b :
             {panel->bars_distances, panel->bars_dx, panel->bars_dy, panel->bars_signed}) {
            QVERIFY(!b->visible());
        }
        QVERIFY(!panel->legend_d->visible());
        // The zero line follows the mode alone and stays visible in mode 2 without any bars,
        // unlike the legend, which is hidden when there are no projections to name.
        QCOMPARE(panel->zero_line->visible(), mode == 2);
        QVERIFY(!panel->title_d->text().isEmpty());
    }

    void paused_controls_still_sample() {
        QTest::mouseClick(page->btn_run, Qt::LeftButton);
        const std::size_t start = page->accumulated_x().size();
        page->spin_bins->setValue(20);
        page->spin_bins->setValue(21);
        // Two changes of the bin count make two refreshes of ten particles each, hence 20 more
        // values. The mode click further down adds the last ten.
        QCOMPARE(page->accumulated_x().size(), start + 20);
        QCOMPARE(bar_count(panel->bars_x), 21);
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        QCOMPARE(page->accumulated_x().size(), start + 30);
    }

    void display_modes_fill_their_own_buffers() {
        page->spin_N->setValue(100);
        page->_reset_hist_data();  // one sample in mode 0
        // 100 particles form 100 × 99 / 2 = 4950 distinct pairs, each counted once. The projection
        // and signed stores below grow by 5000 per refresh instead.
        QCOMPARE(page->accumulated_distances().size(), std::size_t{4950});
        QVERIFY(page->accumulated_dx().empty());
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);  // mode 1
        QCOMPARE(page->accumulated_dx().size(), std::size_t{5000});
        QCOMPARE(page->accumulated_dy().size(), std::size_t{5000});
        // Leaving a mode neither clears nor extends its store; it waits unchanged until the mode
        // comes round again.
        QCOMPARE(page->accumulated_distances().size(), std::size_t{4950});
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);  // mode 2
        QCOMPARE(page->accumulated_signed().size(), std::size_t{5000});
        QCOMPARE(page->accumulated_dx().size(), std::size_t{5000});
        QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);  // back to 0
        QCOMPARE(page->accumulated_distances().size(), std::size_t{9900});
        // x is sampled in every mode: the reset and the three clicks make four refreshes of 100
        // particles.
        QCOMPARE(page->accumulated_x().size(), std::size_t{400});
        // The distance bars show the earlier and the new sample together.
        double count = 0.0;
        for (auto it = panel->bars_distances->data()->constBegin();
             it != panel->bars_distances->data()->constEnd(); ++it) {
            // Density times width is the fraction of samples in a bin, and multiplying by the 9900
            // stored distances turns it back into a count.
            count += it->value * panel->bars_distances->width() * 9900.0;
        }
        QVERIFY(qAbs(count - 9900.0) < 1e-6);
    }

    void buffers_slide_at_their_cap() {
        page->spin_N->setValue(100);
        sim.timed_refreshes(25);  // 4950 distances each, 25 × 4950 > 100000
        // 25 × 4950 = 123750 values went in, so the store must sit exactly at its cap, with the
        // oldest values dropped.
        QCOMPARE(page->accumulated_distances().size(), page->max_accumulated_points());
        QCOMPARE(page->max_accumulated_points(), std::size_t{100000});
        QVERIFY(page->accumulated_x().size() <= page->max_accumulated_points());
        // The newest sample is the last one taken: the current distances end the buffer.
        const std::vector<double> now = page->system->pairwise_distances_fast(5000);
        page->_last_hist_update = 0.0;
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // pause: a user refresh samples as is
        page->_update_histograms();
        const auto values = page->accumulated_distances().values();
        QCOMPARE(values.size(), std::size_t{100000});
        for (std::size_t k = 0; k < now.size(); ++k) {
            // Compares the tail of the store, which runs from oldest to newest: with 4950 current
            // distances, k = 0 looks at index 100000 - 4950 = 95050. Pausing before the refresh
            // matters, because a moved particle would change the distances recorded in now.
            QCOMPARE(values[values.size() - now.size() + k], now[k]);
        }
    }

    void titles_follow_the_language_at_the_next_refresh() {
        sim.set_language(Lang::CN);
        // The heading of the histogram area changes with the language at once, whereas the plot
        // titles below are checked only after a refresh.
        QCOMPARE(page->hist_title->text(), text_of(Lang::CN, "sim.histograms.title"));
        page->_update_histograms();
        QCOMPARE(panel->title_x->text(), text_of(Lang::CN, "sim.hist.x"));
        QCOMPARE(panel->title_d->text(), text_of(Lang::CN, "sim.hist.r"));
    }
};

// Supplies main with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestSimulationHistograms)
#include "tst_simulation_histograms.moc"
