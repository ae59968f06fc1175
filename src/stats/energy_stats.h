// The gas's kinetic temperature and speeds: the readout T_kin = m⟨|v|²⟩/2 (two dimensions,
// k_B = 1), Maxwell's law of speeds in the plane, and the fit of Haff's cooling law
// T(t) = T₀ / (1 + t/τ)² to a cooling gas.
#pragma once

#include <cstddef>
#include <span>

#include "utils/particle_array.h"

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
    // The standard error of tau, from how the law changes with tau and the scatter about it:
    // the scatter of the points themselves, or of the chance steps a cooling gas falls by
    // (whichever the residuals show), each correlation from one point to the next taken into
    // account. 0 for points exactly on the law.
    double tau_error = 0.0;

    bool fitted() const { return status == Status::fitted; }
    double at(double t) const {
        const double s = 1.0 + (t - t0) / tau;
        return T0 / (s * s);
    }
};

// What takes the gas's energy away while nothing feeds it: the inelastic contacts between
// particles, the damped walls, or both. Either loses energy at a rate that goes as T^(3/2)
// (the rate of hits as √T times the energy of a hit as T), so both cool the gas by Haff's law.
struct CoolingLosses {
    bool contacts = false;
    bool walls = false;
    bool any() const { return contacts || walls; }
};

// Least squares of T(t) = T₀ / (1 + (t − t₀)/τ)² through the points (t[i], T[i]), t
// ascending. Fewer than HAFF_MIN_POINTS points: too_few_points. Points that do not fall (no
// span of time, a level or rising trend, or a decay too slow to tell from level): not_cooling.
// A law that does not change with τ at the points cannot tell τ: not_cooling.
HaffFit fit_haff(std::span<const double> t, std::span<const double> T);

}  // namespace statphys
