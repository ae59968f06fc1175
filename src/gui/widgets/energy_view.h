// The speed and temperature view of the histogram column: the distribution of the particles'
// speeds against Maxwell's law in the plane, and the kinetic temperature over simulated time
// with Haff's cooling law fitted to it while the gas cools.
#pragma once

#include <QWidget>
#include <optional>
#include <span>

#include "config/strings.h"
#include "stats/energy_stats.h"

class QCustomPlot;
class QCPAxisRect;
class QCPBars;
class QCPGraph;
class QCPItemText;
class QCPTextElement;
class QCPLegend;

namespace statphys {

// What one drawing of the view shows.
struct EnergyViewData {
    std::span<const double> speeds;
    int bins = 36;
    double mass = 1.0;
    double T_kin = 0.0;             // the Maxwell curve's temperature
    std::optional<double> T_walls;  // a second curve at the walls' temperature, if held
    std::span<const double> times;  // T_kin over simulated time
    std::span<const double> temperatures;
    HaffFit fit;           // drawn when fitted, else its status is written
    double fit_end = 0.0;  // the curve runs from fit.t0 to here
};

class EnergyView : public QWidget {
    Q_OBJECT
  public:
    explicit EnergyView(QWidget* parent = nullptr);

    QCustomPlot* canvas_energy = nullptr;
    QCPAxisRect* ax_speeds = nullptr;
    QCPAxisRect* ax_temperature = nullptr;
    QCPBars* bars_speeds = nullptr;
    QCPGraph* curve_maxwell = nullptr;
    QCPGraph* curve_maxwell_walls = nullptr;
    QCPGraph* graph_T = nullptr;
    QCPGraph* curve_haff = nullptr;
    QCPTextElement* title_speeds = nullptr;
    QCPTextElement* title_temperature = nullptr;
    QCPItemText* fit_status = nullptr;  // τ of the fit, or why there is none
    QCPLegend* legend_speeds = nullptr;

    void draw(const EnergyViewData& data, Lang lang);
    void request_repaint();
};

}  // namespace statphys
