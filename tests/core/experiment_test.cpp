// One experiment of the page: the speed window, T_kin over the time since the restart with its
// thinning, and Haff's law fitted to the whole cooling of a real gas.
#include "stats/experiment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "stats/cooling_theory.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// ---------------------------------------------------------------- restart and time

TEST(Experiment, RestartEmptiesEveryMeasurementAndTimeCountsFromIt) {
    Experiment e(50, 300);
    const ParticleArray v = rows({{1.0, 0.0}, {0.0, 2.0}});
    e.restart(0);
    e.sample(v, 1.0, 0, 0.1);
    e.sample(v, 1.0, 60, 0.1);
    e.sample(v, 1.0, 120, 0.1);
    ASSERT_EQ(e.times().size(), 3u);
    EXPECT_NEAR(e.times()[1], 6.0, 1e-12);
    EXPECT_NEAR(e.times()[2], 12.0, 1e-12);
    EXPECT_DOUBLE_EQ(e.temperatures()[0], 1.25);
    EXPECT_EQ(e.window_snapshots(), 3u);

    // A new T set on the running system at step 120: nothing of the old state is left, and the
    // new experiment's time counts the steps from 120.
    const ParticleArray w = rows({{3.0, 0.0}, {0.0, 3.0}});
    e.restart(120);
    EXPECT_TRUE(e.times().empty());
    EXPECT_TRUE(e.temperatures().empty());
    EXPECT_TRUE(e.window_speeds().empty());
    EXPECT_TRUE(e.window_scaled_speeds().empty());
    EXPECT_EQ(e.window_snapshots(), 0u);
    EXPECT_EQ(e.snapshots(), 0u);
    EXPECT_EQ(e.window_temperature(), 0.0);
    EXPECT_EQ(e.cooling_fit().status, HaffFit::Status::too_few_points);
    e.sample(w, 1.0, 120, 0.1);
    e.sample(w, 1.0, 150, 0.1);
    ASSERT_EQ(e.times().size(), 2u);
    EXPECT_DOUBLE_EQ(e.times()[0], 0.0);
    EXPECT_NEAR(e.times()[1], 3.0, 1e-12);
    for (double t : e.temperatures()) EXPECT_DOUBLE_EQ(t, 4.5);
    for (double s : e.window_speeds()) EXPECT_DOUBLE_EQ(s, 3.0);
    EXPECT_EQ(e.window_speeds().size(), 4u);

    // A system rebuilt without a restart counts its steps from 0: all of them are time.
    e.sample(w, 1.0, 20, 0.1);
    EXPECT_NEAR(e.times().back(), 5.0, 1e-12);
}

TEST(Experiment, APausedSnapshotReplacesTheLastOne) {
    Experiment e(50, 300);
    e.restart(10);
    e.sample(rows({{1.0, 0.0}}), 1.0, 10, 0.1);
    e.sample(rows({{2.0, 0.0}}), 1.0, 10, 0.1);
    e.sample(rows({{4.0, 0.0}}), 1.0, 10, 0.1);
    ASSERT_EQ(e.times().size(), 1u);
    EXPECT_DOUBLE_EQ(e.temperatures()[0], 8.0);
    ASSERT_EQ(e.window_snapshots(), 1u);
    ASSERT_EQ(e.window_speeds().size(), 1u);
    EXPECT_DOUBLE_EQ(e.window_speeds()[0], 4.0);
    EXPECT_EQ(e.window_scaled_speeds().size(), 1u);
    EXPECT_EQ(e.snapshots(), 1u);
    e.sample(rows({{1.0, 0.0}}), 1.0, 11, 0.1);
    EXPECT_EQ(e.times().size(), 2u);
    EXPECT_EQ(e.window_snapshots(), 2u);
}

// ---------------------------------------------------------------- the speed window

TEST(Experiment, TheWindowHoldsTheLastSnapshotsEachScaledByItsOwnThermalSpeed) {
    Experiment e(3, 300);
    e.restart(0);
    // Snapshot k: two particles at speeds k and 2k, T_kin = m(k² + 4k²)/4 with m = 2.
    for (int k = 1; k <= 5; ++k) {
        e.sample(rows({{double(k), 0.0}, {0.0, 2.0 * k}}), 2.0, k, 1.0);
    }
    ASSERT_EQ(e.window_snapshots(), 3u);
    ASSERT_EQ(e.window_speeds().size(), 6u);
    EXPECT_DOUBLE_EQ(e.window_speeds()[0], 3.0);
    EXPECT_DOUBLE_EQ(e.window_speeds()[5], 10.0);
    // The mean of 2.5·k² over k = 3, 4, 5.
    EXPECT_NEAR(e.window_temperature(), 2.5 * (9 + 16 + 25) / 3.0, 1e-12);
    // u = v / √(T_kin/m) = v / √(1.25 k²): the same two values in every snapshot.
    ASSERT_EQ(e.window_scaled_speeds().size(), 6u);
    for (std::size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(e.window_scaled_speeds()[i], (i % 2 == 0 ? 1.0 : 2.0) / std::sqrt(1.25), 1e-12);
    }
    // The history is the whole experiment, not the window.
    EXPECT_EQ(e.times().size(), 5u);

    // A frozen snapshot has speeds but no thermal speed to scale them by.
    e.sample(ParticleArray::Zero(2, 2), 2.0, 6, 1.0);
    EXPECT_EQ(e.window_speeds().size(), 6u);
    EXPECT_EQ(e.window_scaled_speeds().size(), 4u);
}

// ---------------------------------------------------------------- thinning

TEST(Experiment, TheHistoryIsThinnedButKeepsItsBeginningAndItsLatestPoint) {
    constexpr std::size_t CAP = 20;
    Experiment e(50, CAP);
    e.restart(0);
    const ParticleArray v = rows({{1.0, 0.0}});
    for (int k = 0; k <= 1000; ++k) {
        e.sample(v * (1.0 + k), 1.0, k, 1.0);
        const auto t = e.times();
        ASSERT_LE(t.size(), CAP);
        ASSERT_DOUBLE_EQ(t.back(), double(k)) << "the latest snapshot is always shown";
        ASSERT_DOUBLE_EQ(e.temperatures().back(), 0.5 * (1.0 + k) * (1.0 + k));
    }
    const auto t = e.times();
    ASSERT_GE(t.size(), CAP / 2);
    // The first half: the first snapshots, each of them.
    for (std::size_t i = 0; i < CAP / 2; ++i) EXPECT_DOUBLE_EQ(t[i], double(i));
    // Then an even stride (the last point aside), that went on growing with the run.
    const double stride = t[CAP / 2 + 1] - t[CAP / 2];
    EXPECT_GE(stride, 64.0);
    for (std::size_t i = CAP / 2 + 1; i + 1 < t.size(); ++i) {
        EXPECT_DOUBLE_EQ(t[i] - t[i - 1], stride) << i;
    }
    for (std::size_t i = 0; i < t.size(); ++i) {
        EXPECT_DOUBLE_EQ(e.temperatures()[i], 0.5 * (1.0 + t[i]) * (1.0 + t[i]));
    }
}

// ---------------------------------------------------------------- Haff's law on a real gas

// The page's default gas (100 particles at T = 5 in the rectangle, the written radius, step
// and mass), sampled as the page samples a fast run: one snapshot per 60 steps.
System default_gas(bool contacts, std::uint64_t seed) {
    System s;
    s.vessel = statphys::test::vessel_of("Прямоугольник");
    s.N = 100;
    s.temp = DEFAULT_TEMP;
    s.enable_collisions = contacts;
    s.thermal_rng.seed(seed + 1);
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    return s;
}

void run(System& s, Experiment& e, long snapshots) {
    for (long k = 0; k < snapshots; ++k) {
        for (int i = 0; i < 60; ++i) s.integrate();
        e.sample(*s.vel, s.mass, s.step, s.dt);
    }
}

TEST(ExperimentCooling, TauOfTheDefaultGasSettlesAsTheRunGoesOn) {
    System s = default_gas(true, 7);
    Experiment e;
    e.restart(s.step);
    e.sample(*s.vel, s.mass, s.step, s.dt);
    // 30 s of ×100 (about 60 ticks of 100 steps a second, a snapshot per 60 steps: some
    // 3 000 snapshots), then 5 minutes.
    run(s, e, 3000);
    const HaffFit early = e.cooling_fit();
    run(s, e, 27000);
    const HaffFit late = e.cooling_fit();
    ASSERT_TRUE(early.fitted());
    ASSERT_TRUE(late.fitted());
    EXPECT_DOUBLE_EQ(early.t0, 0.0);
    EXPECT_NEAR(late.tau, early.tau, 0.10 * early.tau);
    // Kinetic theory at the fitted T₀, contacts and walls together.
    const auto g = cooling_geometry(s.vessel, s.radius);
    ASSERT_TRUE(g.has_value());
    const double predicted = haff_tau(
        contact_cooling_rate(s.n(), s.radius, s.mass, *g) + wall_cooling_rate(s.mass, *g), late.T0);
    EXPECT_NEAR(late.tau, predicted, 0.15 * predicted);
}

// The error the page states with τ against the spread of τ over gases that differ only in
// their seed: the page's own gas (ten particles, contacts on), a few seconds of ×100 each.
// Ten particles start at temperatures a third apart, and τ goes as 1/√T₀ (Haff's law): each
// run's τ and error are brought to the runs' mean T₀ so that the spread is the fit's own.
TEST(ExperimentCooling, StatedErrorOfTauMatchesTheSpreadOverSeeds) {
    constexpr int SEEDS = 24;
    std::vector<double> taus, errors, starts;
    for (int seed = 0; seed < SEEDS; ++seed) {
        System s = default_gas(true, 100 + seed);
        s.N = 10;
        std::mt19937_64 rng(100 + seed);
        s.seed(&rng);
        Experiment e;
        e.restart(s.step);
        e.sample(*s.vel, s.mass, s.step, s.dt);
        run(s, e, 600);
        const HaffFit fit = e.cooling_fit();
        ASSERT_TRUE(fit.fitted()) << seed;
        taus.push_back(fit.tau);
        errors.push_back(fit.tau_error);
        starts.push_back(fit.T0);
    }
    double T0_mean = 0.0;
    for (double v : starts) T0_mean += v;
    T0_mean /= SEEDS;
    for (int i = 0; i < SEEDS; ++i) {
        const double to_mean = std::sqrt(starts[i] / T0_mean);
        taus[i] *= to_mean;
        errors[i] *= to_mean;
    }
    double mean = 0.0;
    for (double v : taus) mean += v;
    mean /= SEEDS;
    double spread = 0.0;
    for (double v : taus) spread += (v - mean) * (v - mean);
    spread = std::sqrt(spread / (SEEDS - 1));
    std::sort(errors.begin(), errors.end());
    const double stated = errors[SEEDS / 2];
    // Twenty-four runs tell their own spread to about 15 %.
    EXPECT_GT(stated / spread, 0.6) << "stated " << stated << ", spread " << spread;
    EXPECT_LT(stated / spread, 1.6) << "stated " << stated << ", spread " << spread;
}

// Without contacts the damped walls alone take the energy away, and at the same law.
TEST(ExperimentCooling, TheWallsAloneCoolTheGasByHaffsLaw) {
    System s = default_gas(false, 11);
    Experiment e;
    e.restart(s.step);
    e.sample(*s.vel, s.mass, s.step, s.dt);
    run(s, e, 3000);
    const HaffFit fit = e.cooling_fit();
    ASSERT_TRUE(fit.fitted());
    // The law goes through the record: within a fifth of T₀ at every point.
    for (std::size_t i = 0; i < e.times().size(); ++i) {
        EXPECT_NEAR(fit.at(e.times()[i]), e.temperatures()[i], 0.2 * fit.T0) << e.times()[i];
    }
    // The walls' share of kinetic theory. Looser than for the contacts: without them nothing
    // brings back the Maxwell distribution that the flux of the theory assumes, and the walls
    // damp only the velocities' normal parts, so the gas's speeds drift from it.
    const auto g = cooling_geometry(s.vessel, s.radius);
    ASSERT_TRUE(g.has_value());
    const double predicted = haff_tau(wall_cooling_rate(s.mass, *g), fit.T0);
    EXPECT_NEAR(fit.tau, predicted, 0.25 * predicted);
}

}  // namespace
