// The window on the screens of classrooms: laptops and projectors from 1024×768 to 2560×1440,
// in all three languages. The offscreen platform is given one virtual screen of each size; the
// main window goes full-screen on each in turn, as it does at start-up, and every page is then
// read through the widget tree: the window fits its screen, the settings panel needs no
// sideways scrolling, every text fits its widget, every plot keeps its axes, tick numbers
// and titles inside its canvas, and no two tick numbers of an axis run into each other.
#include <qcustomplot.h>

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyleOptionComboBox>
#include <QTemporaryDir>
#include <QtTest>

#include "config/strings.h"
#include "gui/app_setup.h"
#include "gui/main_window.h"
#include "gui/resources.h"
#include "gui/widgets/authors.h"
#include "gui/widgets/custom_widgets.h"
#include "gui/widgets/energy_view.h"
#include "gui/widgets/histogram_panel.h"
#include "gui/widgets/main_menu.h"
#include "gui/widgets/pressure_view.h"
#include "gui/widgets/reference_overlay.h"
#include "gui/widgets/simulation.h"

Q_DECLARE_METATYPE(statphys::Lang)

using namespace statphys;

namespace {

// The screens the window is tried on, side by side on one virtual desktop.
const QList<QSize> SCREEN_SIZES{{1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}, {2560, 1440}};

QScreen* screen_of_size(QSize size) {
    for (QScreen* s : QGuiApplication::screens()) {
        if (s->geometry().size() == size) return s;
    }
    return nullptr;
}

// Shows `w` over the whole of `screen`. (The offscreen platform puts every full-screen window
// on its first screen, so the window is given the screen's geometry instead.)
void show_on(QWidget& w, QScreen* screen) {
    w.setWindowState(Qt::WindowNoState);
    w.setScreen(screen);
    w.setGeometry(screen->geometry());
    w.show();
    // As a window manager gives a full-screen window its screen once the window has taken
    // the sizes it has there.
    QApplication::processEvents();
    w.setGeometry(screen->geometry());
}

// The page's three columns: width (least width) each.
QString column_widths(SimulationWidget* sim) {
    QString out;
    for (QWidget* c : {static_cast<QWidget*>(sim->scroll_settings), sim->anim_column,
                       static_cast<QWidget*>(sim->hist_panel)})
        out += QStringLiteral("%1 (%2) ").arg(c->width()).arg(c->minimumSizeHint().width());
    return out;
}

// Texts that do not fit the widget that shows them, each named with its widget.
QStringList cut_texts(QWidget* root) {
    QStringList cut;
    const auto name = [](QWidget* w, const QString& text) {
        return QStringLiteral("%1 '%2' (%3x%4)")
            .arg(w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                           : w->objectName(),
                 text)
            .arg(w->width())
            .arg(w->height());
    };
    for (QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible()) continue;
        if (auto* label = qobject_cast<QLabel*>(w)) {
            if (label->text().isEmpty()) continue;
            const QRect r = label->contentsRect();
            if (label->wordWrap()) {
                if (label->heightForWidth(label->width()) > label->height())
                    cut << name(label, label->text());
            } else {
                const QFontMetrics fm = label->fontMetrics();
                if (fm.horizontalAdvance(label->text()) > r.width() || fm.height() > r.height())
                    cut << name(label, label->text());
            }
        } else if (auto* button = qobject_cast<QAbstractButton*>(w)) {
            // The size hint is the text with the style's padding around it.
            if (!button->text().isEmpty() && (button->sizeHint().width() > button->width() ||
                                              button->sizeHint().height() > button->height()))
                cut << name(button, button->text());
        } else if (auto* box = qobject_cast<QComboBox*>(w)) {
            QStyleOptionComboBox opt;
            opt.initFrom(box);
            opt.editable = false;
            const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt,
                                                             QStyle::SC_ComboBoxEditField, box);
            for (int i = 0; i < box->count(); ++i) {
                if (box->fontMetrics().horizontalAdvance(box->itemText(i)) > field.width())
                    cut << name(box, box->itemText(i));
            }
        }
    }
    return cut;
}

// Width taken by an axis beside its plotting area: ticks, tick numbers and the axis label.
int axis_extent(QCPAxis* axis, bool across) {
    if (!axis->visible()) return 0;
    int extent = axis->tickLengthOut() + axis->offset();
    if (axis->tickLabels()) {
        const QFontMetrics fm(axis->tickLabelFont());
        int widest = 0;
        for (const QString& t : axis->tickVectorLabels())
            widest = std::max(widest, across ? fm.height() : fm.horizontalAdvance(t));
        extent += axis->tickLabelPadding() + widest;
    }
    if (!axis->label().isEmpty()) {
        extent += axis->labelPadding() + QFontMetrics(axis->labelFont()).height();
    }
    return extent;
}

// What of the plot falls outside its canvas or onto its neighbour: axes (with their ticks,
// numbers and labels) and the titles above them.
QStringList plot_overflows(QCustomPlot* plot, const QList<QCPAxisRect*>& areas,
                           const QList<QCPItemText*>& titles) {
    QStringList out;
    plot->replot();
    const QRect canvas = plot->rect();
    int below_previous = 0;  // the lowest pixel the area above uses
    for (int k = 0; k < areas.size(); ++k) {
        QCPAxisRect* r = areas[k];
        const QRect area = r->rect();
        const int left = area.left() - axis_extent(r->axis(QCPAxis::atLeft), false);
        const int bottom = area.bottom() + axis_extent(r->axis(QCPAxis::atBottom), true);
        if (left < canvas.left())
            out << QStringLiteral("area %1: y numbers leave the canvas").arg(k);
        if (area.right() > canvas.right()) out << QStringLiteral("area %1: right edge").arg(k);
        if (bottom > canvas.bottom()) out << QStringLiteral("area %1: x numbers leave").arg(k);
        int top = area.top();
        if (k < titles.size() && !titles[k]->text().isEmpty()) {
            const QFontMetrics fm(titles[k]->font());
            top = area.top() - titles[k]->padding().bottom() - fm.height();
            // Centred over its area.
            const int half = fm.horizontalAdvance(titles[k]->text()) / 2;
            const int centre = area.center().x();
            if (centre - half < canvas.left() || centre + half > canvas.right())
                out << QStringLiteral("area %1: title '%2' leaves the canvas")
                           .arg(k)
                           .arg(titles[k]->text());
        }
        if (top < below_previous)
            out << QStringLiteral("area %1: its title or top reaches into the area above (%2 < %3)")
                       .arg(k)
                       .arg(top)
                       .arg(below_previous);
        below_previous = bottom;
    }
    return out;
}

// Tick numbers of one axis that run into each other, as the plot last drew them: each pair
// named with its plot, area and axis.
QStringList crowded_ticks(const QString& plot_name, QCustomPlot* plot) {
    QStringList out;
    const QList<QCPAxisRect*> areas = plot->axisRects();
    for (int k = 0; k < areas.size(); ++k) {
        for (QCPAxis* axis : areas[k]->axes()) {
            if (!axis->visible() || !axis->tickLabels()) continue;
            const QFontMetrics fm(axis->tickLabelFont());
            const bool across = axis->orientation() == Qt::Horizontal;
            const QVector<double> ticks = axis->tickVector();
            const QVector<QString> labels = axis->tickVectorLabels();
            std::vector<std::pair<double, int>> at;  // pixel along the axis, tick index
            for (int i = 0; i < ticks.size(); ++i) {
                if (axis->range().contains(ticks[i]))
                    at.emplace_back(axis->coordToPixel(ticks[i]), i);
            }
            std::sort(at.begin(), at.end());
            for (std::size_t j = 1; j < at.size(); ++j) {
                const QString a = labels.value(at[j - 1].second);
                const QString b = labels.value(at[j].second);
                const double room = across ? 0.5 * (fm.horizontalAdvance(a) + fm.horizontalAdvance(b))
                                           : fm.height();
                if (at[j].first - at[j - 1].first < room)
                    out << QStringLiteral("%1 area %2 %3: '%4' and '%5' %6 px apart, need %7")
                               .arg(plot_name)
                               .arg(k)
                               .arg(across ? "x" : "y")
                               .arg(a, b)
                               .arg(at[j].first - at[j - 1].first)
                               .arg(room);
            }
        }
    }
    return out;
}

// The box a text item takes on the canvas, placed by its alignment: its text and padding
// (which a readout fills with its background), or its text alone.
QRectF text_box(const QCPItemText* t, bool with_padding = true) {
    const QMargins pad = t->padding();
    const QSizeF size = QSizeF(QFontMetrics(t->font())
                                   .boundingRect(QRect(0, 0, 100000, 100000), Qt::AlignLeft,
                                                 t->text())
                                   .size()) +
                        QSizeF(pad.left() + pad.right(), pad.top() + pad.bottom());
    const QPointF at = t->position->pixelPosition();
    const Qt::Alignment a = t->positionAlignment();
    const double x = a & Qt::AlignHCenter ? at.x() - size.width() / 2
                     : a & Qt::AlignRight ? at.x() - size.width()
                                          : at.x();
    const double y = a & Qt::AlignVCenter ? at.y() - size.height() / 2
                     : a & Qt::AlignBottom ? at.y() - size.height()
                                           : at.y();
    const QRectF box(QPointF(x, y), size);
    return with_padding ? box : box.adjusted(pad.left(), pad.top(), -pad.right(), -pad.bottom());
}

// Readouts and legends of the histograms that lie over a plotting area (and so over its bars
// or the law's line), over a title, over each other, or outside the canvas.
QStringList misplaced_readouts(HistogramPanel* panel) {
    QStringList out;
    const QRectF canvas = panel->canvas_hist->rect();
    const std::array<QCPAxisRect*, 3> areas{panel->ax_histx, panel->ax_histy, panel->ax_histd};
    const std::array<QCPItemText*, 3> titles{panel->title_x, panel->title_y, panel->title_d};
    for (int k = 0; k < 3; ++k) {
        QList<std::pair<QString, QRectF>> boxes;
        QCPItemText* readout = panel->reference->readout_item(k);
        if (readout->visible() && !readout->text().isEmpty())
            boxes.append({QStringLiteral("readout '%1'").arg(readout->text()), text_box(readout)});
        QCPLegend* legend = panel->reference->legend(k);
        if (legend->visible() && legend->itemCount() > 0)
            boxes.append({QStringLiteral("legend"), QRectF(legend->outerRect())});
        for (const auto& [what, box] : boxes) {
            const QString where = QStringLiteral("area %1 %2 (%3,%4 %5x%6)")
                                      .arg(k)
                                      .arg(what)
                                      .arg(box.x())
                                      .arg(box.y())
                                      .arg(box.width())
                                      .arg(box.height());
            if (!canvas.contains(box)) out << where + QStringLiteral(" leaves the canvas");
            for (int j = 0; j < 3; ++j) {
                // The frame line of an area may touch a strip; its inside may not.
                if (box.intersects(QRectF(areas[j]->rect()).adjusted(1, 1, -1, -1)))
                    out << where + QStringLiteral(" covers plotting area %1").arg(j);
                if (!titles[j]->text().isEmpty() && box.intersects(text_box(titles[j], false)))
                    out << where + QStringLiteral(" covers title %1").arg(j);
            }
        }
        if (boxes.size() == 2 && boxes[0].second.intersects(boxes[1].second))
            out << QStringLiteral("area %1: readout and legend overlap").arg(k);
    }
    return out;
}

// Paints `plot` as the event loop would: a replot, and any replot it asks for after it.
void settle(QCustomPlot* plot) {
    plot->replot();
    QApplication::processEvents();
    plot->replot();
}

// The window on a screen of `size`, in the language `presses` of the flag give (0 ru, 1 en,
// 2 cn), showing the simulation page laid out; false if it was never shown.
bool show_page(MainWindow& w, QSize size, int presses) {
    for (int i = 0; i < presses; ++i) w.toggle_language();
    show_on(w, screen_of_size(size));
    if (!QTest::qWaitForWindowExposed(&w)) return false;
    w.stack->setCurrentWidget(w.sim);
    QApplication::processEvents();
    return true;
}

}  // namespace

class TestScreenFit : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() {
        const double factor = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                                  ? qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()
                                  : 1.0;
        QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), factor);
        for (QSize s : SCREEN_SIZES) {
            QVERIFY2(screen_of_size(s) != nullptr,
                     qPrintable(QStringLiteral("no %1x%2 screen").arg(s.width()).arg(s.height())));
        }
    }

    void every_page_fits_the_screen_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("presses");  // of the language cycle: 0 ru, 1 en, 2 cn
        for (QSize s : SCREEN_SIZES) {
            for (int presses = 0; presses < 3; ++presses) {
                const char* lang = presses == 0 ? "ru" : presses == 1 ? "en" : "cn";
                QTest::addRow("%dx%d %s", s.width(), s.height(), lang) << s << presses;
            }
        }
    }

    void every_page_fits_the_screen() {
        QFETCH(QSize, size);
        QFETCH(int, presses);
        QScreen* screen = screen_of_size(size);
        MainWindow w;
        for (int i = 0; i < presses; ++i) w.toggle_language();
        show_on(w, screen);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const auto sizes = [&] {
            QString out = QStringLiteral("window %1x%2, least %3x%4; pages ")
                              .arg(w.width())
                              .arg(w.height())
                              .arg(w.minimumSizeHint().width())
                              .arg(w.minimumSizeHint().height());
            for (QWidget* p : {static_cast<QWidget*>(w.menu), static_cast<QWidget*>(w.sim),
                               static_cast<QWidget*>(w.authors)}) {
                const QSize m = p->minimumSizeHint();
                out += QStringLiteral("%1x%2 ").arg(m.width()).arg(m.height());
            }
            const SimulationWidget* s = w.sim;
            out += QStringLiteral(
                       "| settings %1 scene %2x%3 hist %4x%5 column %6x%7 histcol %8x%9 scale %10")
                       .arg(s->scroll_settings->minimumWidth())
                       .arg(s->canvas_anim->minimumWidth())
                       .arg(s->canvas_anim->minimumHeight())
                       .arg(s->canvas_hist->minimumWidth())
                       .arg(s->canvas_hist->minimumHeight())
                       .arg(s->anim_column->minimumSizeHint().width())
                       .arg(s->anim_column->minimumSizeHint().height())
                       .arg(s->hist_panel->minimumSizeHint().width())
                       .arg(s->hist_panel->minimumSizeHint().height())
                       .arg(s->font_scale);
            return out;
        };
        // The window takes the screen, and no more than it (the message gives the panes'
        // minimum sizes when it does not).
        QTRY_VERIFY2(w.geometry().size() == screen->geometry().size(), qPrintable(sizes()));
        QVERIFY(w.minimumSizeHint().width() <= size.width());
        QVERIFY(w.minimumSizeHint().height() <= size.height());

        for (int page = 0; page < 3; ++page) {
            w.stack->setCurrentIndex(page);
            QApplication::processEvents();
            QCOMPARE(w.size(), size);
            const QStringList cut = cut_texts(w.stack->currentWidget());
            QVERIFY2(cut.isEmpty(), qPrintable(QStringLiteral("page %1: ").arg(page) +
                                               cut.join(QStringLiteral("; "))));
        }

        SimulationWidget* sim = w.sim;
        w.stack->setCurrentWidget(sim);
        QApplication::processEvents();
        QCOMPARE(sim->scroll_settings->horizontalScrollBar()->maximum(), 0);
        // The panel's rows lie inside its visible width.
        QVERIFY(sim->settings_panel->width() <= sim->scroll_settings->viewport()->width());

        // Where the screen is as large as the written minimum sizes, they hold.
        if (size.width() >= 1920 && size.height() >= 1080) {
            QVERIFY(sim->scroll_settings->width() >= 300);
            QVERIFY(sim->canvas_anim->width() >= 650 && sim->canvas_anim->height() >= 650);
            QVERIFY(sim->canvas_hist->width() >= 400 && sim->canvas_hist->height() >= 600);
        }

        // Histograms with their labels and titles, in each display mode.
        sim->_reset_data();
        for (int mode = 0; mode < 3; ++mode) {
            const QStringList over = plot_overflows(
                sim->canvas_hist,
                {sim->hist_panel->ax_histx, sim->hist_panel->ax_histy, sim->hist_panel->ax_histd},
                {sim->hist_panel->title_x, sim->hist_panel->title_y, sim->hist_panel->title_d});
            QVERIFY2(over.isEmpty(), qPrintable(QStringLiteral("mode %1: ").arg(mode) +
                                                over.join(QStringLiteral("; "))));
            settle(sim->canvas_hist);
            const QStringList crowded =
                crowded_ticks(QStringLiteral("histograms, mode %1").arg(mode), sim->canvas_hist);
            QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join(QStringLiteral("; "))));
            sim->_switch_display_mode();
        }
        // The ideal-gas lines on: readouts and legends in the strips over the areas, in
        // every mode.
        QTest::mouseClick(sim->btn_reference, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(sim->reference_laws != nullptr, 10000);
        for (int mode = 0; mode < 3; ++mode) {
            sim->_reset_data();
            settle(sim->canvas_hist);
            const QStringList misplaced = misplaced_readouts(sim->hist_panel);
            QVERIFY2(misplaced.isEmpty(), qPrintable(QStringLiteral("mode %1: ").arg(mode) +
                                                     misplaced.join(QStringLiteral("; "))));
            const QStringList over = plot_overflows(
                sim->canvas_hist,
                {sim->hist_panel->ax_histx, sim->hist_panel->ax_histy, sim->hist_panel->ax_histd},
                {sim->hist_panel->title_x, sim->hist_panel->title_y, sim->hist_panel->title_d});
            QVERIFY2(over.isEmpty(), qPrintable(QStringLiteral("lines on, mode %1: ").arg(mode) +
                                                over.join(QStringLiteral("; "))));
            sim->_switch_display_mode();
        }
        QTest::mouseClick(sim->btn_reference, Qt::LeftButton);

        // The speed and temperature view, with a temperature series of some length.
        QTest::mouseClick(sim->btn_energy_view, Qt::LeftButton);
        QVERIFY(sim->energy_view);
        for (int i = 0; i < 40; ++i) {
            for (int k = 0; k < 25; ++k) sim->system->integrate();
            sim->_sample_energy();
        }
        sim->_draw_energy_view();
        QApplication::processEvents();
        QCustomPlot* energy = sim->hist_panel->energy_view->canvas_energy;
        settle(energy);
        const QStringList crowded = crowded_ticks(QStringLiteral("speeds and T(t)"), energy);
        QVERIFY2(crowded.isEmpty(), qPrintable(crowded.join(QStringLiteral("; "))));
        QTest::mouseClick(sim->btn_energy_view, Qt::LeftButton);

        // The scene: its area and title inside the canvas, one unit as long across as up.
        SimScene* scene = sim->canvas_anim;
        scene->replot();
        const QRect area = scene->ax_anim()->rect();
        QVERIFY(scene->rect().contains(area));
        QVERIFY(scene->rect().contains(scene->title()->outerRect()));
        const double px_x = area.width() / scene->xAxis->range().size();
        const double px_y = area.height() / scene->yAxis->range().size();
        QVERIFY2(std::abs(px_x - px_y) * scene->xAxis->range().size() <= 1.5,
                 qPrintable(QStringLiteral("%1 vs %2 px per unit").arg(px_x).arg(px_y)));
    }

    // The speed and temperature view with the walls holding T: its three plots (speeds, T(t),
    // the walls' P) each keep a plotting area one can read, every legend lies inside its
    // canvas, and no button over the view covers a legend or a status text.
    void speed_view_plots_keep_their_room_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("presses");
        for (QSize s : {QSize(1024, 768), QSize(1366, 768), QSize(1920, 1080)}) {
            for (int presses = 0; presses < 3; ++presses) {
                const char* lang = presses == 0 ? "ru" : presses == 1 ? "en" : "cn";
                QTest::addRow("%dx%d %s", s.width(), s.height(), lang) << s << presses;
            }
        }
    }

    void speed_view_plots_keep_their_room() {
        QFETCH(QSize, size);
        QFETCH(int, presses);
        MainWindow w;
        QVERIFY(show_page(w, size, presses));
        SimulationWidget* sim = w.sim;
        QTest::mouseClick(sim->check_thermostat, Qt::LeftButton);
        QVERIFY(sim->check_thermostat->isChecked());
        QApplication::processEvents();
        QTest::mouseClick(sim->btn_energy_view, Qt::LeftButton);
        for (int i = 0; i < 40; ++i) {
            for (int k = 0; k < 25; ++k) sim->system->integrate();
            sim->_sample_energy();
            sim->_sample_pressure();
        }
        sim->_draw_energy_view();
        sim->_draw_pressure_view();
        QApplication::processEvents();
        EnergyView* energy = sim->hist_panel->energy_view;
        PressureView* pressure = sim->hist_panel->pressure_view;
        settle(energy->canvas_energy);
        settle(pressure->canvas_pressure);

        // Below 1080 rows a plot of 60 px is the least that shows its points apart.
        const int least = 60;
        const QList<std::pair<const char*, QCPAxisRect*>> areas{
            {"speeds", energy->ax_speeds},
            {"T(t)", energy->ax_temperature},
            {"pressure", pressure->ax_pressure}};
        QStringList faults;
        for (const auto& [name, area] : areas) {
            if (area->rect().height() < least)
                faults << QStringLiteral("%1: plotting area %2 px high (canvases %3 and %4)")
                              .arg(QLatin1String(name))
                              .arg(area->rect().height())
                              .arg(energy->canvas_energy->height())
                              .arg(pressure->canvas_pressure->height());
        }

        struct Box {
            QString what;
            QRectF rect;
        };
        const auto legends_and_texts = [](std::initializer_list<QCPLegend*> ls,
                                          std::initializer_list<QCPItemText*> ts) {
            QList<Box> out;
            for (QCPLegend* l : ls) {
                if (l->visible() && l->itemCount() > 0)
                    out.append({QStringLiteral("legend"), QRectF(l->outerRect())});
            }
            for (QCPItemText* t : ts) {
                if (t->visible() && !t->text().isEmpty())
                    out.append({QStringLiteral("text '%1'").arg(t->text()), text_box(t)});
            }
            return out;
        };
        const QList<std::pair<QCustomPlot*, QList<Box>>> canvases{
            {energy->canvas_energy,
             legends_and_texts({energy->legend_speeds, energy->legend_energy},
                               {energy->fit_status})},
            {pressure->canvas_pressure, legends_and_texts({pressure->legend}, {pressure->status})}};
        // The walls hold T, so the speeds' legend has both laws.
        QCOMPARE(energy->legend_speeds->itemCount(), 2);
        for (const auto& [plot, boxes] : canvases) {
            for (const Box& b : boxes) {
                if (b.what == QLatin1String("legend") && !QRectF(plot->rect()).contains(b.rect))
                    faults << QStringLiteral("%1 leaves its canvas").arg(b.what);
                for (QPushButton* btn : plot->findChildren<QPushButton*>()) {
                    if (btn->isVisible() && QRectF(btn->geometry()).intersects(b.rect))
                        faults << QStringLiteral("%1 covers %2").arg(btn->objectName(), b.what);
                }
            }
        }
        // The legend of P stays off its points and its Z.
        const QRect inside = pressure->ax_pressure->rect().adjusted(1, 1, -1, -1);
        if (pressure->legend->outerRect().intersects(inside))
            faults << QStringLiteral("the pressure's legend lies over its plot");
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // The notes in the view's plots (Haff's τ with its error and the losses, the pressure's
    // count of time) stay inside their plot at every size and language, the walls off so
    // that the gas cools and Haff's law is fitted.
    void corner_notes_fit_their_plot_data() { speed_view_plots_keep_their_room_data(); }
    void corner_notes_fit_their_plot() {
        QFETCH(QSize, size);
        QFETCH(int, presses);
        MainWindow w;
        QVERIFY(show_page(w, size, presses));
        SimulationWidget* sim = w.sim;
        QTest::mouseClick(sim->btn_energy_view, Qt::LeftButton);
        EnergyView* energy = sim->hist_panel->energy_view;
        PressureView* pressure = sim->hist_panel->pressure_view;
        QStringList faults;
        // Early (the pressure still counting its first span of time), then with a fit.
        for (int round = 0; round < 2; ++round) {
            for (int i = 0; i < (round == 0 ? 12 : 200); ++i) {
                for (int k = 0; k < 25; ++k) sim->system->integrate();
                sim->_sample_energy();
                sim->_sample_pressure();
            }
            sim->_draw_energy_view();
            sim->_draw_pressure_view();
            QApplication::processEvents();
            settle(energy->canvas_energy);
            settle(pressure->canvas_pressure);
            // Drawn once more: a note fits itself to the plot as the last drawing laid it out.
            energy->canvas_energy->replot();
            pressure->canvas_pressure->replot();
            for (QCPItemText* note : {energy->fit_status, pressure->status}) {
                if (!note->visible() || note->text().isEmpty()) continue;
                const QRectF plot = QRectF(note->clipAxisRect()->rect()).adjusted(-1, -1, 1, 1);
                const QRectF box = text_box(note);
                if (!plot.contains(box))
                    faults << QStringLiteral("'%1' (%2 px wide, %3 pt) out of its plot (%4 px)")
                                  .arg(note->text())
                                  .arg(box.width())
                                  .arg(note->font().pointSizeF())
                                  .arg(plot.width());
            }
        }
        QVERIFY(energy->fit_status->visible());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
    }

    // Button texts change with the state and the language; the buttons stay where they are.
    void top_bar_buttons_keep_their_places_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("1366x768") << QSize(1366, 768);
        QTest::newRow("1920x1080") << QSize(1920, 1080);
    }
    void top_bar_buttons_keep_their_places() {
        QFETCH(QSize, size);
        MainWindow w;
        show_on(w, screen_of_size(size));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.show_sim();
        SimulationWidget* sim = w.sim;
        const QList<QPushButton*> bar{
            sim->btn_toggle_settings_small, sim->btn_draw, sim->btn_clear,
            sim->btn_particle_select,       sim->btn_run,  sim->btn_reset_data};
        QApplication::processEvents();
        QList<QRect> before;
        for (QPushButton* b : bar) before << b->geometry();
        for (int step = 0; step < 6; ++step) {
            if (step % 2 == 0) {
                sim->_toggle_particle_selection();
                sim->_toggle_run();
            } else {
                w.toggle_language();
            }
            QApplication::processEvents();
            for (int i = 0; i < bar.size(); ++i) {
                QVERIFY2(bar[i]->geometry() == before[i],
                         qPrintable(QStringLiteral("step %1, button %2 '%3': (%4,%5) %6x%7, was "
                                                   "(%8,%9) %10x%11; columns %12")
                                        .arg(step)
                                        .arg(i)
                                        .arg(bar[i]->text())
                                        .arg(bar[i]->x())
                                        .arg(bar[i]->y())
                                        .arg(bar[i]->width())
                                        .arg(bar[i]->height())
                                        .arg(before[i].x())
                                        .arg(before[i].y())
                                        .arg(before[i].width())
                                        .arg(before[i].height())
                                        .arg(column_widths(sim))));
                QVERIFY2(bar[i]->sizeHint().width() <= bar[i]->width(), qPrintable(bar[i]->text()));
            }
        }
    }

    // Back to the menu stays in reach with the settings column hidden.
    void back_stays_reachable_with_the_settings_hidden() {
        MainWindow w;
        show_on(w, screen_of_size({1024, 768}));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.show_sim();
        QTest::mouseClick(w.sim->btn_toggle_settings_small, Qt::LeftButton);
        QVERIFY(w.sim->scroll_settings->isHidden());
        // The panel's Back went with the panel; the top bar's stands in for it.
        QVERIFY(w.sim->btn_back_top->isVisible());
        QTest::mouseClick(w.sim->btn_back_top, Qt::LeftButton);
        QCOMPARE(w.stack->currentWidget(), static_cast<QWidget*>(w.menu));
    }
};

// The virtual screens must exist before the application does: the offscreen platform reads
// them from a file named on its command line.
int main(int argc, char** argv) {
    // Run with QT_SCALE_FACTOR=2 (as on a 4K panel at 200 %), the screens have twice as many
    // device pixels each way, so that the window sees the same sizes in logical pixels, now
    // drawn at a device pixel ratio of 2.
    bool scale_ok = false;
    const int factor = std::max(1, qEnvironmentVariableIntValue("QT_SCALE_FACTOR", &scale_ok));
    QTemporaryDir dir;
    const QString config = dir.filePath(QStringLiteral("screens.json"));
    {
        QFile f(config);
        if (!f.open(QIODevice::WriteOnly)) return 1;
        QByteArray json = "{\"screens\": [";
        int x = 0;
        for (int i = 0; i < SCREEN_SIZES.size(); ++i) {
            const QSize s = SCREEN_SIZES[i];
            json += QStringLiteral(
                        "%1{\"name\": \"screen%2\", \"x\": %3, \"y\": 0, \"width\": %4, "
                        "\"height\": %5, \"logicalDpi\": 96, \"logicalBaseDpi\": 96}")
                        .arg(i == 0 ? "" : ", ")
                        .arg(i)
                        .arg(x)
                        .arg(s.width() * factor)
                        .arg(s.height() * factor)
                        .toUtf8();
            x += s.width() * factor;
        }
        json += "]}";
        f.write(json);
    }
    qputenv("QT_QPA_PLATFORM", ("offscreen:configfile=" + config).toUtf8());
    QApplication app(argc, argv);
    setup_application(app);
    // The program's own logos, flags and photographs: their sizes are part of the fit.
    set_resource_root(QStringLiteral(STATPHYS_SOURCE_DIR "/resources"));
    TestScreenFit test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_screen_fit.moc"
