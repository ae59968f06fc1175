// An isolated bound cluster, for measuring how well the step keeps the energy: particles seeded
// at a moderate density, quenched by friction until they have gathered, given thermal
// velocities again, and then left alone with the walls moved far out of reach, so that nothing
// adds or removes energy. Shared by the energy tests and the energy table of the benchmarks.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

#include "physics/particle_system.h"

namespace statphys::test {

struct ClusterCase {
    const char* kind;  // "Lennard-Jones" or "Morse"
    double sigma = 15.0, epsilon = 10.0;
    double r0 = 2.5, a = 0.5, De = 20.0;
    int n = 50;
};

// The well's depth and the neighbours' distance of a case.
inline double well_depth(const ClusterCase& c) {
    return std::string_view(c.kind) == "Morse" ? c.De : c.epsilon;
}
inline double neighbour_distance(const ClusterCase& c) {
    return std::string_view(c.kind) == "Morse" ? c.r0 : std::pow(2.0, 1.0 / 6.0) * c.sigma;
}

// The cluster of `c`, ready to be left alone at a kinetic temperature of 0.3 of the well's
// depth (within the temperature slider's range).
inline System isolated_cluster(const ClusterCase& c, std::uint64_t seed) {
    System s;
    s.params.kind = c.kind;
    s.params.sigma = c.sigma;
    s.params.epsilon = c.epsilon;
    s.params.r0 = c.r0;
    s.params.a = c.a;
    s.params.De = c.De;
    s.enable_collisions = false;
    s.N = c.n;
    s.temp = std::clamp(0.3 * well_depth(c), 0.1, 50.0);
    const double half = 1.6 * std::sqrt(double(c.n)) * std::max(neighbour_distance(c), 2.0);
    s.vessel.kind = "rect";
    s.vessel.rect = {-half, -half, half, half};
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.friction_gamma = 0.3;
    for (int step = 0; step < 1500; ++step) s.integrate();
    s.friction_gamma = 0.0;
    const double sigma_v = std::sqrt(s.temp / s.mass);
    std::normal_distribution<double> normal(0.0, sigma_v);
    for (Eigen::Index i = 0; i < s.n(); ++i)
        (*s.vel)(i, 0) = normal(rng), (*s.vel)(i, 1) = normal(rng);
    s.vessel.rect = {-1e6, -1e6, 1e6, 1e6};
    return s;
}

struct EnergyRun {
    double drift = 0.0;          // largest |E(t) − E(0)| per particle over the run
    double final_kinetic = 0.0;  // per particle
    int substeps = 1;
    std::int64_t cap_hits = 0, guard_raises = 0;
};

// `steps` steps of the cluster, E = kinetic + pair energy checked every `every` steps.
inline EnergyRun run_isolated(System& s, int steps, int every = 10) {
    EnergyRun out;
    const double n = std::max(1, s.n());
    const double e0 = s.kinetic_energy() + s.pair_energy();
    for (int step = 1; step <= steps; ++step) {
        s.integrate();
        if (step % every == 0) {
            const double e = s.kinetic_energy() + s.pair_energy();
            out.drift = std::max(out.drift, std::abs(e - e0) / n);
            if (!std::isfinite(e)) out.drift = INFINITY;
        }
    }
    out.final_kinetic = s.kinetic_energy() / n;
    out.substeps = s.substeps();
    out.cap_hits = s.cap_hits;
    out.guard_raises = s.guard_raises;
    return out;
}

}  // namespace statphys::test
