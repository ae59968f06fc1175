// What the packed paths of the pair forces and of the contacts share outside any one
// instruction set: the largest system they take, the spare entries of the arrays they read
// whole vectors from, and whether they run at all.
#pragma once

#include "physics/particle_array.h"

namespace statphys::detail {

// Larger systems take the one-value loops; the program itself never has more than 100 particles.
constexpr Eigen::Index PACKED_MAX_N = 1024;

// The lanes of the widest vector of doubles a target has (AVX-512: eight). Arrays that the
// packed paths read or write whole vectors of past their last entry keep this many spare
// entries.
constexpr Eigen::Index PACKED_SPARE = 8;

// False while cap_packed_path sends the routines down the one-value loops.
bool packed_paths_on();

}  // namespace statphys::detail
