// The one-value pair rule, which defines every pair-force result: the parameters, the
// exponential of the Morse force, each kind's magnitude, pair_scale, and the order in which a
// row's terms are summed. The one-value loop (pair_forces.cpp) calls these directly; the packed
// paths (pair_forces_packed.cpp, packed_forces-inl.h, in Highway operations for every target)
// repeat them operation for operation and must give the same bits on every lane, so a change
// here is a change there.
#pragma once

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace statphys::detail {

struct ForceParams {
    double k, epsilon, sigma, De, a, r0;
    double rcut2, rmin;
};

// The distance beyond which kind `kind` (1–4) exerts no force: rcut_lr for the inverse
// squares, 3σ for Lennard-Jones, r0 + 5/a for Morse; a non-positive one means none (as for a
// kind without interaction).
inline double pair_cutoff(int kind, double sigma, double a, double r0, double rcut_lr) {
    switch (kind) {
        case 1:
        case 2:
            return rcut_lr;
        case 3:
            return 3.0 * sigma;
        case 4:
            return r0 + 5.0 / a;
        default:
            return 0.0;
    }
}

// The parameters of kind `kind` (1–4): its cutoff (pair_cutoff) and the shortest distance
// max(0.1σ, 0.001). False for a kind without interaction.
inline bool make_force_params(int kind, double k, double epsilon, double sigma, double De, double a,
                              double r0, double rcut_lr, ForceParams& p) {
    if (kind < 1 || kind > 4) return false;
    const double rcut = pair_cutoff(kind, sigma, a, r0, rcut_lr);
    p = ForceParams{k, epsilon, sigma, De, a, r0, 0.0, 0.0};
    p.rcut2 = rcut > 0.0 ? rcut * rcut : 1e20;
    p.rmin = std::max(0.1 * sigma, 0.001);
    return true;
}

// e^x for the Morse force, written out so that the packed version can repeat it operation for
// operation: x = n·ln 2 + t with |t| ≤ ln 2 / 2 (ln 2 in two parts, so that n·ln 2 is exact
// enough), e^t by its Taylor series to t¹³ (truncation below 1e-17), scaled by 2ⁿ. Within a
// few units in the last place of the exact value.
namespace exp_parts {
constexpr double LOG2E = 1.4426950408889634074;
constexpr double LN2_HI = 6.93145751953125e-1;
constexpr double LN2_LO = 1.42860682030941723212e-6;
// Past these ends 2ⁿ would leave the normal range; the result is then +inf or 0, where the
// force, ∝ e·(1 − e), has overflowed or vanished anyway.
constexpr double MAX_ARG = 709.0;
constexpr double MIN_ARG = -708.0;
// 1/k! for k = 0 … 13.
constexpr double TAYLOR[] = {1.0,
                             1.0,
                             0.5,
                             1.0 / 6.0,
                             1.0 / 24.0,
                             1.0 / 120.0,
                             1.0 / 720.0,
                             1.0 / 5040.0,
                             1.0 / 40320.0,
                             1.0 / 362880.0,
                             1.0 / 3628800.0,
                             1.0 / 39916800.0,
                             1.0 / 479001600.0,
                             1.0 / 6227020800.0};

// The series in Estrin's order: pairs c_k + c_{k+1}·t, joined by t², t⁴ and t⁸. The same
// value as Horner's rule up to rounding, with a dependency chain of four steps instead of
// thirteen, which is what the force loop waits on. The packed version (packed_forces-inl.h)
// repeats it operation for operation.
inline double taylor_estrin(double t) {
    const double t2 = t * t;
    const double t4 = t2 * t2;
    const double t8 = t4 * t4;
    const auto pair = [t](int k) { return TAYLOR[k] + TAYLOR[k + 1] * t; };
    const double q0 = pair(0) + pair(2) * t2;
    const double q1 = pair(4) + pair(6) * t2;
    const double q2 = pair(8) + pair(10) * t2;
    const double low = q0 + q1 * t4;
    const double high = q2 + pair(12) * t4;
    return low + high * t8;
}
}  // namespace exp_parts

inline double exp_morse(double x) {
    using namespace exp_parts;
    if (!(x <= MAX_ARG)) return x > MAX_ARG ? std::numeric_limits<double>::infinity() : x;
    if (x < MIN_ARG) return 0.0;
    const double n = std::nearbyint(x * LOG2E);
    const double t = (x - n * LN2_HI) - n * LN2_LO;
    const double poly = taylor_estrin(t);
    const auto bits = static_cast<std::uint64_t>(static_cast<std::int64_t>(n) + 1023) << 52;
    return poly * std::bit_cast<double>(bits);
}

// Force magnitude at the limited distance r (inv = 1 / r); positive pushes the pair apart.
template <int Kind>
inline double magnitude(double r, double inv, const ForceParams& p) {
    if constexpr (Kind == 1) {
        return p.k * inv * inv;
    } else if constexpr (Kind == 2) {
        return -p.k * inv * inv;
    } else if constexpr (Kind == 3) {
        const double s = p.sigma * inv;
        const double s2 = s * s;
        const double s6 = s2 * s2 * s2;
        return 24.0 * p.epsilon * (2.0 * (s6 * s6) - s6) * inv;
    } else {
        const double e = exp_morse(-p.a * (r - p.r0));
        return -2.0 * p.De * p.a * e * (1.0 - e);
    }
}

// The pair energy whose derivative is `magnitude` (f = −dU/dr), zero far apart:
//   k/r, −k/r, 4ε(s¹² − s⁶), De((1 − e)² − 1).
template <int Kind>
inline double potential(double r, double inv, const ForceParams& p) {
    if constexpr (Kind == 1) {
        return p.k * inv;
    } else if constexpr (Kind == 2) {
        return -p.k * inv;
    } else if constexpr (Kind == 3) {
        const double s = p.sigma * inv;
        const double s2 = s * s;
        const double s6 = s2 * s2 * s2;
        return 4.0 * p.epsilon * (s6 * s6 - s6);
    } else {
        const double e = exp_morse(-p.a * (r - p.r0));
        return p.De * ((1.0 - e) * (1.0 - e) - 1.0);
    }
}

// The force on j from i divided by the true offset d = p_j − p_i, or false beyond the cutoff.
// A pair closer than rmin is evaluated at rmin but keeps its true offset, so d/r is shorter
// than a unit vector and coincident particles exert nothing.
template <int Kind>
inline bool pair_scale(double r2, const ForceParams& p, double& scale) {
    if (r2 > p.rcut2) return false;
    const double r2c = r2 < 1e-14 ? 1e-14 : r2;
    double r = std::sqrt(r2c);
    if (r < p.rmin) r = p.rmin;
    const double inv = 1.0 / r;
    scale = magnitude<Kind>(r, inv, p) * inv;
    return true;
}

// How a row's own terms are summed. Pairs are always visited in the order (i, j), j > i, each
// adding +scale·d to row j (so row j gets its terms one by one in pair order) and −scale·d to
// row i. Row i's terms go into four interleaved partial sums, which are added up and
// subtracted at once, followed by the remaining terms one by one; that lets the packed path
// work on four pairs at a time with four independent sums instead of one long chain of
// additions, and differs from strictly sequential summation by rounding only. Which terms
// share a sum depends on the kind:
//  - by position (the long-range kinds 1 and 2, where most partners are near): partner
//    i+1+m goes to sum m mod 4, for the partners in whole groups of four from i+1; the last
//    (n−1−i) mod 4 partners are the remainder.
//  - by rank among the near partners (Lennard-Jones and Morse, where most partners lie beyond
//    the cutoff, scattered among the near ones): the near partners are numbered 0, 1, 2, … in
//    order, number c goes to sum c mod 4 up to the largest multiple of four, the rest are the
//    remainder. The packed path lists the near partners first, without branching on each
//    block of four, whose outcome no predictor could learn.
template <int Kind>
constexpr bool SUM_BY_RANK = (Kind == 3 || Kind == 4);

}  // namespace statphys::detail
