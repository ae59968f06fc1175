// The pair forces four and eight pairs at a time (AVX2 and AVX-512, chosen at run time): the
// same pairs, in ascending order, the same sums and the same IEEE operations as the one-value
// loop in pair_forces.cpp, so every width gives the same bits. The arithmetic of a pack is in
// packed_forces.inc, written once for both widths.
#include "utils/pair_forces_packed.h"

#if STATPHYS_HAVE_AVX2_PATH

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>

namespace statphys::detail {

namespace {

// clang-format off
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
// clang-format on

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
    result = _mm512_mask_blend_pd(too_large, result, set1(std::numeric_limits<double>::infinity()));
    return _mm512_mask_blend_pd(not_a_number, result, x);
}
#include "utils/packed_forces.inc"
#undef PACK_TARGET
}  // namespace eight
#undef PACK_ARITHMETIC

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
    const __m256d dx = _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k[1]], xs[k[2]], xs[k[3]]),
                                     _mm256_set1_pd(row.xi));
    const __m256d dy = _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k[1]], ys[k[2]], ys[k[3]]),
                                     _mm256_set1_pd(row.yi));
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
            const __m256d dx = _mm256_sub_pd(_mm256_setr_pd(xs[k[0]], xs[k1], xs[k2], 0.0),
                                             _mm256_set1_pd(row.xi));
            const __m256d dy = _mm256_sub_pd(_mm256_setr_pd(ys[k[0]], ys[k1], ys[k2], 0.0),
                                             _mm256_set1_pd(row.yi));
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
    const auto list_row = [&](Eigen::Index i, std::int32_t * list)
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
        const auto terms = [&](__m512d dx, __m512d dy, __m512d & tx, __m512d & ty)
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
                      _mm512_sub_pd(_mm512_mask_i32gather_pd(zero, lanes, kv, ys, 8), vyi), tx, ty);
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
                    _mm256_storeu_pd(
                        fx + j, _mm256_add_pd(_mm256_loadu_pd(fx + j), _mm512_castpd512_pd256(tx)));
                    _mm256_storeu_pd(
                        fy + j, _mm256_add_pd(_mm256_loadu_pd(fy + j), _mm512_castpd512_pd256(ty)));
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

}  // namespace

template <int Kind>
void pair_forces_packed(PackedWidth width, const double* xs, const double* ys, Eigen::Index n,
                        double* fx, double* fy, const ForceParams& p) {
    if (width == PackedWidth::Eight) {
        pair_forces_avx512<Kind>(xs, ys, n, fx, fy, p);
    } else {
        pair_forces_avx2<Kind>(xs, ys, n, fx, fy, p);
    }
}

template void pair_forces_packed<1>(PackedWidth, const double*, const double*, Eigen::Index,
                                    double*, double*, const ForceParams&);
template void pair_forces_packed<2>(PackedWidth, const double*, const double*, Eigen::Index,
                                    double*, double*, const ForceParams&);
template void pair_forces_packed<3>(PackedWidth, const double*, const double*, Eigen::Index,
                                    double*, double*, const ForceParams&);
template void pair_forces_packed<4>(PackedWidth, const double*, const double*, Eigen::Index,
                                    double*, double*, const ForceParams&);

}  // namespace statphys::detail

#endif
