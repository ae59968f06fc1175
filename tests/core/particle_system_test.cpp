#include "physics/particle_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

#include "test_support.h"
#include "utils/kernels.h"

using namespace statphys;
using statphys::test::default_polygon;
using statphys::test::rows;
using statphys::test::vessel_of;

namespace {

double min_pair_distance(const ParticleArray& pos) {
    double best = std::numeric_limits<double>::infinity();
    for (Eigen::Index i = 0; i < pos.rows(); ++i) {
        for (Eigen::Index j = i + 1; j < pos.rows(); ++j) {
            best = std::min(best, (pos.row(j) - pos.row(i)).norm());
        }
    }
    return best;
}

System system_in(Vessel vessel, int n) {
    System s;
    s.vessel = std::move(vessel);
    s.N = n;
    return s;
}

TEST(SystemLifecycle, UnseededSystemHasNothingToDo) {
    System s;
    EXPECT_EQ(s.n(), 0);
    s.integrate();
    EXPECT_EQ(s.step, 0);
    EXPECT_FALSE(s.pos.has_value());
    EXPECT_EQ(s.compute_forces().rows(), 0);
    EXPECT_TRUE(s.pairwise_distances_fast().empty());
}

TEST(SystemLifecycle, SeedMakesZeroedArraysAndKeepsTheStepCount) {
    System s;
    s.step = 7;
    s.N = 12;
    std::mt19937_64 rng(1);
    s.seed(&rng);
    EXPECT_EQ(s.n(), 12);
    EXPECT_EQ(s.step, 7);
    ASSERT_TRUE(s.vel && s.F && s.F_old);
    EXPECT_EQ(s.vel->rows(), 12);
    EXPECT_TRUE(s.F->isZero(0.0));
    EXPECT_TRUE(s.F_old->isZero(0.0));
    s.N = 30;  // takes effect at the next seed only
    EXPECT_EQ(s.n(), 12);
    s.seed(nullptr);  // entropy-seeded
    EXPECT_EQ(s.n(), 30);
}

TEST(Seeding, SameGeneratorStateGivesTheSameSystem) {
    for (const char* kind : {"rect", "circle", "poly"}) {
        System a = system_in(vessel_of(kind), 40), b = system_in(vessel_of(kind), 40);
        std::mt19937_64 ra(9), rb(9);
        a.seed(&ra);
        b.seed(&rb);
        EXPECT_EQ(*a.pos, *b.pos) << kind;
        EXPECT_EQ(*a.vel, *b.vel) << kind;
    }
}

struct SeedCase {
    const char* kind;
    int n;
};

class SeedEveryVessel : public testing::TestWithParam<SeedCase> {};

// "rect_100"; a kind given by its Russian name gives "Russian_rect_50".
std::string seed_case_name(const testing::TestParamInfo<SeedCase>& info) {
    const std::string_view kind = info.param.kind;
    const bool ascii = std::all_of(kind.begin(), kind.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    const std::string label = ascii                  ? std::string(kind)
                              : is_rect_kind(kind)   ? "Russian_rect"
                              : is_circle_kind(kind) ? "Russian_circle"
                                                     : "Russian_poly";
    return label + "_" + std::to_string(info.param.n);
}

TEST_P(SeedEveryVessel, PlacesNParticlesInsideWithoutOverlap) {
    const SeedCase& c = GetParam();
    for (std::uint64_t seed = 1; seed <= 5; ++seed) {
        System s = system_in(vessel_of(c.kind), c.n);
        std::mt19937_64 rng(seed);
        s.seed(&rng);
        ASSERT_EQ(s.n(), c.n);
        for (int i = 0; i < c.n; ++i) {
            const double x = (*s.pos)(i, 0), y = (*s.pos)(i, 1);
            ASSERT_TRUE(s.vessel.contains(x, y)) << c.kind << " particle " << i;
            if (is_rect_kind(c.kind)) {
                // The margin applies twice: candidates keep 2·radius from every wall.
                EXPECT_GE(x, -94.0);
                EXPECT_LT(x, 94.0);
                EXPECT_GE(y, -94.0);
                EXPECT_LT(y, 94.0);
            }
            if (is_circle_kind(c.kind)) {
                EXPECT_LE(std::hypot(x, y), 97.0 + 1e-12);
            }
        }
        if (c.n > 1) {
            EXPECT_GE(min_pair_distance(*s.pos), 6.0) << c.kind;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Seeding, SeedEveryVessel,
                         testing::Values(SeedCase{"rect", 1}, SeedCase{"rect", 100},
                                         SeedCase{"Прямоугольник", 50}, SeedCase{"circle", 1},
                                         SeedCase{"Круг", 100}, SeedCase{"poly", 1},
                                         SeedCase{"Многоугольник", 10}, SeedCase{"poly", 100}),
                         seed_case_name);

TEST(Seeding, DefaultTriangleTakesShuffledGridPoints) {
    // fill ratio 20000 / 194², grid 24 × 24 from −94 to 94, spacing 188/23 > 6: every inside
    // grid point is acceptable and no filling is needed.
    System s = system_in(vessel_of("poly"), 100);
    std::mt19937_64 rng(3);
    s.seed(&rng);
    const double spacing = 188.0 / 23.0;
    for (int i = 0; i < 100; ++i) {
        for (int col = 0; col < 2; ++col) {
            const double k = ((*s.pos)(i, col) + 94.0) / spacing;
            EXPECT_NEAR(k, std::round(k), 1e-9) << i;
        }
    }
    EXPECT_GE(min_pair_distance(*s.pos), spacing - 1e-9);
    // Shuffled: not in the grid's row order.
    std::vector<std::pair<double, double>> order;
    for (int i = 0; i < 100; ++i) order.emplace_back((*s.pos)(i, 1), (*s.pos)(i, 0));
    EXPECT_FALSE(std::is_sorted(order.begin(), order.end()));
}

Vessel polygon(ParticleArray poly) {
    Vessel v;
    v.kind = "poly";
    v.poly = std::move(poly);
    return v;
}

TEST(Seeding, CollinearPolygonFallsBackToTheInvertedBox) {
    // Area 0: nothing is inside, so every particle is the untested last resort, drawn in the
    // vertex box shrunk by the radius — inverted in y here.
    System s = system_in(polygon(rows({{-50, 0}, {0, 0}, {50, 0}})), 100);
    std::mt19937_64 rng(4);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_GE((*s.pos)(i, 0), -47.0);
        EXPECT_LE((*s.pos)(i, 0), 47.0);
        EXPECT_GE((*s.pos)(i, 1), -3.0);
        EXPECT_LE((*s.pos)(i, 1), 3.0);
    }
    EXPECT_TRUE(s.vel->allFinite());
}

TEST(Seeding, PolygonThinnerThanTheGridIsFilledByRandomDraws) {
    // A strip 0.5 high: its shrunk box is inverted in y, the grid is one point and lies
    // outside, so the particles come from the filling step, 6 apart while there is room.
    System s = system_in(polygon(rows({{-100, 10}, {100, 10}, {100, 10.5}, {-100, 10.5}})), 10);
    std::mt19937_64 rng(5);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 10);
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1)));
    EXPECT_GE(min_pair_distance(*s.pos), 6.0);

    // A hundred do not fit 6 apart in a row 194 long: the rest overlap, but inside the strip.
    s.N = 100;
    s.seed(&rng);
    ASSERT_EQ(s.n(), 100);
    int inside = 0;
    for (int i = 0; i < 100; ++i) {
        const double x = (*s.pos)(i, 0), y = (*s.pos)(i, 1);
        inside += s.vessel.contains(x, y);
        EXPECT_GE(x, -97.0);
        EXPECT_LE(x, 97.0);
        EXPECT_GE(y, 7.5);
        EXPECT_LE(y, 13.0);
    }
    EXPECT_EQ(inside, 100);
}

TEST(Seeding, HundredParticlesInAPolygonWithAlmostNoRoom) {
    // A 40 × 40 square holds a few dozen particles 6 apart; the rest take the fallbacks.
    System s = system_in(polygon(rows({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}})), 100);
    std::mt19937_64 rng(6);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 100);
    for (int i = 0; i < 100; ++i) {
        EXPECT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1))) << i;
    }
    EXPECT_TRUE(s.pos->allFinite());
}

TEST(Seeding, UnplaceableKindsEndAtTheOrigin) {
    Vessel cleared = vessel_of("poly");
    cleared.poly.reset();
    for (const Vessel& v : {vessel_of("Rectangle"), cleared}) {
        System s = system_in(v, 5);
        std::mt19937_64 rng(7);
        s.seed(&rng);
        ASSERT_EQ(s.n(), 5);
        EXPECT_TRUE(s.pos->isZero(0.0)) << v.kind;
    }
}

TEST(Seeding, CrowdedCircleIsForcedInsideTheDisc) {
    Vessel v = vessel_of("circle");
    v.circle = {5.0, -5.0, 4.0};  // contact disc of radius 1: room for one particle
    System s = system_in(v, 10);
    std::mt19937_64 rng(8);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_LE(std::hypot((*s.pos)(i, 0) - 5.0, (*s.pos)(i, 1) + 5.0), 1.0 + 1e-12);
    }
}

TEST(Seeding, TooSmallRectangleStillHoldsEveryParticle) {
    Vessel v = vessel_of("rect");
    v.rect = {0.0, 0.0, 5.0, 5.0};  // narrower than a particle
    System s = system_in(v, 4);
    std::mt19937_64 rng(10);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1)));
}

TEST(Seeding, VelocitiesHaveTheThermalSpread) {
    struct Case {
        double temp, mass;
    };
    for (const Case c : {Case{5.0, 1.0}, Case{50.0, 10.0}, Case{0.1, 0.001}}) {
        System s = system_in(vessel_of("rect"), 100);
        s.temp = c.temp;
        s.mass = c.mass;
        std::mt19937_64 rng(11);
        double sum = 0, sum2 = 0;
        int count = 0;
        for (int rep = 0; rep < 40; ++rep) {
            s.seed(&rng);
            for (Eigen::Index i = 0; i < s.vel->size(); ++i) {
                sum += s.vel->data()[i];
                sum2 += s.vel->data()[i] * s.vel->data()[i];
                ++count;
            }
        }
        const double sigma = std::sqrt(c.temp / c.mass);
        EXPECT_NEAR(std::sqrt(sum2 / count), sigma, 0.03 * sigma);
        EXPECT_NEAR(sum / count, 0.0, 0.05 * sigma);
    }
    System cold = system_in(vessel_of("rect"), 5);
    cold.temp = 0.0;
    std::mt19937_64 rng(12);
    cold.seed(&rng);
    EXPECT_TRUE(cold.vel->isZero(0.0));
}

// A hand-made two-particle state far from every wall, for exact single-step checks.
System free_pair(const char* interaction) {
    System s;
    s.params.kind = interaction;
    s.mass = 2.0;
    s.dt = 0.1;
    s.pos = rows({{0.0, 0.0}, {20.0, 0.0}});
    s.vel = rows({{1.0, -2.0}, {0.5, 0.25}});
    s.F = ParticleArray::Zero(2, 2);
    s.F_old = rows({{4.0, 0.0}, {-4.0, 2.0}});
    return s;
}

TEST(Integrate, VelocityVerletStep) {
    System s = free_pair("None");
    s.integrate();
    EXPECT_EQ(s.step, 1);
    // Drift with the held forces, then a kick of half the old and half the new (zero) forces.
    EXPECT_DOUBLE_EQ((*s.pos)(0, 0), 0.0 + 0.1 + 0.5 * 2.0 * 0.01);
    EXPECT_DOUBLE_EQ((*s.pos)(0, 1), -0.2);
    EXPECT_DOUBLE_EQ((*s.pos)(1, 0), 20.0 + 0.05 - 0.5 * 2.0 * 0.01);
    EXPECT_DOUBLE_EQ((*s.pos)(1, 1), 0.025 + 0.5 * 1.0 * 0.01);
    EXPECT_DOUBLE_EQ((*s.vel)(0, 0), 1.0 + 0.5 * 4.0 / 2.0 * 0.1);
    EXPECT_DOUBLE_EQ((*s.vel)(1, 1), 0.25 + 0.5 * 2.0 / 2.0 * 0.1);
    EXPECT_TRUE(s.F_old->isZero(0.0));
}

TEST(Integrate, NewForcesAreTakenAtTheDriftedPositions) {
    System s = free_pair("Repulsion");
    s.F_old->setZero();
    s.vel = rows({{-5.0, 0.0}, {5.0, 0.0}});  // 21 apart after the drift
    s.integrate();
    const double f = 100.0 / (21.0 * 21.0);
    EXPECT_NEAR((*s.F_old)(0, 0), -f, 1e-15);
    EXPECT_NEAR((*s.F_old)(1, 0), f, 1e-15);
    EXPECT_NEAR((*s.vel)(1, 0), 5.0 + 0.5 * f / 2.0 * 0.1, 1e-15);
}

TEST(Integrate, ForceCapScalesEveryRowByOneFactor) {
    // Three particles deep in each other's Lennard-Jones core: the largest force is far above
    // the cap the settings plan for.
    System s;
    s.params.kind = "Lennard-Jones";
    s.enable_collisions = false;
    s.pos = rows({{0.0, 0.0}, {5.0, 0.0}, {0.0, 7.0}});
    s.vel = ParticleArray::Zero(3, 2);
    s.F_old = ParticleArray::Zero(3, 2);
    const double cap = s.step_plan().force_cap;
    ASSERT_GE(cap, 500.0);
    const int parts = s.substeps();
    // The first part's forces, at the drifted positions (no velocity, no held force: the
    // positions have not moved).
    const ParticleArray raw = s.compute_forces();
    const double largest = raw.rowwise().norm().maxCoeff();
    ASSERT_GT(largest, 10.0 * cap);
    System first = s;
    first.dt = s.dt / parts;  // one part alone, with the same plan
    first._advance(first.dt, true, cap);
    const ParticleArray& capped = *first.F_old;
    EXPECT_NEAR(capped.rowwise().norm().maxCoeff(), cap, 1e-9 * cap);
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 2; ++c)
            EXPECT_NEAR(capped(i, c), raw(i, c) * cap / largest, 1e-9 * cap);
    }
    // The whole step counts the cap and raises the plan.
    s.integrate();
    EXPECT_EQ(s.cap_hits, 1);
    EXPECT_GE(s.guard_raises, 1);
    EXPECT_GE(s.substeps(), std::min(2 * parts, MAX_SUBSTEPS));
    // Below the cap nothing changes.
    System weak;
    weak.params.kind = "Repulsion";
    weak.pos = rows({{0.0, 0.0}, {10.0, 0.0}});
    weak.vel = ParticleArray::Zero(2, 2);
    weak.integrate();
    EXPECT_DOUBLE_EQ((*weak.F_old)(1, 0), 1.0);
    EXPECT_EQ(weak.cap_hits, 0);
}

TEST(Integrate, InteractionStepsCountFromConstruction) {
    struct Case {
        int interaction_step;
        std::vector<int> interacting;  // steps 1…9 on which forces and contacts act
    };
    for (const Case& c : {Case{3, {3, 6, 9}}, Case{1, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Case{0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                          Case{-4, {1, 2, 3, 4, 5, 6, 7, 8, 9}}, Case{20, {}}}) {
        System s;
        s.params.kind = "Repulsion";
        s.interaction_step = c.interaction_step;
        s.pos = rows({{0.0, 0.0}, {10.0, 0.0}});
        s.vel = ParticleArray::Zero(2, 2);
        s.F_old = ParticleArray::Zero(2, 2);
        std::vector<int> seen;
        for (int step = 1; step <= 9; ++step) {
            s.F_old->setZero();
            s.integrate();
            if (!s.F_old->isZero(0.0)) seen.push_back(step);
        }
        EXPECT_EQ(seen, c.interacting) << c.interaction_step;
    }
}

TEST(Integrate, ContactsOnlyOnInteractionStepsAndOnlyWhenEnabled) {
    for (bool enabled : {true, false}) {
        System s;
        s.enable_collisions = enabled;
        s.interaction_step = 3;
        s.pos = rows({{0.0, 0.0}, {4.0, 0.0}});  // overlapping, at rest, no forces
        s.vel = ParticleArray::Zero(2, 2);
        s.integrate();
        s.integrate();
        EXPECT_DOUBLE_EQ((*s.pos)(1, 0), 4.0);
        s.integrate();
        EXPECT_DOUBLE_EQ((*s.pos)(1, 0) - (*s.pos)(0, 0), enabled ? 6.002 : 4.0);
    }
}

// One step written out with the public routines, one after the other: the drift; without pair
// forces, the forces (zeros), the kick and the contacts; with them, the contacts on the
// velocities of a kick by the drift's forces, the capped forces where they left the particles,
// and the kick with the contacts' change of the velocities added on; then the rectangle's walls.
void part_by_hand(System& s, double dt, double cap) {
    ParticleArray& p = *s.pos;
    ParticleArray& v = *s.vel;
    const double dt2 = dt * dt;
    const bool pair_forces = potential_code(s.params.kind) != 0;
    p.array() += v.array() * dt + 0.5 * (s.F_old->array() / s.mass) * dt2;
    ParticleArray pushes = ParticleArray::Zero(v.rows(), 2);
    if (pair_forces) {
        ParticleArray kicked = v.array() + (s.F_old->array() / s.mass) * dt;
        const ParticleArray before = kicked;
        handle_particle_collisions(p, kicked, s.radius, s.mass);
        pushes = kicked - before;
    }
    ParticleArray f = s.compute_forces();
    double largest = 0.0;
    for (Eigen::Index i = 0; i < f.rows(); ++i) largest = std::max(largest, f.row(i).norm());
    if (largest > cap) f *= cap / largest;
    v.array() += 0.5 * (s.F_old->array() + f.array()) / s.mass * dt;
    if (pair_forces) {
        v += pushes;
    } else {
        handle_particle_collisions(p, v, s.radius, s.mass);
    }
    *s.F_old = f;
    const auto& r = s.vessel.rect;
    reflect_rectangular_kernel(p, v, s.radius, r[0], r[1], r[2], r[3]);
}

// A step cut into `parts` equal parts under the force cap `cap`, each such a step.
void step_by_hand(System& s, int parts, double cap) {
    for (int k = 0; k < parts; ++k) part_by_hand(s, parts == 1 ? s.dt : s.dt / parts, cap);
}

// The step works the contacts out together with the forces; it must give what the routines
// give one after the other, bit for bit, with every interaction, in a crowd where many pairs
// touch (and at sizes on either side of the wide-vector limit and of odd lengths).
TEST(Integrate, StepEqualsTheRoutinesOneAfterTheOther) {
    for (const char* kind : {"None", "Repulsion", "Attraction", "Lennard-Jones", "Morse"}) {
        for (int n : {2, 7, 100, 1030}) {
            System s;
            s.params.kind = kind;
            s.mass = 0.7;
            std::mt19937_64 rng(5);
            std::uniform_real_distribution<double> u(-1.0, 1.0);
            const double half_width = n > 100 ? 90.0 : std::max(4.0, 2.5 * std::sqrt(double(n)));
            s.pos = ParticleArray(n, 2);
            s.vel = ParticleArray(n, 2);
            for (int i = 0; i < n; ++i) {
                s.pos->row(i) << half_width * u(rng), half_width * u(rng);
                s.vel->row(i) << 2.0 * u(rng), 2.0 * u(rng);
            }
            s.F_old = ParticleArray::Zero(n, 2);
            System by_hand = s;
            // The crowd of a thousand meets the cap at once, and the guard doubles its parts on
            // every step: a few steps show the agreement there.
            const int steps = n > 100 ? 3 : 20;
            for (int step = 0; step < steps; ++step) {
                // The plan as the step finds it (the guard may raise it after a step).
                const int parts = s.substeps();
                const double cap = s.step_plan().force_cap;
                s.integrate();
                step_by_hand(by_hand, parts, cap);
                ASSERT_EQ(*s.pos, *by_hand.pos) << kind << " n = " << n << " step " << step;
                ASSERT_EQ(*s.vel, *by_hand.vel) << kind << " n = " << n << " step " << step;
                ASSERT_EQ(*s.F_old, *by_hand.F_old) << kind << " n = " << n << " step " << step;
            }
        }
    }
}

// Under pair forces the contacts come before the forces and add their change of the
// velocities to the kick: where no pair touches, a step with contacts is the plain velocity-
// Verlet step (drift, forces, kick, walls), bit for bit, and books nothing to the contacts.
TEST(Integrate, ContactsThatNeverTouchLeaveTheStepAsItIs) {
    // Kinds whose cores keep these pairs apart (Morse's well put outside the contact core).
    for (const char* kind : {"Repulsion", "Lennard-Jones", "Morse"}) {
        System s;
        s.params.kind = kind;
        s.params.r0 = 10.0;
        std::mt19937_64 rng(8);
        std::uniform_real_distribution<double> u(-1.0, 1.0);
        s.pos = ParticleArray(12, 2);
        s.vel = ParticleArray(12, 2);
        for (int i = 0; i < 12; ++i) {
            s.pos->row(i) << 18.0 * (i % 4) - 27.0, 18.0 * (i / 4) - 18.0;
            s.vel->row(i) << u(rng), u(rng);
        }
        s.F_old = s.compute_forces();
        System plain = s;
        for (int step = 0; step < 200; ++step) {
            const int parts = s.substeps();
            s.integrate();
            const double h = s.dt / parts;
            for (int k = 0; k < parts; ++k) {
                ParticleArray& p = *plain.pos;
                ParticleArray& v = *plain.vel;
                p.array() += v.array() * h + 0.5 * (plain.F_old->array() / plain.mass) * (h * h);
                const ParticleArray f = plain.compute_forces();
                v.array() += 0.5 * (plain.F_old->array() + f.array()) / plain.mass * h;
                *plain.F_old = f;
                const auto& r = plain.vessel.rect;
                reflect_rectangular_kernel(p, v, plain.radius, r[0], r[1], r[2], r[3]);
            }
            ASSERT_EQ(*s.pos, *plain.pos) << kind << " step " << step;
            ASSERT_EQ(*s.vel, *plain.vel) << kind << " step " << step;
        }
        EXPECT_EQ(s.cap_hits, 0) << kind;
        EXPECT_EQ(s.ledger.contacts, 0.0) << kind;
        EXPECT_GT(s.F_old->cwiseAbs().maxCoeff(), 1e-3) << kind << ": the pairs interact";
    }
}

TEST(Integrate, WallsActOnEveryStep) {
    System s;
    s.interaction_step = 1000;
    s.pos = rows({{96.0, 0.0}});
    s.vel = rows({{20.0, 0.0}});
    s.integrate();
    EXPECT_DOUBLE_EQ((*s.pos)(0, 0), 96.999);
    EXPECT_DOUBLE_EQ((*s.vel)(0, 0), -19.0);
}

TEST(Integrate, ReseedKeepsCountingInteractionSteps) {
    System s = system_in(vessel_of("rect"), 20);
    s.params.kind = "Repulsion";
    s.interaction_step = 2;
    s.step = 5;
    std::mt19937_64 rng(13);
    s.seed(&rng);
    s.integrate();  // step 6: an interaction step
    EXPECT_EQ(s.step, 6);
    EXPECT_FALSE(s.F_old->isZero(0.0));
}

TEST(Integrate, ClearedPolygonHasNoWall) {
    System s = system_in(vessel_of("poly"), 1);
    s.pos = rows({{0.0, 95.0}});
    s.vel = rows({{0.0, 100.0}});
    s.vessel.poly.reset();
    for (int i = 0; i < 5; ++i) s.integrate();
    EXPECT_DOUBLE_EQ((*s.pos)(0, 1), 95.0 + 50.0);
}

TEST(Integrate, FrictionDampsVelocities) {
    System s = free_pair("None");
    s.F_old->setZero();
    s.friction_gamma = 0.5;
    s.integrate();
    EXPECT_DOUBLE_EQ((*s.vel)(0, 1), -2.0 * std::exp(-0.05));
}

}  // namespace

namespace statphys {
namespace {

// A hundred particles seeded into outlines with little room — as when N is raised after a small
// outline was drawn — start inside, however crowded, on every placement path (the plain one,
// and the spread one of a wide Lennard-Jones core).
TEST(Seeding, CrowdedOutlinesHoldEveryParticle) {
    struct Case {
        const char* name;
        ParticleArray outline;
    };
    const std::vector<Case> cases = {
        {"small square", test::rows({{0.0, 0.0}, {24.0, 0.0}, {24.0, 24.0}, {0.0, 24.0}})},
        {"small four-vertex", test::rows({{-10.0, -5.0}, {12.0, -8.0}, {15.0, 9.0}, {-6.0, 11.0}})},
        {"concave U", test::rows({{-40.0, -40.0},
                                  {40.0, -40.0},
                                  {40.0, 40.0},
                                  {25.0, 40.0},
                                  {25.0, -25.0},
                                  {-25.0, -25.0},
                                  {-25.0, 40.0},
                                  {-40.0, 40.0}})},
        {"self-touching bow-tie",
         test::rows({{-30.0, -20.0}, {30.0, 20.0}, {30.0, -20.0}, {-30.0, 20.0}})},
    };
    for (const Case& c : cases) {
        for (const char* kind : {"None", "Lennard-Jones"}) {
            for (std::uint64_t seed : {1, 2, 3}) {
                System s;
                s.vessel.kind = "poly";
                s.vessel.poly = c.outline;
                s.params.kind = kind;
                s.N = 100;
                std::mt19937_64 rng(seed);
                s.seed(&rng);
                ASSERT_EQ(s.n(), 100);
                int outside = 0;
                for (Eigen::Index i = 0; i < s.n(); ++i) {
                    outside += s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1)) ? 0 : 1;
                }
                EXPECT_EQ(outside, 0) << c.name << " " << kind << " seed " << seed;
            }
        }
    }
}

}  // namespace
}  // namespace statphys

namespace statphys {
namespace {

// The spread placement's lattice shrinks towards the contact spacing when the outline is
// crowded; with particles of no radius that spacing is 0, where a lattice walk would never
// advance. Seeding still ends, with every particle inside.
TEST(Seeding, EndsForAnySpacing) {
    System s;
    s.vessel.kind = "poly";
    s.vessel.poly = test::rows({{0.0, 0.0}, {20.0, 0.0}, {20.0, 20.0}, {0.0, 20.0}});
    s.params.kind = "Lennard-Jones";
    s.radius = 0.0;
    s.N = 100;
    std::mt19937_64 rng(6);
    s.seed(&rng);
    ASSERT_EQ(s.n(), 100);
    for (Eigen::Index i = 0; i < s.n(); ++i) {
        EXPECT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1))) << "row " << i;
    }
}

}  // namespace
}  // namespace statphys
