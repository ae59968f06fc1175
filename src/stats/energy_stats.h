// The gas's kinetic temperature and speeds: the readout T_kin = m⟨|v|²⟩/2 (two dimensions,
// k_B = 1), Maxwell's law of speeds in the plane, the store of speeds and of T_kin over
// simulated time that the speed and temperature view draws from, and the fit of Haff's cooling
// law T(t) = T₀ / (1 + t/τ)² to a cooling gas.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "config/constants.h"
#include "physics/particle_array.h"
#include "stats/histogram_store.h"

namespace statphys {

// m⟨|v|²⟩/2 over the rows of `vel`: the mean kinetic energy per particle, which in two
// dimensions equals T. No particles read 0.
double kinetic_temperature(const ParticleArray& vel, double mass);

// Maxwell's distribution of speeds in two dimensions, p(v) = (m v / T) e^(−m v²/2T), and its
// integral 1 − e^(−m v²/2T). A temperature of 0 (or below) puts every speed at 0: the density
// reads 0 and the integral 1 for every v ≥ 0.
double maxwell_speed_pdf_2d(double v, double temp, double mass);
double maxwell_speed_cdf_2d(double v, double temp, double mass);

// Fewer points than this are not fitted.
inline constexpr std::size_t HAFF_MIN_POINTS = 10;

struct HaffFit {
    enum class Status { fitted, too_few_points, not_cooling };
    Status status = Status::too_few_points;
    double t0 = 0.0;   // time of the first point; the law's t counts from here
    double T0 = 0.0;   // temperature at t0
    double tau = 0.0;  // cooling time

    bool fitted() const { return status == Status::fitted; }
    double at(double t) const {
        const double s = 1.0 + (t - t0) / tau;
        return T0 / (s * s);
    }
};

// Least squares of T(t) = T₀ / (1 + (t − t₀)/τ)² through the points (t[i], T[i]), t
// ascending. Fewer than HAFF_MIN_POINTS points: too_few_points. Points that do not fall (no
// span of time, a level or rising trend, or a decay too slow to tell from level): not_cooling.
HaffFit fit_haff(std::span<const double> t, std::span<const double> T);

// Points of T_kin over time that the store keeps: with one refresh a second, five minutes.
inline constexpr std::size_t TEMPERATURE_HISTORY_POINTS = 300;

// The speed and temperature data of the page, sampled at each histogram refresh and cleared
// with the histograms. Time is the simulated time, counted from the system's steps, so it
// follows the simulation whatever the rate of refreshes.
class EnergyStore {
  public:
    explicit EnergyStore(std::size_t max_speeds = MAX_ACCUMULATED_POINTS,
                         std::size_t max_history = TEMPERATURE_HISTORY_POINTS);

    // One sample: the speeds of every row of `vel`, and T_kin at the simulated time that
    // `step` steps of `dt` reach. A sample at the time of the last point (a paused simulation)
    // replaces that point. Returns T_kin.
    double sample(const ParticleArray& vel, double mass, std::int64_t step, double dt);
    // The page built a new system, whose steps count from 0 again.
    void new_system();
    // The gas was put to a new temperature (set T or m, new velocities, walls switched):
    // the cooling fit starts again from the next point.
    void mark_segment();
    void clear();

    const BoundedSeries& speeds() const { return speeds_; }
    std::span<const double> times() const { return times_; }
    std::span<const double> temperatures() const { return temps_; }
    // The points since the last mark, which the cooling fit is made on.
    std::span<const double> segment_times() const;
    std::span<const double> segment_temperatures() const;
    double time() const { return time_; }

  private:
    std::size_t segment_offset() const;

    BoundedSeries speeds_;
    std::vector<double> speed_scratch_;
    std::vector<double> times_;
    std::vector<double> temps_;
    std::size_t max_history_;
    std::uint64_t appended_ = 0;       // points ever appended since the last clear
    std::uint64_t segment_first_ = 0;  // the ordinal of the first point of the fit segment
    std::int64_t last_step_ = 0;
    double time_ = 0.0;
};

}  // namespace statphys
