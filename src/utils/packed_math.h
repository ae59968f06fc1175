// Element-wise square roots over plain arrays for the samplers' distance passes, and the choice
// of path that every packed routine follows.
//
// The packed routines are written once in Highway operations and compiled for each instruction
// set Highway targets on this architecture (on x86: AVX-512, AVX2, SSE4, SSSE3 and a one-lane
// fallback); the best one this processor runs is chosen at run time. Every target gives the
// same bits as the one-value loops, which define the results.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace statphys {

// v[k] = √v[k] for k < n.
void sqrt_in_place(double* v, std::size_t n);

// out[k] = √(dx[k]² + dy[k]²), negated when dx[k] < 0 (Δx = 0 counts as positive).
void signed_lengths(const double* dx, const double* dy, double* out, std::size_t n);

// A path of the packed routines: one Highway target (its bit, as in HWY_AVX2), or
// ONE_VALUE_PATH, the one-value loops.
using PackedPath = std::int64_t;
inline constexpr PackedPath ONE_VALUE_PATH = 0;

// The targets the packed routines are compiled for and this processor runs, best first; the
// last is the one-lane fallback that every processor runs. Not changed by the cap below.
std::vector<PackedPath> packed_targets();

// The path the routines take now: the best target within the cap, or ONE_VALUE_PATH.
PackedPath packed_path();

// Keeps the routines on at most this target from now on (targets better than it are left
// out); ONE_VALUE_PATH sends them down the one-value loops, packed_targets().front() lifts the
// cap again. The paths give equal results; tests use this to compare them with each other on
// one machine.
void cap_packed_path(PackedPath widest);

// Highway's name of a path ("AVX2", "SSE4", "SCALAR"), or "plain" for the one-value loops.
std::string packed_path_name(PackedPath path);

// The path of that name ("plain" or any target Highway knows on this architecture, whether or
// not it is compiled in and run here), or nothing for a name that is neither.
std::optional<PackedPath> packed_path_named(std::string_view name);

}  // namespace statphys
