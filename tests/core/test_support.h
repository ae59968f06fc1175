// Small builders shared by the core tests.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <random>

#include "config/constants.h"
#include "physics/particle_array.h"
#include "physics/vessels.h"

namespace statphys::test {

// Rows from a list of (x, y) points.
inline ParticleArray rows(std::initializer_list<std::array<double, 2>> points) {
    ParticleArray a(static_cast<Eigen::Index>(points.size()), 2);
    Eigen::Index i = 0;
    for (const auto& p : points) {
        a(i, 0) = p[0];
        a(i, 1) = p[1];
        ++i;
    }
    return a;
}

// n points drawn uniformly from the square [−half_width, half_width]², x then y for each.
inline ParticleArray uniform_points(int n, double half_width, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-half_width, half_width);
    ParticleArray a(n, 2);
    for (int i = 0; i < n; ++i) {
        a(i, 0) = u(rng);
        a(i, 1) = u(rng);
    }
    return a;
}

inline ParticleArray default_polygon() {
    ParticleArray a(3, 2);
    for (int i = 0; i < 3; ++i) {
        a(i, 0) = VESSEL_POLYGON_DEFAULT[i][0];
        a(i, 1) = VESSEL_POLYGON_DEFAULT[i][1];
    }
    return a;
}

inline Vessel vessel_of(const char* kind) {
    Vessel v;
    v.kind = kind;
    if (is_poly_kind(kind)) v.poly = default_polygon();
    return v;
}

}  // namespace statphys::test
