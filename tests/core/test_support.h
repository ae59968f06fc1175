// Small builders shared by the core tests.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>
#include <string_view>

#include "config/constants.h"
#include "utils/particle_array.h"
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

// A test name from a case's description: letters and digits kept, every other run of
// characters one underscore ("N = 101, crowded" gives "N_101_crowded"), σ spelt out and ²
// written as 2. Test names may hold only [A-Za-z0-9_], and a readable one can be picked out
// again with ctest -R.
inline std::string case_name(std::string_view what) {
    std::string name;
    bool gap = false;
    const auto put = [&](std::string_view part) {
        if (gap && !name.empty()) name += '_';
        gap = false;
        name += part;
    };
    for (std::size_t k = 0; k < what.size(); ++k) {
        const char c = what[k];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            put(std::string_view(&what[k], 1));
        } else if (what.substr(k, 2) == "\xCF\x83") {  // σ
            put("sigma");
            ++k;
        } else if (what.substr(k, 2) == "\xC2\xB2") {  // ²
            put("2");
            ++k;
        } else {
            gap = true;
        }
    }
    return name;
}

// The name generator of a table whose cases describe themselves in a field `what`.
struct NamedByWhat {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& info) const {
        return case_name(info.param.what);
    }
};

}  // namespace statphys::test
