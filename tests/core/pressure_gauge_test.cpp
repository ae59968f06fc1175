// The wall pressure: what each wall books for one hit, the gauge's window and its states, and
// whole runs held to what they must measure — an ideal gas's P·A_c/(N·T) = 1 in every vessel,
// with an error that matches the scatter of repeated runs; hard discs against their equation
// of state; Lennard-Jones below and above the ideal line, and equal to the pressure the virial
// theorem gives from positions and forces.
#include "stats/pressure_gauge.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "stats/energy_stats.h"
#include "stats/ideal_gas_laws.h"
#include "test_support.h"
#include "utils/kernels.h"

using namespace statphys;
using statphys::test::rows;
using statphys::test::vessel_of;

namespace {

// The sanitizers' build runs everything several times slower; there the runs with contacts or
// forces are a tenth as long, which widens the errors they are judged by but keeps every path.
#if defined(__SANITIZE_ADDRESS__)
constexpr double RUN_SCALE = 0.1;
#else
constexpr double RUN_SCALE = 1.0;
#endif

// An L-shaped room: the 200 × 200 square less its upper right quarter, a reflex corner at the
// origin.
ParticleArray l_shape() {
    return rows({{-100.0, -100.0}, {100.0, -100.0}, {100.0, 0.0}, {0.0, 0.0}, {0.0, 100.0},
                 {-100.0, 100.0}});
}

Vessel vessel_named(const char* kind) {
    Vessel v = vessel_of(kind);
    if (is_poly_kind(kind)) v.poly = l_shape();
    return v;
}

// ---------------------------------------------------------------- one hit

struct HitCase {
    const char* what;
    const char* vessel;
    double x, y, vx, vy;  // placed so that one step carries it into the wall
    bool thermal;
    double kept;  // share of the normal speed a damped wall sends back
    int hits = 1;
};

class WallHit : public ::testing::TestWithParam<HitCase> {};

// A particle moving straight into a wall: the wall gives it m(|v_in| + |v_out|) along the
// normal, v_out = kept·v_in for a damped wall and whatever the thermal wall drew for it (read
// back from its velocity). In the rectangle's corner both walls give their share, a hit each.
TEST_P(WallHit, BooksTheNormalMomentumOfTheHit) {
    const HitCase& c = GetParam();
    System s;
    s.vessel = vessel_named(c.vessel);
    s.enable_collisions = false;
    s.mass = 2.5;
    s.thermal_walls = c.thermal;
    s.thermal_rng.seed(7);
    s.pos = rows({{c.x, c.y}, {-20.0, -20.0}});
    s.vel = rows({{c.vx, c.vy}, {0.1, 0.0}});
    s.integrate();
    ASSERT_EQ(s.wall_book.hits, c.hits);
    const double in = std::abs(c.vx) + std::abs(c.vy);
    // The inward normal components of the new velocity: the walls are the ones the particle
    // was moving into.
    const double out = (c.vx != 0.0 ? -std::copysign(1.0, c.vx) * (*s.vel)(0, 0) : 0.0) +
                       (c.vy != 0.0 ? -std::copysign(1.0, c.vy) * (*s.vel)(0, 1) : 0.0);
    if (!c.thermal) {
        EXPECT_NEAR(out, c.kept * in, 1e-12);
    }
    EXPECT_GT(out, 0.0);
    EXPECT_NEAR(s.wall_book.impulse, s.mass * (in + out), 1e-9);
    EXPECT_DOUBLE_EQ(s.wall_book.time, s.dt);
}

INSTANTIATE_TEST_SUITE_P(
    EveryWall, WallHit,
    ::testing::Values(HitCase{"rectangle", "Прямоугольник", 96.9, 0.0, 2.0, 0.0, false, 0.95},
                      HitCase{"rectangle_corner", "Прямоугольник", -96.9, -96.95, -2.0, -1.0,
                              false, 0.95, 2},
                      HitCase{"rectangle_thermal", "Прямоугольник", 0.0, 96.9, 0.0, 3.0, true, 0},
                      HitCase{"circle", "Круг", 0.0, -96.9, 0.0, -2.0, false, 0.9},
                      HitCase{"circle_thermal", "Круг", 96.9, 0.0, 2.0, 0.0, true, 0},
                      HitCase{"polygon_inner_edge", "Многоугольник", 50.0, -3.1, 0.0, 2.0, false,
                              0.9},
                      HitCase{"polygon_thermal", "Многоугольник", -96.9, 50.0, -2.0, 0.0, true,
                              0}),
    [](const auto& info) { return std::string(info.param.what); });

// ---------------------------------------------------------------- the gauge alone

TEST(ReachableSize, IsTheRegionTheCentresReach) {
    const double r = 3.0;
    const auto rect = reachable_size(vessel_named("Прямоугольник"), r);
    ASSERT_TRUE(rect);
    EXPECT_DOUBLE_EQ(rect->area, 194.0 * 194.0);
    EXPECT_DOUBLE_EQ(rect->perimeter, 4.0 * 194.0);
    const auto disc = reachable_size(vessel_named("Круг"), r);
    ASSERT_TRUE(disc);
    EXPECT_NEAR(disc->perimeter, 2.0 * std::numbers::pi * 97.0, 1e-9);
    // The L shrunk by r: the outer edges move in by r, the notch's two edges move out of it by
    // r, and the reflex corner at the origin becomes a quarter circle of radius r around it.
    const auto l = reachable_size(vessel_named("Многоугольник"), r);
    ASSERT_TRUE(l);
    const double straight = 194.0 + (97.0 - r) + 97.0 + 97.0 + (97.0 - r) + 194.0;
    const double quarter = 0.25 * std::numbers::pi * r * r;
    EXPECT_NEAR(l->perimeter, straight + 0.5 * std::numbers::pi * r, 0.05);
    // The box [−97, 97]² less the notch grown by r: its square, the two strips of width r
    // along it, and the quarter disc at the corner.
    const double area = 194.0 * 194.0 - 97.0 * 97.0 - 2.0 * r * 97.0 - quarter;
    EXPECT_NEAR(l->area, area, 0.5);
    // Nothing fits: no region, no pressure.
    EXPECT_FALSE(reachable_size(vessel_named("Круг"), 150.0));
}

TEST(RatioOfSums, ErrorIsTheScatterOfTheBatchRatios) {
    // Equal x: the ratio of sums is the mean of y/x, and its error the standard error of that
    // mean, √(Σ(r_b − r̄)² / (B(B − 1))), when neighbouring batches do not go together.
    const std::vector<double> x{1.0, 1.0, 1.0, 1.0};
    const auto e = ratio_of_sums(std::vector<double>{2.0, 4.0, 1.0, 5.0}, x);
    ASSERT_TRUE(e);
    EXPECT_DOUBLE_EQ(e->value, 3.0);
    // Residuals −1, 1, −2, 2: neighbours anti-correlated, no widening.
    EXPECT_NEAR(e->error, std::sqrt((1.0 + 1.0 + 4.0 + 4.0) / 12.0), 1e-12);
    // Residuals −2, −1, 0, 3: neighbours' sum 2 over the squares' 14, ρ = 1/7, widened by
    // 1 + 2ρ.
    const auto w = ratio_of_sums(std::vector<double>{1.0, 2.0, 3.0, 6.0}, x);
    EXPECT_NEAR(w->error, std::sqrt(14.0 / 12.0 * (1.0 + 2.0 / 7.0)), 1e-12);
    // Proportional batches have no scatter at all, whatever their sizes.
    const std::vector<double> y2{2.0, 6.0, 10.0};
    const std::vector<double> x2{1.0, 3.0, 5.0};
    EXPECT_DOUBLE_EQ(ratio_of_sums(y2, x2)->error, 0.0);
    EXPECT_FALSE(ratio_of_sums(std::vector<double>{1.0}, std::vector<double>{1.0}));
    EXPECT_FALSE(ratio_of_sums(y2, std::vector<double>{0.0, 0.0, 0.0}));
}

// A book growing by `rate` per unit time with a hit per unit time, sampled every `every`.
System::WallBook book_at(double t, double rate) {
    return {rate * t, static_cast<std::int64_t>(t), t};
}

TEST(PressureGauge, StatesItsValueOnlyOnceItsBatchesCanJudgeIt) {
    PressureGauge g(100.0, 10);  // batches of 10 time units
    const Vessel box = vessel_named("Прямоугольник");
    g.set_vessel(box, 3.0);
    const double L = 776.0, A = 194.0 * 194.0;
    EXPECT_EQ(g.reading().status, PressureStatus::Measuring);
    double t = 0.0;
    for (; t <= 25.0; t += 1.0) g.sample(book_at(t, 4.0), 10, 2.0);
    EXPECT_EQ(g.reading().status, PressureStatus::Measuring) << "two batches are too few";
    for (; t <= 200.0; t += 1.0) g.sample(book_at(t, 4.0), 10, 2.0);
    PressureReading r = g.reading();
    ASSERT_EQ(r.status, PressureStatus::Ok);
    EXPECT_EQ(r.batches, 10u);
    EXPECT_NEAR(r.span, 100.0, 1e-9) << "the window slides";
    EXPECT_NEAR(r.P, 4.0 / L, 1e-12);
    EXPECT_NEAR(r.P_err, 0.0, 1e-12);
    EXPECT_NEAR(r.T_kin, 2.0, 1e-12);
    EXPECT_NEAR(r.ideal, 10 * 2.0 / A, 1e-12);
    EXPECT_NEAR(r.Z, (4.0 / L) * A / (10 * 2.0), 1e-12);
    ASSERT_FALSE(g.times().empty());
    EXPECT_EQ(g.times().size(), g.pressures().size());
    EXPECT_NEAR(g.times().front(), 5.0, 1e-9) << "a point sits at its batch's middle";
    EXPECT_NEAR(g.pressures().back(), 4.0 / L, 1e-12);
    EXPECT_NEAR(g.ideal().back(), 10 * 2.0 / A, 1e-12);

    // Paused: the same book again adds nothing. A new system (its book starts over) is a new
    // start, not a negative impulse.
    const PressureReading before = g.reading();
    g.sample(book_at(200.0, 4.0), 10, 2.0);
    for (double u = 0.0; u <= 50.0; u += 1.0) g.sample(book_at(u, 8.0), 10, 2.0);
    r = g.reading();
    EXPECT_GT(r.P, before.P) << "the new system's hits count";
    EXPECT_LE(r.P, 8.0 / L + 1e-12);
    EXPECT_GT(r.P_err, 0.0) << "the window mixes two pressures";

    g.restart();
    EXPECT_EQ(g.reading().status, PressureStatus::Measuring);
    EXPECT_TRUE(g.times().empty());
}

TEST(PressureGauge, SaysWhyItHasNothingToShow) {
    PressureGauge g(30.0, 3);
    g.set_vessel(vessel_named("Круг"), 150.0);
    for (double t = 0.0; t <= 40.0; t += 1.0) g.sample(book_at(t, 1.0), 5, 1.0);
    EXPECT_EQ(g.reading().status, PressureStatus::NoVessel);

    // An outline of random clicks crosses itself too often to erode in reasonable time (the
    // ideal-gas lines decline it too); the gauge says so instead of stalling the page.
    Vessel tangle = vessel_of("Многоугольник");
    tangle.poly = statphys::test::uniform_points(120, 90.0, 5);
    ASSERT_GT(outline_crossings(*tangle.poly, MAX_OUTLINE_CROSSINGS), MAX_OUTLINE_CROSSINGS);
    g.restart();
    g.set_vessel(tangle, 3.0);
    for (double t = 0.0; t <= 40.0; t += 1.0) g.sample(book_at(t, 1.0), 5, 1.0);
    EXPECT_EQ(g.reading().status, PressureStatus::TooIntricate);

    g.restart();
    g.set_vessel(vessel_named("Круг"), 3.0);
    for (double t = 0.0; t <= 40.0; t += 1.0) g.sample(book_at(t, 1.0), 0, 1.0);
    EXPECT_EQ(g.reading().status, PressureStatus::NoParticles);

    // A frozen gas: nothing hits and there is no temperature to make Z of.
    g.restart();
    for (double t = 0.0; t <= 40.0; t += 1.0) g.sample({0.0, 0, t}, 5, 0.0);
    PressureReading r = g.reading();
    EXPECT_EQ(r.status, PressureStatus::Frozen);
    EXPECT_TRUE(r.has_value());
    EXPECT_EQ(r.P, 0.0);

    // A warm gas that stays off the walls (a cluster in the middle).
    g.restart();
    for (double t = 0.0; t <= 40.0; t += 1.0) g.sample({0.0, 0, t}, 5, 1.0);
    r = g.reading();
    EXPECT_EQ(r.status, PressureStatus::NoHits);
    EXPECT_FALSE(r.has_value());
}

TEST(PressureGauge, HistoryMergesInPairsAndKeepsTheWholeRun) {
    PressureGauge g(10.0, 10);  // a point per unit time
    g.set_vessel(vessel_named("Прямоугольник"), 3.0);
    const double end = 2.0 * PRESSURE_HISTORY_POINTS + 10.0;
    for (double t = 0.0; t <= end; t += 1.0) g.sample(book_at(t, 3.0), 4, 1.0);
    EXPECT_LE(g.times().size(), PRESSURE_HISTORY_POINTS);
    EXPECT_GT(g.times().size(), PRESSURE_HISTORY_POINTS / 2);
    EXPECT_LT(g.times().front(), 0.02 * end) << "the start stays";
    EXPECT_GT(g.times().back(), end - 4.0);
    for (double p : g.pressures()) EXPECT_NEAR(p, 3.0 / 776.0, 1e-12);
}

// ---------------------------------------------------------------- whole runs

struct GasRun {
    PressureReading reading;
    double virial_P = 0.0;  // from positions and forces, when asked for
};

// N particles with thermal walls at T, sampled as the page does (every 60 steps) for
// `duration` units of simulated time after a settling time, read over the whole run.
GasRun run_gas(const Vessel& vessel, int n, double temp, double mass, bool contacts,
            const char* interaction, double duration, std::uint64_t seed, bool virial = false) {
    System s;
    s.vessel = vessel;
    s.N = n;
    s.temp = temp;
    s.mass = mass;
    s.enable_collisions = contacts;
    s.params.kind = interaction;
    s.params.epsilon = 1.0;
    s.thermal_walls = true;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.thermal_rng.seed(seed + 1);
    for (int k = 0; k < 2000; ++k) s.integrate();

    PressureGauge g(duration, 10);
    g.set_vessel(vessel, s.radius);
    const auto steps = static_cast<std::int64_t>(duration / s.dt);
    const int code = potential_code(s.params.kind);
    const auto& pp = s.params;
    double virial_sum = 0.0;
    int virial_looks = 0;
    for (std::int64_t k = 0; k <= steps; ++k) {
        if (k % 60 == 0) g.sample(s.wall_book, n, kinetic_temperature(*s.vel, s.mass));
        if (virial && k % 10 == 0) {
            // P·A_c = Σ m v²/2 + ½ Σ_pairs r·f (f > 0 pushing apart): the virial theorem in
            // two dimensions, the walls' share being P times twice the area they enclose.
            const ParticleArray& p = *s.pos;
            double pairs = 0.0;
            for (Eigen::Index i = 0; i < p.rows(); ++i) {
                for (Eigen::Index j = i + 1; j < p.rows(); ++j) {
                    const double r = std::hypot(p(i, 0) - p(j, 0), p(i, 1) - p(j, 1));
                    pairs += r * pair_value(code, pp.k, pp.epsilon, pp.sigma, pp.De, pp.a, pp.r0,
                                            pp.rcut_lr, r)
                                     .force;
                }
            }
            virial_sum += s.kinetic_energy() + 0.5 * pairs;
            virial_looks += 1;
        }
        s.integrate();
    }
    GasRun run;
    run.reading = g.reading();
    if (virial) run.virial_P = virial_sum / virial_looks / g.region()->area;
    return run;
}

struct IdealCase {
    const char* vessel;
    double temp, mass;
};

class IdealGasPressure : public ::testing::TestWithParam<IdealCase> {};

// Particles that never meet press the walls with N·T/A_c, whatever the vessel's shape, the
// temperature or the mass. (T, m) and (4T, 4m) differ only by the time scale, so the cases
// take three distinct thermal speeds.
TEST_P(IdealGasPressure, ZIsOneWithinTwoErrors) {
    const IdealCase& c = GetParam();
    // The ideal gas is the cheapest step; its runs keep their length in every build, as the
    // errors they are judged by are the point.
    const GasRun run = run_gas(vessel_named(c.vessel), 100, c.temp, c.mass, false, "Нет", 8000.0,
                               11);
    const PressureReading& r = run.reading;
    ASSERT_EQ(r.status, PressureStatus::Ok);
    EXPECT_GT(r.hits, 1000);
    EXPECT_NEAR(r.T_kin, c.temp, 0.05 * c.temp);
    EXPECT_GT(r.Z_err, 0.0);
    EXPECT_LT(r.Z_err, 0.05);
    EXPECT_NEAR(r.Z, 1.0, 2.0 * r.Z_err);
    EXPECT_NEAR(r.P, r.ideal, 2.0 * r.P_err + 0.02 * r.ideal);
}

INSTANTIATE_TEST_SUITE_P(
    EveryVessel, IdealGasPressure,
    ::testing::Values(IdealCase{"Прямоугольник", 2.0, 1.0}, IdealCase{"Прямоугольник", 8.0, 1.0},
                      IdealCase{"Прямоугольник", 2.0, 4.0}, IdealCase{"Круг", 2.0, 1.0},
                      IdealCase{"Круг", 8.0, 1.0}, IdealCase{"Круг", 2.0, 4.0},
                      IdealCase{"Многоугольник", 2.0, 1.0}, IdealCase{"Многоугольник", 8.0, 1.0},
                      IdealCase{"Многоугольник", 2.0, 4.0}),
    [](const auto& info) {
        const IdealCase& c = info.param;
        const char* shape = is_rect_kind(c.vessel)     ? "rectangle"
                            : is_circle_kind(c.vessel) ? "disc"
                                                       : "l_shape";
        return std::string(shape) + "_T" + std::to_string(static_cast<int>(c.temp)) + "_m" +
               std::to_string(static_cast<int>(c.mass));
    });

// The stated error is what repeated runs scatter by: the root mean square of the stated errors
// over the runs within 30 % of the standard deviation of their values, for P and for Z. The
// runs keep their length in every build (the error's quality depends on how long the batches
// are against the time the gas's temperature takes to wander, and a scatter from fewer runs is
// itself too uncertain to judge a 30 % bound by).
TEST(IdealGasPressure, StatedErrorMatchesTheScatterOfRepeatedRuns) {
    const int runs = 48;
    std::vector<double> P, Z;
    double P_err = 0.0, Z_err = 0.0;
    for (int k = 0; k < runs; ++k) {
        const GasRun run = run_gas(vessel_named("Прямоугольник"), 100, 5.0, 1.0, false, "Нет",
                                2000.0, 100 + k);
        ASSERT_EQ(run.reading.status, PressureStatus::Ok);
        P.push_back(run.reading.P);
        Z.push_back(run.reading.Z);
        P_err += run.reading.P_err * run.reading.P_err / runs;
        Z_err += run.reading.Z_err * run.reading.Z_err / runs;
    }
    const auto scatter = [](const std::vector<double>& v) {
        double mean = 0.0, sq = 0.0;
        for (double x : v) mean += x / v.size();
        for (double x : v) sq += (x - mean) * (x - mean);
        return std::sqrt(sq / (v.size() - 1));
    };
    P_err = std::sqrt(P_err);
    Z_err = std::sqrt(Z_err);
    EXPECT_NEAR(P_err / scatter(P), 1.0, 0.3);
    EXPECT_NEAR(Z_err / scatter(Z), 1.0, 0.3);
}

// Hard discs of diameter d = 2·radius at packing η = N·π·d²/(4·A_c) press harder than an ideal
// gas by the factor of the discs' equation of state, Z = (1 + η²/8)/(1 − η)². The contacts
// lose a tenth of the normal speed, which takes a twentieth of the excess away.
TEST(DiscPressure, FollowsTheHardDiscEquationOfState) {
    const Vessel box = vessel_named("Прямоугольник");
    const GasRun run = run_gas(box, 100, 5.0, 1.0, true, "Нет", RUN_SCALE * 10000.0, 5);
    const auto size = reachable_size(box, DEFAULT_RADIUS);
    const double d = 2.0 * DEFAULT_RADIUS;
    const double eta = 100 * std::numbers::pi * d * d / (4.0 * size->area);
    const double hard = (1.0 + eta * eta / 8.0) / ((1.0 - eta) * (1.0 - eta));
    ASSERT_EQ(run.reading.status, PressureStatus::Ok);
    EXPECT_NEAR(run.reading.Z, hard, 0.03 * hard) << "eta " << eta << " ± " << run.reading.Z_err;
    EXPECT_GT(run.reading.Z - 2.0 * run.reading.Z_err, 1.0) << "the discs' own area must show";
}

struct AttractionCase {
    double temp;
    bool above_ideal;
};

class LennardJonesPressure : public ::testing::TestWithParam<AttractionCase> {};

// A dilute Lennard-Jones gas (ε = 1) presses less than an ideal one below its Boyle
// temperature, where the well holds pairs together, and more above it, where the core wins;
// at either the walls' pressure is the virial theorem's from positions and forces.
TEST_P(LennardJonesPressure, SideOfTheIdealLineAndTheVirial) {
    const AttractionCase& c = GetParam();
    const GasRun run = run_gas(vessel_named("Прямоугольник"), 20, c.temp, 1.0, false,
                            "Леннард-Джонс", RUN_SCALE * 40000.0, 3, true);
    const PressureReading& r = run.reading;
    ASSERT_EQ(r.status, PressureStatus::Ok);
    if (c.above_ideal) {
        EXPECT_GT(r.Z - 2.0 * r.Z_err, 1.0) << r.Z << " ± " << r.Z_err;
    } else {
        EXPECT_LT(r.Z + 2.0 * r.Z_err, 1.0) << r.Z << " ± " << r.Z_err;
    }
    EXPECT_NEAR(r.P, run.virial_P, 0.05 * run.virial_P);
}

INSTANTIATE_TEST_SUITE_P(AroundBoyle, LennardJonesPressure,
                         ::testing::Values(AttractionCase{0.7, false}, AttractionCase{3.0, true}),
                         [](const auto& info) {
                             return info.param.above_ideal ? std::string("hot") : std::string("cold");
                         });

}  // namespace
