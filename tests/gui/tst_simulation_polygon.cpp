// Drawing a vessel of one's own with the mouse on the animation canvas: Draw, left presses for
// vertices with a dashed preview, a right press to close, and Clear.
#include <qcustomplot.h>

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QTest>

#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

using namespace statphys;

namespace {

// Half a pixel in data units, at most: how far a press can land from the point aimed at.
double pixel_tolerance(SimulationWidget* page) {
    // The quotient is data units per pixel: a range of 220 units over 660 pixels gives 0.33. It is
    // read from the range in force at the call, so the result shrinks when the view zooms onto a
    // small polygon and grows again when it widens.
    QCPAxis* x = page->ax_anim()->axis(QCPAxis::atBottom);
    return x->range().size() / page->ax_anim()->width();
}

// Tests the particle centres against the walls, not their full discs, and returns at the first one
// outside. With no rows the loop does not run and the result is true, so callers that care also
// check the particle count.
bool all_inside(const System& s) {
    for (Eigen::Index i = 0; i < s.pos->rows(); ++i) {
        if (!s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1))) return false;
    }
    return true;
}

}  // namespace

// Qt Test runs the private slots as tests and pairs a slot with the one of the same name plus
// _data, whose rows it feeds in through QFETCH. The tests drive the page through real mouse events
// and then read its public state, so the mapping from pixels to data units takes part in what they
// check.
class TestSimulationPolygon : public QObject {
    Q_OBJECT
    SimPage sim;
    // Set again by init() before a test body runs, so tests share no page state and can run in any
    // order or alone.
    SimulationWidget* page = nullptr;

    // The polygon has to be chosen first: Draw is disabled for the other vessels and a click on it
    // would do nothing. A failing QVERIFY in here records the failure but returns from this helper
    // alone, and the calling test carries on.
    void choose_polygon_and_draw() {
        page->vessel_box->setCurrentIndex(2);
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        QVERIFY(page->draw_mode);
    }

  private slots:
    // Runs before each test function and again for each data row, so a row starts from a new page
    // too.
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void scene_mapping_has_equal_aspect() {
        // The plotting area shows -110 … 110 both ways, with one unit as long across as up.
        const QPoint a = sim.pixel_of(-100.0, -100.0);
        const QPoint b = sim.pixel_of(100.0, 100.0);
        // Both corners are rounded to whole pixels, so the two side lengths may differ by one
        // pixel even when the scales are equal.
        QVERIFY(qAbs(qAbs(b.x() - a.x()) - qAbs(b.y() - a.y())) <= 1);
        QVERIFY(b.y() < a.y());  // y grows upwards
        // At least 600 pixels for the 220 units keeps a pixel under 0.37 units, which bounds how
        // coarse the mouse presses in the other tests can be.
        QVERIFY(page->ax_anim()->rect().width() >= 600);
    }

    void buttons_enabled_only_for_the_polygon_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("vessel");
        QTest::addColumn<bool>("enabled");
        for (int l : {int(Lang::RU), int(Lang::EN), int(Lang::CN)}) {
            // Three languages by three vessels give nine rows; index 2 is the polygon, the one
            // vessel for which both buttons are expected to be enabled.
            for (int v : {0, 1, 2}) {
                QTest::addRow("lang %d vessel %d", l, v) << l << v << (v == 2);
            }
        }
    }
    void buttons_enabled_only_for_the_polygon() {
        QFETCH(int, lang);
        QFETCH(int, vessel);
        QFETCH(bool, enabled);
        sim.set_language(Lang(lang));
        page->vessel_box->setCurrentIndex(vessel);
        QCOMPARE(page->btn_draw->isEnabled(), enabled);
        QCOMPARE(page->btn_clear->isEnabled(), enabled);
        // And it stays right across a later language change.
        sim.set_language(Lang((lang + 1) % 3));
        // The language set just above differs from the row's own in all three cases, as the
        // remainder wraps 2 round to 0. A language change that re-enabled or disabled the buttons
        // would show here.
        QCOMPARE(page->btn_draw->isEnabled(), enabled);
    }

    void left_presses_collect_vertices_with_a_preview() {
        choose_polygon_and_draw();
        // Kept for its address: after the first press the page must still return this same curve,
        // not an equal-looking new one.
        QCPCurve* outline = page->vessel_artist();
        QVERIFY(outline != nullptr);
        QCOMPARE(outline->pen().style(), Qt::SolidLine);

        sim.click_scene(-50.0, -40.0);
        QCOMPARE(page->poly_points.size(), std::size_t{1});
        // Taken while the drawing view is in force, so it matches the scale at which the press was
        // converted.
        const double tol = pixel_tolerance(page);
        QVERIFY(qAbs(page->poly_points[0].x() - -50.0) <= tol);
        QVERIFY(qAbs(page->poly_points[0].y() - -40.0) <= tol);
        // One point draws nothing: the old outline is still there.
        QCOMPARE(page->vessel_artist(), outline);

        sim.click_scene(60.0, -30.0);
        QCOMPARE(page->poly_points.size(), std::size_t{2});
        QCPCurve* preview = page->vessel_artist();
        QVERIFY(preview != nullptr);
        QCOMPARE(preview->pen().style(), Qt::DashLine);
        QCOMPARE(preview->pen().color(), QColor("#888"));
        QCOMPARE(preview->pen().widthF(), points_to_px(1.5));
        // Two points make an open segment, so the first vertex is not repeated yet.
        QCOMPARE(preview->data()->size(), 2);
        // The walls stay those of the old polygon while drawing.
        QCOMPARE(page->system->vessel.poly->rows(), 3);

        // From the third point on, the preview shows the edge a right press would close.
        sim.click_scene(0.0, 70.0);
        // The page is asked again, so the checks hold whether the press reused the earlier curve
        // or replaced it.
        preview = page->vessel_artist();
        QCOMPARE(preview->pen().style(), Qt::DashLine);
        // Three vertices plus the first one repeated make four entries; indices 0 and 3 are
        // therefore the same point, and index 2 is the vertex just pressed.
        QCOMPARE(preview->data()->size(), 4);
        const QCPCurveData first = *preview->data()->at(0);
        const QCPCurveData last = *preview->data()->at(3);
        QCOMPARE(last.key, first.key);
        QCOMPARE(last.value, first.value);
        QCOMPARE(preview->data()->at(2)->value, page->poly_points[2].y());
    }

    void a_larger_vessel_can_be_drawn_after_a_small_one() {
        // The view fits a closed polygon closely; drawing must not stay inside that box.
        choose_polygon_and_draw();
        const std::vector<QPointF> small{{-25.0, -20.0}, {25.0, -20.0}, {0.0, 25.0}};
        for (const QPointF& p : small) sim.click_scene(p.x(), p.y());
        // The closing press adds no vertex of its own, wherever it lands: three left presses and
        // this one leave three rows.
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(!page->draw_mode);
        QCOMPARE(page->system->vessel.poly->rows(), 3);
        QCPAxis* x = page->ax_anim()->axis(QCPAxis::atBottom);
        QCPAxis* y = page->ax_anim()->axis(QCPAxis::atLeft);
        // The small triangle reaches x = 25 and the fitted view adds 10, so the upper end is near
        // 35, below 40 but far from the default 110.
        QVERIFY(x->range().upper < 40.0);  // zoomed onto the small triangle

        // Pressing Draw must widen the view before the next vertices are aimed. With the range
        // still at about -35 to 35, a press at -100 would fall outside the plotting area.
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        // The whole default area and its margin, both ways.
        QVERIFY(x->range().lower <= -110.0 && x->range().upper >= 110.0);
        QVERIFY(y->range().lower <= -110.0 && y->range().upper >= 110.0);
        // Twice as large, and more: every vertex lands where it was aimed.
        const std::vector<QPointF> large{{-100.0, -95.0}, {100.0, -95.0}, {0.0, 105.0}};
        for (const QPointF& p : large) sim.click_scene(p.x(), p.y());
        QCOMPARE(page->poly_points.size(), large.size());
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(!page->draw_mode);
        // A refused outline would leave this message box as a child of the page, so its absence
        // shows that the polygon was accepted.
        QVERIFY(page->findChild<QMessageBox*>(QStringLiteral("box_polygon_refused")) == nullptr);
        const ParticleArray& drawn = *page->system->vessel.poly;
        QCOMPARE(drawn.rows(), 3);
        const double tol = pixel_tolerance(page);
        for (Eigen::Index i = 0; i < 3; ++i) {
            QVERIFY(qAbs(drawn(i, 0) - large[std::size_t(i)].x()) <= 2.0 * tol);
            QVERIFY(qAbs(drawn(i, 1) - large[std::size_t(i)].y()) <= 2.0 * tol);
        }
        QVERIFY(all_inside(*page->system));
        QVERIFY(x->range().upper > 100.0);  // and the view fits the new one
    }

    void abandoned_drawing_leaves_no_preview_data() {
        QTest::addColumn<QString>("how");
        // Tells whether draw mode is still on after the action: Draw and Clear restart the
        // drawing, Esc and another vessel end it, and a new N leaves it running.
        QTest::addColumn<bool>("drawing_after");
        QTest::newRow("Esc") << "esc" << false;
        QTest::newRow("Draw pressed again") << "draw" << true;
        QTest::newRow("another vessel") << "vessel" << false;
        QTest::newRow("Clear") << "clear" << true;
        QTest::newRow("N changed while drawing") << "rebuild" << true;
    }
    void abandoned_drawing_leaves_no_preview() {
        QFETCH(QString, how);
        QFETCH(bool, drawing_after);
        choose_polygon_and_draw();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        sim.click_scene(0.0, 60.0);
        // Makes sure that there is a preview and a ghost outline to lose; without this the checks
        // for their absence below could pass for nothing.
        QVERIFY(page->canvas_anim->showing_preview());
        QVERIFY(page->canvas_anim->ghost_outline() != nullptr);
        if (how == "esc") {
            QTest::keyClick(page->canvas_anim, Qt::Key_Escape);
        } else if (how == "draw") {
            QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        } else if (how == "vessel") {
            page->vessel_box->setCurrentIndex(1);
        } else if (how == "clear") {
            QTest::mouseClick(page->btn_clear, Qt::LeftButton);
        } else {
            page->spin_N->setValue(15);
        }
        QCOMPARE(page->draw_mode, drawing_after);
        // This row expects the opposite of the others, so it checks that the points survived and
        // returns before the checks for an empty canvas.
        if (how == "rebuild") {
            // Not abandoned: the points and their preview stay, over the rebuilt system.
            QCOMPARE(page->poly_points.size(), std::size_t{3});
            QVERIFY(page->canvas_anim->showing_preview());
            QCOMPARE(page->vessel_artist()->data()->size(), 4);
            return;
        }
        QVERIFY(page->poly_points.empty());
        QVERIFY(!page->canvas_anim->showing_preview());
        QVERIFY(page->canvas_anim->ghost_outline() == nullptr);
        // Nothing but the outline in force (none after Clear), solid.
        const bool outline = how != "clear";
        // Counting all plottables also catches a stray curve that neither accessor returns. The
        // particles are canvas items rather than plottables and do not add to the count.
        QCOMPARE(page->canvas_anim->plottableCount(), outline ? 1 : 0);
        QCOMPARE(page->vessel_artist() != nullptr, outline);
        if (outline) QCOMPARE(page->vessel_artist()->pen().style(), Qt::SolidLine);
        if (drawing_after) {
            // A fresh drawing from here: one point shows nothing, two a preview of two.
            sim.click_scene(-30.0, 40.0);
            QVERIFY(!page->canvas_anim->showing_preview());
            sim.click_scene(30.0, 40.0);
            QVERIFY(page->canvas_anim->showing_preview());
            // Two entries show that the three abandoned points are gone: had they stayed, the
            // preview would hold five vertices and the closing one.
            QCOMPARE(page->vessel_artist()->data()->size(), 2);
        }
    }

    void right_press_closes_with_three_points_or_more() {
        choose_polygon_and_draw();
        QTest::mouseClick(page->btn_run, Qt::LeftButton);  // paused: the run state must stay
        // The slider holds ten times the temperature, so 80 stands for the 8.0 checked at the end.
        // A value set by hand shows whether closing the outline puts temperature back to a
        // default.
        page->edit_T->setValue(80);
        // Both sizes are noted after the pause, so that samples taken by the running clock do not
        // blur the comparison after closing.
        const std::size_t stored = page->accumulated_x().size();
        const std::size_t stored_d = page->accumulated_distances().size();
        System* system = page->system.get();

        sim.click_scene(-60.0, -50.0);
        sim.click_scene(70.0, -50.0);
        // The press is ignored, not taken as a cancel: draw mode and both points must remain, so
        // that a third vertex can still complete the outline.
        sim.click_scene(0.0, 0.0, Qt::RightButton);  // two points: nothing closes
        QVERIFY(page->draw_mode);
        QCOMPARE(page->poly_points.size(), std::size_t{2});
        sim.click_scene(0.0, 0.0, Qt::MiddleButton);
        QCOMPARE(page->poly_points.size(), std::size_t{2});
        sim.click_scene(10.0, 80.0);
        sim.click_scene(0.0, 0.0, Qt::RightButton);

        QVERIFY(!page->draw_mode);
        QVERIFY(page->poly_points.empty());
        QCOMPARE(page->system.get(), system);  // not re-initialised
        QCOMPARE(QString::fromStdString(page->system->vessel.kind), QStringLiteral("poly"));
        const ParticleArray& poly = *page->system->vessel.poly;
        QCOMPARE(poly.rows(), 3);
        const double tol = pixel_tolerance(page);
        // Row 0 is the first press and row 2 the third, so this also checks that vertices are
        // stored in the order they were pressed.
        QVERIFY(qAbs(poly(0, 0) - -60.0) <= tol && qAbs(poly(2, 1) - 80.0) <= tol);
        // A solid outline, and a view that fits the polygon with 10 to spare.
        QCPCurve* outline = page->vessel_artist();
        QVERIFY(outline != nullptr);
        QCOMPARE(outline->pen().style(), Qt::SolidLine);
        QCOMPARE(outline->pen().color(), QColor("#444"));
        QCOMPARE(outline->pen().widthF(), points_to_px(2.0));
        const QCPRange xr = page->ax_anim()->axis(QCPAxis::atBottom)->range();
        const QCPRange yr = page->ax_anim()->axis(QCPAxis::atLeft)->range();
        // The limits are worked out from the stored polygon rather than the aimed points, which
        // leaves pixel rounding out of it. Here x runs from about -70 to 80 and y from about -60
        // to 90; both spans are near 150, so equal scaling needs no extra widening.
        QCOMPARE(xr.lower, poly.col(0).minCoeff() - 10.0);
        QCOMPARE(xr.upper, poly.col(0).maxCoeff() + 10.0);
        QCOMPARE(yr.lower, poly.col(1).minCoeff() - 10.0);
        QCOMPARE(yr.upper, poly.col(1).maxCoeff() + 10.0);
        // The particles were placed anew inside; everything else stayed.
        QCOMPARE(page->system->n(), 10);
        QVERIFY(all_inside(*page->system));
        QCOMPARE(page->particle_circles().size(), std::size_t{10});
        QCOMPARE(page->system->temp, 8.0);
        QVERIFY(!page->running);
        QCOMPARE(page->accumulated_x().size(), stored);
        QCOMPARE(page->accumulated_distances().size(), stored_d);
        const auto c = page->particle_circles()[0]->topLeft->coords();
        // The circle's left edge is the centre minus the radius of 3, so the drawn circles must
        // have moved along with the newly placed particles.
        QCOMPARE(c.x(), (*page->system->pos)(0, 0) - 3.0);
    }

    void outlines_without_room_are_refused_data() {
        QTest::addColumn<int>("lang");
        QTest::addColumn<int>("n");
        QTest::addColumn<QVector<QPointF>>("points");
        QTest::addColumn<QString>("key");
        // On one row of pixels, so that the presses land on exactly one line whatever the
        // canvas's scale (a slanted line drawn by presses is a thin sliver, "too small").
        const QVector<QPointF> line{{-60, 0}, {0, 0}, {60, 0}, {30, 0}};
        // Three presses but one distinct position: the page is expected to report too few points
        // here, not points on one line.
        const QVector<QPointF> one_point{{20, 20}, {20, 20}, {20, 20}};
        // The triangle has an area of 20 × 18 / 2 = 180, while a hundred discs of radius 3 cover
        // about 2827.
        const QVector<QPointF> small{{-10, -10}, {10, -10}, {0, 8}};
        // Its area of 180 × 4 = 720 would hold ten discs of about 28 each, but a height of 4 is
        // less than the diameter of 6, so no particle fits. An area comparison alone would let it
        // through.
        const QVector<QPointF> sliver{{-90, 0}, {90, 0}, {90, 4}, {-90, 4}};
        QTest::newRow("on one line, ru") << 0 << 10 << line << "sim.poly.refused.collinear";
        QTest::newRow("one point three times, en") << 1 << 10 << one_point
                                                   << "sim.poly.refused.too_few";
        QTest::newRow("too small for 100, cn") << 2 << 100 << small << "sim.poly.refused.too_small";
        QTest::newRow("sliver thinner than a particle") << 1 << 10 << sliver
                                                        << "sim.poly.refused.too_small";
    }
    void outlines_without_room_are_refused() {
        QFETCH(int, lang);
        QFETCH(int, n);
        QFETCH(QVector<QPointF>, points);
        QFETCH(QString, key);
        sim.set_language(static_cast<Lang>(lang));
        // Has to come before the system pointer is taken below, since a change of N builds a new
        // system.
        page->spin_N->setValue(n);
        choose_polygon_and_draw();
        System* system = page->system.get();
        // A copy, not a reference, so that the later comparison would notice walls altered in
        // place.
        const ParticleArray before = *system->vessel.poly;
        for (const QPointF& p : points) sim.click_scene(p.x(), p.y());
        const std::vector<QPointF> drawn = page->poly_points;
        sim.click_scene(0.0, 0.0, Qt::RightButton);

        auto* box = page->findChild<QMessageBox*>(QStringLiteral("box_polygon_refused"));
        QVERIFY(box != nullptr);
        QCOMPARE(box->windowTitle(), text_of(static_cast<Lang>(lang), "sim.poly.refused.title"));
        QString reason = text_of(static_cast<Lang>(lang), key.toUtf8().constData());
        // Of the reasons used here this one alone takes the particle number as an argument.
        if (key.endsWith(QLatin1String("too_small"))) reason = reason.arg(n);
        // Compares the beginning only, so the box may add further text after the reason.
        QVERIFY2(box->text().startsWith(reason), qPrintable(box->text()));
        // The vessel in force stays, with its particles; the drawing goes on where it was.
        QCOMPARE(page->system.get(), system);
        QVERIFY(*page->system->vessel.poly == before);
        QVERIFY(all_inside(*page->system));
        QVERIFY(page->draw_mode);
        QVERIFY(page->poly_points == drawn);
        box->close();
    }

    void presses_that_change_nothing_data() {
        QTest::addColumn<QString>("what");
        QTest::newRow("middle button") << "middle";
        QTest::newRow("outside the plotting area") << "outside";
        QTest::newRow("not in draw mode") << "no draw";
        QTest::newRow("draw pressed with another vessel") << "rect draw";
    }
    void presses_that_change_nothing() {
        QFETCH(QString, what);
        if (what == "rect draw") {
            QTest::mouseClick(page->btn_draw, Qt::LeftButton);  // disabled: no click arrives
            // Called directly because the disabled button keeps the click from reaching it; this
            // way the handler's own check of the vessel is tested as well.
            page->_enter_draw_mode();                           // nor does the handler act
            QVERIFY(!page->draw_mode);
        } else if (what != "no draw") {
            choose_polygon_and_draw();
        }
        const std::string kind_before = page->system->vessel.kind;
        const System* system_before = page->system.get();
        const QRect area = page->ax_anim()->rect();
        for (int i = 0; i < 3; ++i) {
            if (what == "middle") {
                // The three positions, x = 0, -20 and -40, share y = 30. Were these presses
                // wrongly taken as vertices, the right press below would find them on one line,
                // refuse the outline and keep the points, so the check for an empty list would
                // fail. A proper triangle would close and empty the list, hiding the mistake.
                sim.click_scene(-20.0 * i, 30.0, Qt::MiddleButton);
            } else if (what == "outside") {
                // Beside the plotting area, and on the title above it.
                sim.click_scene_pixel(QPoint(area.left() - 3, area.center().y()));
                sim.click_scene_pixel(QPoint(area.center().x(), area.top() - 20));
            } else {
                sim.click_scene(-20.0 * i, 30.0);
            }
        }
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(page->poly_points.empty());
        QCOMPARE(page->system->vessel.kind, kind_before);
        QCOMPARE(page->system.get(), system_before);
    }

    void draw_again_starts_afresh() {
        choose_polygon_and_draw();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        QVERIFY(page->draw_mode);
        QVERIFY(page->poly_points.empty());
    }

    void clear_removes_the_walls_until_a_reset() {
        page->vessel_box->setCurrentIndex(2);
        // Clear takes the walls away but must not rescale the view, so the range is noted first.
        const QCPRange before = page->ax_anim()->axis(QCPAxis::atBottom)->range();
        QTest::mouseClick(page->btn_clear, Qt::LeftButton);
        QVERIFY(!page->system->vessel.poly.has_value());
        QVERIFY(page->vessel_artist() == nullptr);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atBottom)->range(), before);
        // The particles go on without walls.
        for (int i = 0; i < 5; ++i) page->_on_timer();
        QCOMPARE(page->system->n(), 10);
        // A reset finds no polygon to carry over: the default triangle returns.
        QTest::mouseClick(page->btn_reset_data, Qt::LeftButton);
        QVERIFY(page->system->vessel.poly.has_value());
        const ParticleArray& tri = *page->system->vessel.poly;
        QCOMPARE(tri.rows(), 3);
        // The first vertex at x = -100 and the third at y = 100 identify the default triangle,
        // which a row count of 3 alone would not.
        QCOMPARE(tri(0, 0), -100.0);
        QCOMPARE(tri(2, 1), 100.0);
        QVERIFY(page->vessel_artist() != nullptr);
        QVERIFY(all_inside(*page->system));
    }

    void clear_while_drawing_starts_it_afresh() {
        choose_polygon_and_draw();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        QVERIFY(page->vessel_artist() != nullptr);
        QTest::mouseClick(page->btn_clear, Qt::LeftButton);
        QVERIFY(page->vessel_artist() == nullptr);
        QVERIFY(page->draw_mode);
        QVERIFY(page->poly_points.empty());
        sim.click_scene(-60.0, -40.0);
        sim.click_scene(60.0, -40.0);
        sim.click_scene(0.0, 60.0);
        // Three new vertices and the closing one; the two points from before Clear would have made
        // it six.
        QCOMPARE(page->vessel_artist()->data()->size(), 4);
        // At this moment the vessel has no polygon at all, so closing must work without an earlier
        // one to replace.
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QCOMPARE(QString::fromStdString(page->system->vessel.kind), QStringLiteral("poly"));
        QCOMPARE(page->system->vessel.poly->rows(), 3);
        QVERIFY(all_inside(*page->system));
    }

    void drawn_polygon_survives_n_language_and_reset() {
        choose_polygon_and_draw();
        sim.click_scene(-80.0, -80.0);
        sim.click_scene(80.0, -80.0);
        sim.click_scene(80.0, 20.0);
        sim.click_scene(-80.0, 20.0);
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        // Copied by value, because the system that holds the polygon is replaced below. Four
        // vertices also tell it apart from the default triangle, which has three.
        const ParticleArray drawn = *page->system->vessel.poly;
        QCOMPARE(drawn.rows(), 4);

        page->spin_N->setValue(30);
        QCOMPARE(page->system->n(), 30);
        QVERIFY(*page->system->vessel.poly == drawn);
        QVERIFY(all_inside(*page->system));

        // Taken after the change of N, so the comparisons that follow cover the language and
        // temperature changes alone.
        System* system = page->system.get();
        sim.set_language(Lang::EN);
        sim.set_language(Lang::CN);
        QCOMPARE(page->system.get(), system);
        QVERIFY(*page->system->vessel.poly == drawn);
        page->edit_T->setValue(20);  // an unrelated change rebuilds nothing
        QCOMPARE(page->system.get(), system);

        QTest::mouseClick(page->btn_reset_data, Qt::LeftButton);
        QVERIFY(*page->system->vessel.poly == drawn);

        // Another shape and back: the default triangle.
        page->vessel_box->setCurrentIndex(1);
        page->vessel_box->setCurrentIndex(2);
        // Three rows instead of four show that the drawn polygon was dropped when the shape
        // changed; it is carried over by a rebuild of the same shape, not through another one.
        QCOMPARE(page->system->vessel.poly->rows(), 3);
    }

    void rebuild_while_drawing_keeps_the_points() {
        choose_polygon_and_draw();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        QCOMPARE(page->vessel_artist()->pen().style(), Qt::DashLine);
        // Noted while drawing, when the view is the wide one. A rebuild that fitted the view to
        // the walls again would shift the pixels under the vertices still to come.
        const QCPRange view = page->ax_anim()->axis(QCPAxis::atBottom)->range();
        page->spin_N->setValue(15);
        // Drawing goes on over the rebuilt system: the preview, the dimmed outline of the
        // carried-over polygon and the view all stay ...
        QVERIFY(page->draw_mode);
        QCOMPARE(page->poly_points.size(), std::size_t{2});
        QCOMPARE(page->vessel_artist()->pen().style(), Qt::DashLine);
        QVERIFY(page->canvas_anim->ghost_outline() != nullptr);
        QCOMPARE(page->ax_anim()->axis(QCPAxis::atBottom)->range(), view);
        // ... and the next left press adds to the same points.
        sim.click_scene(0.0, 50.0);
        QCOMPARE(page->vessel_artist()->pen().style(), Qt::DashLine);
        // The two points from before the rebuild, the new one and the closing repeat make four.
        QCOMPARE(page->vessel_artist()->data()->size(), 4);
    }

    void another_shape_ends_drawing() {
        choose_polygon_and_draw();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        // Gathers samples first, so that the size of 10 checked below proves that the stores were
        // emptied.
        sim.timed_refreshes(2);
        page->vessel_box->setCurrentIndex(0);
        QVERIFY(!page->draw_mode);
        QVERIFY(page->poly_points.empty());
        // The kind of the rectangle is held as its Russian name in UTF-8 in whatever language the
        // page is shown, so this string must match exactly, unlike the plain "poly" of a polygon.
        QCOMPARE(QString::fromStdString(page->system->vessel.kind),
                 QStringLiteral("Прямоугольник"));
        QCOMPARE(page->accumulated_x().size(), std::size_t{10});  // cleared, one sample
        QCOMPARE(page->vessel_artist()->pen().style(), Qt::SolidLine);
    }
};

QTEST_MAIN(TestSimulationPolygon)
#include "tst_simulation_polygon.moc"
