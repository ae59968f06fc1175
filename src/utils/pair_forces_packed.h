// The four- and eight-lane pair-force loops, behind one entry point for pair_forces.cpp.
#pragma once

#include "utils/packed_lanes.h"
#include "utils/packed_math.h"
#include "utils/pair_rule.h"

#if STATPHYS_HAVE_AVX2_PATH
namespace statphys::detail {

// Adds every pair's force to fx and fy (zeroed by the caller) for the n ≤ AVX_MAX_N particles
// at (xs[i], ys[i]), on the given width (Four or Eight); the same bits as pair_forces_scalar.
// The arrays have eight spare entries past n, which the masked loads may read.
template <int Kind>
void pair_forces_packed(PackedWidth width, const double* xs, const double* ys, Eigen::Index n,
                        double* fx, double* fy, const ForceParams& p);

}  // namespace statphys::detail
#endif
