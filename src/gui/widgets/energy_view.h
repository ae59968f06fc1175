// The speed and temperature view of the histogram column: the distribution of the particles'
// speeds against Maxwell's law in the plane, and the kinetic temperature over simulated time
// with Haff's cooling law fitted to it while the gas cools.
#pragma once

#include <QWidget>
#include <array>
#include <optional>
#include <span>

#include "config/strings.h"
#include "stats/energy_series.h"
#include "stats/energy_stats.h"

class QCustomPlot;
class QPushButton;
class QCPAxisRect;
class QCPBars;
class QCPGraph;
class QCPItemText;
class QCPTextElement;
class QCPLegend;

namespace statphys {

// What one drawing of the view shows.
struct EnergyViewData {
    // The speed window: its speeds, the same scaled by each snapshot's thermal speed, and how
    // many snapshots it holds.
    std::span<const double> speeds;
    std::span<const double> scaled_speeds;
    std::size_t window_snapshots = 0;
    int bins = 36;
    double mass = 1.0;
    double T_kin = 0.0;             // the Maxwell curve's temperature: the window's mean T_kin
    std::optional<double> T_walls;  // a second curve at the walls' temperature, if held
    std::span<const double> times;  // T_kin over simulated time
    std::span<const double> temperatures;
    HaffFit fit;           // drawn when fitted, else its status is written
    double fit_end = 0.0;  // the curve runs from fit.t0 to here
    CoolingLosses losses;  // named beside a fit
    // τ that kinetic theory gives at the fit's T₀ for the losses that act, and for the
    // contacts alone when the walls act too; 0 where it has none to give.
    double tau_theory = 0.0;
    double tau_theory_contacts = 0.0;
    // Kinetic, pair and total energy per particle over time with the ledger's entries, drawn
    // in place of T_kin while `btn_energy_time` is on.
    std::span<const EnergyPoint> energy;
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
    // Speeds as they are against Maxwell's law at the window's T (off), or each divided by
    // the thermal speed √(T_kin/m) of its own snapshot against the one law u·e^(−u²/2) that a
    // gas keeps however far it has cooled (on). It sits in the speeds' plot's bottom-left margin,
    // clear of the legend, and says so with `scaled_toggled`; the page draws the view again.
    QPushButton* btn_speeds_scaled = nullptr;
    // The lower plot shows T_kin over time (off) or the energy per particle over time (on):
    // kinetic, pair and total, and each entry of the ledger that has booked anything, with
    // what no entry explains written under the plot's title. It sits in the lower plot's bottom-left
    // margin, clear of the fit's text, and says so with `scaled_toggled` too: the page draws the view again.
    QPushButton* btn_energy_time = nullptr;
    // kinetic, pair, total; walls, contacts, friction, cap
    std::array<QCPGraph*, 7> graphs_energy{};
    QCPLegend* legend_energy = nullptr;

    void draw(const EnergyViewData& data, Lang lang);
    void request_repaint();

  signals:
    void scaled_toggled();

  private:
    void _draw_energy_time(const EnergyViewData& data, Lang lang);
};

}  // namespace statphys
