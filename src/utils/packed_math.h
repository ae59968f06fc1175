// Element-wise square roots over plain arrays, packed four at a time where the processor has
// AVX2 (chosen at run time), for the samplers' distance passes.
#pragma once

#include <cstddef>

namespace statphys {

// v[k] = √v[k] for k < n.
void sqrt_in_place(double* v, std::size_t n);

// out[k] = √(dx[k]² + dy[k]²), negated when dx[k] < 0 (Δx = 0 counts as positive).
void signed_lengths(const double* dx, const double* dy, double* out, std::size_t n);

// How wide the packed paths of the numeric routines run on this processor.
enum class PackedWidth {
    Plain = 0,  // one value at a time
    Four = 1,   // AVX2: four doubles
    Eight = 2,  // AVX-512 (F and VL): eight doubles
};

// The widest path this processor has, within the cap below.
PackedWidth packed_width();

// Keeps the routines at most this wide from now on (a wider value lifts the cap again). The
// paths give equal results; tests use this to compare them with each other on one machine.
void cap_packed_width(PackedWidth widest);

// True when the AVX2 paths run (packed_width() is at least Four).
bool cpu_has_avx2();

}  // namespace statphys
