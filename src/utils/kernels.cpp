#include "utils/kernels.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>

#include "utils/packed_math.h"
#include "utils/pair_draw.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

namespace statphys {

namespace {

// The pair loops have a wide-vector path for processors with AVX2, chosen at run time so the
// default build stays portable. Both paths do the same IEEE operations in the same order on
// every pair (no fused multiply-add), so they give bit-identical results.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define STATPHYS_HAVE_AVX2_PATH 1
#else
#define STATPHYS_HAVE_AVX2_PATH 0
#endif

struct ForceParams {
    double k, epsilon, sigma, De, a, r0;
    double rcut2, rmin;
};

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
// thirteen, which is what the force loop waits on. The packed version below repeats it
// operation for operation.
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

template <int Kind>
void pair_forces_scalar(const double* xs, const double* ys, Eigen::Index n, Eigen::Index xstride,
                        double* fx, double* fy, Eigen::Index fstride, const ForceParams& p) {
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xs[i * xstride], yi = ys[i * xstride];
        // One pair: adds the term to row j and hands it back; false beyond the cutoff.
        const auto pair = [&](Eigen::Index j, double& gx, double& gy) {
            const double dx = xs[j * xstride] - xi;
            const double dy = ys[j * xstride] - yi;
            double scale;
            if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) return false;
            gx = scale * dx;
            gy = scale * dy;
            fx[j * fstride] += gx;
            fy[j * fstride] += gy;
            return true;
        };
        Eigen::Index grouped;  // partners (by position) or near partners (by rank) in groups
        if constexpr (SUM_BY_RANK<Kind>) {
            Eigen::Index near = 0;
            for (Eigen::Index j = i + 1; j < n; ++j) {
                const double dx = xs[j * xstride] - xi, dy = ys[j * xstride] - yi;
                near += !(dx * dx + dy * dy > p.rcut2);
            }
            grouped = near - near % 4;
        } else {
            grouped = (n - 1 - i) - (n - 1 - i) % 4;
        }
        double sx[4] = {0.0, 0.0, 0.0, 0.0}, sy[4] = {0.0, 0.0, 0.0, 0.0};
        Eigen::Index j = i + 1;
        for (Eigen::Index c = 0; c < grouped; ++j) {
            double gx, gy;
            const bool near = pair(j, gx, gy);
            if (near) {
                sx[c % 4] += gx;
                sy[c % 4] += gy;
            }
            if (near || !SUM_BY_RANK<Kind>) ++c;
        }
        double fxi = fx[i * fstride] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
        double fyi = fy[i * fstride] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
        for (; j < n; ++j) {
            double gx, gy;
            if (!pair(j, gx, gy)) continue;
            fxi -= gx;
            fyi -= gy;
        }
        fx[i * fstride] = fxi;
        fy[i * fstride] = fyi;
    }
}

#if STATPHYS_HAVE_AVX2_PATH
// Larger systems take the scalar path; the program itself never has more than 100 particles.
constexpr Eigen::Index AVX_MAX_N = 1024;

__attribute__((target("avx2"))) inline __m256d taylor_estrin_avx2(__m256d t) {
    using exp_parts::TAYLOR;
    const __m256d t2 = _mm256_mul_pd(t, t);
    const __m256d t4 = _mm256_mul_pd(t2, t2);
    const __m256d t8 = _mm256_mul_pd(t4, t4);
    const auto pair = [t](int k) __attribute__((target("avx2"))) {
        return _mm256_add_pd(_mm256_set1_pd(TAYLOR[k]),
                             _mm256_mul_pd(_mm256_set1_pd(TAYLOR[k + 1]), t));
    };
    const __m256d q0 = _mm256_add_pd(pair(0), _mm256_mul_pd(pair(2), t2));
    const __m256d q1 = _mm256_add_pd(pair(4), _mm256_mul_pd(pair(6), t2));
    const __m256d q2 = _mm256_add_pd(pair(8), _mm256_mul_pd(pair(10), t2));
    const __m256d low = _mm256_add_pd(q0, _mm256_mul_pd(q1, t4));
    const __m256d high = _mm256_add_pd(q2, _mm256_mul_pd(pair(12), t4));
    return _mm256_add_pd(low, _mm256_mul_pd(high, t8));
}

// exp_morse, four at a time, with the same operations in the same order.
__attribute__((target("avx2"))) inline __m256d exp_morse_avx2(__m256d x) {
    using namespace exp_parts;
    const __m256d n = _mm256_round_pd(_mm256_mul_pd(x, _mm256_set1_pd(LOG2E)),
                                      _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
    const __m256d t = _mm256_sub_pd(_mm256_sub_pd(x, _mm256_mul_pd(n, _mm256_set1_pd(LN2_HI))),
                                    _mm256_mul_pd(n, _mm256_set1_pd(LN2_LO)));
    const __m256d poly = taylor_estrin_avx2(t);
    // 2ⁿ from its exponent bits; lanes outside the range are replaced below, so a wild n in
    // them does no harm.
    const __m256d n_safe =
        _mm256_max_pd(_mm256_min_pd(n, _mm256_set1_pd(1023.0)), _mm256_set1_pd(-1022.0));
    const __m256i n64 = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(n_safe));
    const __m256d two_n =
        _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(n64, _mm256_set1_epi64x(1023)), 52));
    __m256d result = _mm256_mul_pd(poly, two_n);
    const __m256d too_small = _mm256_cmp_pd(x, _mm256_set1_pd(MIN_ARG), _CMP_LT_OQ);
    const __m256d too_large = _mm256_cmp_pd(x, _mm256_set1_pd(MAX_ARG), _CMP_GT_OQ);
    const __m256d not_a_number = _mm256_cmp_pd(x, x, _CMP_UNORD_Q);
    result = _mm256_andnot_pd(too_small, result);
    result = _mm256_blendv_pd(result, _mm256_set1_pd(std::numeric_limits<double>::infinity()),
                              too_large);
    return _mm256_blendv_pd(result, x, not_a_number);
}

template <int Kind>
__attribute__((target("avx2"))) inline __m256d magnitude_avx(__m256d r, __m256d inv,
                                                             const ForceParams& p) {
    if constexpr (Kind == 1 || Kind == 2) {
        const __m256d k = _mm256_set1_pd(Kind == 1 ? p.k : -p.k);
        return _mm256_mul_pd(_mm256_mul_pd(k, inv), inv);
    } else if constexpr (Kind == 3) {
        const __m256d s = _mm256_mul_pd(_mm256_set1_pd(p.sigma), inv);
        const __m256d s2 = _mm256_mul_pd(s, s);
        const __m256d s6 = _mm256_mul_pd(_mm256_mul_pd(s2, s2), s2);
        const __m256d c = _mm256_mul_pd(_mm256_set1_pd(24.0), _mm256_set1_pd(p.epsilon));
        const __m256d bracket =
            _mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), _mm256_mul_pd(s6, s6)), s6);
        return _mm256_mul_pd(_mm256_mul_pd(c, bracket), inv);
    } else {
        const __m256d arg =
            _mm256_mul_pd(_mm256_set1_pd(-p.a), _mm256_sub_pd(r, _mm256_set1_pd(p.r0)));
        const __m256d e = exp_morse_avx2(arg);
        const __m256d c = _mm256_mul_pd(_mm256_mul_pd(_mm256_set1_pd(-2.0), _mm256_set1_pd(p.De)),
                                        _mm256_set1_pd(p.a));
        return _mm256_mul_pd(_mm256_mul_pd(c, e), _mm256_sub_pd(_mm256_set1_pd(1.0), e));
    }
}

// The terms g = scale·d of four pairs with offsets (dx, dy), as pair_scale computes them, the
// cutoff left to the caller.
template <int Kind>
__attribute__((target("avx2"))) inline void pair_terms_avx2(const ForceParams& p, __m256d dx,
                                                            __m256d dy, __m256d& gx, __m256d& gy) {
    const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    // max_pd returns its second operand on NaN and on ties, as the scalar clamps do.
    const __m256d r = _mm256_max_pd(_mm256_set1_pd(p.rmin),
                                    _mm256_sqrt_pd(_mm256_max_pd(_mm256_set1_pd(1e-14), r2)));
    const __m256d inv = _mm256_div_pd(_mm256_set1_pd(1.0), r);
    const __m256d scale = _mm256_mul_pd(magnitude_avx<Kind>(r, inv, p), inv);
    gx = _mm256_mul_pd(scale, dx);
    gy = _mm256_mul_pd(scale, dy);
}

// For each 4-bit mask of near lanes: the near lane numbers in order (then padding), and how
// many there are; listing a block of four then takes one store and one addition.
constexpr auto NEAR_LANES = [] {
    std::array<std::array<std::int32_t, 4>, 16> lanes{};
    for (int mask = 0; mask < 16; ++mask) {
        int k = 0;
        for (int t = 0; t < 4; ++t) {
            if ((mask >> t) & 1) lanes[mask][k++] = t;
        }
    }
    return lanes;
}();
constexpr std::array<Eigen::Index, 16> NEAR_COUNT{0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4};

// The same pairs, sums and order as pair_forces_scalar, over coordinate copies xs, ys.
template <int Kind>
__attribute__((target("avx2"))) void pair_forces_avx2(const double* xs, const double* ys,
                                                      Eigen::Index n, double* fx, double* fy,
                                                      const ForceParams& params) {
    // A copy the compiler can keep in registers: the stores into fx and fy cannot change it.
    const ForceParams p = params;
    const __m256d rcut2 = _mm256_set1_pd(p.rcut2);
    alignas(32) double sx[4], sy[4], gx[4], gy[4];
    std::int32_t near[AVX_MAX_N + 4];
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xs[i], yi = ys[i];
        const __m256d vxi = _mm256_set1_pd(xi), vyi = _mm256_set1_pd(yi);
        __m256d acc_x = _mm256_setzero_pd(), acc_y = _mm256_setzero_pd();
        Eigen::Index j = i + 1;  // the remainder starts here (by position)
        Eigen::Index c = 0;      // and here in the list (by rank)
        Eigen::Index count = 0;
        if constexpr (SUM_BY_RANK<Kind>) {
            for (Eigen::Index m = i + 1; m + 3 < n; m += 4) {
                const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + m), vxi);
                const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + m), vyi);
                const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
                // "Not greater" also lists NaN, which the scalar test does not skip either.
                const int lanes = _mm256_movemask_pd(_mm256_cmp_pd(r2, rcut2, _CMP_NGT_UQ));
                // All four slots are written; only the first popcount(lanes) are kept.
                const __m128i listed = _mm_add_epi32(
                    _mm_set1_epi32(static_cast<int>(m)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(NEAR_LANES[lanes].data())));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(near + count), listed);
                count += NEAR_COUNT[lanes];
                j = m + 4;
            }
            for (; j < n; ++j) {
                const double dx = xs[j] - xi, dy = ys[j] - yi;
                near[count] = static_cast<std::int32_t>(j);
                count += !(dx * dx + dy * dy > p.rcut2);
            }
            for (; c + 4 <= count; c += 4) {
                const std::int32_t* k = near + c;
                const __m256d dx =
                    _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k[1]], xs[k[2]], xs[k[3]]), vxi);
                const __m256d dy =
                    _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k[1]], ys[k[2]], ys[k[3]]), vyi);
                __m256d gxv, gyv;
                pair_terms_avx2<Kind>(p, dx, dy, gxv, gyv);
                acc_x = _mm256_add_pd(acc_x, gxv);
                acc_y = _mm256_add_pd(acc_y, gyv);
                _mm256_store_pd(gx, gxv);
                _mm256_store_pd(gy, gyv);
                for (int t = 0; t < 4; ++t) {
                    fx[k[t]] += gx[t];
                    fy[k[t]] += gy[t];
                }
            }
        } else {
            for (; j + 3 < n; j += 4) {
                const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), vxi);
                const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), vyi);
                const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
                const __m256d inside = _mm256_cmp_pd(r2, rcut2, _CMP_NGT_UQ);
                // Most partners are near: a block with none is rare and predictable.
                if (_mm256_movemask_pd(inside) == 0) continue;
                __m256d gxv, gyv;
                pair_terms_avx2<Kind>(p, dx, dy, gxv, gyv);
                gxv = _mm256_and_pd(inside, gxv);
                gyv = _mm256_and_pd(inside, gyv);
                acc_x = _mm256_add_pd(acc_x, gxv);
                acc_y = _mm256_add_pd(acc_y, gyv);
                _mm256_storeu_pd(fx + j, _mm256_add_pd(_mm256_loadu_pd(fx + j), gxv));
                _mm256_storeu_pd(fy + j, _mm256_add_pd(_mm256_loadu_pd(fy + j), gyv));
            }
        }
        _mm256_store_pd(sx, acc_x);
        _mm256_store_pd(sy, acc_y);
        double fxi = fx[i] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
        double fyi = fy[i] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
        // The remainder of the last partners, one by one.
        const auto remainder = [&](Eigen::Index k) {
            const double dx = xs[k] - xi, dy = ys[k] - yi;
            double scale;
            if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) return;
            const double gxs = scale * dx, gys = scale * dy;
            fx[k] += gxs;
            fy[k] += gys;
            fxi -= gxs;
            fyi -= gys;
        };
        if constexpr (SUM_BY_RANK<Kind>) {
            // The last one to three listed pairs, computed in one packed pass (a lane value
            // does not depend on its neighbours, so it equals the one-by-one result; the
            // spare lanes repeat the last pair and are dropped), then subtracted in order.
            if (c < count) {
                const std::int32_t* k = near + c;
                const Eigen::Index last = count - c - 1;
                const std::int32_t k1 = k[std::min<Eigen::Index>(1, last)];
                const std::int32_t k2 = k[std::min<Eigen::Index>(2, last)];
                const __m256d dx =
                    _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k1], xs[k2], 0.0), vxi);
                const __m256d dy =
                    _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k1], ys[k2], 0.0), vyi);
                __m256d gxv, gyv;
                pair_terms_avx2<Kind>(p, dx, dy, gxv, gyv);
                _mm256_store_pd(gx, gxv);
                _mm256_store_pd(gy, gyv);
                for (Eigen::Index t = 0; t <= last; ++t) {
                    fx[k[t]] += gx[t];
                    fy[k[t]] += gy[t];
                    fxi -= gx[t];
                    fyi -= gy[t];
                }
            }
        } else {
            for (; j < n; ++j) remainder(j);
        }
        fx[i] = fxi;
        fy[i] = fyi;
    }
}
#endif

template <int Kind>
void accumulate_pair_forces(const ParticleArray& pos, ParticleArray& F, const ForceParams& p) {
    const Eigen::Index n = pos.rows();
#if STATPHYS_HAVE_AVX2_PATH
    if (n <= AVX_MAX_N && cpu_has_avx2()) {
        alignas(32) double xs[AVX_MAX_N], ys[AVX_MAX_N], fx[AVX_MAX_N], fy[AVX_MAX_N];
        for (Eigen::Index i = 0; i < n; ++i) {
            xs[i] = pos(i, 0);
            ys[i] = pos(i, 1);
            fx[i] = 0.0;
            fy[i] = 0.0;
        }
// The kernel reads only the first n entries, all written above; the compiler cannot see that
// through the call.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        pair_forces_avx2<Kind>(xs, ys, n, fx, fy, p);
#pragma GCC diagnostic pop
        for (Eigen::Index i = 0; i < n; ++i) {
            F(i, 0) = fx[i];
            F(i, 1) = fy[i];
        }
        return;
    }
#endif
    pair_forces_scalar<Kind>(pos.data(), pos.data() + 1, n, 2, F.data(), F.data() + 1, 2, p);
}

}  // namespace

ParticleArray compute_forces_kernel(const ParticleArray& pos, int params_kind, double k,
                                    double epsilon, double sigma, double De, double a, double r0,
                                    double rcut_lr, double /*mass*/) {
    const Eigen::Index n = pos.rows();
    ParticleArray F = ParticleArray::Zero(n, 2);
    double rcut = 0.0;
    switch (params_kind) {
        case 1:
        case 2:
            rcut = rcut_lr;
            break;
        case 3:
            rcut = 3.0 * sigma;
            break;
        case 4:
            rcut = r0 + 5.0 / a;
            break;
        default:
            // No interaction: every pair's magnitude is 0, so the zeros are the answer.
            return F;
    }
    if (n < 2) return F;
    ForceParams p{k, epsilon, sigma, De, a, r0, 0.0, 0.0};
    // A non-positive cutoff (σ ≤ 0 under Lennard-Jones) means no cutoff at all.
    p.rcut2 = rcut > 0.0 ? rcut * rcut : 1e20;
    p.rmin = std::max(0.1 * sigma, 0.001);
    switch (params_kind) {
        case 1:
            accumulate_pair_forces<1>(pos, F, p);
            break;
        case 2:
            accumulate_pair_forces<2>(pos, F, p);
            break;
        case 3:
            accumulate_pair_forces<3>(pos, F, p);
            break;
        default:
            accumulate_pair_forces<4>(pos, F, p);
            break;
    }
    return F;
}

namespace {

// The contact of pair (i, j) if the two overlap, exactly as the pair loop below defines it.
inline bool resolve_contact(double* p, double* v, Eigen::Index i, Eigen::Index j, double contact,
                            double contact2) {
    constexpr double restitution = 0.9;
    const double dx = p[2 * j] - p[2 * i];
    const double dy = p[2 * j + 1] - p[2 * i + 1];
    const double r2 = dx * dx + dy * dy;
    if (!(r2 < contact2)) return false;
    const double r = std::sqrt(r2);
    // Coincident centres give no direction to push along.
    if (r < 1e-08) return false;
    const double nx = dx / r, ny = dy / r;
    const double penetration = contact - r;
    const double correction = 0.5 * penetration + 0.001;
    p[2 * i] -= correction * nx;
    p[2 * i + 1] -= correction * ny;
    p[2 * j] += correction * nx;
    p[2 * j + 1] += correction * ny;
    const double vn = (v[2 * j] - v[2 * i]) * nx + (v[2 * j + 1] - v[2 * i + 1]) * ny;
    // Only an approaching pair (vn < 0) gets the impulse. Written without a jump, whose
    // outcome is a coin toss in a packed cluster: a pair that is not approaching gets a zero
    // change, which leaves its velocities as they are.
    //
    // The impulse J = −(1 + e)·vn / (2/m) changes each velocity by J/m = −(1 + e)/2 · vn: with
    // equal masses the mass cancels, and the two divisions are left out of a chain that the
    // next contact of the same particle waits on.
    const double dv = vn < 0.0 ? -(0.5 * (1.0 + restitution)) * vn : 0.0;
    v[2 * i] -= dv * nx;
    v[2 * i + 1] -= dv * ny;
    v[2 * j] += dv * nx;
    v[2 * j + 1] += dv * ny;
    return true;
}

#if STATPHYS_HAVE_AVX2_PATH
// Bit t set when partner j + t lies closer than the contact distance to (xi, yi).
__attribute__((target("avx2"))) inline unsigned overlapping(const double* xs, const double* ys,
                                                            Eigen::Index j, __m256d xi, __m256d yi,
                                                            __m256d limit) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), xi);
    const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), yi);
    const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    return static_cast<unsigned>(_mm256_movemask_pd(_mm256_cmp_pd(r2, limit, _CMP_LT_OQ)));
}

// Finds the next partner of particle i that overlaps it where it is now, eight or four at a
// time over coordinate copies, and resolves that one pair; the scan then goes on from the
// next partner with i's new position. Nothing moves between contacts, so the outcome is that
// of the plain loop.
__attribute__((target("avx2"))) void collisions_avx2(double* p, double* v, Eigen::Index n,
                                                     double contact, double contact2) {
    alignas(32) double xs[AVX_MAX_N], ys[AVX_MAX_N];
    for (Eigen::Index k = 0; k < n; ++k) {
        xs[k] = p[2 * k];
        ys[k] = p[2 * k + 1];
    }
    const __m256d limit = _mm256_set1_pd(contact2);
    for (Eigen::Index i = 0; i < n; ++i) {
        Eigen::Index j = i + 1;
        while (j < n) {
            const __m256d xi = _mm256_set1_pd(xs[i]), yi = _mm256_set1_pd(ys[i]);
            if (j + 8 <= n) {
                const unsigned lanes = overlapping(xs, ys, j, xi, yi, limit) |
                                       overlapping(xs, ys, j + 4, xi, yi, limit) << 4;
                if (lanes == 0) {
                    j += 8;
                    continue;
                }
                j += __builtin_ctz(lanes);
            } else if (j + 4 <= n) {
                const unsigned lanes = overlapping(xs, ys, j, xi, yi, limit);
                if (lanes == 0) {
                    j += 4;
                    continue;
                }
                j += __builtin_ctz(lanes);
            }
            if (resolve_contact(p, v, i, j, contact, contact2)) {
                xs[i] = p[2 * i];
                ys[i] = p[2 * i + 1];
                xs[j] = p[2 * j];
                ys[j] = p[2 * j + 1];
            }
            ++j;
        }
    }
}
#endif

}  // namespace

void handle_particle_collisions(ParticleArray& pos, ParticleArray& vel, double radius,
                                double /*mass*/) {
    const Eigen::Index n = pos.rows();
    double* p = pos.data();
    double* v = vel.data();
    const double contact = 2.0 * radius;
    const double contact2 = contact * contact;
#if STATPHYS_HAVE_AVX2_PATH
    if (n <= AVX_MAX_N && cpu_has_avx2()) {
        collisions_avx2(p, v, n, contact, contact2);
        return;
    }
#endif
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = i + 1; j < n; ++j)
            resolve_contact(p, v, i, j, contact, contact2);
    }
}

void reflect_rectangular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double xmin,
                                double ymin, double xmax, double ymax) {
    const Eigen::Index n = pos.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
        // Each test reads the coordinate as the previous one left it, so a box narrower than
        // a particle ends with the particle at the upper contact line, moving down.
        if (pos(i, 0) < xmin + radius) {
            vel(i, 0) = std::abs(vel(i, 0)) * 0.95;
            pos(i, 0) = xmin + radius + 0.001;
        }
        if (pos(i, 0) > xmax - radius) {
            vel(i, 0) = -std::abs(vel(i, 0)) * 0.95;
            pos(i, 0) = xmax - radius - 0.001;
        }
        if (pos(i, 1) < ymin + radius) {
            vel(i, 1) = std::abs(vel(i, 1)) * 0.95;
            pos(i, 1) = ymin + radius + 0.001;
        }
        if (pos(i, 1) > ymax - radius) {
            vel(i, 1) = -std::abs(vel(i, 1)) * 0.95;
            pos(i, 1) = ymax - radius - 0.001;
        }
    }
}

void reflect_circular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double cx,
                             double cy, double R) {
    const double R_eff = R - radius;
    const Eigen::Index n = pos.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
        const double dx = pos(i, 0) - cx;
        const double dy = pos(i, 1) - cy;
        const double dist2 = dx * dx + dy * dy;
        if (!(dist2 > R_eff * R_eff)) continue;
        const double dist = std::sqrt(dist2);
        if (!(dist > 0.0)) continue;
        const double nx = dx / dist, ny = dy / dist;
        pos(i, 0) = cx + nx * R_eff;
        pos(i, 1) = cy + ny * R_eff;
        const double dot = vel(i, 0) * nx + vel(i, 1) * ny;
        vel(i, 0) -= 2.0 * dot * nx * 0.95;
        vel(i, 1) -= 2.0 * dot * ny * 0.95;
    }
}

void reflect_polygonal_kernel(ParticleArray& pos, ParticleArray& vel, double radius,
                              const ParticleArray& poly) {
    const Eigen::Index m = poly.rows();
    const Eigen::Index n = pos.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
        const double px = pos(i, 0), py = pos(i, 1);
        double min_dist = 10000000000.0;
        double normal_x = 0.0, normal_y = 0.0;
        for (Eigen::Index a = 0; a < m; ++a) {
            const Eigen::Index b = (a + 1) % m;
            const double ax = poly(a, 0), ay = poly(a, 1);
            const double ex = poly(b, 0) - ax, ey = poly(b, 1) - ay;
            const double el2 = ex * ex + ey * ey;
            if (el2 < 1e-12) continue;
            const double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / el2, 0.0, 1.0);
            const double dx = px - (ax + t * ex);
            const double dy = py - (ay + t * ey);
            const double dist = std::sqrt(dx * dx + dy * dy);
            // Strict: on a tie (a shared vertex) the earlier edge keeps its normal.
            if (dist < min_dist) {
                min_dist = dist;
                if (dist > 1e-12) {
                    normal_x = dx / dist;
                    normal_y = dy / dist;
                } else {
                    // On the edge itself the offset has no direction; take the left normal.
                    const double el = std::sqrt(el2);
                    normal_x = -ey / el;
                    normal_y = ex / el;
                }
            }
        }
        if (min_dist < radius) {
            const double overlap = radius - min_dist;
            pos(i, 0) = px + overlap * normal_x;
            pos(i, 1) = py + overlap * normal_y;
            const double dot = vel(i, 0) * normal_x + vel(i, 1) * normal_y;
            if (dot < 0.0) {
                vel(i, 0) -= 2.0 * dot * normal_x * 0.95;
                vel(i, 1) -= 2.0 * dot * normal_y * 0.95;
            }
        }
    }
}

std::vector<double> pairwise_distances_kernel(const ParticleArray& pos, int max_pairs,
                                              std::mt19937_64& rng) {
    const Eigen::Index n = pos.rows();
    if (n < 2) return {};
    const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1) / 2;
    const double* xy = pos.data();
    if (pairs <= max_pairs) {
        std::vector<double> out(static_cast<std::size_t>(pairs));
        double* o = out.data();
        for (Eigen::Index i = 0; i < n; ++i) {
            const double xi = xy[2 * i], yi = xy[2 * i + 1];
            for (Eigen::Index j = i + 1; j < n; ++j) {
                const double dx = xy[2 * j] - xi;
                const double dy = xy[2 * j + 1] - yi;
                *o++ = dx * dx + dy * dy;
            }
        }
        // One packed square-root pass over the whole result.
        sqrt_in_place(out.data(), out.size());
        return out;
    }
    const std::int64_t cap = std::max(max_pairs, 0);
    std::vector<double> out(static_cast<std::size_t>(cap));
    PairDraw draw(n, rng);
    std::int64_t taken = 0;
    for (std::int64_t attempt = 0; attempt < 2 * cap && taken < cap; ++attempt) {
        const auto [i, j] = draw();
        if (!(i < j)) continue;
        const double dx = xy[2 * j] - xy[2 * i];
        const double dy = xy[2 * j + 1] - xy[2 * i + 1];
        out[static_cast<std::size_t>(taken++)] = std::sqrt(dx * dx + dy * dy);
    }
    out.resize(static_cast<std::size_t>(taken));
    return out;
}

}  // namespace statphys
