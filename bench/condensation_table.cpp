// A gas held at T by the walls, contacts off, N = 100, from a seeded gas: where its kinetic
// temperature settles as it condenses. For each case the sub-steps the settings give, the mean
// T_kin over each quarter of the run as a share of T, the energy the step itself changed
// (E − E0 less what the walls exchanged) per particle as a share of T, where the distances'
// neighbour peak lies against 2^(1/6)·σ or r0, and how often the guard raised the plan.
// Prints a Markdown table.
//   condensation_table [time units, 20 000] [case 0–8, all]
// The cases are Lennard-Jones σ = 6, σ = 15 and Morse r0 = 10 at T = 0.1 (0–2), 0.5 (3–5) and
// 1 (6–8); 100 000 time units take one to two minutes a case.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "physics/particle_system.h"

using namespace statphys;

namespace {

struct Case {
    const char* kind;
    double sigma, r0, temp;
};

}  // namespace

int main(int argc, char** argv) {
    const double length = argc > 1 ? std::atof(argv[1]) : 20000.0;
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    std::vector<Case> cases;
    for (double temp : {0.1, 0.5, 1.0}) {
        cases.push_back({"Lennard-Jones", 6.0, 0.0, temp});
        cases.push_back({"Lennard-Jones", 15.0, 0.0, temp});
        cases.push_back({"Morse", 15.0, 10.0, temp});
    }
    std::printf(
        "| interaction | T | sub-steps | T_kin/T by quarter | (E − E0 − walls)/(N·T) | "
        "peak / expected | guard raises |\n|---|---|---|---|---|---|---|\n");
    for (int index = 0; index < static_cast<int>(cases.size()); ++index) {
        if (only >= 0 && index != only) continue;
        const Case& c = cases[index];
        System s;
        s.vessel.kind = "rect";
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
        const int planned = s.substeps();
        const double e0 = s.kinetic_energy() + s.pair_energy();
        const long steps = std::lround(length / s.dt);
        const double peak =
            std::string_view(c.kind) == "Morse" ? c.r0 : std::pow(2.0, 1.0 / 6.0) * c.sigma;
        std::vector<long long> bins(100, 0);
        double quarter[4] = {0, 0, 0, 0};
        for (long step = 1; step <= steps; ++step) {
            s.integrate();
            quarter[std::min<long>(3, 4 * (step - 1) / steps)] += s.kinetic_energy() / s.n();
            if (step > 3 * steps / 4 && step % 100 == 0) {
                for (double r : s.pairwise_distances_fast(10000, &rng)) {
                    const auto k = static_cast<std::size_t>(r / (0.02 * peak));
                    if (k < bins.size()) bins[k] += 1;
                }
            }
        }
        const auto top = std::max_element(bins.begin(), bins.end()) - bins.begin();
        const double seen = (static_cast<double>(top) + 0.5) * 0.02 * peak;
        const double residual =
            (s.kinetic_energy() + s.pair_energy() - e0 - s.ledger.walls) / s.n() / c.temp;
        std::string label = std::string(c.kind) + (std::string_view(c.kind) == "Morse"
                                                        ? " r0 = " + std::to_string(int(c.r0))
                                                        : " σ = " + std::to_string(int(c.sigma)));
        std::printf("| %s | %g | %d | %.2f, %.2f, %.2f, %.2f | %+.4f | %.3f | %lld |\n",
                    label.c_str(), c.temp, planned, quarter[0] / (steps / 4.0) / c.temp,
                    quarter[1] / (steps / 4.0) / c.temp, quarter[2] / (steps / 4.0) / c.temp,
                    quarter[3] / (steps / 4.0) / c.temp, residual, seen / peak,
                    static_cast<long long>(s.guard_raises));
        std::fflush(stdout);
    }
}
