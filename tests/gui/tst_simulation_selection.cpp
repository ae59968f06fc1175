// Picking particles with the mouse and following the selected pair: selection mode and its
// button, the reach of a click, the highlight, the pair line and the per-pair series.
#include <qcustomplot.h>

#include <QComboBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <cmath>

#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

class TestSimulationSelection : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    // Puts particle i at (x, y) and the others in a far row, so a click reaches only whom the
    // test means.
    void place(std::initializer_list<std::tuple<int, double, double>> placed) {
        ParticleArray& pos = *page->system->pos;
        for (Eigen::Index i = 0; i < pos.rows(); ++i) {
            pos(i, 0) = -90.0 + 18.0 * double(i);
            pos(i, 1) = 90.0;
        }
        for (auto [i, x, y] : placed) {
            pos(i, 0) = x;
            pos(i, 1) = y;
        }
        page->_redraw_particles();
    }
    // The data point that a press on the pixel nearest to (x, y) delivers.
    QPointF delivered(double x, double y) {
        const QPoint p = sim.pixel_of(x, y);
        return {page->canvas_anim->xAxis->pixelToCoord(p.x()),
                page->canvas_anim->yAxis->pixelToCoord(p.y())};
    }
    void select_on() {
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        QVERIFY(page->particle_selection_mode);
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // particles stand still
    }
    void cleanup() { sim.destroy(); }

    void button_texts_data() {
        QTest::addColumn<int>("lang");
        QTest::newRow("ru") << int(Lang::RU);
        QTest::newRow("en") << int(Lang::EN);
        QTest::newRow("cn") << int(Lang::CN);
    }
    void button_texts() {
        QFETCH(int, lang);
        const Lang l = Lang(lang);
        sim.set_language(l);
        QCOMPARE(page->btn_particle_select->text(), text_of(l, "sim.btn.select_particles"));
        select_on();
        QCOMPARE(page->btn_particle_select->text(), text_of(l, "sim.btn.cancel_selection"));
        sim.set_language(Lang((lang + 1) % 3));
        QCOMPARE(page->btn_particle_select->text(),
                 text_of(Lang((lang + 1) % 3), "sim.btn.cancel_selection"));
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        QCOMPARE(page->btn_particle_select->text(),
                 text_of(Lang((lang + 1) % 3), "sim.btn.select_particles"));
    }

    void reach_of_a_click_data() {
        QTest::addColumn<double>("distance");
        QTest::addColumn<bool>("selected");
        QTest::newRow("on the centre") << 0.0 << true;
        QTest::newRow("8.9 away") << 8.9 << true;
        QTest::newRow("9.0 away") << 9.0 << false;
        QTest::newRow("20 away") << 20.0 << false;
    }
    void reach_of_a_click() {
        QFETCH(double, distance);
        QFETCH(bool, selected);
        select_on();
        const QPointF at = delivered(-20.0, -30.0);
        double px = at.x() + distance;
        // Exactly `distance` as the page measures it, not a rounding below.
        while (std::hypot(px - at.x(), 0.0) < distance) px = std::nextafter(px, 1e9);
        place({{3, px, at.y()}});
        sim.click_scene(-20.0, -30.0);
        QCOMPARE(page->selected_particles == std::vector<int>{3}, selected);
        QCOMPARE(page->selected_particles.empty(), !selected);
    }

    void tie_goes_to_the_lower_index() {
        select_on();
        const QPointF at = delivered(10.0, 10.0);
        place({{6, at.x() - 5.0, at.y()}, {2, at.x() + 5.0, at.y()}});
        sim.click_scene(10.0, 10.0);
        QCOMPARE(page->selected_particles, std::vector<int>{2});
    }

    void pair_selection_line_and_highlight() {
        select_on();
        place({{1, -40.0, -40.0}, {4, 30.0, 20.0}, {7, 60.0, -60.0}});
        sim.click_scene(30.0, 20.0);
        QVERIFY(page->distance_line() == nullptr);
        sim.click_scene(-40.0, -40.0);
        QCOMPARE(page->selected_particles, (std::vector<int>{4, 1}));
        QCPItemLine* line = page->distance_line();
        QVERIFY(line != nullptr);
        QCOMPARE(line->start->coords(), QPointF(30.0, 20.0));
        QCOMPARE(line->end->coords(), QPointF(-40.0, -40.0));
        QCOMPARE(line->pen().color().rgba(), QColor(255, 0, 0, 128).rgba());
        QCOMPARE(line->pen().style(), Qt::DashLine);
        QCOMPARE(line->pen().widthF(), points_to_px(2.0));
        // The highlight.
        for (int i : {1, 4}) {
            QCPItemEllipse* c = page->particle_circles()[std::size_t(i)];
            QCOMPARE(c->brush().color(), QColor("#ff4444"));
            QCOMPARE(c->pen().color(), QColor("darkred"));
            QCOMPARE(c->pen().widthF(), points_to_px(2.0));
        }
        QCPItemEllipse* plain = page->particle_circles()[7];
        QCOMPARE(plain->brush().color(), QColor("#215a93"));
        QCOMPARE(plain->pen().color(), QColor("black"));
        QCOMPARE(plain->pen().widthF(), points_to_px(0.5));

        // A third particle changes nothing.
        sim.click_scene(60.0, -60.0);
        QCOMPARE(page->selected_particles, (std::vector<int>{4, 1}));
        // A selected one is deselected and the line goes.
        sim.click_scene(30.0, 20.0);
        QCOMPARE(page->selected_particles, std::vector<int>{1});
        QVERIFY(page->distance_line() == nullptr);
        QCOMPARE(page->particle_circles()[4]->brush().color(), QColor("#215a93"));
    }

    void line_follows_the_pair_on_every_tick() {
        select_on();
        place({{0, -30.0, 0.0}, {1, 30.0, 0.0}});
        sim.click_scene(-30.0, 0.0);
        sim.click_scene(30.0, 0.0);
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // run
        for (int i = 0; i < 3; ++i) {
            const long before = page->canvas_anim->repaint_requests();
            page->_last_hist_update = SimulationWidget::now_seconds();
            page->_last_canvas_update = 0.0;
            page->_on_timer();
            // A tick that paints the circles paints the line with them, once.
            QCOMPARE(page->canvas_anim->repaint_requests(), before + 1);
            const ParticleArray& pos = *page->system->pos;
            QCOMPARE(page->distance_line()->start->coords(), QPointF(pos(0, 0), pos(0, 1)));
            QCOMPARE(page->distance_line()->end->coords(), QPointF(pos(1, 0), pos(1, 1)));
        }
    }

    void right_and_middle_presses_never_select() {
        select_on();
        place({{5, 0.0, 0.0}});
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        sim.click_scene(0.0, 0.0, Qt::MiddleButton);
        QVERIFY(page->selected_particles.empty());
        // Nor does anything outside selection mode.
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        sim.click_scene(0.0, 0.0);
        QVERIFY(page->selected_particles.empty());
    }

    void histograms_follow_the_selection() {
        select_on();
        // Selection mode with nothing picked: all particles, still accumulating.
        const std::size_t all_x = page->accumulated_x().size();
        page->_update_histograms();
        QCOMPARE(page->accumulated_x().size(), all_x + 10);

        place({{2, -50.0, 10.0}, {8, 30.0, -50.0}, {5, 60.0, 40.0}});
        const PairSeries& d = page->selected_particles_data();
        // The page is paused: every press that changes the selection refreshes at once.
        sim.click_scene(-50.0, 10.0);
        QCOMPARE(d.x.size(), std::size_t{1});
        QCOMPARE(d.x.values()[0], -50.0);
        QVERIFY(d.distances.empty());

        // The pair starts its series afresh: both particles once, in the order picked.
        sim.click_scene(30.0, -50.0);
        QCOMPARE(d.x.size(), std::size_t{2});
        QCOMPARE(d.x.values()[0], -50.0);
        QCOMPARE(d.y.values()[1], -50.0);  // the second-picked particle's after the first's
        QCOMPARE(d.distances.size(), std::size_t{1});
        QCOMPARE(d.dx.values()[0], 80.0);  // second picked minus first picked
        QCOMPARE(d.dy.values()[0], -60.0);
        QCOMPARE(d.distances.values()[0], 100.0);
        QCOMPARE(d.signed_distance.values()[0], 100.0);
        // Shown at once, not at the next refresh after resuming.
        QCOMPARE(page->hist_panel->bars_x->data()->size(), 36);
        QVERIFY(page->hist_panel->bars_distances->visible());
        // The all-particles buffers neither grow nor shrink meanwhile.
        QCOMPARE(page->accumulated_x().size(), all_x + 10);

        // Later refreshes of the same pair go on accumulating.
        page->_update_histograms();
        QCOMPARE(d.x.size(), std::size_t{4});
        QCOMPARE(d.distances.size(), std::size_t{2});

        // A third particle while two are picked changes nothing, not even the series.
        sim.click_scene(60.0, 40.0);
        QCOMPARE(page->selected_particles, (std::vector<int>{2, 8}));
        QCOMPARE(d.x.size(), std::size_t{4});

        // Deselecting one: the remaining particle alone, no separation of the old pair.
        sim.click_scene(-50.0, 10.0);
        QCOMPARE(d.x.size(), std::size_t{1});
        QCOMPARE(d.x.values()[0], 30.0);
        QVERIFY(d.distances.empty());

        // Another pair: nothing of particle 2 or of the pair (2, 8) remains.
        sim.click_scene(60.0, 40.0);
        QCOMPARE(page->selected_particles, (std::vector<int>{8, 5}));
        QCOMPARE(d.x.size(), std::size_t{2});
        QCOMPARE(d.x.values()[0], 30.0);
        QCOMPARE(d.x.values()[1], 60.0);
        QCOMPARE(d.distances.size(), std::size_t{1});
        QCOMPARE(d.distances.values()[0], std::hypot(30.0, 90.0));
    }

    void per_pair_series_slide_at_their_cap() {
        select_on();
        place({{0, -30.0, 0.0}, {1, 30.0, 5.0}});
        sim.click_scene(-30.0, 0.0);
        sim.click_scene(30.0, 5.0);
        for (int i = 0; i < 600; ++i) page->_update_histograms();
        const PairSeries& d = page->selected_particles_data();
        QCOMPARE(d.x.size(), std::size_t{1000});  // two per refresh: sliding after 500
        // The refresh of the second press, then 600.
        QCOMPARE(d.distances.size(), std::size_t{601});
        for (int i = 0; i < 500; ++i) page->_update_histograms();
        for (const char* key : {"x", "y", "distances", "dx", "dy", "signed_distance"}) {
            QCOMPARE(d[key].size(), std::size_t{1000});
        }
    }

    void switching_mode_empties_the_pair_series() {
        select_on();
        place({{0, -30.0, 0.0}, {1, 30.0, 5.0}});
        sim.click_scene(-30.0, 0.0);
        sim.click_scene(30.0, 5.0);
        page->_update_histograms();
        const std::size_t all_x = page->accumulated_x().size();
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);  // off
        QVERIFY(page->selected_particles.empty());
        QVERIFY(page->distance_line() == nullptr);
        QVERIFY(page->selected_particles_data().x.empty());
        QVERIFY(page->selected_particles_data().distances.empty());
        // Back to all particles: their buffers resume.
        QCOMPARE(page->accumulated_x().size(), all_x + 10);
        page->_update_histograms();
        select_on();
        QVERIFY(page->selected_particles_data().x.empty());
    }

    void one_particle_ends_selection_mode() {
        page->spin_N->setValue(1);
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        // Switched back within the same press.
        QVERIFY(!page->particle_selection_mode);
        QCOMPARE(page->btn_particle_select->text(), text_of(Lang::RU, "sim.btn.select_particles"));
    }

    void lowering_n_to_one_ends_selection_mode() {
        select_on();
        place({{0, -30.0, 0.0}, {1, 30.0, 5.0}});
        sim.click_scene(-30.0, 0.0);
        sim.click_scene(30.0, 5.0);
        QVERIFY(page->distance_line() != nullptr);
        page->spin_N->setValue(1);
        QCOMPARE(page->system->n(), 1);
        // Ended with the rebuild already, and still off after the next tick.
        QVERIFY(!page->particle_selection_mode);
        QVERIFY(page->distance_line() == nullptr);
        QVERIFY(page->running);
        page->_last_hist_update = SimulationWidget::now_seconds();
        page->_on_timer();
        QVERIFY(!page->particle_selection_mode);
        QVERIFY(page->selected_particles.empty());
        QVERIFY(page->distance_line() == nullptr);
        QCOMPARE(page->btn_particle_select->text(), text_of(Lang::RU, "sim.btn.select_particles"));
    }

    void rebuild_in_selection_mode_picks_a_random_pair_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("reset") << "reset";
        QTest::newRow("N from 10 to 11") << "N";
    }
    void rebuild_in_selection_mode_picks_a_random_pair() {
        QFETCH(QString, how);
        select_on();
        place({{0, -30.0, 0.0}, {1, 30.0, 5.0}});
        sim.click_scene(-30.0, 0.0);
        sim.click_scene(30.0, 5.0);
        for (int round = 0; round < 20; ++round) {
            page->_update_histograms();  // the pair followed so far has values
            if (how == "reset") {
                QTest::mouseClick(page->btn_reset_data, Qt::LeftButton);
            } else {
                page->spin_N->setValue(page->spin_N->value() == 10 ? 11 : 10);
            }
            const std::vector<int>& s = page->selected_particles;
            QCOMPARE(s.size(), std::size_t{2});
            QVERIFY(s[0] != s[1]);
            QVERIFY(s[0] >= 0 && s[0] < page->system->n() && s[1] >= 0 && s[1] < page->system->n());
            QCPItemLine* line = page->distance_line();
            QVERIFY(line != nullptr);
            const ParticleArray& pos = *page->system->pos;
            QCOMPARE(line->start->coords(), QPointF(pos(s[0], 0), pos(s[0], 1)));
            QCOMPARE(page->particle_circles()[std::size_t(s[1])]->brush().color(),
                     QColor("#ff4444"));
            // The new pair's series hold nothing of the pair before: after a reset the one
            // sample of the new pair, after a change of N nothing until the next refresh.
            const PairSeries& d = page->selected_particles_data();
            if (how == "reset") {
                QCOMPARE(d.x.size(), std::size_t{2});
                QCOMPARE(d.x.values()[0], pos(s[0], 0));
                QCOMPARE(d.x.values()[1], pos(s[1], 0));
                QCOMPARE(d.distances.size(), std::size_t{1});
            } else {
                QVERIFY(d.x.empty());
                QVERIFY(d.distances.empty());
            }
        }
        QVERIFY(page->running);
    }

    void selecting_while_drawing_does_both() {
        page->vessel_box->setCurrentIndex(2);
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // the rebuild ran it; pause again
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        select_on();
        place({{3, 0.0, -20.0}});
        sim.click_scene(0.0, -20.0);
        QCOMPARE(page->selected_particles, std::vector<int>{3});
        QCOMPARE(page->poly_points.size(), std::size_t{1});
    }
};

QTEST_MAIN(TestSimulationSelection)
#include "tst_simulation_selection.moc"
