// What the packed paths of the pair forces and of the contacts share outside any one
// instruction set: the largest system they take, the spare entries of the arrays they read
// whole vectors from, and whether they run at all.
#pragma once

#include <array>
#include <cstdint>

#include "utils/particle_array.h"

namespace statphys::detail {

// Larger systems take the one-value loops; the program itself never has more than 100 particles.
constexpr Eigen::Index PACKED_MAX_N = 1024;

// The lanes of the widest vector of doubles a target has (AVX-512: eight). Arrays that the
// packed paths read or write whole vectors of past their last entry keep this many spare
// entries.
constexpr Eigen::Index PACKED_SPARE = 8;

// For each mask of up to four lanes: the numbers of its set lanes in order, then padding. A
// vector of up to four near partners is listed with one load from here and one store, where
// a compress of 64-bit lanes would cost a shuffle table of its own on every call.
constexpr auto SET_LANES = [] {
    std::array<std::array<std::int32_t, 4>, 16> lanes{};
    for (int mask = 0; mask < 16; ++mask) {
        int k = 0;
        for (int t = 0; t < 4; ++t) {
            if ((mask >> t) & 1) lanes[mask][k++] = t;
        }
    }
    return lanes;
}();

// False while cap_packed_path sends the routines down the one-value loops.
bool packed_paths_on();

}  // namespace statphys::detail
