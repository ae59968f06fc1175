// The slow heating and cooling run: the walls' T following a ramp, and the heat capacity read
// from the heat the gas kept, against equipartition and the latent heat of a condensing gas.
#include "stats/calorimeter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <random>
#include <string>

#include "physics/particle_system.h"
#include "stats/energy_stats.h"
#include "test_support.h"

namespace statphys {
namespace {

TEST(Calorimeter, RampFollowsItsRateAndHoldsAtItsEnd) {
    struct Case {
        TemperatureRamp ramp;
        double elapsed, expected;
        bool done;
    };
    for (const Case& c :
         {Case{{1.0, 5.0, 0.02}, 0.0, 1.0, false}, Case{{1.0, 5.0, 0.02}, 100.0, 3.0, false},
          Case{{1.0, 5.0, 0.02}, 200.0, 5.0, true}, Case{{1.0, 5.0, 0.02}, 1e6, 5.0, true},
          Case{{10.0, 0.5, 0.005}, 1000.0, 5.0, false}, Case{{10.0, 0.5, 0.005}, 5000.0, 0.5, true},
          Case{{10.0, 0.5, 0.0}, 0.0, 0.5, true},  // at once
          Case{{3.0, 3.0, 0.02}, 0.0, 3.0, true}}) {
        EXPECT_NEAR(c.ramp.at(c.elapsed), c.expected, 1e-12) << c.ramp.from << " → " << c.ramp.to;
        EXPECT_EQ(c.ramp.done(c.elapsed), c.done) << c.ramp.from << " → " << c.ramp.to;
    }
}

// Q = C·T + noise with C known: the slope is found, its error covers the truth, and the
// recent span reads the recent slope only.
TEST(Calorimeter, SlopeOfTheHeatAgainstTheWallsTemperature) {
    Calorimeter cal;
    EXPECT_FALSE(cal.capacity(1.0).valid);
    std::mt19937_64 rng(3);
    std::normal_distribution<double> noise(0.0, 0.05);
    double wander = 0.0;  // correlated noise, as a slow ramp's points are
    for (int i = 0; i <= 400; ++i) {
        const double t = 1.0 + 0.01 * i;
        wander = 0.9 * wander + noise(rng);
        const double q = t < 3.0 ? 1.0 * (t - 1.0) : 2.0 + 3.0 * (t - 3.0);
        cal.sample(t, t, 50.0 * (q + wander), 50);
    }
    const HeatCapacity recent = cal.capacity(0.9);
    ASSERT_TRUE(recent.valid);
    EXPECT_NEAR(recent.per_particle, 3.0, 3.0 * recent.error + 1e-9);
    EXPECT_LT(recent.error, 0.3);
    const HeatCapacity early = cal.capacity_between(0, 150);
    ASSERT_TRUE(early.valid);
    EXPECT_NEAR(early.per_particle, 1.0, 3.0 * early.error + 1e-9);
    // A span of no width in T, or too few points, reads nothing.
    Calorimeter flat;
    for (int i = 0; i < 20; ++i) flat.sample(2.0, 2.0, i, 10);
    EXPECT_FALSE(flat.capacity(1.0).valid);
    EXPECT_FALSE(cal.capacity_between(0, CALORIMETER_MIN_POINTS - 1).valid);
}

System walled_gas(const char* kind, double temp, std::uint64_t seed) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = kind;
    s.params.sigma = 15.0;
    s.params.epsilon = 10.0;
    s.enable_collisions = false;
    s.thermal_walls = true;
    s.N = 100;
    s.temp = temp;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.thermal_rng.seed(seed + 1);
    return s;
}

// Runs the ramp on the system, the walls' T following it every step, and records a point
// every `every` steps; returns the record.
Calorimeter run_ramp(System& s, const TemperatureRamp& ramp, int every = 10) {
    Calorimeter cal;
    const double e0 = s.kinetic_energy() + s.pair_energy();
    for (long step = 0;; ++step) {
        const double elapsed = step * s.dt;
        s.temp = ramp.at(elapsed);
        if (step % every == 0) {
            cal.sample(s.temp, kinetic_temperature(*s.vel, s.mass),
                       s.kinetic_energy() + s.pair_energy() - e0, s.n());
        }
        if (ramp.done(elapsed)) break;
        s.integrate();
    }
    return cal;
}

// The points of a record (heating or cooling) whose walls' T lie in [lo, hi].
std::pair<std::size_t, std::size_t> within(const Calorimeter& cal, double lo, double hi) {
    const auto t = cal.wall_temps();
    const auto inside = [&](std::size_t i) { return t[i] >= lo && t[i] <= hi; };
    std::size_t first = 0;
    while (first < t.size() && !inside(first)) ++first;
    std::size_t last = first;
    while (last < t.size() && inside(last)) ++last;
    return {first, last};
}

// The ideal gas in the plane keeps k_B per particle and unit of T (equipartition: two
// quadratic degrees of freedom, each T/2). Its energy wanders by √N·T about its mean, slowly
// (a particle meets a wall about once in 70 units of time), so one ramp at 0.002 reads C to
// about ±10 %; a slower ramp, over three gases, reads it to a few per cent.
TEST(Calorimeter, IdealGasRampedFromOneToFiveHasOneKPerParticle) {
    double sum = 0.0;
    for (std::uint64_t seed : {61, 62, 63}) {
        System s = walled_gas("None", 1.0, seed);
        // Settled at T = 1 first; the slope is read past the ramp's first unit of T, where
        // the gas still catches up with the walls.
        for (int i = 0; i < 3000; ++i) s.integrate();
        const Calorimeter cal = run_ramp(s, {1.0, 5.0, 0.0002});
        const auto [first, last] = within(cal, 2.0, 5.0);
        const HeatCapacity c = cal.capacity_between(first, last);
        ASSERT_TRUE(c.valid);
        std::cout << "ideal gas C/N " << c.per_particle << " ± " << c.error << "\n";
        EXPECT_NEAR(c.per_particle, 1.0, 3.0 * c.error) << "the error must cover the truth";
        EXPECT_LT(c.error, 0.08);
        sum += c.per_particle;
    }
    EXPECT_NEAR(sum / 3.0, 1.0, 0.05);
}

// The window of the walls' T of width `width` whose C per particle is surely largest (the
// largest C less its error: a narrow window of the noisy vapour may read high by chance).
HeatCapacity peak(const Calorimeter& cal, double width, double* where) {
    HeatCapacity best;
    const auto t = cal.wall_temps();
    for (std::size_t i = 0; i < t.size(); i += 5) {
        std::size_t j = i;
        while (j < t.size() && std::abs(t[j] - t[i]) <= width) ++j;
        if (std::abs(t[j - 1] - t[i]) < 0.9 * width) break;  // the ramp's end: too narrow
        const HeatCapacity c = cal.capacity_between(i, j);
        if (c.valid && (!best.valid || c.per_particle - c.error > best.per_particle - best.error)) {
            best = c;
            *where = 0.5 * (t[i] + t[j - 1]);
        }
    }
    return best;
}

// A Lennard-Jones gas ramped across its condensation (T/ε from 0.05 to 1): in a window of T
// the heat goes into pulling the droplet apart and C per particle rises above 3 (a harmonic
// solid has 2, the ideal gas 1). Cooled back along the same ramp the heat comes out again,
// but late and spread over a wide span of low T: the droplet sheds heat only where it
// touches the walls or through its thin vapour, and at this rate (the list's middle one) it
// falls behind the walls (T_kin 1.6–2.3 when they reach 0.5, four seeds). Below the heating
// plateau, at T 1–3, C reads 3.1 cooling against −0.2 heating here, and the cooling peak
// stays near 3 (3.4–4.0 over 1.5 of T, four seeds, against 6.0–9.3 heating), so it is
// printed, not held to the heating's bound; the slowest rate gives it back in full (the next
// test). The loop is the hysteresis of a ramp at a finite rate.
// The sanitizers' build makes this minutes of work: there a ten times faster ramp looks for
// memory and arithmetic faults only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool LATENT_PHYSICS = false;
#else
constexpr bool LATENT_PHYSICS = true;
#endif
TEST(Calorimeter, LennardJonesGasShowsItsLatentHeatUpAndDown) {
    const double rate = LATENT_PHYSICS ? 0.002 : 0.02;
    System s = walled_gas("Lennard-Jones", 0.5, 71);
    for (int i = 0; i < (LATENT_PHYSICS ? 10000 : 1000); ++i) s.integrate();  // droplet forms
    const Calorimeter up = run_ramp(s, {0.5, 10.0, rate});
    const Calorimeter down = run_ramp(s, {10.0, 0.5, rate});
    double up_at = 0.0, down_at = 0.0;
    const HeatCapacity up_peak = peak(up, 1.5, &up_at);
    const HeatCapacity down_peak = peak(down, 1.5, &down_at);
    const auto between = [](const Calorimeter& c, double lo, double hi) {
        const auto [first, last] = within(c, lo, hi);
        return c.capacity_between(first, last);
    };
    const HeatCapacity up_cold = between(up, 1.0, 3.0), down_cold = between(down, 1.0, 3.0);
    const HeatCapacity up_hot = between(up, 8.5, 10.0), down_hot = between(down, 8.5, 10.0);
    std::cout << "C/N peak heating " << up_peak.per_particle << " ± " << up_peak.error << " at T "
              << up_at << ", cooling " << down_peak.per_particle << " ± " << down_peak.error
              << " at T " << down_at << "; T 1–3 heating " << up_cold.per_particle << ", cooling "
              << down_cold.per_particle << "\n";
    ASSERT_TRUE(up_peak.valid && down_peak.valid && up_cold.valid && down_cold.valid);
    ASSERT_TRUE(up_hot.valid && down_hot.valid);
    if (!LATENT_PHYSICS) return;
    EXPECT_GT(up_peak.per_particle, 3.0);
    EXPECT_GT(down_peak.per_particle, 2.0) << "cooling, the latent heat comes out too";
    EXPECT_GT(down_cold.per_particle, 2.0 * up_cold.per_particle + up_cold.error + down_cold.error);
    // The droplet below its plateau holds no more than a solid's, the vapour far above it
    // hardly more than the ideal gas's.
    EXPECT_LT(up_cold.per_particle, 2.5);
    EXPECT_LT(up_hot.per_particle, 2.5);
    EXPECT_LT(down_hot.per_particle, 2.5);
}

// Cooled at the list's slowest rate, the droplet keeps up with the walls and gives its latent
// heat back where it forms: C per particle above 3 on the way down too (4.4–5.3 over 1.5 of T
// for eight seeds, peaks at T 3.4–3.8). The same search over an ideal gas ramped alike finds
// no such window (0.9–1.2 over the same eight seeds): the peak is the latent heat, not the
// largest of many noisy slopes. The part of the ramp across the condensation, from a vapour
// settled at 4.5 down to 2.5, keeps this to a few seconds; under the sanitizers a ten times
// faster ramp looks for memory and arithmetic faults only.
TEST(Calorimeter, LennardJonesGasCooledSlowlyGivesItsLatentHeatBack) {
    const double rate = LATENT_PHYSICS ? 0.0002 : 0.002;
    const auto cooled = [&](const char* kind) {
        System s = walled_gas(kind, 4.5, 71);
        for (int i = 0; i < (LATENT_PHYSICS ? 5000 : 500); ++i) s.integrate();
        double at = 0.0;
        const HeatCapacity c = peak(run_ramp(s, {4.5, 2.5, rate}), 1.5, &at);
        std::cout << kind << " C/N peak cooling at the slowest rate " << c.per_particle << " ± "
                  << c.error << " at T " << at << "\n";
        return c;
    };
    const HeatCapacity condensing = cooled("Lennard-Jones");
    const HeatCapacity ideal = cooled("None");
    ASSERT_TRUE(condensing.valid && ideal.valid);
    if (!LATENT_PHYSICS) return;
    EXPECT_GT(condensing.per_particle - 2.0 * condensing.error, 3.0);
    EXPECT_LT(ideal.per_particle, 1.5);
}

// The readout's span at the list's two slower rates, against the truth an ideal gas knows
// (C/N = 1): ramped 1 → 10 and back, its points a refresh apart at ×100 (60 steps), the C of
// each window of that span (past the first unit of T, where the gas catches up) scatters
// about 1 as much as its error says. A fixed 1 of T read at 0.002 scattered 1.3 times its
// error; the list's fastest rate, whose ramp outruns the gas, is not held to this. Under the
// sanitizers one gas at the faster rate looks for faults only.
TEST(Calorimeter, TheReadoutsSpanGivesAnHonestError) {
    struct Case {
        double rate;
        int gases;
    };
    for (const Case& c : {Case{0.002, 10}, Case{0.0002, 2}}) {
        if (!LATENT_PHYSICS && c.rate < 0.002) continue;
        const double span = calorimeter_span(c.rate);
        double squares = 0.0;
        int windows = 0;
        for (int g = 0; g < (LATENT_PHYSICS ? c.gases : 1); ++g) {
            System s = walled_gas("None", 1.0, 81 + std::uint64_t(g));
            for (int i = 0; i < 3000; ++i) s.integrate();
            for (const TemperatureRamp& ramp :
                 {TemperatureRamp{1.0, 10.0, c.rate}, TemperatureRamp{10.0, 1.0, c.rate}}) {
                const Calorimeter cal = run_ramp(s, ramp, 60);
                const auto t = cal.wall_temps();
                std::size_t i = 0;
                while (i < t.size() && std::abs(t[i] - t[0]) < 1.0) ++i;
                for (;;) {
                    std::size_t j = i;
                    while (j < t.size() && std::abs(t[j] - t[i]) <= span) ++j;
                    if (j == i || std::abs(t[j - 1] - t[i]) < 0.9 * span) break;
                    const HeatCapacity h = cal.capacity_between(i, j);
                    ASSERT_TRUE(h.valid);
                    squares += std::pow((h.per_particle - 1.0) / h.error, 2);
                    ++windows;
                    i = j;
                }
            }
        }
        const double rms = std::sqrt(squares / windows);
        std::cout << "rate " << c.rate << ", span " << span << " of T: " << windows
                  << " windows, rms of (C/N − 1)/error " << rms << "\n";
        ASSERT_GT(windows, 0);
        if (!LATENT_PHYSICS) continue;
        EXPECT_GT(windows, 50);
        EXPECT_GT(rms, 0.7) << "the error overstated at " << c.rate;
        EXPECT_LT(rms, 1.3) << "the error understated at " << c.rate;
    }
}

}  // namespace
}  // namespace statphys
