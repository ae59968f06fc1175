// Element-wise square roots over plain arrays, packed four at a time where the processor has
// AVX2 (chosen at run time), for the samplers' distance passes.
#pragma once

#include <cstddef>

namespace statphys {

// v[k] = √v[k] for k < n.
void sqrt_in_place(double* v, std::size_t n);

// out[k] = √(dx[k]² + dy[k]²), negated when dx[k] < 0 (Δx = 0 counts as positive).
void signed_lengths(const double* dx, const double* dy, double* out, std::size_t n);

// True when this processor runs the AVX2 paths of the numeric routines.
bool cpu_has_avx2();

}  // namespace statphys
