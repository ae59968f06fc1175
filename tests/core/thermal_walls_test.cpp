// Thermal walls: the draw that replaces a velocity at a wall, and whole runs in each vessel
// that must settle at the walls' temperature with Maxwell's speeds; and the damped walls,
// which must never give a gas energy.
#include "physics/thermal_walls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "stats/energy_stats.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::rows;
using statphys::test::vessel_of;

namespace {

// ---------------------------------------------------------------- the draw at the wall

TEST(ThermalizePushed, OnlyPushedParticlesGetNewVelocities) {
    const ParticleArray before = rows({{0.0, 0.0}, {10.0, 10.0}, {-5.0, 3.0}});
    ParticleArray after = before;
    after(1, 0) += 0.5;  // pushed in +x
    ParticleArray vel = rows({{1.0, 2.0}, {-7.0, 1.0}, {3.0, -4.0}});
    const ParticleArray vel_before = vel;
    std::mt19937_64 rng(1);
    thermalize_pushed(before, after, vel, 5.0, 1.0, rng);
    EXPECT_EQ(vel.row(0), vel_before.row(0));
    EXPECT_EQ(vel.row(2), vel_before.row(2));
    EXPECT_NE(vel.row(1), vel_before.row(1));
    EXPECT_GT(vel(1, 0), 0.0) << "the particle must leave along its push, away from the wall";
}

TEST(ThermalizePushed, SameSeedSameVelocities) {
    const ParticleArray before = rows({{0.0, 0.0}, {1.0, 1.0}});
    const ParticleArray after = rows({{0.1, 0.0}, {1.0, 0.9}});
    ParticleArray a = rows({{-1.0, 0.0}, {0.0, 1.0}});
    ParticleArray b = a;
    std::mt19937_64 r1(42), r2(42);
    thermalize_pushed(before, after, a, 3.0, 2.0, r1);
    thermalize_pushed(before, after, b, 3.0, 2.0, r2);
    EXPECT_EQ(a, b);
}

struct FluxCase {
    const char* what;
    double push_x, push_y;
    double temp, mass;
};

class ThermalFlux : public ::testing::TestWithParam<FluxCase> {};

// The speeds that leave a wall are those of a gas at T weighted by how fast they leave: along
// the push ⟨v_n⟩ = √(πT/2m) and ⟨v_n²⟩ = 2T/m, across it ⟨v_t⟩ = 0 and ⟨v_t²⟩ = T/m. A
// half-Gaussian normal component, the usual slip, would give ⟨v_n²⟩ = T/m.
TEST_P(ThermalFlux, MomentsOfTheOutgoingFlux) {
    const FluxCase& c = GetParam();
    const double len = std::hypot(c.push_x, c.push_y);
    const double nx = c.push_x / len, ny = c.push_y / len;
    const int draws = 40000;
    ParticleArray before = ParticleArray::Zero(draws, 2);
    ParticleArray after(draws, 2);
    after.col(0).setConstant(c.push_x);
    after.col(1).setConstant(c.push_y);
    ParticleArray vel = ParticleArray::Constant(draws, 2, -3.0);
    std::mt19937_64 rng(7);
    thermalize_pushed(before, after, vel, c.temp, c.mass, rng);

    double vn = 0.0, vn2 = 0.0, vt = 0.0, vt2 = 0.0, vn_min = 1e300;
    for (int i = 0; i < draws; ++i) {
        const double n = vel(i, 0) * nx + vel(i, 1) * ny;
        const double t = -vel(i, 0) * ny + vel(i, 1) * nx;
        vn += n;
        vn2 += n * n;
        vt += t;
        vt2 += t * t;
        vn_min = std::min(vn_min, n);
    }
    const double s2 = c.temp / c.mass;
    EXPECT_GE(vn_min, 0.0) << "every particle leaves into the vessel";
    EXPECT_NEAR(vn / draws, std::sqrt(std::numbers::pi * s2 / 2.0), 0.02 * std::sqrt(s2));
    EXPECT_NEAR(vn2 / draws, 2.0 * s2, 0.03 * 2.0 * s2);
    EXPECT_NEAR(vt / draws, 0.0, 0.02 * std::sqrt(s2));
    EXPECT_NEAR(vt2 / draws, s2, 0.03 * s2);
}

INSTANTIATE_TEST_SUITE_P(Walls, ThermalFlux,
                         ::testing::Values(FluxCase{"left wall, T 5", 0.2, 0.0, 5.0, 1.0},
                                           FluxCase{"ceiling, T 5, m 4", 0.0, -0.01, 5.0, 4.0},
                                           FluxCase{"slanted edge, T 0.1, m 0.001", -0.3, 0.4, 0.1,
                                                    0.001},
                                           FluxCase{"circle, T 50", 1e-6, -2e-6, 50.0, 1.0}),
                         statphys::test::NamedByWhat{});

// ---------------------------------------------------------------- whole runs

System ideal_gas(const char* vessel, double temp, bool contacts, std::uint64_t seed) {
    System s;
    s.vessel = vessel_of(vessel);
    s.N = 100;
    s.temp = temp;
    s.params.kind = "None";
    s.enable_collisions = contacts;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.thermal_rng.seed(seed + 1);
    return s;
}

// Kolmogorov–Smirnov distance between the sample and Maxwell's law in the plane at T.
double ks_distance(std::vector<double> speeds, double temp, double mass) {
    std::sort(speeds.begin(), speeds.end());
    const double n = static_cast<double>(speeds.size());
    double d = 0.0;
    for (std::size_t i = 0; i < speeds.size(); ++i) {
        const double f = maxwell_speed_cdf_2d(speeds[i], temp, mass);
        d = std::max({d, f - static_cast<double>(i) / n, static_cast<double>(i + 1) / n - f});
    }
    return d;
}

class ThermalWallsRun : public ::testing::TestWithParam<const char*> {};

// A gas started four times too hot, with nothing but the walls to exchange energy with, must
// end at the walls' temperature with Maxwell's speeds. The speeds are taken from snapshots far
// enough apart (a crossing of the vessel takes several hundred steps) to be nearly
// independent.
TEST_P(ThermalWallsRun, IdealGasSettlesAtTheWallTemperature) {
    System s = ideal_gas(GetParam(), 20.0, false, 11);
    s.thermal_walls = true;
    s.temp = 5.0;  // the walls' temperature from now on
    for (int k = 0; k < 6000; ++k) s.integrate();

    double sum = 0.0;
    int count = 0;
    std::vector<double> speeds;
    for (int k = 1; k <= 30000; ++k) {
        s.integrate();
        if (k % 10 == 0) {
            sum += kinetic_temperature(*s.vel, s.mass);
            ++count;
        }
        if (k % 1500 == 0) {
            for (Eigen::Index i = 0; i < s.vel->rows(); ++i) {
                speeds.push_back(std::hypot((*s.vel)(i, 0), (*s.vel)(i, 1)));
            }
        }
    }
    const double mean = sum / count;
    EXPECT_NEAR(mean, 5.0, 0.05 * 5.0);
    // 2000 speeds: the 1 % critical value of the KS distance is 1.63/√n ≈ 0.036.
    EXPECT_LT(ks_distance(speeds, 5.0, s.mass),
              1.63 / std::sqrt(static_cast<double>(speeds.size())));
}

INSTANTIATE_TEST_SUITE_P(Vessels, ThermalWallsRun, ::testing::Values("rect", "circle", "poly"));

TEST(ThermalWalls, OffAgainTheWrittenWallsCoolTheGas) {
    System s = ideal_gas("rect", 5.0, false, 3);
    s.thermal_walls = true;
    for (int k = 0; k < 3000; ++k) s.integrate();
    s.thermal_walls = false;
    double last = kinetic_temperature(*s.vel, s.mass);
    for (int k = 0; k < 3000; ++k) {
        s.integrate();
        const double now = kinetic_temperature(*s.vel, s.mass);
        ASSERT_LE(now, last * (1.0 + 1e-12)) << "step " << k;
        last = now;
    }
    EXPECT_LT(last, 0.9 * 5.0);
}

struct WrittenCase {
    const char* what;
    const char* vessel;
    bool contacts;
};

class WrittenWalls : public ::testing::TestWithParam<WrittenCase> {};

// Damped walls and inelastic contacts only take energy away: with no pair force the kinetic
// energy may fall or stay, step by step, but never grow.
TEST_P(WrittenWalls, EnergyNeverGrows) {
    const WrittenCase& c = GetParam();
    System s = ideal_gas(c.vessel, 5.0, c.contacts, 5);
    double last = kinetic_temperature(*s.vel, s.mass);
    const double first = last;
    for (int k = 0; k < 5000; ++k) {
        s.integrate();
        const double now = kinetic_temperature(*s.vel, s.mass);
        ASSERT_LE(now, last * (1.0 + 1e-12)) << "step " << k;
        last = now;
    }
    EXPECT_LT(last, first);
}

INSTANTIATE_TEST_SUITE_P(Vessels, WrittenWalls,
                         ::testing::Values(WrittenCase{"rectangle, ideal gas", "rect", false},
                                           WrittenCase{"rectangle, contacts", "rect", true},
                                           WrittenCase{"circle, ideal gas", "circle", false},
                                           WrittenCase{"circle, contacts", "circle", true},
                                           WrittenCase{"triangle, ideal gas", "poly", false},
                                           WrittenCase{"triangle, contacts", "poly", true}),
                         statphys::test::NamedByWhat{});

}  // namespace
