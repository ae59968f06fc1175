// A condensed gas held at T: a droplet that the thermal walls touch must stay at their T, and
// one left alone must keep its energy to a small share of N·T. A step that heats a droplet
// shows in both; a droplet condensing out of a gas does not test the step, for its heat of
// binding leaves only through the walls it touches, over tens of thousands of time units
// (bench/condensation_table measures that).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "physics/particle_system.h"
#include "test_support.h"

namespace statphys {
namespace {

struct DropletCase {
    const char* kind;
    double sigma, r0, temp;
};

double neighbour_distance(const DropletCase& c) {
    return std::string_view(c.kind) == "Morse" ? c.r0 : std::pow(2.0, 1.0 / 6.0) * c.sigma;
}

std::string droplet_name(const testing::TestParamInfo<DropletCase>& info) {
    const DropletCase& c = info.param;
    char what[64];
    if (std::string_view(c.kind) == "Morse") {
        std::snprintf(what, sizeof what, "Morse r0 %g, T %g", c.r0, c.temp);
    } else {
        std::snprintf(what, sizeof what, "LJ σ %g, T %g", c.sigma, c.temp);
    }
    return test::case_name(what);
}

// Under the sanitizers a tenth of each run looks for memory and arithmetic faults; its last
// quarter, 50 time units, averages T_kin over too little of its slow part to hold it to 10 %.
#if defined(__SANITIZE_ADDRESS__)
constexpr int SCALE = 10;
constexpr double KINETIC_SHARE = 0.25;
#else
constexpr int SCALE = 1;
constexpr double KINETIC_SHARE = 0.1;
#endif

// A hundred particles in ten rows of a triangular lattice at the neighbours' distance, in a
// rectangle whose walls the outermost rows touch, contacts off, thermal walls at T; brought to
// T by setting the kinetic temperature to T every ten steps for 200 time units, while the
// lattice shares it with its potential energy.
System condensed_droplet(const DropletCase& c, std::uint64_t seed) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = c.kind;
    s.params.sigma = c.sigma;
    if (c.r0 > 0) s.params.r0 = c.r0;
    s.enable_collisions = false;
    s.N = 100;
    s.temp = c.temp;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    const double d = neighbour_distance(c);
    double lo[2] = {INFINITY, INFINITY}, hi[2] = {-INFINITY, -INFINITY};
    for (int i = 0; i < 100; ++i) {
        const int row = i / 10, col = i % 10;
        (*s.pos)(i, 0) = (col - 4.5 + 0.5 * (row % 2) - 0.25) * d;
        (*s.pos)(i, 1) = (row - 4.5) * d * std::sqrt(3.0) / 2.0;
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], (*s.pos)(i, k));
            hi[k] = std::max(hi[k], (*s.pos)(i, k));
        }
    }
    // A centre touches a wall at a contact radius from it.
    s.vessel.rect = {lo[0] - s.radius, lo[1] - s.radius, hi[0] + s.radius, hi[1] + s.radius};
    std::normal_distribution<double> normal(0.0, std::sqrt(c.temp / s.mass));
    for (Eigen::Index i = 0; i < s.n(); ++i) (*s.vel)(i, 0) = normal(rng), (*s.vel)(i, 1) = normal(rng);
    *s.F_old = s.compute_forces();
    s.thermal_walls = true;
    s.thermal_rng.seed(seed + 1);
    for (int step = 1; step <= 2000 / SCALE; ++step) {
        s.integrate();
        if (step % 10 == 0) *s.vel *= std::sqrt(c.temp / (s.kinetic_energy() / s.n()));
    }
    return s;
}

class DropletAtT : public testing::TestWithParam<DropletCase> {};

// Held by the walls it touches for 2 000 time units: the mean kinetic temperature of the last
// quarter within 10 % of T, the neighbours' peak of the distances at 2^(1/6)·σ or r0. The slow
// part of a hundred particles' T_kin, which only the walls change, wanders by about 4 % over
// the last quarter at T = 0.1. Walls that touch the droplet take up what a step's error adds
// as fast as it comes (the gas's plan passes here too); the lone droplet below shows the error
// itself.
TEST_P(DropletAtT, WallsItTouchesHoldItAtT) {
    const DropletCase& c = GetParam();
    System s = condensed_droplet(c, 1);
    const int steps = 20000 / SCALE;
    const double d = neighbour_distance(c);
    std::mt19937_64 rng(3);
    std::vector<long long> bins(100, 0);  // 2 % of d wide, up to 2·d
    double kinetic = 0.0;
    int samples = 0;
    for (int step = 1; step <= steps; ++step) {
        s.integrate();
        if (step > 3 * steps / 4) {
            kinetic += s.kinetic_energy() / s.n();
            samples += 1;
            if (step % 100 == 0) {
                for (double r : s.pairwise_distances_fast(10000, &rng)) {
                    const auto k = static_cast<std::size_t>(r / (0.02 * d));
                    if (k < bins.size()) bins[k] += 1;
                }
            }
        }
    }
    const auto top = std::max_element(bins.begin(), bins.end()) - bins.begin();
    EXPECT_NEAR(kinetic / samples, c.temp, KINETIC_SHARE * c.temp);
    EXPECT_NEAR((static_cast<double>(top) + 0.5) * 0.02 * d, d, 0.03 * d);
    EXPECT_EQ(s.cap_hits, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Condensed, DropletAtT,
    testing::Values(DropletCase{"Lennard-Jones", 6.0, 0, 0.1}, DropletCase{"Lennard-Jones", 6.0, 0, 0.5},
                    DropletCase{"Lennard-Jones", 6.0, 0, 1.0},
                    DropletCase{"Lennard-Jones", 15.0, 0, 0.1},
                    DropletCase{"Lennard-Jones", 15.0, 0, 0.5},
                    DropletCase{"Lennard-Jones", 15.0, 0, 1.0}, DropletCase{"Morse", 15.0, 10.0, 0.1},
                    DropletCase{"Morse", 15.0, 10.0, 0.5}, DropletCase{"Morse", 15.0, 10.0, 1.0}),
    droplet_name);

class LoneDroplet : public testing::TestWithParam<DropletCase> {};

// The same droplet at T with the walls moved out of its reach: nothing exchanges energy, so E
// changes only by the step's error. Pairs of a Morse droplet (r0 = 10) cross the cutoff, where
// the force drops by 2·De·a·e⁻⁵, all the time, and each crossing leaves an error of either
// sign that grows with the sub-step: E wanders as a random walk, so one run's largest
// excursion says little (at the gas's plan of 4 sub-steps it was 1.2 % of N·T here and up to
// 4.5 % with other seeds). Its spread is read from the squares of E's changes over 40 windows of
// 50 time units, steady to about a tenth: over 2 000 time units within 1.2 % of N·T. The gas's
// plan gave 1.9 % at T = 0.1 and 1.8 % at T = 0.5; at T = 1, where the plan changes little
// (4 → 6 sub-steps), the two differ by less than that spread's own uncertainty.
TEST_P(LoneDroplet, KeepsItsEnergyAgainstT) {
    const DropletCase& c = GetParam();
    System s = condensed_droplet(c, 1);
    s.thermal_walls = false;
    s.vessel.rect = {-1e6, -1e6, 1e6, 1e6};
    const int steps = 20000 / SCALE, window = steps / 40;
    double last = s.kinetic_energy() + s.pair_energy();
    double squares = 0.0;
    for (int step = 1; step <= steps; ++step) {
        s.integrate();
        if (step % window == 0) {
            const double e = s.kinetic_energy() + s.pair_energy();
            squares += (e - last) * (e - last);
            last = e;
        }
    }
    EXPECT_LT(std::sqrt(squares), 0.012 * s.n() * c.temp) << "planned sub-steps " << s.substeps();
    EXPECT_EQ(s.cap_hits, 0);
}

INSTANTIATE_TEST_SUITE_P(Condensed, LoneDroplet,
                         testing::Values(DropletCase{"Morse", 15.0, 10.0, 0.1},
                                         DropletCase{"Morse", 15.0, 10.0, 0.5}),
                         droplet_name);

}  // namespace
}  // namespace statphys
