// One experiment of the simulation page: what the page measures of the gas beyond its written
// histograms, from the moment the gas was last put into a new state (a new system, a new T or
// m, the walls switched, new interactions) until now. Every measurement lives here so that one
// restart() begins them all together, and none can keep values of an earlier state:
//  - the speeds of the recent snapshots, the window that the speed histogram and its Maxwell
//    curve are drawn from, with each snapshot's own T_kin;
//  - T_kin over the simulated time since the start, in a store of fixed size: the first
//    snapshots all kept, the later ones thinned evenly, so that the whole cooling stays and the
//    start of it, where a cooling gas changes fastest, stays at full detail;
//  - the fit of Haff's law to that whole history;
//  - the pressure the walls measure, and P over time (stats/pressure_gauge.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <span>
#include <vector>

#include "stats/calorimeter.h"
#include "stats/energy_series.h"
#include "stats/energy_stats.h"
#include "stats/pressure_gauge.h"
#include "utils/particle_array.h"

namespace statphys {

// Snapshots in the speed window. The page takes one per 60 steps when it runs fast and one a
// second at ×1, so the window spans 300 units of simulated time: enough speeds for a smooth
// histogram of a small gas. A gas that cools changes its T within that span (the default gas
// cools by half in about 60 units at first), which is why the view also shows the speeds
// scaled by the thermal speed of their own snapshot.
inline constexpr std::size_t SPEED_WINDOW_SNAPSHOTS = 50;
// Points of T_kin kept over one experiment: the first half of them the experiment's first
// snapshots, each kept; the other half the later ones, every second of them dropped whenever
// the store fills.
inline constexpr std::size_t TEMPERATURE_HISTORY_POINTS = 600;

class Experiment {
  public:
    explicit Experiment(std::size_t window = SPEED_WINDOW_SNAPSHOTS,
                        std::size_t max_history = TEMPERATURE_HISTORY_POINTS);

    // Begins a new experiment with the system at `step` steps: every measurement is emptied
    // and simulated time counts from 0 again.
    void restart(std::int64_t step = 0);

    // One snapshot: the speeds of every row of `vel` and T_kin at the simulated time that the
    // steps since the last snapshot (of `dt` each) reach. A snapshot at the time of the last
    // one (a paused simulation) replaces it. A step count below the last one belongs to a
    // system rebuilt without a restart; all its steps count. Returns T_kin.
    double sample(const ParticleArray& vel, double mass, std::int64_t step, double dt);

    // The speed window: the speeds of its snapshots, oldest first; the same speeds each divided
    // by the thermal speed √(T_kin/m) of its own snapshot (snapshots of a frozen gas have none);
    // how many snapshots it holds; the mean T_kin over them.
    std::span<const double> window_speeds() const { return speeds_; }
    std::span<const double> window_scaled_speeds() const { return scaled_; }
    std::size_t window_snapshots() const { return snaps_.size(); }
    std::size_t window_capacity() const { return window_; }
    double window_temperature() const;

    // T_kin over simulated time since the restart: the first max_history/2 snapshots each,
    // then the later ones at an even stride, and the latest snapshot always last.
    std::span<const double> times() const { return times_; }
    std::span<const double> temperatures() const { return temps_; }
    std::size_t max_history() const { return max_history_; }
    // Snapshots taken since the restart (a replaced one counts once).
    std::uint64_t snapshots() const { return taken_; }
    double time() const { return time_; }

    // Haff's law fitted to the whole history.
    HaffFit cooling_fit() const { return fit_haff(times_, temps_); }

    // The wall pressure of this experiment: fed by the page with the system's wall book,
    // emptied by restart() with everything else.
    PressureGauge& pressure() { return pressure_; }
    const PressureGauge& pressure() const { return pressure_; }
    // The energy over time (stats/energy_series.h) and the record of a slow heating or
    // cooling run (stats/calorimeter.h), begun again with the rest.
    EnergySeries& energy() { return energy_; }
    const EnergySeries& energy() const { return energy_; }
    Calorimeter& calorimeter() { return calorimeter_; }
    const Calorimeter& calorimeter() const { return calorimeter_; }

  private:
    struct Snap {
        std::size_t speeds;  // values in speeds_
        std::size_t scaled;  // values in scaled_
        double temp;
    };
    void drop_last_snapshot();
    void push_history(double t, double temp);

    std::size_t window_;
    std::size_t max_history_;
    std::deque<Snap> snaps_;
    std::vector<double> speeds_;
    std::vector<double> scaled_;
    std::vector<double> times_;
    std::vector<double> temps_;
    std::vector<std::uint64_t> ordinals_;  // each kept point's snapshot number
    std::uint64_t head_;                   // snapshots below this number are all kept
    std::uint64_t stride_ = 1;             // later kept ones are multiples of this (and the last)
    std::uint64_t taken_ = 0;
    std::int64_t last_step_ = 0;
    double time_ = 0.0;
    PressureGauge pressure_;
    EnergySeries energy_;
    Calorimeter calorimeter_;
};

}  // namespace statphys
