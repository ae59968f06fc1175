// The ideal-gas reference on the simulation page: the header button that shows, over each
// histogram, the law an ideal gas would follow in the vessel in force, with a readout of the
// histogram's distance from it; the laws computed off the page's thread; and, for a gas that
// is ideal, histograms that end up on the lines.
#include <qcustomplot.h>

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <cmath>
#include <string>

#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/reference_overlay.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"
#include "stats/density_histogram.h"
#include "stats/ideal_gas_laws.h"
#include "stats/snapshot_agreement.h"

using namespace statphys;

namespace {

const char* const ALL_KEYS[] = {"x", "y", "distances", "dx", "dy", "signed_distance"};

// The keys each display mode draws in the third area, after x and y.
std::vector<const char*> keys_of_mode(int mode) {
    if (mode == 1) return {"x", "y", "dx", "dy"};
    if (mode == 2) return {"x", "y", "signed_distance"};
    return {"x", "y", "distances"};
}

// The store the page draws `key` from: all particles' or the followed pair's.
const BoundedSeries& store_of(const SimulationWidget* page, const std::string& key, bool pair) {
    if (pair) {
        const PairSeries& d = page->selected_particles_data();
        if (key == "x") return d.x;
        if (key == "y") return d.y;
        if (key == "distances") return d.distances;
        if (key == "dx") return d.dx;
        if (key == "dy") return d.dy;
        return d.signed_distance;
    }
    if (key == "x") return page->accumulated_x();
    if (key == "y") return page->accumulated_y();
    if (key == "distances") return page->accumulated_distances();
    if (key == "dx") return page->accumulated_dx();
    if (key == "dy") return page->accumulated_dy();
    return page->accumulated_signed();
}

ReferenceOverlay& overlay(SimulationWidget* page) {
    return *page->hist_panel->reference;
}

bool any_line_visible(SimulationWidget* page) {
    for (const char* key : ALL_KEYS) {
        if (overlay(page).line(key)->visible()) return true;
    }
    return false;
}

bool any_readout_visible(SimulationWidget* page) {
    for (int a = 0; a < 3; ++a) {
        if (overlay(page).readout_item(a)->visible()) return true;
    }
    return false;
}

// A drawn outline shaped like an L: concave, with room for a hundred particles.
const std::vector<QPointF> L_SHAPE{{-80, -80}, {80, -80}, {80, -20}, {-20, -20}, {-20, 80},
                                   {-80, 80}};

// A concave outline without parallel walls.
const std::vector<QPointF> ARROWHEAD{{-80, -70}, {85, -60}, {10, -5}, {70, 75}, {-75, 60}};

ParticleArray outline(const std::vector<QPointF>& points) {
    ParticleArray p(static_cast<Eigen::Index>(points.size()), 2);
    for (std::size_t i = 0; i < points.size(); ++i) {
        p(static_cast<Eigen::Index>(i), 0) = points[i].x();
        p(static_cast<Eigen::Index>(i), 1) = points[i].y();
    }
    return p;
}

}  // namespace

class TestSimulationReference : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    void turn_on() {
        QTest::mouseClick(page->btn_reference, Qt::LeftButton);
        QVERIFY(page->btn_reference->isChecked());
        QVERIFY(page->reference_on);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
    }

    void draw_polygon(const std::vector<QPointF>& points) {
        page->vessel_box->setCurrentIndex(2);
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        QVERIFY(page->draw_mode);
        for (const QPointF& p : points) sim.click_scene(p.x(), p.y());
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(!page->draw_mode);
    }

    // Every line the mode draws is on, with the law's mass per bin over the bin width of the
    // histogram the page draws from the same series, and the readouts are those of `agreement`;
    // the lines of the other modes are off.
    void check_lines(int mode, bool pair) {
        QVERIFY(page->reference_laws && page->reference_laws->ok());
        const IdealGasLaws& laws = *page->reference_laws;
        const std::vector<const char*> keys = keys_of_mode(mode);
        for (const char* key : ALL_KEYS) {
            QCPGraph* g = overlay(page).line(key);
            const bool expected =
                std::find_if(keys.begin(), keys.end(), [&](const char* k) {
                    return std::string(k) == key;
                }) != keys.end();
            QVERIFY2(g->visible() == expected, key);
            if (!expected) continue;
            const BoundedSeries& store = store_of(page, key, pair);
            const std::span<const double> values = store.values();
            QVERIFY2(!values.empty(), key);
            // The bins span the law's whole support as well as the values: the line is
            // never cut, however few values there are.
            const BinnedLaw& law = *laws.by_key(key);
            const DensityHistogram h =
                density_histogram(values, page->bins_count, std::pair{law.lo(), law.hi()});
            const std::vector<double> masses = bin_masses(law, h);
            QCOMPARE(g->data()->size(), static_cast<int>(masses.size()) + 1);
            QVERIFY(g->data()->constBegin()->key <= law.lo() + 1e-9 * (1.0 + std::abs(law.lo())));
            QVERIFY((g->data()->constEnd() - 1)->key >= law.hi() - 1e-9 * (1.0 + std::abs(law.hi())));
            auto it = g->data()->constBegin();
            for (std::size_t k = 0; k < masses.size(); ++k, ++it) {
                QVERIFY(std::abs(it->key - (h.lo + static_cast<double>(k) * h.width)) <
                        1e-9 * (1.0 + std::abs(h.lo)));
                QVERIFY(std::abs(it->value - masses[k] / h.width) <= 1e-12 * (1.0 + it->value));
            }
            // Its readout: the counts and the agreement as the core gives it from the store's
            // snapshots, in the page's language.
            const auto found = std::find_if(
                overlay(page).readouts().begin(), overlay(page).readouts().end(),
                [&](const ReferenceReadout& r) { return std::string(r.key) == key; });
            QVERIFY(found != overlay(page).readouts().end());
            // Only the values of the present conditions are judged (all of them, unless a
            // closed outline or another N left earlier ones in the bars).
            const auto snap = snapshot_agreement(store.current_values(),
                                                 store.current_snapshot_sizes(),
                                                 *laws.by_key(key), h.lo, h.width,
                                                 h.heights.size());
            QVERIFY(snap && found->agreement);
            QCOMPARE(found->n, store.current_values().size());
            QCOMPARE(found->snapshots, store.current_snapshot_sizes().size());
            QCOMPARE(found->agreement->batches, snap->batches);
            QCOMPARE(found->agreement->agreement.tv, snap->agreement.tv);
            QCOMPARE(found->agreement->agreement.noise_level, snap->agreement.noise_level);
            QCOMPARE(found->earlier_in_bars, store.holds_earlier());
            const int area = std::string(key) == "x" ? 0 : std::string(key) == "y" ? 1 : 2;
            // Every part of it shows, on one line of the strip or on several.
            const QString text = overlay(page).readout_item(area)->text();
            for (const QString& part : reference_readout_parts(*found, sim.lang))
                QVERIFY2(text.contains(part), qPrintable(text + QStringLiteral(" / ") + part));
        }
        QCOMPARE(overlay(page).readouts().size(), keys.size());
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void button_is_off_at_start_and_draws_nothing() {
        auto* button = page->findChild<QPushButton*>(QStringLiteral("btn_reference"));
        QVERIFY(button != nullptr && button == page->btn_reference);
        QVERIFY(button->isCheckable());
        QVERIFY(!button->isChecked());
        QVERIFY(!page->reference_on);
        sim.timed_refreshes(3);
        for (int mode = 0; mode < 3; ++mode) {
            QVERIFY(!any_line_visible(page));
            QVERIFY(!any_readout_visible(page));
            page->btn_switch_display_mode->click();
        }
        // Off, nothing is computed either.
        QTest::qWait(50);
        QVERIFY(page->reference_laws == nullptr);
    }

    void button_texts_in_every_language_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<QString>("text");
        QTest::newRow("ru") << int(Lang::RU) << QStringLiteral("Идеальный газ");
        QTest::newRow("en") << int(Lang::EN) << QStringLiteral("Ideal gas");
        QTest::newRow("cn") << int(Lang::CN) << QStringLiteral("理想气体");
    }
    void button_texts_in_every_language() {
        QFETCH(int, lang);
        QFETCH(QString, text);
        sim.set_language(static_cast<Lang>(lang));
        QCOMPARE(page->btn_reference->text(), text);
        QCOMPARE(page->btn_reference->toolTip(),
                 text_of(static_cast<Lang>(lang), "hist.btn.reference.tooltip")
                     .arg(QString::number(DIFFERS_NOISE_LEVELS)));
        // The button is as wide in every language, wide enough for the widest text, so that
        // a change of language leaves the header where it is.
        QCOMPARE(page->btn_reference->minimumWidth(), page->btn_reference->maximumWidth());
        QVERIFY(page->btn_reference->width() >= page->btn_reference->sizeHint().width());
    }

    void lines_follow_each_mode_data() {
        QTest::addColumn<int>("vessel");
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("pair");
        for (int vessel : {0, 1}) {
            for (int mode = 0; mode < 3; ++mode) {
                for (bool pair : {false, true}) {
                    QTest::addRow("%s mode %d%s", vessel == 0 ? "rect" : "circle", mode,
                                  pair ? " pair" : "")
                        << vessel << mode << pair;
                }
            }
        }
    }
    void lines_follow_each_mode() {
        QFETCH(int, vessel);
        QFETCH(int, mode);
        QFETCH(bool, pair);
        page->vessel_box->setCurrentIndex(vessel);
        turn_on();
        QVERIFY(page->reference_laws->ok());
        QCOMPARE(page->reference_laws->region.shape, vessel == 0
                                                         ? ReachableRegion::Shape::Rectangle
                                                         : ReachableRegion::Shape::Disc);
        for (int i = 0; i < mode; ++i) page->btn_switch_display_mode->click();
        QCOMPARE(page->distance_display_mode, mode);
        if (pair) {
            page->particle_selection_mode = true;
            page->selected_particles = {0, 1};
        }
        sim.timed_refreshes(4);
        check_lines(mode, pair);
    }

    void state_survives_language_rebuild_and_modes() {
        turn_on();
        sim.set_language(Lang::EN);
        QVERIFY(page->btn_reference->isChecked() && page->reference_on);
        sim.timed_refreshes(2);
        QVERIFY2(overlay(page).readout_item(0)->text().contains(QStringLiteral("noise")),
                 qPrintable(overlay(page).readout_item(0)->text()));
        check_lines(0, false);

        page->spin_N->setValue(30);  // a new system
        QCOMPARE(page->system->n(), 30);
        page->btn_reset_data->click();
        QVERIFY(page->btn_reference->isChecked() && page->reference_on);
        sim.timed_refreshes(2);
        check_lines(0, false);

        for (int mode : {1, 2, 0}) {
            page->btn_switch_display_mode->click();
            QVERIFY(page->btn_reference->isChecked());
            sim.timed_refreshes(1);
            check_lines(mode, false);
        }

        // Off again: the page as it was.
        QTest::mouseClick(page->btn_reference, Qt::LeftButton);
        QVERIFY(!page->reference_on);
        QVERIFY(!any_line_visible(page));
        QVERIFY(!any_readout_visible(page));
        sim.timed_refreshes(1);
        QVERIFY(!any_line_visible(page));
    }

    // A closed outline gets its law from the worker while the clock goes on; a result for an
    // outline that was replaced in the meantime never reaches the page.
    void drawn_polygon_gets_its_law_while_the_page_runs() {
        turn_on();
        draw_polygon(L_SHAPE);
        // Asked for, not there yet: the readouts say so, and the clock goes on.
        QVERIFY(page->reference_laws == nullptr);
        QCOMPARE(overlay(page).readout_item(0)->text(),
                 text_of(Lang::RU, "hist.reference.computing"));
        QVERIFY(!any_line_visible(page));
        const long step = page->system->step;
        page->_on_timer();
        QVERIFY(page->system->step > step);
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        QCOMPARE(page->reference_laws->region.shape, ReachableRegion::Shape::Polygons);
        QVERIFY(std::abs(page->reference_laws->region.area -
                                  reachable_area(*page->system->vessel.poly, page->system->radius)) <
                0.01 * page->reference_laws->region.area);  // the latter counts grid cells
        sim.timed_refreshes(3);
        check_lines(0, false);

        // Two outlines in a row, with no event in between: only the second one's law counts,
        // even though the first may well be computed by the time the second is asked for.
        const std::vector<QPointF> square{{-50, -50}, {50, -50}, {50, 50}, {-50, 50}};
        page->system->vessel.poly = outline(L_SHAPE);
        page->_refresh_reference();
        page->system->vessel.poly = outline(square);
        page->_refresh_reference();
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        QTest::qWait(300);  // the first one's answer has long arrived and been dropped
        // The square shrunk by the radius of 3 on every side.
        QVERIFY(std::abs(page->reference_laws->region.area - 94.0 * 94.0) < 1e-3 * 94.0 * 94.0);
    }

    // Quick vessel changes: the laws run on the page's own worker, never on the shared pool
    // whose threads the raster engine borrows and waits for, and of a burst of requests only
    // the one under way and the newest are computed; the newest's law is the one kept.
    void quick_changes_run_on_the_page_worker_newest_last() {
        page->vessel_box->setCurrentIndex(2);
        turn_on();
        QVERIFY(page->reference_worker != nullptr);
        QCOMPARE(page->reference_worker->maxThreadCount(), 1);
        // Whatever a paint lent out of the shared pool has come back.
        QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
        const int before = page->reference_runs->load();
        const double sides[] = {60.0, 70.0, 80.0, 90.0, 100.0, 110.0};
        for (double a : sides) {
            page->system->vessel.poly =
                outline({{-a / 2, -a / 2}, {a / 2, -a / 2}, {a / 2, a / 2}, {-a / 2, a / 2}});
            page->_refresh_reference();
        }
        // No events until the worker is idle: nothing else can borrow the shared pool meanwhile.
        QElapsedTimer waited;
        waited.start();
        while ((page->reference_worker->activeThreadCount() > 0 ||
                page->reference_runs->load() == before) &&
               waited.elapsed() < 10000) {
            QCOMPARE(QThreadPool::globalInstance()->activeThreadCount(), 0);
            QThread::msleep(1);
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        QTest::qWait(200);  // any answer for an older outline has arrived and been dropped
        const int runs = page->reference_runs->load() - before;
        QVERIFY2(runs >= 1 && runs <= 2, qPrintable(QString::number(runs)));
        const double inner = sides[std::size(sides) - 1] - 2.0 * page->system->radius;
        QVERIFY(std::abs(page->reference_laws->region.area - inner * inner) < 1e-3 * inner * inner);
    }

    // No vessel after Clear, an outline thinner than a particle, and a scribble that crosses
    // itself thousands of times: no line, and the reason.
    void no_law_no_line_and_the_reason_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("reason");
        QTest::newRow("cleared") << QStringLiteral("cleared")
                                 << QStringLiteral("hist.reference.no_vessel");
        QTest::newRow("sliver") << QStringLiteral("sliver")
                                << QStringLiteral("hist.reference.empty_region");
        QTest::newRow("scribble") << QStringLiteral("scribble")
                                  << QStringLiteral("hist.reference.too_intricate");
    }
    void no_law_no_line_and_the_reason() {
        QFETCH(QString, how);
        QFETCH(QString, reason);
        page->vessel_box->setCurrentIndex(2);
        turn_on();
        sim.timed_refreshes(2);
        QVERIFY(any_line_visible(page));
        if (how == QStringLiteral("cleared")) {
            QTest::mouseClick(page->btn_clear, Qt::LeftButton);
        } else if (how == QStringLiteral("sliver")) {
            // Narrower than a particle's diameter; a drawn one is refused, but the laws do not
            // count on that.
            page->system->vessel.poly = outline({{-80, -1}, {80, -1}, {80, 1}, {-80, 1}});
            page->_refresh_reference();
        } else {
            // A thousand clicks in a random order around a ring.
            std::vector<QPointF> points;
            for (int k = 0; k < 1000; ++k) {
                const int at = (k * 379) % 1000;  // 379 is prime to 1000: every click once
                const double angle = 2.0 * 3.141592653589793 * at / 1000.0;
                const double r = 20.0 + 60.0 * ((k * 7919) % 101) / 100.0;
                points.push_back({r * std::cos(angle), r * std::sin(angle)});
            }
            page->system->vessel.poly = outline(points);
            page->_refresh_reference();
        }
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        QVERIFY(!page->reference_laws->ok());
        sim.set_language(Lang::EN);
        sim.timed_refreshes(3);
        page->btn_switch_display_mode->click();
        QVERIFY(!any_line_visible(page));
        const QByteArray key = reason.toUtf8();
        QString said = text_of(Lang::EN, key.constData());
        if (how == QStringLiteral("scribble")) said = said.arg(MAX_OUTLINE_CROSSINGS);
        QVERIFY(!said.contains(QStringLiteral("%1")));
        for (int a = 0; a < 3; ++a) QCOMPARE(overlay(page).readout_item(a)->text(), said);
    }

    // An ideal gas (no interaction, no contacts) run long enough ends on the lines, both in
    // the rectangle and in a concave drawn vessel: the page's own readouts for x and y. A
    // sample of the pair series takes up to 5000 pairs of one snapshot, so at N = 100 their
    // stores hold the last 20 snapshots only, too few to tell a law from its neighbours; their
    // values are drawn here from many snapshots with the page's own samplers and measured with
    // the same agreement.
    void ideal_gas_ends_on_the_lines_data() {
        QTest::addColumn<bool>("drawn");
        QTest::newRow("rectangle") << false;
        QTest::newRow("concave drawn vessel") << true;
    }
    void ideal_gas_ends_on_the_lines() {
        QFETCH(bool, drawn);
        page->pot_box->setCurrentIndex(0);  // none
        page->check_collisions->setChecked(false);
        QVERIFY(!page->system->enable_collisions);
        page->spin_N->setValue(100);
        // Without contacts each particle is a billiard ball of its own; walls at right angles
        // keep its directions to four, and a ball running nearly along an arm takes long to
        // visit the rest, so the drawn vessel has slanted walls.
        if (drawn) draw_polygon(ARROWHEAD);
        turn_on();
        const IdealGasLaws& laws = *page->reference_laws;
        QVERIFY(laws.ok());
        QCOMPARE(page->distance_display_mode, 0);
        page->stores.clear();
        std::vector<double> distances, dx, dy, signed_distance;
        for (int sample = 0; sample < 1000; ++sample) {
            for (int i = 0; i < 400; ++i) page->system->integrate();
            page->_sample_histograms();
            if (sample % 2 == 0) {
                const std::vector<double> d = page->system->pairwise_distances_fast(500);
                distances.insert(distances.end(), d.begin(), d.end());
                const Projections p = page->_compute_pairwise_projections_fast(500);
                dx.insert(dx.end(), p.dx.begin(), p.dx.end());
                dy.insert(dy.end(), p.dy.begin(), p.dy.end());
                const std::vector<double> s = page->_compute_pairwise_signed_fast(500);
                signed_distance.insert(signed_distance.end(), s.begin(), s.end());
            }
        }
        page->_draw_histograms();
        const auto report = [](const char* key, const Agreement& a, std::size_t n) {
            return QStringLiteral("%1: TV %2, noise %3, n %4")
                .arg(key)
                .arg(a.tv)
                .arg(a.noise_level)
                .arg(n);
        };
        const auto& readouts = overlay(page).readouts();
        QCOMPARE(readouts.size(), std::size_t(3));
        for (const ReferenceReadout& r : readouts) {
            if (std::string(r.key) == "distances") continue;
            QVERIFY(r.agreement);
            const QString what = report(r.key, r.agreement->agreement, r.n);
            qInfo("%s", qPrintable(what));
            QVERIFY2(r.agreement->agreement.tv < 0.05, qPrintable(what));
        }
        for (const auto& [key, values] :
             {std::pair{"distances", &distances}, std::pair{"dx", &dx}, std::pair{"dy", &dy},
              std::pair{"signed_distance", &signed_distance}}) {
            const std::optional<Agreement> a =
                agreement(density_histogram(*values, page->bins_count), values->size(),
                          *laws.by_key(key));
            QVERIFY(a);
            const QString what = report(key, *a, values->size());
            qInfo("%s", qPrintable(what));
            QVERIFY2(a->tv < 0.05, qPrintable(what));
        }
    }
    // The verdict in plain words, in every area: an ideal gas held at T by the walls reads
    // as consistent with the law, a Lennard-Jones gas at T = 0.5 (in clusters) as different
    // in its distances. Snapshots a hundred steps apart, as ×100 takes them, through the
    // page's own samplers.
    void verdict_in_plain_words_data() {
        QTest::addColumn<int>("potential");
        QTest::addColumn<int>("temperature");  // the slider's value, T × 10
        QTest::addColumn<bool>("ideal");
        QTest::newRow("ideal gas, N = 10") << 0 << 10 << true;
        QTest::newRow("Lennard-Jones, T = 0.5") << 3 << 5 << false;
    }
    void verdict_in_plain_words() {
        QFETCH(int, potential);
        QFETCH(int, temperature);
        QFETCH(bool, ideal);
        page->pot_box->setCurrentIndex(potential);
        page->check_collisions->setChecked(false);
        page->edit_T->setValue(temperature);
        if (!page->check_thermostat->isChecked())
            QTest::mouseClick(page->check_thermostat, Qt::LeftButton);
        page->spin_N->setValue(10);
        turn_on();
        for (int i = 0; i < 20000; ++i) page->system->integrate();
        page->stores.clear();
        constexpr std::size_t SNAPSHOTS = 400;
        for (std::size_t sample = 0; sample < SNAPSHOTS; ++sample) {
            for (int i = 0; i < 100; ++i) page->system->integrate();
            page->_sample_histograms();
        }
        page->_draw_histograms();
        const auto& readouts = overlay(page).readouts();
        QCOMPARE(readouts.size(), std::size_t(3));
        for (const ReferenceReadout& r : readouts) {
            QVERIFY(r.agreement && r.agreement->from_snapshots());
            QCOMPARE(r.snapshots, SNAPSHOTS);
            const Judgement j = judge(*r.agreement);
            const QString line = reference_readout_parts(r, sim.lang).join(QStringLiteral(" · "));
            qInfo("%s: %s", r.key, qPrintable(line));
            QVERIFY2(line.contains(QStringLiteral("400")), qPrintable(line));
            if (ideal) {
                QVERIFY2(j.verdict == Verdict::Consistent, qPrintable(line));
                QVERIFY2(line.contains(text_of(sim.lang, "hist.reference.consistent")),
                         qPrintable(line));
            } else if (std::string(r.key) == "distances") {
                // The clusters show in the distances; the coordinates of a few clusters
                // wandering through a large vessel may still look uniform.
                QVERIFY2(j.verdict == Verdict::Differs, qPrintable(line));
                QVERIFY2(line.contains(text_of(sim.lang, "hist.reference.differs")
                                           .arg(QString::number(j.levels, 'f',
                                                                j.levels < 10.0 ? 1 : 0))),
                         qPrintable(line));
            }
        }
    }

    // After a change that keeps the old values in the bars (a closed outline, another N), the
    // readouts judge only what was gathered since and say that the bars still hold the rest,
    // until Reset.
    void readouts_judge_the_present_conditions_data() {
        QTest::addColumn<bool>("outline");
        QTest::newRow("closed outline") << true;
        QTest::newRow("another N") << false;
    }
    void readouts_judge_the_present_conditions() {
        QFETCH(bool, outline);
        page->spin_N->setValue(20);
        turn_on();
        // A drawn vessel first: the change of vessel kind clears the stores, as written.
        if (outline) draw_polygon(L_SHAPE);
        page->_reset_data();
        QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        sim.timed_refreshes(5);
        const std::size_t before = page->accumulated_x().size();
        QVERIFY(before > 0);
        if (outline) {
            draw_polygon(ARROWHEAD);
            QTRY_VERIFY_WITH_TIMEOUT(page->reference_laws != nullptr, 10000);
        } else {
            page->spin_N->setValue(30);
        }
        sim.timed_refreshes(3);
        page->_draw_histograms();
        const BoundedSeries& x = page->accumulated_x();
        QVERIFY(x.holds_earlier());
        QVERIFY(x.current_values().size() < x.size());
        const QString earlier = text_of(sim.lang, "hist.reference.earlier_in_bars");
        for (const ReferenceReadout& r : overlay(page).readouts()) {
            const BoundedSeries& store = store_of(page, r.key, false);
            QCOMPARE(r.n, store.current_values().size());
            QCOMPARE(r.snapshots, store.current_snapshot_sizes().size());
            QVERIFY(r.earlier_in_bars);
            QVERIFY(reference_readout_parts(r, sim.lang).contains(earlier));
        }
        // The readout names every one of the new values and none of the old.
        const auto xr = std::find_if(overlay(page).readouts().begin(), overlay(page).readouts().end(),
                                     [](const ReferenceReadout& r) { return std::string(r.key) == "x"; });
        QVERIFY(xr != overlay(page).readouts().end());
        QCOMPARE(xr->n + before, x.size());
        page->_reset_data();
        page->_draw_histograms();
        for (const ReferenceReadout& r : overlay(page).readouts()) QVERIFY(!r.earlier_in_bars);
        QVERIFY(!overlay(page).readout_item(0)->text().contains(earlier));
    }
};

QTEST_MAIN(TestSimulationReference)
#include "tst_simulation_reference.moc"
