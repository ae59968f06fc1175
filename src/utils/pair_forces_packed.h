// The pair-force loops a vector of pairs at a time, behind one entry point for pair_forces.cpp.
#pragma once

#include "utils/packed_lanes.h"
#include "utils/pair_rule.h"

namespace statphys::detail {

// Adds every pair's force of the given kind (1 … 4) to fx and fy (zeroed by the caller) for
// the n ≤ PACKED_MAX_N particles at (xs[i], ys[i]), on the best instruction set this processor
// has (within the cap of cap_packed_path); the same bits as the one-value loop. The arrays
// have PACKED_SPARE spare entries past n, set to finite values, which whole-vector loads read.
void pair_forces_packed(int kind, const double* xs, const double* ys, Eigen::Index n, double* fx,
                        double* fy, const ForceParams& p);

}  // namespace statphys::detail
