/*
 * Drives a real simulation page from test code. make() must come first, since the other members
 * use the page without checking it. Scene clicks go from data coordinates to a canvas pixel and
 * then to a simulated mouse click, while timed refreshes call the page's timer handler directly.
 */
#include "sim_page.h"

#include <qcustomplot.h>

#include <QTest>
#include <QTimer>

#include "gui/widgets/simulation.h"

namespace statphys {

SimulationWidget* SimPage::make() {
    lang = Lang::RU;
    // The callback holds this object's address, so the SimPage must stay in place while the page
    // lives.
    page = std::make_unique<SimulationWidget>(
        nullptr, [] {}, [this] { return lang; });
    page->timer->stop();
    page->resize(1600, 1000);
    page->show();
    // On a timeout the caller gets null, though the page still exists and is owned here.
    if (!QTest::qWaitForWindowExposed(page.get())) return nullptr;
    // Lay the canvas out now, so that data and pixel coordinates correspond.
    page->canvas_anim->replot();
    return page.get();
}

void SimPage::destroy() {
    page.reset();
}

void SimPage::set_language(Lang l) {
    lang = l;
    page->update_language(l);
}

QPoint SimPage::pixel_of(double x, double y) const {
    // Replotting first brings the axis rectangle up to date, which coordToPixel depends on.
    page->canvas_anim->replot();
    return QPoint(qRound(page->canvas_anim->xAxis->coordToPixel(x)),
                  qRound(page->canvas_anim->yAxis->coordToPixel(y)));
}

void SimPage::click_scene(double x, double y, Qt::MouseButton button) const {
    click_scene_pixel(pixel_of(x, y), button);
}

void SimPage::click_scene_pixel(QPoint pixel, Qt::MouseButton button) const {
    QTest::mouseClick(page->canvas_anim, button, Qt::NoModifier, pixel);
}

void SimPage::timed_refreshes(int count) const {
    for (int i = 0; i < count; ++i) {
        page->_last_hist_update = 0.0;
        page->_on_timer();
    }
}

QString text_of(Lang lang, const char* key) {
    return QString::fromUtf8(tr(lang, key));
}

}  // namespace statphys
