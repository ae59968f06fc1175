// A simulation page for tests: shown at a fixed size with its layout done, its clock stopped
// so that the test decides when a tick happens, and the language under the test's control.
#pragma once

#include <QPoint>
#include <QString>
#include <memory>

#include "config/strings.h"

namespace statphys {

class SimulationWidget;

struct SimPage {
    Lang lang = Lang::RU;
    std::unique_ptr<SimulationWidget> page;

    // Builds and shows a fresh page; stops its clock.
    SimulationWidget* make();
    void destroy();

    // Sets the language the page's callback returns, then tells the page, as the main window
    // does.
    void set_language(Lang l);

    // The pixel of the animation canvas that shows data point (x, y), through the canvas's own
    // axes.
    QPoint pixel_of(double x, double y) const;
    // A press (and release) of `button` on the animation canvas at data point (x, y).
    void click_scene(double x, double y, Qt::MouseButton button = Qt::LeftButton) const;
    void click_scene_pixel(QPoint pixel, Qt::MouseButton button = Qt::LeftButton) const;

    // Refreshes the histograms `count` times through the clock: a running tick with the last
    // refresh time put back to 0.
    void timed_refreshes(int count) const;
};

// Text of the string table as a QString.
QString text_of(Lang lang, const char* key);

}  // namespace statphys
