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
// Some compilers' AVX-512 intrinsics start from a deliberately undefined vector, which their
// own flow analysis then reports as "maybe uninitialized" wherever the intrinsics are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

namespace statphys {

namespace {

// The pair loops have wide-vector paths for processors with AVX2 (four lanes) and AVX-512
// (eight lanes), chosen at run time so the default build stays portable. All paths do the same
// IEEE operations in the same order on every pair (no fused multiply-add; the library is built
// with contraction off), so they give bit-identical results.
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

// The arithmetic of a width, spelt alike but for the prefix P of its intrinsics.
#define PACK_ARITHMETIC(P)                                                 \
    PACK_TARGET inline V set1(double a) { return P##_set1_pd(a); }       \
    PACK_TARGET inline V add(V a, V b) { return P##_add_pd(a, b); }       \
    PACK_TARGET inline V sub(V a, V b) { return P##_sub_pd(a, b); }       \
    PACK_TARGET inline V mul(V a, V b) { return P##_mul_pd(a, b); }       \
    PACK_TARGET inline V div(V a, V b) { return P##_div_pd(a, b); }       \
    PACK_TARGET inline V sqrt(V a) { return P##_sqrt_pd(a); }             \
    PACK_TARGET inline V max(V a, V b) { return P##_max_pd(a, b); }       \
    PACK_TARGET inline V min(V a, V b) { return P##_min_pd(a, b); }

// Four lanes.
namespace four {
#define PACK_TARGET __attribute__((target("avx2")))
using V = __m256d;
PACK_ARITHMETIC(_mm256)
PACK_TARGET inline V round_nearest(V a) {
    return _mm256_round_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
// 2ⁿ for whole n within the normal range.
PACK_TARGET inline V pow2(V n) {
    const __m256i n64 = _mm256_cvtepi32_epi64(_mm256_cvtpd_epi32(n));
    return _mm256_castsi256_pd(
        _mm256_slli_epi64(_mm256_add_epi64(n64, _mm256_set1_epi64x(1023)), 52));
}
// The ends of exp_morse: 0 below MIN_ARG, +inf above MAX_ARG, NaN kept.
PACK_TARGET inline V exp_ends(V x, V result) {
    using namespace exp_parts;
    const V too_small = _mm256_cmp_pd(x, set1(MIN_ARG), _CMP_LT_OQ);
    const V too_large = _mm256_cmp_pd(x, set1(MAX_ARG), _CMP_GT_OQ);
    const V not_a_number = _mm256_cmp_pd(x, x, _CMP_UNORD_Q);
    result = _mm256_andnot_pd(too_small, result);
    result = _mm256_blendv_pd(result, set1(std::numeric_limits<double>::infinity()), too_large);
    return _mm256_blendv_pd(result, x, not_a_number);
}
#include "utils/packed_forces.inc"
#undef PACK_TARGET
}  // namespace four

// Eight lanes.
namespace eight {
#define PACK_TARGET __attribute__((target("avx512f,avx512vl")))
using V = __m512d;
PACK_ARITHMETIC(_mm512)
PACK_TARGET inline V round_nearest(V a) {
    return _mm512_roundscale_pd(a, _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC);
}
PACK_TARGET inline V pow2(V n) {
    const __m512i n64 = _mm512_cvtepi32_epi64(_mm512_cvtpd_epi32(n));
    return _mm512_castsi512_pd(
        _mm512_slli_epi64(_mm512_add_epi64(n64, _mm512_set1_epi64(1023)), 52));
}
PACK_TARGET inline V exp_ends(V x, V result) {
    using namespace exp_parts;
    const __mmask8 too_small = _mm512_cmp_pd_mask(x, set1(MIN_ARG), _CMP_LT_OQ);
    const __mmask8 too_large = _mm512_cmp_pd_mask(x, set1(MAX_ARG), _CMP_GT_OQ);
    const __mmask8 not_a_number = _mm512_cmp_pd_mask(x, x, _CMP_UNORD_Q);
    result = _mm512_mask_blend_pd(too_small, result, _mm512_setzero_pd());
    result = _mm512_mask_blend_pd(too_large, result,
                                  set1(std::numeric_limits<double>::infinity()));
    return _mm512_mask_blend_pd(not_a_number, result, x);
}
#include "utils/packed_forces.inc"
#undef PACK_TARGET
}  // namespace eight
#undef PACK_ARITHMETIC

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

// Pieces of a row's work in the packed paths below, over coordinate copies xs, ys and force
// columns fx, fy. A row's four sums are the lanes of acc_x and acc_y.
struct PackedRow {
    const double* xs;
    const double* ys;
    double* fx;
    double* fy;
    double xi, yi;
    __m256d acc_x, acc_y;
};

// Partners j … j+3 by position, the cutoff tested per lane.
template <int Kind>
__attribute__((target("avx2"))) inline void position_block(const ForceParams& p, PackedRow& row,
                                                           Eigen::Index j) {
    const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(row.xs + j), _mm256_set1_pd(row.xi));
    const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(row.ys + j), _mm256_set1_pd(row.yi));
    const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    const __m256d inside = _mm256_cmp_pd(r2, _mm256_set1_pd(p.rcut2), _CMP_NGT_UQ);
    // Most partners are near: a block with none is rare and predictable.
    if (_mm256_movemask_pd(inside) == 0) return;
    __m256d gx, gy;
    four::pair_terms<Kind>(p, dx, dy, gx, gy);
    gx = _mm256_and_pd(inside, gx);
    gy = _mm256_and_pd(inside, gy);
    row.acc_x = _mm256_add_pd(row.acc_x, gx);
    row.acc_y = _mm256_add_pd(row.acc_y, gy);
    _mm256_storeu_pd(row.fx + j, _mm256_add_pd(_mm256_loadu_pd(row.fx + j), gx));
    _mm256_storeu_pd(row.fy + j, _mm256_add_pd(_mm256_loadu_pd(row.fy + j), gy));
}

// Four listed near partners k[0 … 3].
template <int Kind>
__attribute__((target("avx2"))) inline void listed_block(const ForceParams& p, PackedRow& row,
                                                         const std::int32_t* k) {
    const double* xs = row.xs;
    const double* ys = row.ys;
    const __m256d dx =
        _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k[1]], xs[k[2]], xs[k[3]]), _mm256_set1_pd(row.xi));
    const __m256d dy =
        _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k[1]], ys[k[2]], ys[k[3]]), _mm256_set1_pd(row.yi));
    __m256d gxv, gyv;
    four::pair_terms<Kind>(p, dx, dy, gxv, gyv);
    row.acc_x = _mm256_add_pd(row.acc_x, gxv);
    row.acc_y = _mm256_add_pd(row.acc_y, gyv);
    alignas(32) double gx[4], gy[4];
    _mm256_store_pd(gx, gxv);
    _mm256_store_pd(gy, gyv);
    for (int t = 0; t < 4; ++t) {
        row.fx[k[t]] += gx[t];
        row.fy[k[t]] += gy[t];
    }
}

// fx[i] and fy[i] less row i's four sums, which are added up pairwise.
__attribute__((target("avx2"))) inline void subtract_sums(const PackedRow& row, Eigen::Index i,
                                                          double& fxi, double& fyi) {
    alignas(32) double sx[4], sy[4];
    _mm256_store_pd(sx, row.acc_x);
    _mm256_store_pd(sy, row.acc_y);
    fxi = row.fx[i] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
    fyi = row.fy[i] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
}

// Ends row i: its four sums, then the partners from j on one by one (by position), or the
// last one to three listed near partners k[0 … last] (by rank). Those are computed in one
// packed pass (a lane value does not depend on its neighbours, so it equals the one-by-one
// result; the spare lanes repeat the last pair and are dropped), then subtracted in order.
template <int Kind>
__attribute__((target("avx2"))) inline void finish_row(const ForceParams& p, PackedRow& row,
                                                       Eigen::Index i, Eigen::Index j,
                                                       Eigen::Index n, const std::int32_t* k,
                                                       Eigen::Index last) {
    const double* xs = row.xs;
    const double* ys = row.ys;
    double* fx = row.fx;
    double* fy = row.fy;
    double fxi, fyi;
    subtract_sums(row, i, fxi, fyi);
    if constexpr (SUM_BY_RANK<Kind>) {
        if (last >= 0) {
            const std::int32_t k1 = k[std::min<Eigen::Index>(1, last)];
            const std::int32_t k2 = k[std::min<Eigen::Index>(2, last)];
            const __m256d dx =
                _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k1], xs[k2], 0.0), _mm256_set1_pd(row.xi));
            const __m256d dy =
                _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k1], ys[k2], 0.0), _mm256_set1_pd(row.yi));
            __m256d gxv, gyv;
            four::pair_terms<Kind>(p, dx, dy, gxv, gyv);
            alignas(32) double gx[4], gy[4];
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
        for (; j < n; ++j) {
            const double dx = xs[j] - row.xi, dy = ys[j] - row.yi;
            double scale;
            if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) continue;
            const double gx = scale * dx, gy = scale * dy;
            fx[j] += gx;
            fy[j] += gy;
            fxi -= gx;
            fyi -= gy;
        }
    }
    fx[i] = fxi;
    fy[i] = fyi;
}

// Lists row i's near partners from m on one by one, after the packed listing.
template <int Kind>
inline Eigen::Index list_rest(const PackedRow& row, Eigen::Index m, Eigen::Index n,
                              const ForceParams& p, std::int32_t* near, Eigen::Index count) {
    for (; m < n; ++m) {
        const double dx = row.xs[m] - row.xi, dy = row.ys[m] - row.yi;
        near[count] = static_cast<std::int32_t>(m);
        count += !(dx * dx + dy * dy > p.rcut2);
    }
    return count;
}

// The same pairs, sums and order as pair_forces_scalar, four pairs at a time.
template <int Kind>
__attribute__((target("avx2"))) void pair_forces_avx2(const double* xs, const double* ys,
                                                      Eigen::Index n, double* fx, double* fy,
                                                      const ForceParams& params) {
    // A copy the compiler can keep in registers: the stores into fx and fy cannot change it.
    const ForceParams p = params;
    const __m256d rcut2 = _mm256_set1_pd(p.rcut2);
    std::int32_t near[AVX_MAX_N + 4];
    for (Eigen::Index i = 0; i < n; ++i) {
        PackedRow row{xs, ys, fx, fy, xs[i], ys[i], _mm256_setzero_pd(), _mm256_setzero_pd()};
        const __m256d vxi = _mm256_set1_pd(row.xi), vyi = _mm256_set1_pd(row.yi);
        Eigen::Index j = i + 1;
        if constexpr (SUM_BY_RANK<Kind>) {
            Eigen::Index count = 0;
            for (; j + 3 < n; j += 4) {
                const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), vxi);
                const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), vyi);
                const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
                // "Not greater" also lists NaN, which the scalar test does not skip either.
                const int lanes = _mm256_movemask_pd(_mm256_cmp_pd(r2, rcut2, _CMP_NGT_UQ));
                // All four slots are written; only the first popcount(lanes) are kept.
                const __m128i listed = _mm_add_epi32(
                    _mm_set1_epi32(static_cast<int>(j)),
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(NEAR_LANES[lanes].data())));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(near + count), listed);
                count += NEAR_COUNT[lanes];
            }
            count = list_rest<Kind>(row, j, n, p, near, count);
            Eigen::Index c = 0;
            for (; c + 4 <= count; c += 4) listed_block<Kind>(p, row, near + c);
            finish_row<Kind>(p, row, i, n, n, near + c, count - c - 1);
        } else {
            for (; j + 3 < n; j += 4) position_block<Kind>(p, row, j);
            finish_row<Kind>(p, row, i, j, n, nullptr, -1);
        }
    }
}

// Lists the partners j > i of particle i whose squared distance r2 passes
// _mm512_cmp_pd_mask(r2, limit2, Compare) in order, eight at a time, into list; returns how
// many. Up to seven slots past the last are overwritten. Sparse: most blocks of eight list
// nobody, and a jump over them, well predicted, is cheaper than writing them.
template <int Compare = _CMP_NGT_UQ, bool Sparse = false>
__attribute__((target("avx512f,avx512vl"))) inline Eigen::Index list_near_avx512(
    const double* xs, const double* ys, Eigen::Index n, Eigen::Index i, __m512d limit2,
    std::int32_t* list) {
    const __m256i lane_numbers = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m512d vxi = _mm512_set1_pd(xs[i]), vyi = _mm512_set1_pd(ys[i]);
    Eigen::Index count = 0;
    for (Eigen::Index j = i + 1; j < n; j += 8) {
        const __mmask8 present =
            n - j >= 8 ? __mmask8(0xFF) : static_cast<__mmask8>((1u << (n - j)) - 1u);
        const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(present, xs + j), vxi);
        const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(present, ys + j), vyi);
        const __m512d r2 = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
        const __mmask8 lanes = _mm512_mask_cmp_pd_mask(present, r2, limit2, Compare);
        if (Sparse && lanes == 0) continue;
        const __m256i found = _mm256_maskz_compress_epi32(
            lanes, _mm256_add_epi32(_mm256_set1_epi32(static_cast<int>(j)), lane_numbers));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(list + count), found);
        count += __builtin_popcount(lanes);
    }
    return count;
}

// Lennard-Jones and Morse on eight lanes, when all near pairs of the system fit the lists
// (near: not beyond the cutoff, or NaN, which the scalar test does not skip either):
// every row's near partners are listed first, the terms of all near pairs are then computed
// eight at a time across row boundaries (a lane's value does not depend on its neighbours, so
// rows need no half-empty passes of their own), and each row finally adds its terms up in the
// order of the four-lane path. False, with nothing written, when the pairs do not fit.
template <int Kind>
__attribute__((target("avx512f,avx512vl"))) bool all_near_pairs_avx512(const double* xs,
                                                                       const double* ys,
                                                                       Eigen::Index n, double* fx,
                                                                       double* fy,
                                                                       const ForceParams& p) {
    constexpr Eigen::Index CAPACITY = 5120;
    std::int32_t first[CAPACITY + 8], second[CAPACITY + 8], start[AVX_MAX_N + 1];
    alignas(64) double terms_x[CAPACITY + 8], terms_y[CAPACITY + 8];
    const __m512d rcut2 = _mm512_set1_pd(p.rcut2);
    Eigen::Index total = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        start[i] = static_cast<std::int32_t>(total);
        if (total + (n - 1 - i) > CAPACITY) return false;
        const Eigen::Index count = list_near_avx512(xs, ys, n, i, rcut2, second + total);
        const __m256i row = _mm256_set1_epi32(static_cast<int>(i));
        for (Eigen::Index c = 0; c < count; c += 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + total + c), row);
        }
        total += count;
    }
    start[n] = static_cast<std::int32_t>(total);
    for (Eigen::Index c = 0; c < total; c += 8) {
        const __mmask8 lanes =
            total - c >= 8 ? __mmask8(0xFF) : static_cast<__mmask8>((1u << (total - c)) - 1u);
        const __m256i ki = _mm256_maskz_loadu_epi32(lanes, first + c);
        const __m256i kj = _mm256_maskz_loadu_epi32(lanes, second + c);
        const __m512d zero = _mm512_setzero_pd();
        const __m512d dx = _mm512_sub_pd(_mm512_mask_i32gather_pd(zero, lanes, kj, xs, 8),
                                         _mm512_mask_i32gather_pd(zero, lanes, ki, xs, 8));
        const __m512d dy = _mm512_sub_pd(_mm512_mask_i32gather_pd(zero, lanes, kj, ys, 8),
                                         _mm512_mask_i32gather_pd(zero, lanes, ki, ys, 8));
        __m512d tx, ty;
        eight::pair_terms<Kind>(p, dx, dy, tx, ty);
        _mm512_store_pd(terms_x + c, tx);
        _mm512_store_pd(terms_y + c, ty);
    }
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Index base = start[i], count = start[i + 1] - base;
        const Eigen::Index grouped = count - count % 4;
        PackedRow row{xs, ys, fx, fy, xs[i], ys[i], _mm256_setzero_pd(), _mm256_setzero_pd()};
        for (Eigen::Index c = 0; c < grouped; c += 4) {
            row.acc_x = _mm256_add_pd(row.acc_x, _mm256_loadu_pd(terms_x + base + c));
            row.acc_y = _mm256_add_pd(row.acc_y, _mm256_loadu_pd(terms_y + base + c));
        }
        for (Eigen::Index c = 0; c < grouped; ++c) {
            fx[second[base + c]] += terms_x[base + c];
            fy[second[base + c]] += terms_y[base + c];
        }
        double fxi, fyi;
        subtract_sums(row, i, fxi, fyi);
        for (Eigen::Index c = grouped; c < count; ++c) {
            fx[second[base + c]] += terms_x[base + c];
            fy[second[base + c]] += terms_y[base + c];
            fxi -= terms_x[base + c];
            fyi -= terms_y[base + c];
        }
        fx[i] = fxi;
        fy[i] = fyi;
    }
    return true;
}

// The same pairs, sums and order again, eight pairs at a time: the square root and the
// division, which set the pace, take as long for eight lanes as for four on processors with
// full-width AVX-512 units. A block of eight adds its lower four terms to the row's four sums,
// then its upper four, which is the order of two blocks of four. What is left of a row after
// its blocks of eight (a block of four and up to three remaining pairs) is computed in one
// masked pass, then added in the order of the four-lane path.
template <int Kind>
__attribute__((target("avx512f,avx512vl"))) void pair_forces_avx512(const double* xs,
                                                                    const double* ys,
                                                                    Eigen::Index n, double* fx,
                                                                    double* fy,
                                                                    const ForceParams& params) {
    const ForceParams p = params;
    if constexpr (SUM_BY_RANK<Kind>) {
        if (all_near_pairs_avx512<Kind>(xs, ys, n, fx, fy, p)) return;
    }
    const __m512d rcut2 = _mm512_set1_pd(p.rcut2);
    alignas(64) double gx[8], gy[8];
    // The near partners of row i (by rank), in order: numbers of the particles, and how many.
    std::int32_t near[2][AVX_MAX_N + 8];
    Eigen::Index listed[2] = {0, 0};
    const auto list_row = [&](Eigen::Index i, std::int32_t* list)
                              __attribute__((target("avx512f,avx512vl"))) {
        return list_near_avx512(xs, ys, n, i, rcut2, list);
    };
    if (SUM_BY_RANK<Kind> && n > 0) listed[0] = list_row(0, near[0]);
    for (Eigen::Index i = 0; i < n; ++i) {
        PackedRow row{xs, ys, fx, fy, xs[i], ys[i], _mm256_setzero_pd(), _mm256_setzero_pd()};
        const __m512d vxi = _mm512_set1_pd(row.xi), vyi = _mm512_set1_pd(row.yi);
        const auto add_to_sums = [&row](__m512d tx, __m512d ty, bool upper)
                                     __attribute__((target("avx512f,avx512vl"))) {
            row.acc_x = _mm256_add_pd(row.acc_x, _mm512_castpd512_pd256(tx));
            row.acc_y = _mm256_add_pd(row.acc_y, _mm512_castpd512_pd256(ty));
            if (!upper) return;
            row.acc_x = _mm256_add_pd(row.acc_x, _mm512_extractf64x4_pd(tx, 1));
            row.acc_y = _mm256_add_pd(row.acc_y, _mm512_extractf64x4_pd(ty, 1));
        };
        // The terms of eight pairs from their offsets.
        const auto terms = [&](__m512d dx, __m512d dy, __m512d& tx, __m512d& ty)
                               __attribute__((target("avx512f,avx512vl"))) {
            eight::pair_terms<Kind>(p, dx, dy, tx, ty);
        };
        double fxi, fyi;
        if constexpr (SUM_BY_RANK<Kind>) {
            // Row i + 1 is listed before row i is worked through: the list of a row is read
            // back only after the stores that wrote it have had a whole row's time to land.
            if (i + 1 < n) listed[(i + 1) % 2] = list_row(i + 1, near[(i + 1) % 2]);
            const std::int32_t* k = near[i % 2];
            const Eigen::Index count = listed[i % 2];
            const Eigen::Index grouped = count - count % 4;
            Eigen::Index c = 0;
            for (; c + 8 <= grouped; c += 8) {
                const __m256i kv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(k + c));
                __m512d tx, ty;
                terms(_mm512_sub_pd(_mm512_i32gather_pd(kv, xs, 8), vxi),
                      _mm512_sub_pd(_mm512_i32gather_pd(kv, ys, 8), vyi), tx, ty);
                add_to_sums(tx, ty, true);
                _mm512_store_pd(gx, tx);
                _mm512_store_pd(gy, ty);
                for (int t = 0; t < 8; ++t) {
                    fx[k[c + t]] += gx[t];
                    fy[k[c + t]] += gy[t];
                }
            }
            // The last zero to seven near partners: the first four go to the sums when there
            // are four or more, the rest one by one.
            const int left = static_cast<int>(count - c);
            const int summed = static_cast<int>(grouped - c);  // 0 or 4
            if (left > 0) {
                const __mmask8 lanes = static_cast<__mmask8>((1u << left) - 1u);
                const __m256i kv = _mm256_maskz_loadu_epi32(lanes, k + c);
                const __m512d zero = _mm512_setzero_pd();
                __m512d tx, ty;
                terms(_mm512_sub_pd(_mm512_mask_i32gather_pd(zero, lanes, kv, xs, 8), vxi),
                      _mm512_sub_pd(_mm512_mask_i32gather_pd(zero, lanes, kv, ys, 8), vyi), tx,
                      ty);
                if (summed != 0) add_to_sums(tx, ty, false);
                _mm512_store_pd(gx, tx);
                _mm512_store_pd(gy, ty);
                subtract_sums(row, i, fxi, fyi);
                for (int t = 0; t < left; ++t) {
                    const std::int32_t m = k[c + t];
                    fx[m] += gx[t];
                    fy[m] += gy[t];
                    if (t < summed) continue;
                    fxi -= gx[t];
                    fyi -= gy[t];
                }
            } else {
                subtract_sums(row, i, fxi, fyi);
            }
        } else {
            const Eigen::Index grouped_end = n - (n - 1 - i) % 4;
            Eigen::Index j = i + 1;
            for (; j + 8 <= grouped_end; j += 8) {
                const __m512d dx = _mm512_sub_pd(_mm512_loadu_pd(xs + j), vxi);
                const __m512d dy = _mm512_sub_pd(_mm512_loadu_pd(ys + j), vyi);
                const __m512d r2 = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
                const __mmask8 inside = _mm512_cmp_pd_mask(r2, rcut2, _CMP_NGT_UQ);
                if (inside == 0) continue;
                __m512d tx, ty;
                terms(dx, dy, tx, ty);
                tx = _mm512_maskz_mov_pd(inside, tx);
                ty = _mm512_maskz_mov_pd(inside, ty);
                add_to_sums(tx, ty, true);
                _mm512_storeu_pd(fx + j, _mm512_add_pd(_mm512_loadu_pd(fx + j), tx));
                _mm512_storeu_pd(fy + j, _mm512_add_pd(_mm512_loadu_pd(fy + j), ty));
            }
            const int left = static_cast<int>(n - j);
            const int summed = static_cast<int>(grouped_end - j);  // 0 or 4
            if (left > 0) {
                const __mmask8 lanes = static_cast<__mmask8>((1u << left) - 1u);
                const __m512d dx = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, xs + j), vxi);
                const __m512d dy = _mm512_sub_pd(_mm512_maskz_loadu_pd(lanes, ys + j), vyi);
                const __m512d r2 = _mm512_add_pd(_mm512_mul_pd(dx, dx), _mm512_mul_pd(dy, dy));
                const __mmask8 inside = _mm512_cmp_pd_mask(r2, rcut2, _CMP_NGT_UQ) & lanes;
                __m512d tx, ty;
                terms(dx, dy, tx, ty);
                tx = _mm512_maskz_mov_pd(inside, tx);
                ty = _mm512_maskz_mov_pd(inside, ty);
                // The four-lane path skips a block of four without a near partner.
                if (summed != 0 && (inside & 0xF) != 0) {
                    add_to_sums(tx, ty, false);
                    _mm256_storeu_pd(fx + j, _mm256_add_pd(_mm256_loadu_pd(fx + j),
                                                           _mm512_castpd512_pd256(tx)));
                    _mm256_storeu_pd(fy + j, _mm256_add_pd(_mm256_loadu_pd(fy + j),
                                                           _mm512_castpd512_pd256(ty)));
                }
                _mm512_store_pd(gx, tx);
                _mm512_store_pd(gy, ty);
                subtract_sums(row, i, fxi, fyi);
                for (int t = summed; t < left; ++t) {
                    if (!((inside >> t) & 1)) continue;
                    fx[j + t] += gx[t];
                    fy[j + t] += gy[t];
                    fxi -= gx[t];
                    fyi -= gy[t];
                }
            } else {
                subtract_sums(row, i, fxi, fyi);
            }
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
    const PackedWidth width = packed_width();
    if (n <= AVX_MAX_N && width != PackedWidth::Plain) {
        // Eight spare entries: the masked loads of a row's last partners cover whole vectors.
        alignas(64) double xs[AVX_MAX_N + 8], ys[AVX_MAX_N + 8], fx[AVX_MAX_N + 8],
            fy[AVX_MAX_N + 8];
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
        if (width == PackedWidth::Eight) {
            pair_forces_avx512<Kind>(xs, ys, n, fx, fy, p);
        } else {
            pair_forces_avx2<Kind>(xs, ys, n, fx, fy, p);
        }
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
// Returns how far each of the two was moved, 0 when they were not.
inline double resolve_contact(double* p, double* v, Eigen::Index i, Eigen::Index j,
                              double contact, double contact2) {
    constexpr double restitution = 0.9;
    const double dx = p[2 * j] - p[2 * i];
    const double dy = p[2 * j + 1] - p[2 * i + 1];
    const double r2 = dx * dx + dy * dy;
    if (!(r2 < contact2)) return 0.0;
    const double r = std::sqrt(r2);
    // Coincident centres give no direction to push along.
    if (r < 1e-08) return 0.0;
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
    return correction;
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

// The plain loop from pair (i0, j0) on: finds the next partner of particle i that overlaps it
// where it is now, eight or four at a time over the coordinate copies xs, ys (kept equal to
// p), and resolves that one pair; the scan then goes on from the next partner with i's new
// position. Nothing moves between contacts, so the outcome is that of the plain loop.
__attribute__((target("avx2"))) void scan_contacts(double* p, double* v, Eigen::Index n,
                                                   double contact, double contact2, double* xs,
                                                   double* ys, Eigen::Index i0, Eigen::Index j0) {
    const __m256d limit = _mm256_set1_pd(contact2);
    for (Eigen::Index i = i0; i < n; ++i) {
        Eigen::Index j = i == i0 ? j0 : i + 1;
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
            if (resolve_contact(p, v, i, j, contact, contact2) > 0.0) {
                xs[i] = p[2 * i];
                ys[i] = p[2 * i + 1];
                xs[j] = p[2 * j];
                ys[j] = p[2 * j + 1];
            }
            ++j;
        }
    }
}

// (x, y) of four particles idx[0 … 3] from an interleaved array, as a vector of the four x and
// one of the four y.
__attribute__((target("avx2"))) inline void load_four(const double* base, const std::int32_t* idx,
                                                      __m256d& x, __m256d& y) {
    const __m256d even = _mm256_set_m128d(_mm_loadu_pd(base + 2 * idx[2]),
                                          _mm_loadu_pd(base + 2 * idx[0]));  // x0 y0 x2 y2
    const __m256d odd = _mm256_set_m128d(_mm_loadu_pd(base + 2 * idx[3]),
                                         _mm_loadu_pd(base + 2 * idx[1]));  // x1 y1 x3 y3
    x = _mm256_unpacklo_pd(even, odd);
    y = _mm256_unpackhi_pd(even, odd);
}

// The inverse of load_four. Lane 0 is written last, so that when a spare lane repeats the
// particles of lane 0 (with their values unchanged), lane 0's new values are the ones kept.
__attribute__((target("avx2"))) inline void store_four(double* base, const std::int32_t* idx,
                                                       __m256d x, __m256d y) {
    const __m256d even = _mm256_unpacklo_pd(x, y);
    const __m256d odd = _mm256_unpackhi_pd(x, y);
    _mm_storeu_pd(base + 2 * idx[3], _mm256_extractf128_pd(odd, 1));
    _mm_storeu_pd(base + 2 * idx[2], _mm256_extractf128_pd(even, 1));
    _mm_storeu_pd(base + 2 * idx[1], _mm256_castpd256_pd128(odd));
    _mm_storeu_pd(base + 2 * idx[0], _mm256_castpd256_pd128(even));
}

// resolve_contact on four pairs (a[t], b[t]) at once, lanes t < valid; no two of them share a
// particle, and the spare lanes repeat lane 0. Each lane does resolve_contact's operations in
// its order; the new values are kept only where the pair overlaps, so every stored value is
// the one resolve_contact would store. applied[t] is how far lane t's pair was moved.
__attribute__((target("avx2"))) inline void push_four(double* p, double* v, const std::int32_t* a,
                                                      const std::int32_t* b, int valid,
                                                      double contact, double contact2,
                                                      double* applied) {
    constexpr double restitution = 0.9;
    __m256d xi, yi, xj, yj, vxi, vyi, vxj, vyj;
    load_four(p, a, xi, yi);
    load_four(p, b, xj, yj);
    load_four(v, a, vxi, vyi);
    load_four(v, b, vxj, vyj);
    const __m256d dx = _mm256_sub_pd(xj, xi);
    const __m256d dy = _mm256_sub_pd(yj, yi);
    const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
    const __m256d r = _mm256_sqrt_pd(r2);
    const __m256d real = _mm256_cmp_pd(_mm256_setr_pd(0.0, 1.0, 2.0, 3.0),
                                       _mm256_set1_pd(static_cast<double>(valid)), _CMP_LT_OQ);
    const __m256d keep = _mm256_and_pd(
        real, _mm256_andnot_pd(_mm256_cmp_pd(r, _mm256_set1_pd(1e-08), _CMP_LT_OQ),
                               _mm256_cmp_pd(r2, _mm256_set1_pd(contact2), _CMP_LT_OQ)));
    const __m256d nx = _mm256_div_pd(dx, r);
    const __m256d ny = _mm256_div_pd(dy, r);
    const __m256d penetration = _mm256_sub_pd(_mm256_set1_pd(contact), r);
    const __m256d correction =
        _mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(0.5), penetration), _mm256_set1_pd(0.001));
    const __m256d cx = _mm256_mul_pd(correction, nx);
    const __m256d cy = _mm256_mul_pd(correction, ny);
    store_four(p, a, _mm256_blendv_pd(xi, _mm256_sub_pd(xi, cx), keep),
               _mm256_blendv_pd(yi, _mm256_sub_pd(yi, cy), keep));
    store_four(p, b, _mm256_blendv_pd(xj, _mm256_add_pd(xj, cx), keep),
               _mm256_blendv_pd(yj, _mm256_add_pd(yj, cy), keep));
    const __m256d vn = _mm256_add_pd(_mm256_mul_pd(_mm256_sub_pd(vxj, vxi), nx),
                                     _mm256_mul_pd(_mm256_sub_pd(vyj, vyi), ny));
    const __m256d dv =
        _mm256_and_pd(_mm256_cmp_pd(vn, _mm256_setzero_pd(), _CMP_LT_OQ),
                      _mm256_mul_pd(_mm256_set1_pd(-(0.5 * (1.0 + restitution))), vn));
    const __m256d ix = _mm256_mul_pd(dv, nx);
    const __m256d iy = _mm256_mul_pd(dv, ny);
    store_four(v, a, _mm256_blendv_pd(vxi, _mm256_sub_pd(vxi, ix), keep),
               _mm256_blendv_pd(vyi, _mm256_sub_pd(vyi, iy), keep));
    store_four(v, b, _mm256_blendv_pd(vxj, _mm256_add_pd(vxj, ix), keep),
               _mm256_blendv_pd(vyj, _mm256_add_pd(vyj, iy), keep));
    _mm256_storeu_pd(applied, _mm256_and_pd(keep, correction));
}

// The contact listing: the pairs (i, j), i < j, whose squared distance in the copies xs, ys is
// below reach2, in the loop's order, into first and second (with eight spare slots); how many,
// or −1 when they would not fit in capacity.
__attribute__((target("avx2"))) Eigen::Index list_reach_avx2(const double* xs, const double* ys,
                                                            Eigen::Index n, __m256d reach2,
                                                            std::int32_t* first,
                                                            std::int32_t* second,
                                                            Eigen::Index capacity) {
    Eigen::Index count = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (count + (n - i) > capacity) return -1;
        const __m256d xi = _mm256_set1_pd(xs[i]), yi = _mm256_set1_pd(ys[i]);
        const __m128i row = _mm_set1_epi32(static_cast<int>(i));
        const auto list = [&](Eigen::Index j, unsigned lanes) __attribute__((target("avx2"))) {
            const __m128i found = _mm_add_epi32(
                _mm_set1_epi32(static_cast<int>(j)),
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(NEAR_LANES[lanes].data())));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(first + count), row);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(second + count), found);
            count += NEAR_COUNT[lanes];
        };
        Eigen::Index j = i + 1;
        // Most blocks of eight list nobody; the jump over them is well predicted.
        for (; j + 8 <= n; j += 8) {
            const unsigned low = overlapping(xs, ys, j, xi, yi, reach2);
            const unsigned high = overlapping(xs, ys, j + 4, xi, yi, reach2);
            if ((low | high) == 0) continue;
            list(j, low);
            list(j + 4, high);
        }
        if (j + 4 <= n) {
            list(j, overlapping(xs, ys, j, xi, yi, reach2));
            j += 4;
        }
        for (; j < n; ++j) {
            const double dx = xs[j] - xs[i], dy = ys[j] - ys[i];
            first[count] = static_cast<std::int32_t>(i);
            second[count] = static_cast<std::int32_t>(j);
            count += dx * dx + dy * dy < _mm256_cvtsd_f64(reach2);
        }
    }
    return count;
}

// The same, eight partners at a time.
__attribute__((target("avx512f,avx512vl"))) Eigen::Index list_reach_avx512(
    const double* xs, const double* ys, Eigen::Index n, double reach2, std::int32_t* first,
    std::int32_t* second, Eigen::Index capacity) {
    const __m512d limit2 = _mm512_set1_pd(reach2);
    Eigen::Index count = 0;
    for (Eigen::Index i = 0; i < n; ++i) {
        if (count + (n - i) > capacity) return -1;
        const Eigen::Index found =
            list_near_avx512<_CMP_LT_OQ, true>(xs, ys, n, i, limit2, second + count);
        const __m256i row = _mm256_set1_epi32(static_cast<int>(i));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + count), row);
        for (Eigen::Index c = 8; c < found; c += 8) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(first + count + c), row);
        }
        count += found;
    }
    return count;
}

// The plain loop's outcome, found faster: its contacts form chains through shared particles,
// and each test waits on the pushes before it, a jump that no predictor learns in a packed
// cluster. Here the pairs that can touch are listed first, then worked through in waves of
// pairs that share no particle, four at a time and without jumps.
//
// Listing: every pair closer than the contact distance plus a margin, where the particles are
// before anything moves, in the loop's order. A pair not listed cannot overlap when the loop
// reaches it as long as neither particle has been moved, in total, by more than half the
// margin; that is checked at the end, and if a particle went further and one of its unlisted
// pairs could have come within the contact distance, the pass is undone and run as the plain
// scan.
//
// Waves: a listed pair's wave is one more than the latest wave of any earlier listed pair
// that shares a particle with it. Every pair then comes after each earlier pair it depends
// on, and pairs of one wave touch different particles, so the order within a wave changes
// nothing: the outcome, bit for bit, is that of the loop.
__attribute__((target("avx2"))) void collisions_avx2(double* p, double* v, Eigen::Index n,
                                                     double contact, double contact2) {
    // Eight spare entries: the masked loads of a row's last partners cover whole vectors.
    alignas(32) double xs[AVX_MAX_N + 8], ys[AVX_MAX_N + 8];
    for (Eigen::Index k = 0; k < n; ++k) {
        xs[k] = p[2 * k];
        ys[k] = p[2 * k + 1];
    }
    // More listed pairs than this (a crowd piled on itself) go to the plain scan.
    constexpr Eigen::Index CAPACITY = 1024;
    if (!(contact > 0.0)) {
        scan_contacts(p, v, n, contact, contact2, xs, ys, 0, 1);
        return;
    }
    const double margin = 0.5 * contact;
    // The bound on one particle's total movement, with room to spare for rounding.
    const double bound = 0.49 * margin;
    const __m256d reach2 = _mm256_set1_pd((contact + margin) * (contact + margin));
    std::int32_t first[CAPACITY + 8], second[CAPACITY + 8];
    const Eigen::Index count =
        packed_width() == PackedWidth::Eight
            ? list_reach_avx512(xs, ys, n, _mm256_cvtsd_f64(reach2), first, second, CAPACITY)
            : list_reach_avx2(xs, ys, n, reach2, first, second, CAPACITY);
    if (count < 0) {
        scan_contacts(p, v, n, contact, contact2, xs, ys, 0, 1);
        return;
    }
    if (count == 0) return;
    // Waves, numbered from 1; then the pairs sorted by wave, in the loop's order within one.
    std::int32_t wave_of[CAPACITY];
    std::int32_t latest[AVX_MAX_N];
    std::fill(latest, latest + n, 0);
    std::int32_t waves = 0;
    for (Eigen::Index c = 0; c < count; ++c) {
        const std::int32_t i = first[c], j = second[c];
        const std::int32_t w = std::max(latest[i], latest[j]) + 1;
        latest[i] = w;
        latest[j] = w;
        wave_of[c] = w;
        waves = std::max(waves, w);
    }
    std::int32_t start[CAPACITY + 2];
    std::fill(start, start + waves + 2, 0);
    for (Eigen::Index c = 0; c < count; ++c) ++start[wave_of[c] + 1];
    for (std::int32_t w = 1; w <= waves + 1; ++w) start[w] += start[w - 1];
    std::int32_t a[CAPACITY + 4], b[CAPACITY + 4];
    {
        std::int32_t next[CAPACITY + 2];
        std::copy(start, start + waves + 1, next);
        for (Eigen::Index c = 0; c < count; ++c) {
            const std::int32_t slot = next[wave_of[c]]++;
            a[slot] = first[c];
            b[slot] = second[c];
        }
    }
    // The pass can be undone: positions from the copies, velocities from here.
    double v_before[2 * AVX_MAX_N];
    std::copy(v, v + 2 * n, v_before);
    double applied[CAPACITY + 4];
    for (std::int32_t w = 1; w <= waves; ++w) {
        for (std::int32_t s = start[w]; s < start[w + 1]; s += 4) {
            const int valid = std::min(4, start[w + 1] - s);
            std::int32_t ka[4], kb[4];
            for (int t = 0; t < 4; ++t) {
                ka[t] = a[t < valid ? s + t : s];
                kb[t] = b[t < valid ? s + t : s];
            }
            push_four(p, v, ka, kb, valid, contact, contact2, applied + s);
        }
    }
    // How far each particle was moved in total.
    double moved[AVX_MAX_N];
    std::fill(moved, moved + n, 0.0);
    for (Eigen::Index s = 0; s < count; ++s) {
        moved[a[s]] += applied[s];
        moved[b[s]] += applied[s];
    }
    if (*std::max_element(moved, moved + n) <= bound) return;
    // Someone moved further: the pass still stands if every unlisted pair with such a particle
    // was far enough apart to begin with (the distance in the copies less both particles'
    // total movement still at least the contact distance), as in a gas, where a fast particle
    // can be pushed a long way while its neighbours are far off.
    // Squared distances are compared, with room to spare for rounding; NaN counts as too near.
    const double contact_spare = contact * (1.0 + 1e-9);
    const double reach2_value = _mm256_cvtsd_f64(reach2);
    bool stands = true;
    for (Eigen::Index k = 0; k < n && stands; ++k) {
        if (!(moved[k] > bound)) continue;
        // Particle k itself is at distance 0, which counts as listed.
        const __m256d xk = _mm256_set1_pd(xs[k]), yk = _mm256_set1_pd(ys[k]);
        const __m256d base = _mm256_set1_pd(contact_spare + moved[k]);
        Eigen::Index j = 0;
        for (; j + 4 <= n && stands; j += 4) {
            const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), xk);
            const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), yk);
            const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
            const __m256d need = _mm256_add_pd(base, _mm256_loadu_pd(moved + j));
            const __m256d too_near = _mm256_and_pd(
                _mm256_cmp_pd(r2, reach2, _CMP_NLT_UQ),
                _mm256_cmp_pd(r2, _mm256_mul_pd(need, need), _CMP_NGT_UQ));
            stands = _mm256_movemask_pd(too_near) == 0;
        }
        for (; j < n && stands; ++j) {
            const double dx = xs[j] - xs[k], dy = ys[j] - ys[k];
            const double r2 = dx * dx + dy * dy;
            const double need = contact_spare + moved[k] + moved[j];
            stands = r2 < reach2_value || r2 > need * need;
        }
    }
    if (stands) return;
    for (Eigen::Index k = 0; k < n; ++k) {
        p[2 * k] = xs[k];
        p[2 * k + 1] = ys[k];
    }
    std::copy(v_before, v_before + 2 * n, v);
    scan_contacts(p, v, n, contact, contact2, xs, ys, 0, 1);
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
