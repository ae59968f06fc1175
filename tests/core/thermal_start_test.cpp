// Interactions with a repulsive core: seeded pairs start outside the core, and the steps keep
// the temperature that the velocities were drawn at.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <utility>
#include <vector>

#include "physics/particle_system.h"
#include "physics/potentials.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::vessel_of;

namespace {

double kinetic_per_particle(const System& s) {
    return 0.5 * s.mass * s.vel->rowwise().squaredNorm().sum() / static_cast<double>(s.n());
}

double min_pair_distance(const ParticleArray& pos) {
    double best = std::numeric_limits<double>::infinity();
    for (Eigen::Index i = 0; i < pos.rows(); ++i) {
        for (Eigen::Index j = i + 1; j < pos.rows(); ++j) {
            best = std::min(best, (pos.row(j) - pos.row(i)).norm());
        }
    }
    return best;
}

PotentialParams with_kind(const char* kind) {
    PotentialParams p;
    p.kind = kind;
    return p;
}

// At the core distance the pair energy above a far pair is exactly the thermal energy.
TEST(ThermalCore, PairEnergyEqualsTheTemperatureThere) {
    for (double temp : {0.1, 5.0, 50.0}) {
        const PotentialParams lj = with_kind("Lennard-Jones");
        const double r = thermal_core_distance(lj, temp);
        const double s6 = std::pow(lj.sigma / r, 6);
        EXPECT_NEAR(4.0 * lj.epsilon * (s6 * s6 - s6), temp, 1e-9 * (1 + temp)) << temp;
        EXPECT_LT(r, lj.sigma);

        PotentialParams morse = with_kind("Morse");
        morse.r0 = 20.0;
        morse.a = 2.0;
        const double rm = thermal_core_distance(morse, temp);
        const double e = std::exp(-morse.a * (rm - morse.r0));
        EXPECT_NEAR(morse.De * ((1 - e) * (1 - e) - 1), temp, 1e-9 * (1 + temp)) << temp;
    }
    EXPECT_NEAR(thermal_core_distance(with_kind("Lennard-Jones"), 5.0), 14.74, 0.01);
    // Morse at its defaults has its core well inside the contact distance (6).
    EXPECT_NEAR(thermal_core_distance(with_kind("Morse"), 5.0), 1.0, 0.01);
    for (const char* none : {"None", "Repulsion", "Attraction", "unknown"}) {
        EXPECT_EQ(thermal_core_distance(with_kind(none), 5.0), 0.0) << none;
    }
    PotentialParams flat = with_kind("Lennard-Jones");
    flat.epsilon = 0.0;
    EXPECT_EQ(thermal_core_distance(flat, 5.0), 0.0);
}

struct SpreadCase {
    const char* vessel;
    const char* kind;
    int n;
    double r0;  // Morse only
};

// Randomly where the room allows it, on a lattice where it does not; either way every pair
// starts outside the core and every centre clear of the walls. In the default triangle a
// hundred particles do not fit at σ, and the lattice squeezes to the widest spacing that fits.
TEST(ThermalCore, SeedingKeepsPairsOutsideTheCore) {
    for (const SpreadCase& c :
         {SpreadCase{"rect", "Lennard-Jones", 10, 0}, SpreadCase{"rect", "Lennard-Jones", 50, 0},
          SpreadCase{"rect", "Lennard-Jones", 100, 0},
          SpreadCase{"circle", "Lennard-Jones", 100, 0},
          SpreadCase{"circle", "Lennard-Jones", 20, 0}, SpreadCase{"poly", "Lennard-Jones", 30, 0},
          SpreadCase{"rect", "Morse", 100, 18.0}}) {
        for (std::uint64_t seed : {1, 2, 3}) {
            System s;
            s.vessel = vessel_of(c.vessel);
            s.N = c.n;
            s.params.kind = c.kind;
            s.params.r0 = c.r0 > 0 ? c.r0 : s.params.r0;
            std::mt19937_64 rng(seed);
            s.seed(&rng);
            const double core = thermal_core_distance(s.params, s.temp);
            ASSERT_EQ(s.n(), c.n);
            EXPECT_GE(min_pair_distance(*s.pos), core)
                << c.vessel << " " << c.kind << " N = " << c.n << " seed " << seed;
            for (Eigen::Index i = 0; i < s.n(); ++i) {
                EXPECT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1)));
            }
        }
    }
    System crowded;
    crowded.vessel = vessel_of("poly");
    crowded.N = 100;
    crowded.params.kind = "Lennard-Jones";
    std::mt19937_64 rng(4);
    crowded.seed(&rng);
    const double core = thermal_core_distance(crowded.params, crowded.temp);
    EXPECT_GT(min_pair_distance(*crowded.pos), 0.85 * core);
    for (Eigen::Index i = 0; i < crowded.n(); ++i) {
        EXPECT_TRUE(crowded.vessel.contains((*crowded.pos)(i, 0), (*crowded.pos)(i, 1)));
    }
}

// At the defaults (ε = 10, σ = 15, T = 5, contacts on, the rectangle) the kinetic energy per
// particle stays near T: the well's depth is released as the fluid gathers, the damped walls
// take some away, and nothing pumps it up.
TEST(ThermalCore, LennardJonesKeepsItsTemperature) {
    for (int n : {10, 50, 100}) {
        for (std::uint64_t seed : {1, 2}) {
            System s;
            s.vessel = vessel_of("rect");
            s.N = n;
            s.params.kind = "Lennard-Jones";
            std::mt19937_64 rng(seed);
            s.seed(&rng);
            double highest = 0.0;
            for (int step = 0; step < 2000; ++step) {
                s.integrate();
                highest = std::max(highest, kinetic_per_particle(s));
            }
            EXPECT_LT(highest, 4.0 * s.temp) << "N = " << n << " seed " << seed;
            EXPECT_GT(kinetic_per_particle(s), s.temp / 5.0) << "N = " << n << " seed " << seed;
        }
    }
}

// Where pairs still meet deep in the core, hot (T = 50) or squeezed (a hundred in the
// default triangle, where the lattice spacing falls below σ), the step is cut into parts
// short against the core; one long step gains energy at each such meeting and the fluid runs
// away to hundreds of times T within a few thousand steps.
TEST(ThermalCore, HotOrSqueezedLennardJonesDoesNotRunAway) {
    for (const auto& [vessel, temp] : {std::pair{"poly", 5.0}, std::pair{"rect", 50.0}}) {
        System s;
        s.vessel = vessel_of(vessel);
        s.N = 100;
        s.temp = temp;
        s.params.kind = "Lennard-Jones";
        std::mt19937_64 rng(2);
        s.seed(&rng);
        double late = 0.0;
        for (int step = 0; step < 2000; ++step) {
            s.integrate();
            if (step >= 1000) late += kinetic_per_particle(s) / 1000.0;
        }
        EXPECT_LT(late, 4.0 * temp) << vessel << " T = " << temp;
    }
}

// Cold, the fluid gathers into clusters whose neighbours sit near the well's bottom,
// 2^(1/6)·σ ≈ 16.8: pairs there are far more frequent than in an ideal gas of the same
// density.
TEST(ThermalCore, ColdLennardJonesShowsTheNeighbourShell) {
    System s;
    s.vessel = vessel_of("rect");
    s.N = 100;
    s.temp = 0.1;
    s.params.kind = "Lennard-Jones";
    std::mt19937_64 rng(8);
    s.seed(&rng);
    for (int step = 0; step < 1500; ++step) s.integrate();
    const double lo = 15.5, hi = 18.0;
    long long shell = 0, pairs = 0;
    for (int snapshot = 0; snapshot < 10; ++snapshot) {
        for (int step = 0; step < 50; ++step) s.integrate();
        for (double r : s.pairwise_distances_fast(10000, &rng)) {
            pairs += 1;
            shell += (lo <= r && r < hi) ? 1 : 0;
        }
    }
    // Ideal gas in the box 200 × 200: a pair's distance falls in [lo, hi) with probability
    // about π(hi² − lo²)/A (edges lower it slightly).
    const double ideal = std::numbers::pi * (hi * hi - lo * lo) / (200.0 * 200.0);
    const double seen = static_cast<double>(shell) / static_cast<double>(pairs);
    EXPECT_GT(seen, 4.0 * ideal) << "shell fraction " << seen << ", ideal " << ideal;
}

}  // namespace
