// A slow heating or cooling run: the walls' T moved from one value to another at a steady
// rate instead of at once, and the heat capacity read from it. While the walls hold the gas
// near their T, the heat the gas kept, Q (its energy's change since the ramp began), grows
// with T by C = dQ/dT: N·k_B for the ideal gas in the plane; a plateau of Q at one T where
// the gas condenses or a cluster melts, whose width is the latent heat.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace statphys {

// The walls' T over the simulated time since a ramp began: from `from` to `to` at `rate`
// (T per unit of time, > 0), held at `to` once reached. A rate of 0 or below is a change at
// once.
struct TemperatureRamp {
    double from = 0.0;
    double to = 0.0;
    double rate = 0.0;

    double at(double elapsed) const;
    bool done(double elapsed) const;
};

// The heat capacity over the recent part of a ramp, per particle: the slope of Q against the
// walls' T by least squares, with its standard error (the residuals' correlation from one
// point to the next taken into account: neighbouring points of a slow ramp are not
// independent draws). Not read from fewer than CALORIMETER_MIN_POINTS points, or a span of T
// of no width.
inline constexpr std::size_t CALORIMETER_MIN_POINTS = 8;
struct HeatCapacity {
    bool valid = false;
    double per_particle = 0.0;
    double error = 0.0;
    std::size_t points = 0;
};

// The recent part of a ramp the readout reads C over, in T: what the walls move through in
// CALORIMETER_SPAN_TIME units of simulated time at `rate`, and no less than
// CALORIMETER_MIN_SPAN. The gas's energy wanders slowly (in the default vessel a particle
// meets a wall about once in 70 units of time), and a slope read over only a few of those
// wanderings has an error its own residuals understate: the residuals' neighbours look
// alike less than they are, and what wanders over the whole window is taken for slope. Over
// a fixed 1 of T the ideal gas's C scattered 1.3 times its error at 0.002 T per unit time and
// 3.4 times at 0.02; over 1000 units of time, as often as its error says at 0.002 and 0.0002
// (the readout's honesty test). At the slowest rate this is 0.5 of T, narrow enough not to
// average a condensation's peak away.
inline constexpr double CALORIMETER_SPAN_TIME = 1000.0;
inline constexpr double CALORIMETER_MIN_SPAN = 0.5;
double calorimeter_span(double rate);
// The fastest rate whose readout's error holds: on an ideal gas the scatter of C/N about 1
// was 0.99 of the stated error at 0.002, and 1.76 of it at 0.02 even over the whole ramp,
// where the gas cannot follow the walls and its lag adds what the error leaves out.
inline constexpr double CALORIMETER_HONEST_RATE = 0.002;

class Calorimeter {
  public:
    // Begins a new record (a new ramp or a new experiment).
    void restart();

    // One point: the walls' T, the gas's kinetic T and the heat it kept since the ramp began
    // (the energy it has beyond its start), for a gas of n particles. Every point is kept: a
    // ramp at the slowest rate is a few thousand of them. No particles add nothing.
    void sample(double wall_temp, double kinetic_temp, double heat, int n);

    std::span<const double> wall_temps() const { return wall_; }
    std::span<const double> kinetic_temps() const { return kinetic_; }
    std::span<const double> heats() const { return heat_; }  // per particle

    // C per particle over the points whose walls' T lie within `span` of the latest one's.
    HeatCapacity capacity(double span) const;
    // C per particle over the points [first, last).
    HeatCapacity capacity_between(std::size_t first, std::size_t last) const;

  private:
    std::vector<double> wall_;
    std::vector<double> kinetic_;
    std::vector<double> heat_;
};

}  // namespace statphys
