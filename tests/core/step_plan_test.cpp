// The step's plan (sub-steps and force cap from the settings), the pair energy the forces
// conserve, and what the plan buys: isolated clusters that keep their energy, and gases held
// at T that condense instead of boiling.
#include "physics/step_plan.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "isolated_cluster.h"
#include "physics/particle_system.h"
#include "test_support.h"
#include "utils/kernels.h"

namespace statphys {
namespace {

using test::rows;

PotentialParams with_kind(const char* kind) {
    PotentialParams p;
    p.kind = kind;
    return p;
}

// Where nothing is stiff at the settings' energies the step stays the written one: one part,
// the written cap.
TEST(StepPlan, WrittenStepWhereNothingIsStiff) {
    struct Case {
        const char* kind;
        bool contacts;
        double temp;
    };
    for (const Case& c :
         {Case{"None", true, 5.0}, Case{"None", false, 5.0}, Case{"None", false, 50.0},
          Case{"Repulsion", true, 5.0}, Case{"Attraction", true, 5.0}, Case{"Morse", true, 5.0}}) {
        const StepPlan plan =
            plan_step(step_settings(with_kind(c.kind), c.temp, 1.0, 3.0, c.contacts, 0.1));
        EXPECT_EQ(plan.substeps, 1) << c.kind << " contacts " << c.contacts << " T " << c.temp;
        EXPECT_EQ(plan.force_cap, WRITTEN_FORCE_CAP) << c.kind;
    }
}

// The energy the forces conserve: its slope is minus the force everywhere (the spring below
// the shortest distance included), it vanishes at the cutoff, and at the well's bottom it is
// the well's depth less the energy at the cutoff.
TEST(PairEnergy, SlopeIsMinusTheForceAndTheCutoffIsContinuous) {
    struct Case {
        int code;
        double sigma, r0, a, rcut;
    };
    const double k = 100.0, eps = 10.0, De = 20.0;
    for (const Case& c :
         {Case{1, 15.0, 2.5, 0.5, 80.0}, Case{2, 15.0, 2.5, 0.5, 80.0},
          Case{3, 15.0, 2.5, 0.5, 45.0}, Case{3, 6.0, 2.5, 0.5, 18.0},
          Case{4, 15.0, 2.5, 0.5, 12.5}, Case{4, 1.0, 10.0, 3.0, 10.0 + 5.0 / 3.0}}) {
        const auto at = [&](double r) {
            return pair_value(c.code, k, eps, c.sigma, De, c.a, c.r0, 80.0, r);
        };
        const double rmin = std::max(0.1 * c.sigma, 0.001);
        for (double r :
             {0.3 * rmin, 0.8 * rmin, 1.2 * rmin, 0.5 * c.rcut, 0.9 * c.rcut, c.rcut - 1e-3}) {
            const double d = 1e-6 * std::max(r, 1.0);
            const double slope = (at(r + d).energy - at(r - d).energy) / (2.0 * d);
            EXPECT_NEAR(-slope, at(r).force, 1e-5 * std::max(1.0, std::abs(at(r).force)))
                << "code " << c.code << " r " << r;
        }
        EXPECT_NEAR(at(c.rcut * (1.0 - 1e-12)).energy, 0.0, 1e-6) << "code " << c.code;
        EXPECT_EQ(at(c.rcut * 1.001).energy, 0.0);
    }
    const double s = 15.0, rcut = 45.0;
    const double lj_cut = 4.0 * eps * (std::pow(s / rcut, 12) - std::pow(s / rcut, 6));
    EXPECT_NEAR(pair_value(3, k, eps, s, De, 0.5, 2.5, 80.0, std::pow(2.0, 1.0 / 6.0) * s).energy,
                -eps - lj_cut, 1e-12);
    const double morse_cut = De * (std::pow(1.0 - std::exp(-5.0), 2) - 1.0);
    EXPECT_NEAR(pair_value(4, k, eps, 1.0, De, 3.0, 10.0, 80.0, 10.0).energy, -De - morse_cut,
                1e-9);
    // The configuration's energy is the sum over its pairs.
    const ParticleArray pos = test::uniform_points(30, 40.0, 3);
    double sum = 0.0;
    for (int i = 0; i < 30; ++i) {
        for (int j = i + 1; j < 30; ++j) {
            sum += pair_value(3, k, eps, s, De, 0.5, 2.5, 80.0, (pos.row(j) - pos.row(i)).norm())
                       .energy;
        }
    }
    EXPECT_NEAR(pair_energy_kernel(pos, 3, k, eps, s, De, 0.5, 2.5, 80.0), sum,
                1e-9 * std::max(1.0, std::abs(sum)));
}

// The plan against the closed forms of the two bound interactions: the closest approach is
// where the shifted energy reaches the planned meeting energy, 10·T + twice the well's depth,
// and each part keeps h·ω ≤ 1/2 with ω² = U″/μ there (finer where the well is deep against
// T) — with as few parts as that allows.
TEST(StepPlan, PartsFollowTheStiffnessAtTheClosestApproach) {
    struct Case {
        const char* kind;
        double sigma, eps, r0, a, De, temp, mass;
    };
    for (const Case& c : {Case{"Lennard-Jones", 15.0, 10.0, 0, 0, 0, 5.0, 1.0},
                          Case{"Lennard-Jones", 6.0, 10.0, 0, 0, 0, 0.5, 1.0},
                          Case{"Lennard-Jones", 30.0, 100.0, 0, 0, 0, 0.1, 1.0},
                          Case{"Lennard-Jones", 6.0, 100.0, 0, 0, 0, 50.0, 10.0},
                          Case{"Morse", 15.0, 0, 10.0, 0.5, 20.0, 1.0, 1.0},
                          Case{"Morse", 15.0, 0, 6.0, 1.0, 100.0, 5.0, 1.0},
                          Case{"Morse", 15.0, 0, 20.0, 3.0, 20.0, 0.5, 2.0}}) {
        PotentialParams p = with_kind(c.kind);
        p.sigma = c.sigma;
        p.epsilon = c.eps;
        p.r0 = c.r0;
        p.a = c.a;
        p.De = c.De;
        const StepPlan plan = plan_step(step_settings(p, c.temp, c.mass, 3.0, false, 0.1));
        double depth, closest, stiffness;
        if (std::string_view(c.kind) == "Morse") {
            const double cut = c.De * (std::pow(1.0 - std::exp(-5.0), 2) - 1.0);
            depth = c.De + cut;
            const double energy = 10.0 * c.temp + 2.0 * depth;
            const double e = 1.0 + std::sqrt(1.0 + (energy + cut) / c.De);
            closest = c.r0 - std::log(e) / c.a;
            stiffness = 2.0 * c.De * c.a * c.a * e * (2.0 * e - 1.0);
        } else {
            const double cut = 4.0 * c.eps * (std::pow(3.0, -12) - std::pow(3.0, -6));
            depth = c.eps + cut;
            const double energy = 10.0 * c.temp + 2.0 * depth;
            const double s6 = 0.5 * (1.0 + std::sqrt(1.0 + (energy + cut) / c.eps));
            closest = c.sigma / std::pow(s6, 1.0 / 6.0);
            stiffness = 4.0 * c.eps * (156.0 * s6 * s6 - 42.0 * s6) / (closest * closest);
        }
        const std::string what = std::string(c.kind) + " T " + std::to_string(c.temp);
        EXPECT_NEAR(plan.well, depth, 1e-3 * depth) << what;
        EXPECT_NEAR(plan.closest, closest, 0.003 * closest) << what;
        // Below T = depth/5 the gas condenses, and the parts are finer by √(20·T / energy),
        // at most ten times.
        const double energy = 10.0 * c.temp + 2.0 * depth;
        const double cold =
            energy > 20.0 * c.temp ? std::max(0.1, std::sqrt(20.0 * c.temp / energy)) : 1.0;
        const double omega = std::sqrt(stiffness / (0.5 * c.mass));
        const double needed = std::ceil(0.1 * omega / (0.5 * cold));
        // The grid of distances is 0.2 % fine: the count may differ from the closed form's by
        // what a few tenths of a per cent of stiffness make.
        EXPECT_GE(plan.substeps, std::floor(0.97 * needed)) << what;
        EXPECT_LE(plan.substeps, std::ceil(1.03 * needed)) << what;
        EXPECT_GE(plan.force_cap, WRITTEN_FORCE_CAP);
    }
}

// Settings at the ends of the sliders' ranges: a bounded plan, a finite cap, and a run that
// keeps every value finite and every particle in its vessel.
TEST(StepPlan, SliderExtremesStayBoundedAndFinite) {
    struct Case {
        const char* kind;
        double sigma, eps, r0, a, De, temp, mass;
        bool contacts;
    };
    for (const Case& c : {Case{"Lennard-Jones", 1.0, 100.0, 2.5, 0.5, 20.0, 50.0, 0.001, false},
                          Case{"Lennard-Jones", 30.0, 100.0, 2.5, 0.5, 20.0, 0.1, 10.0, true},
                          Case{"Lennard-Jones", 1.0, 0.0, 2.5, 0.5, 20.0, 0.1, 0.001, false},
                          Case{"Morse", 15.0, 10.0, 1.0, 5.0, 100.0, 50.0, 0.001, false},
                          Case{"Morse", 15.0, 10.0, 20.0, 0.01, 100.0, 0.1, 10.0, false},
                          Case{"Morse", 15.0, 10.0, 20.0, 5.0, 0.0, 50.0, 1.0, true},
                          Case{"Attraction", 1.0, 10.0, 2.5, 0.5, 20.0, 50.0, 0.001, false},
                          Case{"Repulsion", 1.0, 10.0, 2.5, 0.5, 20.0, 50.0, 0.001, true}}) {
        System s;
        s.params.kind = c.kind;
        s.params.sigma = c.sigma;
        s.params.epsilon = c.eps;
        s.params.r0 = c.r0;
        s.params.a = c.a;
        s.params.De = c.De;
        s.temp = c.temp;
        s.mass = c.mass;
        s.enable_collisions = c.contacts;
        s.N = 100;
        s.vessel = test::vessel_of("rect");
        std::mt19937_64 rng(7);
        s.seed(&rng);
        const std::string what = std::string(c.kind) + " σ " + std::to_string(c.sigma) + " a " +
                                 std::to_string(c.a) + " m " + std::to_string(c.mass);
        ASSERT_GE(s.substeps(), 1) << what;
        ASSERT_LE(s.substeps(), MAX_SUBSTEPS) << what;
        ASSERT_TRUE(std::isfinite(s.step_plan().force_cap)) << what;
        for (int step = 0; step < 300; ++step) s.integrate();
        ASSERT_TRUE(s.pos->allFinite()) << what;
        ASSERT_TRUE(s.vel->allFinite()) << what;
        for (Eigen::Index i = 0; i < s.n(); ++i) {
            ASSERT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1))) << what << " row " << i;
        }
        EXPECT_LE(s.substeps(), MAX_SUBSTEPS) << what;
    }
}

// The plan is made from the settings and held while they stay, whatever the particles do; a
// new setting makes a new plan and clears the guard's counts.
TEST(StepPlan, HeldWhileTheSettingsStay) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = "Lennard-Jones";
    s.enable_collisions = false;
    s.N = 40;
    s.temp = 1.0;
    std::mt19937_64 rng(3);
    s.seed(&rng);
    const int planned = s.substeps();
    ASSERT_GT(planned, 1);
    for (int step = 0; step < 400; ++step) {
        s.integrate();
        ASSERT_EQ(s.substeps(), planned) << "step " << step;
    }
    EXPECT_EQ(s.guard_raises, 0);
    s.temp = 20.0;
    EXPECT_GT(s.substeps(), planned);
    s.temp = 1.0;
    EXPECT_EQ(s.substeps(), planned);
}

// A particle given far more energy than the plan was made for (an isolated gas heated by its
// own condensation, or a kick from outside) raises the plan; it is not lowered again.
TEST(StepPlan, GuardRaisesForAFastParticle) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = "Lennard-Jones";
    s.enable_collisions = false;
    s.N = 20;
    s.temp = 0.5;
    std::mt19937_64 rng(4);
    s.seed(&rng);
    const int planned = s.substeps();
    (*s.vel)(0, 0) = 60.0;  // 1 800 of kinetic energy against a plan for 25
    s.integrate();
    EXPECT_GT(s.substeps(), planned);
    EXPECT_EQ(s.guard_raises, 1);
    const int raised = s.substeps();
    (*s.vel)(0, 0) = 0.0;
    for (int step = 0; step < 50; ++step) s.integrate();
    EXPECT_EQ(s.substeps(), raised);
}

// A ramp of the walls' T moves temp at every step. With the ramp's span given, the plan is
// made once for both ends (the more sub-steps of the two) and held through the move, and so is
// a raise of the guard's; without it, every step made a new plan and undid the raise.
TEST(StepPlan, HeldThroughARampOfTheWalls) {
    struct Case {
        const char* kind;
        bool contacts;  // the ideal gas's guard looks at its contacts only
        double low, high;
    };
    const Case cases[] = {
        {"None", true, 1.0, 5.0},
        {"Lennard-Jones", false, 0.5, 10.0},  // the calorimeter's ramp, across condensation
        {"Lennard-Jones", false, 0.1, 1.0},   // below a fifth of the well: finer at the cold end
        {"Morse", false, 0.5, 10.0},
    };
    for (const Case& c : cases) {
        System s;
        s.vessel = test::vessel_of("rect");
        s.params.kind = c.kind;
        s.params.r0 = 10.0;
        s.enable_collisions = c.contacts;
        s.N = 30;
        s.temp = c.low;
        std::mt19937_64 rng(8);
        s.seed(&rng);
        const auto substeps_at = [&](double temp) {
            return plan_step(step_settings(s.params, temp, s.mass, s.radius, c.contacts, s.dt,
                                           s.n()))
                .substeps;
        };
        const int expected = std::max(substeps_at(c.low), substeps_at(c.high));
        s.plan_temp_span = std::pair{c.low, c.high};
        ASSERT_EQ(s.substeps(), expected) << c.kind << " " << c.low << "–" << c.high;
        (*s.vel)(0, 0) = 4.0 * std::sqrt(c.high * 400.0);  // far beyond either end's plan
        int last = expected;
        for (int step = 0; step < 200; ++step) {
            s.temp = c.low + (c.high - c.low) * step / 199.0;
            s.integrate();
            // Raised by the guard, never planned back down while the walls move.
            ASSERT_GE(s.substeps(), last) << c.kind << ", step " << step;
            last = s.substeps();
        }
        EXPECT_GT(last, expected) << c.kind;
        EXPECT_GT(s.guard_raises, 0) << c.kind << ": a new plan clears the guard's count";
        // The ramp over, the plan is the one for where the walls stopped.
        s.plan_temp_span.reset();
        EXPECT_EQ(s.substeps(), substeps_at(c.high)) << c.kind;
    }
}

// Seeding makes a new gas: it starts from its settings' plan, not from a raise the last gas
// needed, so that the same generator gives the same run however long the last one ran.
TEST(StepPlan, SeedingAgainStartsFromTheSettingsPlan) {
    auto fresh = [] {
        System s;
        s.vessel = test::vessel_of("rect");
        s.params.kind = "Lennard-Jones";
        s.enable_collisions = false;
        s.N = 20;
        s.temp = 0.5;
        return s;
    };
    auto run = [](System& s) {
        std::mt19937_64 rng(4);
        s.seed(&rng);
        for (int step = 0; step < 300; ++step) s.integrate();
        return *s.pos;
    };
    System first = fresh();
    const ParticleArray expected = run(first);
    const int planned = first.substeps();

    System again = fresh();
    std::mt19937_64 other(9);
    again.seed(&other);
    (*again.vel)(0, 0) = 60.0;  // raises the plan, as in the case above
    for (int step = 0; step < 37; ++step) again.integrate();
    ASSERT_GT(again.substeps(), planned);
    const ParticleArray replay = run(again);
    EXPECT_EQ(again.guard_raises, first.guard_raises);
    EXPECT_EQ(again.substeps(), planned);
    EXPECT_TRUE(replay == expected);
}

// With contacts, a particle faster than the plan raises it only when a pair that fast could
// carry its centres past each other within a sub-step: the planned overlap margin alone is not
// worth the cost (a collapsing attraction cluster would double its step for nothing).
TEST(StepPlan, ContactGuardRaisesOnlyWhereAPairCouldPassThrough) {
    struct Case {
        const char* kind;
        double speed;  // of particle 0, at T = 5, contact radius 3
        bool raised;
    };
    const Case cases[] = {
        // 112 of kinetic energy against a plan for 50: overlaps past the margin, no passing.
        {"None", 15.0, false},
        // 5 000: relative moves of several diameters per written step.
        {"None", 100.0, true},
        {"Attraction", 20.0, false},
        {"Attraction", 150.0, true},
    };
    for (const Case& c : cases) {
        System s;
        s.vessel = test::vessel_of("rect");
        s.params.kind = c.kind;
        s.N = 20;
        std::mt19937_64 rng(5);
        s.seed(&rng);
        const int planned = s.substeps();
        ASSERT_EQ(planned, 1) << c.kind;
        s.vel->setZero();
        (*s.vel)(0, 0) = c.speed;
        s.integrate();
        EXPECT_EQ(s.substeps() > planned, c.raised) << c.kind << " speed " << c.speed;
        EXPECT_EQ(s.guard_raises > 0, c.raised) << c.kind << " speed " << c.speed;
    }
}

// An isolated cluster keeps E = kinetic + pair energy within 1 % of the well's depth per
// particle over 2 000 time units, and the cap never acts. The cases take the corners where
// the earlier step gained hundreds of times the depth (σ = 6; Morse a = 1, r0 = 6), a wide
// well whose particles crowd within one another's range (Morse r0 = 2.5, a = 0.5: the guard
// must raise the plan there), and a few particles of the widest core.
TEST(StepEnergy, IsolatedClusterKeepsItsEnergy) {
    std::vector<test::ClusterCase> cases;
    test::ClusterCase lj6{"Lennard-Jones"};
    lj6.sigma = 6.0;
    cases.push_back(lj6);
    test::ClusterCase lj30{"Lennard-Jones"};
    lj30.sigma = 30.0;
    lj30.epsilon = 100.0;
    lj30.n = 20;
    cases.push_back(lj30);
    test::ClusterCase morse6{"Morse"};
    morse6.r0 = 6.0;
    morse6.a = 1.0;
    cases.push_back(morse6);
    test::ClusterCase crowd{"Morse"};
    crowd.r0 = 2.5;
    crowd.a = 0.5;
    cases.push_back(crowd);
    for (const auto& c : cases) {
        for (std::uint64_t seed : {1, 2}) {
            System s = test::isolated_cluster(c, seed);
            const test::EnergyRun run = test::run_isolated(s, 20000);
            const std::string what = std::string(c.kind) + " σ " + std::to_string(c.sigma) +
                                     " r0 " + std::to_string(c.r0) + " seed " +
                                     std::to_string(seed);
            EXPECT_LT(run.drift, 0.01 * test::well_depth(c)) << what;
            EXPECT_EQ(run.cap_hits, 0) << what;
        }
    }
}

// The steepest well in the crowd: Morse r0 = 2.5, a = 3, De = 100 packs fifty particles within
// one another's reach, and a meeting deep in the core needs a few hundred sub-steps; held to
// fewer, this cluster (seed 3) blew up to fifty times the depth. Under the sanitizers a tenth
// of the run looks for memory and arithmetic faults.
TEST(StepEnergy, CrowdedSteepMorseClusterKeepsItsEnergy) {
#if defined(__SANITIZE_ADDRESS__)
    constexpr int steps = 2000;
#else
    constexpr int steps = 20000;
#endif
    test::ClusterCase steep{"Morse"};
    steep.r0 = 2.5;
    steep.a = 3.0;
    steep.De = 100.0;
    System s = test::isolated_cluster(steep, 3);
    const test::EnergyRun run = test::run_isolated(s, steps);
    EXPECT_LT(run.drift, 0.01 * steep.De);
    EXPECT_EQ(run.cap_hits, 0);
    EXPECT_LE(run.substeps, MAX_SUBSTEPS);
}

}  // namespace
}  // namespace statphys

namespace statphys {
namespace {

struct CondenseCase {
    const char* kind;
    double sigma, r0, temp;
};

System held_gas(const CondenseCase& c) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = c.kind;
    s.params.sigma = c.sigma;
    if (c.r0 > 0) s.params.r0 = c.r0;
    s.enable_collisions = false;
    s.thermal_walls = true;
    s.N = 100;
    s.temp = c.temp;
    std::mt19937_64 rng(11);
    s.seed(&rng);
    s.thermal_rng.seed(12);
    return s;
}

std::string describe(const CondenseCase& c) {
    return std::string(c.kind) + " σ " + std::to_string(c.sigma) + " r0 " + std::to_string(c.r0) +
           " T " + std::to_string(c.temp);
}

// A gas held at T by the walls, contacts off, cold enough to condense: the neighbours gather in
// the well, at 2^(1/6)·σ for Lennard-Jones and r0 for Morse; the energy changes by exactly
// what the walls exchanged (the step itself neither heats nor cools), and the droplet never
// boils. Its kinetic temperature stays above the walls' for thousands of time units: the
// latent heat leaves a droplet that does not touch the walls only through its vapour.
TEST(StepEnergy, GasHeldAtTCondensesAndOnlyTheWallsExchangeEnergy) {
    for (const CondenseCase& c :
         {CondenseCase{"Lennard-Jones", 6.0, 0, 0.1}, CondenseCase{"Lennard-Jones", 6.0, 0, 0.5},
          CondenseCase{"Lennard-Jones", 6.0, 0, 1.0}, CondenseCase{"Lennard-Jones", 15.0, 0, 0.1},
          CondenseCase{"Lennard-Jones", 15.0, 0, 0.5}, CondenseCase{"Lennard-Jones", 15.0, 0, 1.0},
          CondenseCase{"Morse", 15.0, 10.0, 0.1}, CondenseCase{"Morse", 15.0, 10.0, 0.5},
          CondenseCase{"Morse", 15.0, 10.0, 1.0}}) {
        System s = held_gas(c);
        std::mt19937_64 rng(13);
        const double e0 = s.kinetic_energy() + s.pair_energy();
        const int steps = 30000;
        const double peak =
            std::string_view(c.kind) == "Morse" ? c.r0 : std::pow(2.0, 1.0 / 6.0) * c.sigma;
        const double depth = std::string_view(c.kind) == "Morse" ? s.params.De : s.params.epsilon;
        // Distances in bins of 2 % of the expected peak, up to twice it.
        std::vector<long long> bins(100, 0);
        double hottest = 0.0;
        for (int step = 1; step <= steps; ++step) {
            s.integrate();
            if (step > steps / 2) hottest = std::max(hottest, s.kinetic_energy() / s.n());
            if (step > 3 * steps / 4 && step % 100 == 0) {
                for (double r : s.pairwise_distances_fast(10000, &rng)) {
                    const auto k = static_cast<std::size_t>(r / (0.02 * peak));
                    if (k < bins.size()) bins[k] += 1;
                }
            }
        }
        const auto top = std::max_element(bins.begin(), bins.end()) - bins.begin();
        const double seen = (static_cast<double>(top) + 0.5) * 0.02 * peak;
        const double change = s.kinetic_energy() + s.pair_energy() - e0;
        EXPECT_NEAR(seen, peak, 0.03 * peak) << describe(c);
        EXPECT_NEAR(change, s.ledger.walls, 0.01 * std::abs(s.ledger.walls) + 0.01 * s.n() * depth)
            << describe(c);
        EXPECT_LT(change, 0.0) << describe(c) << ": condensing, the gas gives heat to the walls";
        EXPECT_LT(hottest, 0.5 * depth) << describe(c);
        EXPECT_EQ(s.cap_hits, 0) << describe(c);
    }
}

// Hot enough to stay a gas, it keeps touching the walls, and its kinetic temperature settles
// at theirs.
TEST(StepEnergy, GasAboveCondensationSettlesAtTheWallTemperature) {
    for (const CondenseCase& c :
         {CondenseCase{"Lennard-Jones", 6.0, 0, 20.0}, CondenseCase{"Lennard-Jones", 15.0, 0, 20.0},
          CondenseCase{"Morse", 15.0, 10.0, 40.0}}) {
        System s = held_gas(c);
        const int steps = 20000;
        double kinetic = 0.0;
        int samples = 0;
        for (int step = 1; step <= steps; ++step) {
            s.integrate();
            if (step > 3 * steps / 4) {
                kinetic += s.kinetic_energy() / s.n();
                samples += 1;
            }
        }
        EXPECT_NEAR(kinetic / samples, c.temp, 0.1 * c.temp) << describe(c);
        EXPECT_EQ(s.cap_hits, 0) << describe(c);
    }
}

}  // namespace
}  // namespace statphys
