// The energy ledger of a System: what the walls, contacts, friction and force cap gave the
// particles adds up to the change of their energy, summed here pair by pair on its own.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "physics/particle_system.h"
#include "physics/potentials.h"
#include "test_support.h"
#include "utils/kernels.h"

namespace statphys {
namespace {

// Kinetic and pair energy from the arrays alone: each pair's energy from pair_value.
double energy_of(const System& s) {
    double sum = 0.0;
    const ParticleArray& p = *s.pos;
    const ParticleArray& v = *s.vel;
    const int code = potential_code(s.params.kind);
    for (Eigen::Index i = 0; i < p.rows(); ++i) {
        sum += 0.5 * s.mass * (v(i, 0) * v(i, 0) + v(i, 1) * v(i, 1));
        for (Eigen::Index j = i + 1; j < p.rows(); ++j) {
            const double r = std::hypot(p(j, 0) - p(i, 0), p(j, 1) - p(i, 1));
            sum += pair_value(code, s.params.k, s.params.epsilon, s.params.sigma, s.params.De,
                              s.params.a, s.params.r0, s.params.rcut_lr, r)
                       .energy;
        }
    }
    return sum;
}

struct LedgerCase {
    const char* kind;
    const char* vessel;
    bool thermal;
    bool contacts;
    double temp;
    double friction = 0.0;
    // Morse's r0: at 10 the well lies outside the contact core; at its default 2.5 inside it,
    // where every pair of the cluster touches and is pushed apart on every step.
    double morse_r0 = 10.0;
};

std::string describe(const LedgerCase& c) {
    return std::string(c.kind) + (c.morse_r0 != 10.0 ? " r0 " + std::to_string(c.morse_r0) : "") +
           " in " + c.vessel + (c.thermal ? ", thermal" : ", damped") +
           (c.contacts ? ", contacts" : "") + " T " + std::to_string(c.temp) +
           (c.friction > 0 ? ", friction" : "");
}

// Each wall kind in each vessel, with and without contacts, with each interaction (attractive
// wells with contacts inside them among them), and friction: after a run the energy changed
// by what the ledger booked, within 1 % of the energy exchanged plus the step's own error
// (1 % of the well's depth per particle, where there is a well).
TEST(EnergyLedger, ClosesOverARunForEveryKindOfExchange) {
    const LedgerCase cases[] = {
        {"None", "rect", false, false, 5.0},          {"None", "circle", true, false, 5.0},
        {"None", "poly", false, true, 5.0},           {"None", "rect", true, true, 5.0},
        {"None", "circle", false, true, 5.0, 0.01},   {"Repulsion", "rect", false, true, 5.0},
        {"Repulsion", "poly", true, true, 5.0},       {"Attraction", "circle", true, true, 2.0},
        {"Lennard-Jones", "rect", true, true, 1.0},   {"Lennard-Jones", "circle", false, true, 3.0},
        {"Lennard-Jones", "poly", true, false, 0.5},  {"Morse", "rect", true, true, 2.0},
        {"Morse", "circle", false, false, 5.0, 0.01}, {"Repulsion", "poly", true, false, 5.0},
        {"Repulsion", "poly", false, true, 5.0},      {"Repulsion", "rect", true, true, 5.0},
        {"Attraction", "circle", true, false, 2.0},   {"Attraction", "circle", false, true, 2.0},
        {"Attraction", "rect", true, true, 2.0},      {"Morse", "rect", false, true, 2, 0, 2.5},
        {"Morse", "circle", true, true, 5, 0, 2.5},
    };
    for (const LedgerCase& c : cases) {
        System s;
        s.vessel = test::vessel_of(c.vessel);
        s.params.kind = c.kind;
        if (std::string(c.kind) == "Morse") s.params.r0 = c.morse_r0;
        s.enable_collisions = c.contacts;
        s.thermal_walls = c.thermal;
        s.friction_gamma = c.friction;
        s.N = 60;
        s.temp = c.temp;
        std::mt19937_64 rng(21);
        s.seed(&rng);
        s.thermal_rng.seed(22);
        const double e0 = energy_of(s);
        double exchanged = 0.0;
        System::EnergyLedger last = s.ledger;
        for (int step = 0; step < 4000; ++step) {
            s.integrate();
            exchanged += std::abs(s.ledger.walls - last.walls) +
                         std::abs(s.ledger.contacts - last.contacts) +
                         std::abs(s.ledger.friction - last.friction) +
                         std::abs(s.ledger.cap - last.cap);
            last = s.ledger;
        }
        const int code = potential_code(c.kind);
        const double depth = code == 4 ? s.params.De : code >= 2 ? s.params.epsilon : 0.0;
        const double change = energy_of(s) - e0;
        EXPECT_GT(exchanged, 0.0) << describe(c) << ": nothing was exchanged";
        EXPECT_NEAR(change, s.ledger.total(), 0.01 * exchanged + 0.01 * s.n() * depth + 1e-9)
            << describe(c) << ", exchanged " << exchanged;
    }
}

// A cap far below the forces of a meeting acts on many steps; what it removed is booked, and
// the ledger still closes.
TEST(EnergyLedger, BooksWhatTheForceCapRemoved) {
    System s;
    s.vessel = test::vessel_of("rect");
    s.params.kind = "Repulsion";
    s.enable_collisions = false;
    s.N = 60;
    s.temp = 5.0;
    std::mt19937_64 rng(31);
    s.seed(&rng);
    s.step_plan();
    s._plan.force_cap = 0.05;
    const double e0 = energy_of(s);
    for (int step = 0; step < 2000; ++step) s.integrate();
    ASSERT_GT(s.cap_hits, 0);
    EXPECT_GT(std::abs(s.ledger.cap), 1.0);
    EXPECT_NEAR(energy_of(s) - e0, s.ledger.total(), 1e-6 * (1.0 + std::abs(s.ledger.total())));
}

}  // namespace
}  // namespace statphys
