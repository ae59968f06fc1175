// The energy that an isolated bound cluster keeps over 2 000 time units, for a grid of
// Lennard-Jones and Morse settings: the largest drift of E per particle as a share of the well's
// depth, the sub-steps the settings give, how often the cap acted and the guard raised the
// plan, and the cost of a step. Prints a Markdown table.
#include <chrono>
#include <cstdio>
#include <vector>

#include "isolated_cluster.h"

using namespace statphys;
using namespace statphys::test;

int main(int argc, char** argv) {
    const int steps = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int seeds = argc > 2 ? std::atoi(argv[2]) : 3;
    std::vector<ClusterCase> cases;
    for (double sigma : {6.0, 15.0, 30.0}) {
        for (double eps : {1.0, 10.0, 100.0}) {
            ClusterCase c{"Lennard-Jones"};
            c.sigma = sigma;
            c.epsilon = eps;
            c.n = sigma >= 30.0 ? 20 : 50;
            cases.push_back(c);
        }
    }
    for (double r0 : {2.5, 6.0, 10.0, 20.0}) {
        for (double a : {0.5, 1.0, 3.0}) {
            for (double De : {20.0, 100.0}) {
                ClusterCase c{"Morse"};
                c.r0 = r0;
                c.a = a;
                c.De = De;
                cases.push_back(c);
            }
        }
    }
    std::printf(
        "| interaction | N | sub-steps | worst drift / depth | final T_kin / depth | cap hits | "
        "guard raises | µs per step |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const ClusterCase& c : cases) {
        double worst = 0.0, kin = 0.0, us = 0.0;
        int parts = 0;
        std::int64_t caps = 0, raises = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            System s = isolated_cluster(c, seed);
            const auto start = std::chrono::steady_clock::now();
            const EnergyRun run = run_isolated(s, steps);
            us +=
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
                    .count() /
                steps / seeds;
            worst = std::max(worst, run.drift / well_depth(c));
            kin += run.final_kinetic / well_depth(c) / seeds;
            parts = std::max(parts, run.substeps);
            caps += run.cap_hits;
            raises += run.guard_raises;
        }
        if (std::string_view(c.kind) == "Morse") {
            std::printf("| Morse r0 = %g, a = %g, De = %g |", c.r0, c.a, c.De);
        } else {
            std::printf("| Lennard-Jones σ = %g, ε = %g |", c.sigma, c.epsilon);
        }
        std::printf(" %d | %d | %.4f | %.3f | %lld | %lld | %.1f |\n", c.n, parts, worst, kin,
                    static_cast<long long>(caps), static_cast<long long>(raises), us);
        std::fflush(stdout);
    }
}
