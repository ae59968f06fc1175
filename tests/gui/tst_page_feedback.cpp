// What the simulation page shows the user beyond its data: drawing that can be seen (cursor,
// hint, the old outline dimmed), the page's keys, readable lists and spin box, the settings
// panel without stray borders, gap-free bars, the toolkit's own texts in the interface
// language, and following a pair without a repaint on every tick.
#include <qcustomplot.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QSignalSpy>
#include <QScrollBar>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <memory>

#include "gui/main_window.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/simulation.h"
#include "helpers/sim_page.h"

Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;

class TestPageFeedback : public QObject {
    Q_OBJECT
    SimPage sim;
    SimulationWidget* page = nullptr;

    void start_drawing() {
        page->vessel_box->setCurrentIndex(2);
        QTest::mouseClick(page->btn_draw, Qt::LeftButton);
        QVERIFY(page->draw_mode);
    }

  private slots:
    void init() {
        page = sim.make();
        QVERIFY(page != nullptr);
    }
    void cleanup() { sim.destroy(); }

    void drawing_shows_cursor_hint_and_the_old_outline_dimmed_data() {
        QTest::addColumn<Lang>("lang");
        QTest::newRow("ru") << Lang::RU;
        QTest::newRow("en") << Lang::EN;
        QTest::newRow("cn") << Lang::CN;
    }
    void drawing_shows_cursor_hint_and_the_old_outline_dimmed() {
        QFETCH(Lang, lang);
        sim.set_language(lang);
        QCOMPARE(page->canvas_anim->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!page->draw_hint->isVisible());
        page->vessel_box->setCurrentIndex(2);
        QApplication::processEvents();
        const QRect scene = page->canvas_anim->geometry();
        start_drawing();
        QApplication::processEvents();
        QCOMPARE(page->canvas_anim->cursor().shape(), Qt::CrossCursor);
        QVERIFY(page->draw_hint->isVisible());
        QCOMPARE(page->draw_hint->text(), text_of(lang, "sim.draw.hint"));
        QVERIFY(page->draw_hint->heightForWidth(page->draw_hint->width()) <=
                page->draw_hint->height());
        // The hint had its room all along: the scene stays where it was.
        QCOMPARE(page->canvas_anim->geometry(), scene);
        QVERIFY(!page->draw_hint->geometry().intersects(scene));

        const QCPCurve* old = page->vessel_artist();
        QVERIFY(old != nullptr);
        const QVector<double> old_x = [&] {
            QVector<double> xs;
            for (auto it = old->data()->constBegin(); it != old->data()->constEnd(); ++it)
                xs << it->key;
            return xs;
        }();
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        // The preview stands in for the outline; the outline in force stays, dimmed.
        QCPCurve* ghost = page->canvas_anim->ghost_outline();
        QVERIFY(ghost != nullptr);
        QVERIFY(ghost != page->vessel_artist());
        QCOMPARE(ghost->data()->size(), old_x.size());
        QVERIFY(ghost->pen().color().lightness() > QColor("#444").lightness());
        QVERIFY(page->system->vessel.poly.has_value());

        sim.click_scene(0.0, 50.0);
        sim.click_scene(0.0, 0.0, Qt::RightButton);
        QVERIFY(!page->draw_mode);
        QVERIFY(page->canvas_anim->ghost_outline() == nullptr);
        QCOMPARE(page->canvas_anim->cursor().shape(), Qt::ArrowCursor);
        QVERIFY(!page->draw_hint->isVisible());
        QApplication::processEvents();
        QCOMPARE(page->canvas_anim->geometry(), scene);
    }

    void escape_abandons_drawing_then_ends_selection() {
        start_drawing();
        const ParticleArray walls = *page->system->vessel.poly;
        sim.click_scene(-50.0, -50.0);
        sim.click_scene(50.0, -50.0);
        QTest::keyClick(page->canvas_anim, Qt::Key_Escape);
        QVERIFY(!page->draw_mode);
        QVERIFY(page->poly_points.empty());
        QVERIFY(page->canvas_anim->ghost_outline() == nullptr);
        // The outline in force is drawn again, solid, and the walls did not change.
        QVERIFY(page->vessel_artist() != nullptr);
        QCOMPARE(page->vessel_artist()->pen().style(), Qt::SolidLine);
        QVERIFY(page->system->vessel.poly->isApprox(walls));
        QCOMPARE(page->canvas_anim->cursor().shape(), Qt::ArrowCursor);

        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        QVERIFY(page->particle_selection_mode);
        QTest::keyClick(page->btn_particle_select, Qt::Key_Escape);
        QVERIFY(!page->particle_selection_mode);
        QCOMPARE(page->btn_particle_select->text(), text_of(Lang::RU, "sim.btn.select_particles"));
    }

    void space_starts_and_pauses_wherever_the_focus_is_on_the_page() {
        QVERIFY(page->running);
        for (QWidget* focus :
             {static_cast<QWidget*>(page->canvas_anim), static_cast<QWidget*>(page->btn_run),
              static_cast<QWidget*>(page->btn_reset_data)}) {
            const bool before = page->running;
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Space);
            QCOMPARE(page->running, !before);
            QCOMPARE(page->btn_run->text(),
                     text_of(Lang::RU, page->running ? "sim.btn.pause" : "sim.btn.start"));
        }
    }

    void tooltips_name_the_keys_data() {
        QTest::addColumn<Lang>("lang");
        QTest::newRow("ru") << Lang::RU;
        QTest::newRow("en") << Lang::EN;
        QTest::newRow("cn") << Lang::CN;
    }
    void tooltips_name_the_keys() {
        QFETCH(Lang, lang);
        sim.set_language(lang);
        const QString space = lang == Lang::RU ? "Пробел" : lang == Lang::EN ? "Space" : "空格";
        QVERIFY(page->btn_run->toolTip().contains(space));
        QVERIFY(page->btn_draw->toolTip().contains("Esc"));
        QVERIFY(page->btn_particle_select->toolTip().contains("Esc"));
        QVERIFY(page->btn_toggle_settings_small->toolTip().contains("F11"));
    }

    void tooltips_speak_the_interface_language_data() { tooltips_name_the_keys_data(); }
    void tooltips_speak_the_interface_language() {
        QFETCH(Lang, lang);
        sim.set_language(lang);
        // The display-mode button's tooltip follows its mode through a whole cycle and a
        // change of language; nowhere on the page is a tooltip left in Russian.
        const char* keys[] = {"sim.display_mode.distance.tooltip",
                              "sim.display_mode.projections.tooltip",
                              "sim.display_mode.signed.tooltip"};
        const auto cyrillic = [](const QString& text) {
            return std::any_of(text.begin(), text.end(),
                               [](QChar c) { return c.script() == QChar::Script_Cyrillic; });
        };
        for (int step = 0; step < 3; ++step) {
            const int mode = page->distance_display_mode;
            QCOMPARE(page->btn_switch_display_mode->toolTip(), text_of(lang, keys[mode]));
            QCOMPARE(cyrillic(page->btn_switch_display_mode->toolTip()), lang == Lang::RU);
            if (lang != Lang::RU) {
                for (const QWidget* w : page->findChildren<QWidget*>())
                    QVERIFY2(!cyrillic(w->toolTip()),
                             qPrintable(w->objectName() + ": " + w->toolTip()));
            }
            QTest::mouseClick(page->btn_switch_display_mode, Qt::LeftButton);
        }
        sim.set_language(Lang((int(lang) + 1) % 3));
        QCOMPARE(page->btn_switch_display_mode->toolTip(),
                 text_of(Lang((int(lang) + 1) % 3), keys[page->distance_display_mode]));
    }

    void following_a_pair_repaints_at_the_circles_rate() {
        QTest::mouseClick(page->btn_particle_select, Qt::LeftButton);
        page->selected_particles = {0, 1};
        page->_update_distance_display();
        QVERIFY(page->distance_line() != nullptr);
        page->_last_hist_update = SimulationWidget::now_seconds();
        // A tick that just painted, then ticks within 33 ms of it: no new repaint, but the
        // line follows the pair.
        page->_last_canvas_update = SimulationWidget::now_seconds();
        const long before = page->canvas_anim->repaint_requests();
        for (int i = 0; i < 3; ++i) {
            page->_on_timer();
            const ParticleArray& pos = *page->system->pos;
            QCOMPARE(page->distance_line()->start->coords(), QPointF(pos(0, 0), pos(0, 1)));
            QCOMPARE(page->distance_line()->end->coords(), QPointF(pos(1, 0), pos(1, 1)));
        }
        QCOMPARE(page->canvas_anim->repaint_requests(), before);
        page->_last_canvas_update = 0.0;
        page->_on_timer();
        QCOMPARE(page->canvas_anim->repaint_requests(), before + 1);
    }

    void lists_highlight_visibly_and_controls_have_arrows() {
        for (QComboBox* box : {page->pot_box, page->vessel_box}) {
            QAbstractItemView* view = box->view();
            view->ensurePolished();
            const QPalette pal = view->palette();
            QVERIFY2(pal.color(QPalette::Highlight) != pal.color(QPalette::Base),
                     qPrintable(pal.color(QPalette::Highlight).name()));
            QVERIFY(pal.color(QPalette::HighlightedText) != pal.color(QPalette::Highlight));
        }
        // The arrows the style sheets name are real pictures of a triangle.
        for (bool up : {true, false}) {
            const QImage arrow(arrow_image_path(up));
            QVERIFY(!arrow.isNull());
            const int w = arrow.width();
            const int h = arrow.height();
            // Pointing up: wide at the bottom, a point at the top; down the other way round.
            const int wide_row = up ? h - 1 : 0;
            const int tip_row = up ? 0 : h - 1;
            QVERIFY(qAlpha(arrow.pixel(1, wide_row)) > 0);
            QVERIFY(qAlpha(arrow.pixel(1, tip_row)) == 0);
            QVERIFY(qAlpha(arrow.pixel(w / 2, tip_row)) > 0);
        }
        for (QWidget* w :
             {static_cast<QWidget*>(page->pot_box), static_cast<QWidget*>(page->spin_bins)}) {
            QVERIFY(w->styleSheet().contains(arrow_image_path(false)));
        }
        QVERIFY(page->spin_bins->styleSheet().contains(arrow_image_path(true)));
    }

    // A class screen shows the settings column in part: the wheel over it must scroll it, not
    // change the list or slider that passes under the pointer (a lesson list turned by the
    // wheel opens another experiment). A control the user has clicked still takes the wheel.
    void wheel_scrolls_the_settings_instead_of_changing_them_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("interaction") << QStringLiteral("pot_box");
        QTest::newRow("vessel") << QStringLiteral("vessel_box");
        QTest::newRow("lessons") << QStringLiteral("box_lessons");
        QTest::newRow("N") << QStringLiteral("spin_N");
        QTest::newRow("T") << QStringLiteral("edit_T");
    }
    void wheel_scrolls_the_settings_instead_of_changing_them() {
        QFETCH(QString, control);
        page->resize(1024, 600);
        QApplication::processEvents();
        QWidget* target = nullptr;
        if (control == QLatin1String("pot_box")) target = page->pot_box;
        if (control == QLatin1String("vessel_box")) target = page->vessel_box;
        if (control == QLatin1String("box_lessons")) target = page->box_lessons;
        if (control == QLatin1String("spin_N")) target = page->spin_N;
        if (control == QLatin1String("edit_T")) target = page->edit_T;
        QVERIFY(target != nullptr);
        // Every change the control makes, whatever the page then does with it (a lesson that
        // cannot be opened puts its list back).
        std::unique_ptr<QSignalSpy> changes;
        if (auto* c = qobject_cast<QComboBox*>(target))
            changes = std::make_unique<QSignalSpy>(c, &QComboBox::currentIndexChanged);
        else
            changes = std::make_unique<QSignalSpy>(qobject_cast<QSlider*>(target),
                                                   &QSlider::valueChanged);
        QScrollBar* bar = page->scroll_settings->verticalScrollBar();
        QVERIFY2(bar->maximum() > 0, "the column must need a scroll at this size");
        const auto turn = [target](int delta) {
            const QPointF at(target->width() / 2.0, target->height() / 2.0);
            QWheelEvent wheel(at, target->mapToGlobal(at), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(target, &wheel);
        };

        bar->setValue(0);
        turn(-120);  // towards the column's foot
        QVERIFY(bar->value() > 0);
        const int scrolled = bar->value();
        turn(120);
        QVERIFY(bar->value() < scrolled);
        QCOMPARE(changes->count(), 0);

        // Clicked, it has the focus and the wheel adjusts it (either way once, so a control at
        // one end of its range moves too).
        page->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(page));
        target->setFocus(Qt::MouseFocusReason);
        QVERIFY(target->hasFocus());
        turn(-120);
        turn(120);
        QVERIFY(changes->count() > 0);
    }

    void settings_labels_have_no_border_of_their_own() {
        // The panel's right border belongs to the panel; a label drawing it shows a grey
        // stripe at its own right edge.
        QLabel* name = page->findChild<QLabel*>(QStringLiteral("lbl_N"));
        QVERIFY(name != nullptr);
        const QImage img = name->grab().toImage();
        int grey = 0;
        for (int y = 0; y < img.height(); ++y) {
            if (QColor(img.pixel(img.width() - 1, y)) == QColor("#dddddd")) ++grey;
        }
        QCOMPARE(grey, 0);
    }

    void bars_are_filled_without_gaps() {
        // All particles at one place but two: the x histogram has tall neighbouring bars.
        page->spin_N->setValue(100);
        ParticleArray& pos = *page->system->pos;
        for (Eigen::Index i = 0; i < pos.rows(); ++i) {
            pos(i, 0) = -90.0 + 180.0 * double(i) / double(pos.rows() - 1);
            pos(i, 1) = 0.0;
        }
        page->_reset_hist_data();
        page->_update_histograms();
        page->canvas_hist->replot();
        const QImage img = page->canvas_hist->toPixmap().toImage();
        // Along a row through the middle of the x bars, nothing between the first and the
        // last bar's pixel is the white of the canvas or the grey of the area.
        QCPAxisRect* r = page->hist_panel->ax_histx;
        QCPAxis* y = r->axis(QCPAxis::atLeft);
        const int row = qRound(y->coordToPixel(y->range().lower + y->range().size() * 0.3));
        QCPBars* bars = page->hist_panel->bars_x;
        QCPAxis* x = r->axis(QCPAxis::atBottom);
        const double half = bars->width() / 2.0;
        const int from = qCeil(x->coordToPixel(bars->data()->constBegin()->key - half)) + 1;
        const int to = qFloor(x->coordToPixel((bars->data()->constEnd() - 1)->key + half)) - 1;
        QVERIFY(to > from + 20);
        const QColor background = r->backgroundBrush().color();
        QStringList gaps;
        for (int px = from; px <= to; ++px) {
            const QColor c(img.pixel(px, row));
            if (c == background || c == QColor(Qt::white)) gaps << QString::number(px);
        }
        QVERIFY2(gaps.isEmpty(), qPrintable(gaps.join(QLatin1Char(','))));
    }
};

// The toolkit's own texts follow the interface language, with the language cycle.
class TestToolkitTexts : public QObject {
    Q_OBJECT
  private slots:
    void standard_buttons_speak_the_interface_language() {
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        MainWindow w;
        const QString ru = cancel();
        QCOMPARE(ru, QStringLiteral("Отмена"));
        w.toggle_language();  // English: the toolkit's own words
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        w.toggle_language();  // Chinese
        const QString cn = cancel();
        QCOMPARE(cn, QStringLiteral("取消"));
        // A message box made now carries that text on its button.
        QMessageBox box(QMessageBox::Warning, QStringLiteral("t"), QStringLiteral("x"),
                        QMessageBox::Cancel);
        QCOMPARE(box.button(QMessageBox::Cancel)->text(), cn);
        w.toggle_language();  // back to Russian
        QCOMPARE(cancel(), ru);
    }

    void f11_leaves_and_reenters_full_screen() {
        MainWindow w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.isFullScreen());
        QTest::keyClick(&w, Qt::Key_F11);
        QVERIFY(!w.isFullScreen());
        QTest::keyClick(&w, Qt::Key_F11);
        QVERIFY(w.isFullScreen());
    }
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    int status = 0;
    {
        TestPageFeedback t;
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestToolkitTexts t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}

#include "tst_page_feedback.moc"
