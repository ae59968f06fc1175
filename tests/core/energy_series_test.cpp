// The energy over time of one experiment: the series of kinetic, pair and total energy per
// particle and the ledger's entries since the experiment began.
#include "stats/energy_series.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "physics/particle_system.h"
#include "stats/experiment.h"
#include "test_support.h"

namespace statphys {
namespace {

System gas(const char* kind, bool thermal, std::uint64_t seed) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = kind;
    s.thermal_walls = thermal;
    s.N = 50;
    s.temp = 2.0;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.thermal_rng.seed(seed + 1);
    return s;
}

// The entries count from the experiment's start, not from the seeding: a restart in the middle
// of a run begins them at 0 again, and the total's change since then is what they booked.
TEST(EnergySeries, EntriesCountFromTheRestartAndExplainTheTotal) {
    for (const char* kind : {"None", "Lennard-Jones"}) {
        System s = gas(kind, true, 81);
        s.temp = 6.0;  // the walls heat the gas
        EnergySeries series;
        for (int i = 0; i < 500; ++i) s.integrate();
        series.sample(s, 50.0);
        series.restart();
        const double start_total = (s.kinetic_energy() + s.pair_energy()) / s.n();
        for (int k = 0; k <= 40; ++k) {
            series.sample(s, 0.1 * 50 * k);
            for (int i = 0; i < 50; ++i) s.integrate();
        }
        const auto points = series.points();
        ASSERT_EQ(points.size(), 41u) << kind;
        EXPECT_EQ(points.front().time, 0.0);
        EXPECT_DOUBLE_EQ(points.front().total(), start_total) << kind;
        EXPECT_EQ(points.front().walls, 0.0) << kind;
        EXPECT_GT(points[39].walls, 0.5) << kind << ": the walls heated it";
        EXPECT_NEAR(points[39].total() - points.front().total(), points[39].booked(), 0.02) << kind;
        EXPECT_NEAR(series.unexplained(), 0.0, 0.02) << kind;
    }
}

// A full store drops every second point: the first and the latest stay, the times keep their
// order and an even stride; a sample at the same time replaces the last; no particles add
// nothing.
TEST(EnergySeries, StoreThinsEvenlyAndKeepsItsEnds) {
    System s = gas("None", false, 91);
    EnergySeries series(16);
    for (int k = 0; k < 100; ++k) {
        series.sample(s, k);
        s.integrate();
    }
    const auto points = series.points();
    ASSERT_LE(points.size(), 16u);
    ASSERT_GE(points.size(), 8u);
    EXPECT_EQ(points.front().time, 0.0);
    EXPECT_EQ(points.back().time, 99.0);
    const double stride = points[1].time - points[0].time;
    EXPECT_GT(stride, 1.0);
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        EXPECT_EQ(points[i].time - points[i - 1].time, stride) << i;
    }
    const std::size_t kept = points.size();
    s.integrate();
    series.sample(s, 99.0);
    EXPECT_EQ(series.points().size(), kept);
    EXPECT_DOUBLE_EQ(series.points().back().kinetic, s.kinetic_energy() / s.n());
    System empty;
    EnergySeries none;
    none.sample(empty, 1.0);
    EXPECT_TRUE(none.points().empty());
    EXPECT_EQ(none.unexplained(), 0.0);
}

// A new experiment begins the energy series and the calorimeter's record with the rest.
TEST(EnergySeries, NewExperimentEmptiesTheEnergyAndTheCalorimeter) {
    System s = gas("None", true, 95);
    Experiment e;
    e.sample(*s.vel, s.mass, s.step, s.dt);
    e.energy().sample(s, 0.0);
    e.calorimeter().sample(s.temp, 2.0, 0.0, s.n());
    for (int i = 0; i < 300; ++i) s.integrate();
    e.energy().sample(s, 30.0);
    ASSERT_EQ(e.energy().points().size(), 2u);
    e.restart(s.step);
    EXPECT_TRUE(e.energy().points().empty());
    EXPECT_TRUE(e.calorimeter().heats().empty());
    // The next sample is the new start: the ledger's entries count from it.
    e.energy().sample(s, 0.0);
    EXPECT_EQ(e.energy().points().front().walls, 0.0);
    EXPECT_NE(s.ledger.walls, 0.0);
}

}  // namespace
}  // namespace statphys
