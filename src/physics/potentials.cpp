/*
 * Maps an interaction's name, in any of three languages, to a numeric code, which then selects the
 * formula for how close two particles get at a given temperature.
 */
#include "physics/potentials.h"

#include <algorithm>
#include <cmath>

namespace statphys {

const std::array<std::pair<std::string_view, int>, 15> kind_mapping{{
    {"Нет", 0},
    {"None", 0},
    {"无", 0},
    {"Отталкивание", 1},
    {"Repulsion", 1},
    {"排斥", 1},
    {"Притяжение", 2},
    {"Attraction", 2},
    {"吸引", 2},
    {"Леннард-Джонс", 3},
    {"Lennard-Jones", 3},
    {"伦纳德-琼斯", 3},
    {"Морзе", 4},
    {"Morse", 4},
    {"莫尔斯", 4},
}};

int potential_code(std::string_view kind) {
    for (const auto& [name, code] : kind_mapping) {
        if (name == kind) return code;
    }
    // An unlisted name counts as no interaction.
    return 0;
}

double thermal_core_distance(const PotentialParams& params, double temp) {
    const double t = std::max(temp, 0.0);
    switch (potential_code(params.kind)) {
        case 3:
            if (!(params.epsilon > 0.0 && params.sigma > 0.0)) return 0.0;
            // Solves 4ε(x² − x) = t for x = (σ/r)^6: r is σ at t = 0, about 0.89σ at t = 8ε.
            return params.sigma /
                   std::pow(0.5 * (1.0 + std::sqrt(1.0 + t / params.epsilon)), 1.0 / 6.0);
        case 4:
            if (!(params.De > 0.0 && params.a > 0.0)) return 0.0;
            // Where the Morse energy climbs to t: r0 − ln 2 / a at t = 0. A small a can push this
            // below zero, hence the clamp.
            return std::max(params.r0 - std::log(1.0 + std::sqrt(1.0 + t / params.De)) / params.a,
                            0.0);
        default:
            return 0.0;
    }
}

}  // namespace statphys
