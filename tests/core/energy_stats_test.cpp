// The kinetic temperature, Maxwell's law of speeds in the plane and Haff's cooling fit.
#include "stats/energy_stats.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "test_support.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// ---------------------------------------------------------------- T_kin

struct TkinCase {
    const char* what;
    ParticleArray vel;
    double mass;
    double expected;
};

// The expected value is m⟨|v|²⟩/2, which equals T in the plane because each of the two components
// carries T/2. The empty array is the edge case: a plain mean over zero rows would be 0/0, yet the
// answer must be 0.
class KineticTemperature : public ::testing::TestWithParam<TkinCase> {};

TEST_P(KineticTemperature, MeanKineticEnergyPerParticle) {
    const TkinCase& c = GetParam();
    const double t = kinetic_temperature(c.vel, c.mass);
    EXPECT_FALSE(std::isnan(t));
    EXPECT_DOUBLE_EQ(t, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KineticTemperature,
    ::testing::Values(TkinCase{"no particles", ParticleArray(0, 2), 1.0, 0.0},
                      TkinCase{"frozen gas", ParticleArray::Zero(5, 2), 1.0, 0.0},
                      TkinCase{"frozen gas, tiny mass", ParticleArray::Zero(3, 2), 1e-12, 0.0},
                      // m⟨|v|²⟩/2 = 2·(25 + 0)/2/2
                      TkinCase{"one moving, one still, m 2", rows({{3.0, 4.0}, {0.0, 0.0}}), 2.0,
                               12.5},
                      TkinCase{"both components count", rows({{1.0, 1.0}}), 1.0, 1.0}),
    statphys::test::NamedByWhat{});

// Seeding draws each component with variance T/m, so T_kin of a large seeded sample is T.
TEST(KineticTemperature, GaussianVelocitiesReadTheirTemperature) {
    std::mt19937_64 rng(3);
    const double temp = 5.0, mass = 2.0;
    std::normal_distribution<double> g(0.0, std::sqrt(temp / mass));
    ParticleArray v(200000, 2);
    // The comma operator fixes the order of the two draws, so the seeded sample fills x before y
    // in each row.
    for (Eigen::Index i = 0; i < v.rows(); ++i) v(i, 0) = g(rng), v(i, 1) = g(rng);
    // The estimate averages 400000 squared components, so its relative scatter is about
    // √(2/400000) ≈ 0.2 %, well within the 1 % allowed.
    EXPECT_NEAR(kinetic_temperature(v, mass), temp, 0.01 * temp);
}

// ---------------------------------------------------------------- Maxwell in the plane

TEST(Maxwell2D, DensityIsNormalisedWithTheRightMeanAndMatchesItsIntegral) {
    for (double temp : {0.1, 5.0, 50.0}) {
        for (double mass : {0.001, 1.0, 10.0}) {
            const double scale = std::sqrt(temp / mass);
            // Steps and cut-off are measured in the thermal speed √(T/m), so every temperature and
            // mass pair gets the same resolution: about 120000 midpoint cells up to 12 scales,
            // where the remaining tail, e^-72, is negligible.
            const double dv = scale * 1e-4;
            double area = 0.0, mean = 0.0;
            for (double v = 0.5 * dv; v < 12.0 * scale; v += dv) {
                const double p = maxwell_speed_pdf_2d(v, temp, mass);
                area += p * dv;
                mean += v * p * dv;
                if (std::abs(v - 1.5 * scale) < 0.5 * dv) {
                    // The running sum already includes the whole current cell, so the integral is
                    // compared at that cell's upper edge and not at its midpoint v.
                    EXPECT_NEAR(area, maxwell_speed_cdf_2d(v + 0.5 * dv, temp, mass), 1e-6);
                }
            }
            EXPECT_NEAR(area, 1.0, 1e-6) << temp << " " << mass;
            EXPECT_NEAR(mean, std::sqrt(std::numbers::pi * temp / (2.0 * mass)), 1e-5 * scale);
        }
    }
}

// At T = 0 all speeds sit at zero: the density is reported as 0 even at v = 0, and the
// distribution function is already 1 there. With T above zero the same function starts from 0.
TEST(Maxwell2D, ZeroTemperatureHasNoNaN) {
    EXPECT_EQ(maxwell_speed_pdf_2d(1.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(maxwell_speed_pdf_2d(0.0, 0.0, 1.0), 0.0);
    EXPECT_EQ(maxwell_speed_cdf_2d(1.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(maxwell_speed_cdf_2d(0.0, 0.0, 1.0), 1.0);
    EXPECT_EQ(maxwell_speed_cdf_2d(0.0, 5.0, 1.0), 0.0);
}

// ---------------------------------------------------------------- Haff's law

struct HaffCase {
    const char* what;
    double T0, tau;
    int points;
    double span;
    double noise;  // relative, Gaussian
    double t_start;
};

class HaffRecovers : public ::testing::TestWithParam<HaffCase> {};

// Samples follow T0 / (1 + (t - t_start)/τ)², multiplied by relative noise, and the fit must
// recover both parameters. In the default case s reaches 1 + 360/120 = 4 at the end, so the
// temperature falls sixteenfold.
TEST_P(HaffRecovers, TauWithinTwoPercent) {
    const HaffCase& c = GetParam();
    std::mt19937_64 rng(17);
    std::normal_distribution<double> g(0.0, c.noise);
    std::vector<double> t, T;
    for (int i = 0; i < c.points; ++i) {
        // Dividing by points - 1 puts the last sample at the end of the span, so a case needs at
        // least two points; ten points over 30 are 3.33 apart.
        const double ti = c.t_start + c.span * i / (c.points - 1);
        const double s = 1.0 + (ti - c.t_start) / c.tau;
        t.push_back(ti);
        T.push_back(c.T0 / (s * s) * (1.0 + g(rng)));
    }
    const HaffFit fit = fit_haff(t, T);
    ASSERT_TRUE(fit.fitted());
    EXPECT_NEAR(fit.tau, c.tau, 0.02 * c.tau);
    EXPECT_NEAR(fit.T0, c.T0, 0.02 * c.T0);
    // The fit counts time from the first sample, not from zero, so T0 is the temperature at
    // t_start; the case that starts at 1234.5 depends on this.
    EXPECT_DOUBLE_EQ(fit.t0, c.t_start);
    EXPECT_NEAR(fit.at(c.t_start), fit.T0, 1e-12 * fit.T0);
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, HaffRecovers,
    ::testing::Values(
        // The page's default gas: 5.5 → 0.34 in a minute of refreshes (about 360 time units).
        HaffCase{"default gas, one minute", 5.5, 120.0, 60, 360.0, 0.0, 0.0},
        HaffCase{"default gas, 1 % noise", 5.5, 120.0, 60, 360.0, 0.01, 0.0},
        HaffCase{"exactly ten points", 20.0, 10.0, 10, 30.0, 0.0, 0.0},
        HaffCase{"slow cooling, late start", 1.0, 5000.0, 300, 2000.0, 0.01, 1234.5},
        HaffCase{"fast cooling, dense points", 50.0, 3.0, 300, 60.0, 0.01, 0.0}),
    statphys::test::NamedByWhat{});

// The error the fit states against the spread of τ over many gases, synthetic runs of the
// law: points scattered each on its own, or a fall made of chance steps, as a gas that loses
// its energy at contacts that come by chance falls (each step relaxes as the law does, the
// gas cooling slower once it is colder). The stated error must match the spread that
// repeated runs show, and about two runs in three must land within one stated error of the
// true τ.
struct HaffErrorCase {
    const char* what;
    double tau;
    int points;
    double span;
    double noise;       // relative scatter of a point, or of the fall over the whole span
    bool chance_steps;  // the scatter in the steps of the fall instead of in the points
};

class HaffError : public ::testing::TestWithParam<HaffErrorCase> {};

TEST_P(HaffError, StatedErrorMatchesTheSpreadOfRepeatedRuns) {
    const HaffErrorCase& c = GetParam();
    constexpr int RUNS = 400;
    constexpr double T0 = 5.0;
    std::mt19937_64 rng(29);
    std::normal_distribution<double> g(0.0, 1.0);
    std::vector<double> taus, errors;
    for (int run = 0; run < RUNS; ++run) {
        std::vector<double> t, T;
        const double dt = c.span / (c.points - 1);
        const double rate = 2.0 / (c.tau * std::sqrt(T0));  // dT/dt = −rate·T^(3/2)
        double level = T0;
        for (int i = 0; i < c.points; ++i) {
            const double ti = dt * i;
            const double s = 1.0 + ti / c.tau;
            t.push_back(ti);
            if (!c.chance_steps) {
                T.push_back(T0 / (s * s) * (1.0 + c.noise * g(rng)));
                continue;
            }
            T.push_back(level);
            level += -rate * std::pow(level, 1.5) * dt +
                     c.noise * level * std::sqrt(dt / c.span) * g(rng);
        }
        const HaffFit fit = fit_haff(t, T);
        ASSERT_TRUE(fit.fitted()) << c.what << ", run " << run;
        ASSERT_GT(fit.tau_error, 0.0) << c.what << ", run " << run;
        taus.push_back(fit.tau);
        errors.push_back(fit.tau_error);
    }
    // The runs' mean τ, not the law's: a fall by chance steps drifts a little from the law
    // it is made with, and the error describes the scatter about where the runs land.
    double mean = 0.0;
    for (double v : taus) mean += v;
    mean /= RUNS;
    double spread = 0.0;
    int within = 0;
    for (int run = 0; run < RUNS; ++run) {
        spread += (taus[run] - mean) * (taus[run] - mean);
        if (std::abs(taus[run] - mean) < errors[run]) ++within;
    }
    spread = std::sqrt(spread / (RUNS - 1));
    // The typical stated error: a short record states its error itself only to a few tens of
    // percent, and a run now and then (whose points happen to look like steps) a larger one.
    std::sort(errors.begin(), errors.end());
    const double stated = errors[RUNS / 2];
    EXPECT_GT(stated / spread, 0.6) << c.what << ": stated " << stated << ", spread " << spread;
    EXPECT_LT(stated / spread, 1.5) << c.what << ": stated " << stated << ", spread " << spread;
    const double share = static_cast<double>(within) / RUNS;
    EXPECT_GT(share, 0.55) << c.what;
    EXPECT_LT(share, 0.80) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Synthetic, HaffError,
    ::testing::Values(
        HaffErrorCase{"scattered points", 120.0, 60, 360.0, 0.05, false},
        HaffErrorCase{"a short look at a slow cooling", 800.0, 100, 60.0, 0.03, false},
        HaffErrorCase{"a fall by chance steps", 120.0, 200, 360.0, 0.05, true},
        HaffErrorCase{"a short fall by chance steps", 800.0, 30, 60.0, 0.03, true}),
    statphys::test::NamedByWhat{});

// Each term is computed from its index, so rounding does not build up along the ramp; a negative
// step gives a falling one.
std::vector<double> ramp(int n, double from, double step) {
    std::vector<double> out;
    for (int i = 0; i < n; ++i) out.push_back(from + step * i);
    return out;
}

TEST(HaffFit, SkippedBelowTenPoints) {
    auto t = ramp(9, 0.0, 6.0);
    std::vector<double> T;
    for (double ti : t) T.push_back(5.0 / ((1 + ti / 50.0) * (1 + ti / 50.0)));
    EXPECT_EQ(fit_haff(t, T).status, HaffFit::Status::too_few_points);
    EXPECT_EQ(fit_haff({}, {}).status, HaffFit::Status::too_few_points);
    // The tenth point continues the same curve (T = 5 / 2.08² ≈ 1.16), so only the count differs
    // between the refused and the accepted input.
    t.push_back(54.0);
    T.push_back(5.0 / ((1 + 54.0 / 50.0) * (1 + 54.0 / 50.0)));
    EXPECT_EQ(fit_haff(t, T).status, HaffFit::Status::fitted);
}

struct LevelCase {
    const char* what;
    std::vector<double> t, T;
};

class HaffNotCooling : public ::testing::TestWithParam<LevelCase> {};

TEST_P(HaffNotCooling, IsNotFitted) {
    const LevelCase& c = GetParam();
    const HaffFit fit = fit_haff(c.t, c.T);
    EXPECT_EQ(fit.status, HaffFit::Status::not_cooling);
}

// Every case has 20 points, enough to pass the minimum count, so the refusal comes from the data.
// The paused case does fall, from 5.0 to 3.1, but all its times are 42, which leaves no time span
// to fit a rate over. The frozen case is zero throughout, where 1/√T, the quantity that grows
// linearly under Haff's law, is not finite.
INSTANTIATE_TEST_SUITE_P(
    Cases, HaffNotCooling,
    ::testing::Values(LevelCase{"level", ramp(20, 0.0, 6.0), std::vector<double>(20, 5.0)},
                      LevelCase{"warming", ramp(20, 0.0, 6.0), ramp(20, 1.0, 0.2)},
                      LevelCase{"paused, one instant", std::vector<double>(20, 42.0),
                                ramp(20, 5.0, -0.1)},
                      LevelCase{"frozen", ramp(20, 0.0, 6.0), std::vector<double>(20, 0.0)}),
    statphys::test::NamedByWhat{});

}  // namespace
