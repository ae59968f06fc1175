// The pair correlation g(r) on the simulation page: the header button that, in the distance
// mode, shows the distance histogram divided bar by bar by the vessel's ideal-gas law, with the
// line g = 1 and a readout of the first shell.
#include <qcustomplot.h>

#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <cmath>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/reference_overlay.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/density_histogram.h"
#include "stats/ideal_gas_laws.h"
#include "stats/pair_correlation.h"

using namespace statphys;

class TestSimulationPairCorrelation : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    QPushButton* button() {
        return page->findChild<QPushButton*>(QStringLiteral("btn_gr"));
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    // Off at start, so the page looks as before; shown only while the distances are.
    void off_at_start_and_shown_in_the_distance_mode_only() {
        QPushButton* b = button();
        QVERIFY(b != nullptr && b == page->btn_gr);
        QVERIFY(b->isCheckable());
        QVERIFY(!b->isChecked() && !page->gr_on);
        sim.timed_refreshes(3);
        QVERIFY(!page->hist_panel->unity_line->visible());
        QCOMPARE(page->hist_panel->ax_histd->axis(QCPAxis::atLeft)->label(),
                 QStringLiteral("p(r)"));
        for (const bool shown : {false, false, true}) {
            page->btn_switch_display_mode->click();
            QCOMPARE(b->isVisibleTo(page), shown);
        }
        QCOMPARE(page->distance_display_mode, 0);
        // Off, the laws are not computed for it.
        QTest::qWait(50);
        QVERIFY(page->reference_laws == nullptr);
    }

    void texts_in_every_language_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("ru") << int(Lang::RU);
        QTest::newRow("en") << int(Lang::EN);
        QTest::newRow("cn") << int(Lang::CN);
    }
    void texts_in_every_language() {
        QFETCH(int, lang);
        const Lang l = static_cast<Lang>(lang);
        sim.set_language(l);
        QCOMPARE(page->btn_gr->text(), text_of(l, "hist.btn.gr"));
        QCOMPARE(page->btn_gr->toolTip(), text_of(l, "hist.btn.gr.tooltip"));
        QVERIFY(!page->btn_gr->toolTip().isEmpty());
        QCOMPARE(page->btn_gr->minimumWidth(), page->btn_gr->maximumWidth());
        QVERIFY(page->btn_gr->width() >= page->btn_gr->sizeHint().width());
        // On, the title and the readout are in the page's language too.
        QTest::mouseClick(page->btn_gr, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        sim.timed_refreshes(10);
        QCOMPARE(page->hist_panel->title_d->text(), text_of(l, "hist.gr.title"));
        const QString readout = page->hist_panel->reference->readout_item(2)->text();
        QVERIFY2(readout.contains(text_of(l, "hist.gr.snapshots")
                                      .arg(page->accumulated_distances()
                                               .current_snapshot_sizes()
                                               .size())),
                 qPrintable(readout));
    }

    // Through the real button: each bar is the histogram's fraction in it over the law's
    // mass there, counted here from the store and the laws; the line g = 1 shows; bars
    // where the law has almost no mass are left out. Off again, p(r) is back.
    void bars_are_the_histogram_over_the_law() {
        QTest::mouseClick(page->btn_gr, Qt::LeftButton);
        QVERIFY(page->btn_gr->isChecked() && page->gr_on);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        QVERIFY(page->reference_laws->ok());
        sim.timed_refreshes(12);
        HistogramPanel* panel = page->hist_panel;
        QVERIFY(panel->unity_line->visible());
        QCOMPARE(panel->ax_histd->axis(QCPAxis::atLeft)->label(), QStringLiteral("g(r)"));
        QVERIFY(panel->reference->readout_item(2)->visible());
        // Every value with an error is written to the error's place ("6.450 ± 0.015", never
        // "6.45 ± 0.0149"): as many decimals on both sides of each ±.
        {
            const QString readout = panel->reference->readout_item(2)->text();
            static const QRegularExpression pm(
                QStringLiteral("(\\d+(?:\\.(\\d+))?) ± (\\d+(?:\\.(\\d+))?)"));
            int pairs = 0;
            for (auto m = pm.globalMatch(readout); m.hasNext(); ++pairs) {
                const QRegularExpressionMatch one = m.next();
                QVERIFY2(one.captured(2).size() == one.captured(4).size(), qPrintable(readout));
            }
            QVERIFY2(pairs >= 1, qPrintable(readout));
        }

        const BinnedLaw& law = page->reference_laws->distance;
        const std::span<const double> values = page->accumulated_distances().values();
        QVERIFY(!values.empty());
        const DensityHistogram h =
            density_histogram(values, page->bins_count, std::pair{law.lo(), law.hi()});
        const std::vector<double> masses = bin_masses(law, h);
        const double floor_mass = PAIR_CORRELATION_MIN_LAW_SHARE * law.total() /
                                  std::max(1.0, (law.hi() - law.lo()) / h.width);
        auto bar = panel->bars_distances->data()->constBegin();
        int kept = 0, left_out = 0;
        for (std::size_t k = 0; k < masses.size(); ++k) {
            if (!(masses[k] > floor_mass)) {
                ++left_out;
                continue;
            }
            QVERIFY(bar != panel->bars_distances->data()->constEnd());
            QVERIFY(std::abs(bar->key - h.center(k)) < 1e-9 * (1.0 + std::abs(h.center(k))));
            const double g = h.heights[k] * h.width / masses[k];
            QVERIFY2(std::abs(bar->value - g) <= 1e-9 * (1.0 + g),
                     qPrintable(QStringLiteral("bin %1: %2 against %3").arg(k).arg(bar->value).arg(g)));
            ++bar;
            ++kept;
        }
        QVERIFY(bar == panel->bars_distances->data()->constEnd());
        QVERIFY(kept > page->bins_count / 2);
        QVERIFY(left_out > 0);  // the rectangle's law has almost nothing near its diagonal

        QTest::mouseClick(page->btn_gr, Qt::LeftButton);
        QVERIFY(!page->gr_on);
        sim.timed_refreshes(1);
        QVERIFY(!panel->unity_line->visible());
        QCOMPARE(panel->ax_histd->axis(QCPAxis::atLeft)->label(), QStringLiteral("p(r)"));
    }

    // A followed pair has one distance, no neighbours: no bars, and the readout says why.
    void followed_pair_says_g_is_of_all_pairs() {
        QTest::mouseClick(page->btn_gr, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        page->particle_selection_mode = true;
        page->selected_particles = {0, 1};
        sim.timed_refreshes(4);
        HistogramPanel* panel = page->hist_panel;
        QVERIFY(!panel->bars_distances->visible());
        QVERIFY(!panel->unity_line->visible());
        QCOMPARE(panel->reference->readout_item(2)->text(), text_of(sim.lang, "hist.gr.pair"));
        // Back to all particles, g is drawn again.
        page->particle_selection_mode = false;
        page->selected_particles.clear();
        sim.timed_refreshes(2);
        QVERIFY(panel->bars_distances->visible() && panel->unity_line->visible());
    }

    // With the ideal-gas lines on as well, the distance area shows g and no p(r) line; the
    // other areas keep their lines.
    void lines_and_g_together() {
        QTest::mouseClick(page->btn_reference, Qt::LeftButton);
        QTest::mouseClick(page->btn_gr, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        sim.timed_refreshes(6);
        QVERIFY(page->hist_panel->reference->line("x")->visible());
        QVERIFY(!page->hist_panel->reference->line("distances")->visible());
        QVERIFY(page->hist_panel->unity_line->visible());
        const QString readout = page->hist_panel->reference->readout_item(2)->text();
        QVERIFY2(readout.contains(text_of(sim.lang, "hist.gr.snapshots").arg(
                     page->accumulated_distances().current_snapshot_sizes().size())),
                 qPrintable(readout));
    }
};

QTEST_MAIN(TestSimulationPairCorrelation)
#include "tst_simulation_pair_correlation.moc"
