/*
 * Predicts the cooling time constant from the settings alone. cooling_geometry reduces the vessel
 * to an area, a perimeter and a wall restitution; the two rate functions turn these into
 * coefficients, and haff_tau turns a coefficient into a time. Add the two rates before calling
 * haff_tau, since rates add and times do not.
 */
#include "stats/cooling_theory.h"

#include <cmath>
#include <numbers>

namespace statphys {

// Equals 1 at zero packing and about 1.18 at 0.1; it divides by zero at a packing of 1.
double enskog_factor_2d(double packing) {
    return (1.0 - 7.0 * packing / 16.0) / ((1.0 - packing) * (1.0 - packing));
}

std::optional<CoolingGeometry> cooling_geometry(const Vessel& vessel, double radius) {
    CoolingGeometry g;
    if (is_circle_kind(vessel.kind)) {
        const double r = vessel.circle[2] - radius;
        if (!(r > 0.0)) return std::nullopt;
        g.area = std::numbers::pi * r * r;
        g.perimeter = 2.0 * std::numbers::pi * r;
        g.wall_restitution = CURVED_WALL_RESTITUTION;
        return g;
    }
    if (is_poly_kind(vessel.kind)) {
        if (!vessel.poly || vessel.poly->rows() < 3) return std::nullopt;
        const ParticleArray& p = *vessel.poly;
        double twice_area = 0.0, perimeter = 0.0;
        for (Eigen::Index i = 0, n = p.rows(); i < n; ++i) {
            const Eigen::Index j = (i + 1) % n;
            twice_area += p(i, 0) * p(j, 1) - p(j, 0) * p(i, 1);
            perimeter += std::hypot(p(j, 0) - p(i, 0), p(j, 1) - p(i, 1));
        }
        // A square of side 100 with radius 5 gives 10000 − 400·5 = 8000, against 90² = 8100
        // exactly.
        g.area = 0.5 * std::abs(twice_area) - perimeter * radius;
        g.perimeter = perimeter;
        g.wall_restitution = CURVED_WALL_RESTITUTION;
        if (!(g.area > 0.0)) return std::nullopt;
        return g;
    }
    // Any kind that is neither circle nor polygon is treated as the rectangle.
    const auto [xmin, ymin, xmax, ymax] = vessel.rect;
    const double w = xmax - xmin - 2.0 * radius, h = ymax - ymin - 2.0 * radius;
    if (!(w > 0.0) || !(h > 0.0)) return std::nullopt;
    g.area = w * h;
    g.perimeter = 2.0 * (w + h);
    g.wall_restitution = RECT_WALL_RESTITUTION;
    return g;
}

double contact_cooling_rate(int n_particles, double radius, double mass, const CoolingGeometry& g,
                            double restitution) {
    // A single particle has no partner to collide with, so its contact loss is zero.
    if (n_particles < 2 || !(g.area > 0.0) || !(mass > 0.0)) return 0.0;
    const double n = n_particles / g.area;
    const double sigma = 2.0 * radius;
    const double packing = n * std::numbers::pi * radius * radius;
    return (1.0 - restitution * restitution) * n * sigma * enskog_factor_2d(packing) *
           std::sqrt(std::numbers::pi / mass);
}

double wall_cooling_rate(double mass, const CoolingGeometry& g) {
    if (!(g.area > 0.0) || !(mass > 0.0)) return 0.0;
    const double e = g.wall_restitution;
    // A wall restitution of 0.95 gives a loss factor of 0.0975, and 1 gives no loss.
    return g.perimeter / g.area * (1.0 - e * e) / std::sqrt(2.0 * std::numbers::pi * mass);
}

double haff_tau(double rate, double T0) {
    if (!(rate > 0.0) || !(T0 > 0.0)) return 0.0;
    // A rate of 0.02 and T0 = 25 give 2 / (0.02·5) = 20.
    return 2.0 / (rate * std::sqrt(T0));
}

}  // namespace statphys
