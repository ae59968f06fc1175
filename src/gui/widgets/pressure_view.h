// The wall pressure over simulated time, under the speed and temperature view: the pressure
// the walls measured in each batch of the gauge, and beside it the ideal gas's N·T_kin/A_c at
// the same batches' temperature, so that a gas of discs sits above its line and an attracting
// one below.
#pragma once

#include <QWidget>
#include <span>

#include "config/strings.h"
#include "stats/pressure_gauge.h"

class QCustomPlot;
class QCPAxisRect;
class QCPGraph;
class QCPItemText;
class QCPLegend;
class QCPTextElement;

namespace statphys {

struct PressureViewData {
    std::span<const double> times;
    std::span<const double> pressures;
    std::span<const double> ideal;
    PressureReading reading;  // the window's value, written over the plot
    double batch_time = PRESSURE_WINDOW_TIME / PRESSURE_BATCHES;
};

class PressureView : public QWidget {
    Q_OBJECT
  public:
    explicit PressureView(QWidget* parent = nullptr);

    QCustomPlot* canvas_pressure = nullptr;
    QCPAxisRect* ax_pressure = nullptr;
    QCPTextElement* title = nullptr;
    QCPGraph* graph_P = nullptr;
    QCPGraph* graph_ideal = nullptr;
    QCPLegend* legend = nullptr;
    QCPItemText* status = nullptr;  // Z of the window, or why there is no point yet

    void draw(const PressureViewData& data, Lang lang);
    void request_repaint();

  private:
    // Both legend entries on one row, or one over the other where the canvas is too narrow.
    void fit_legend();
};

}  // namespace statphys
