// What the packed paths of the pair forces and of the contacts share: whether they exist on
// this compiler, the largest system they take, and the listing of near partners. A listing
// keeps the partners in ascending order, which is the pair order every path must follow.
#pragma once

#include <array>
#include <cstdint>

#include "physics/particle_array.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// Some compilers' AVX-512 intrinsics start from a deliberately undefined vector, which their
// own flow analysis then reports as "maybe uninitialized" wherever the intrinsics are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <immintrin.h>
#pragma GCC diagnostic pop
#endif

// The pair loops have wide-vector paths for processors with AVX2 (four lanes) and AVX-512
// (eight lanes), chosen at run time so the default build stays portable. All paths do the same
// IEEE operations in the same order on every pair (no fused multiply-add; the library is built
// with contraction off), so they give bit-identical results.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define STATPHYS_HAVE_AVX2_PATH 1
#else
#define STATPHYS_HAVE_AVX2_PATH 0
#endif

#if STATPHYS_HAVE_AVX2_PATH
namespace statphys::detail {

// Larger systems take the scalar path; the program itself never has more than 100 particles.
constexpr Eigen::Index AVX_MAX_N = 1024;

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

}  // namespace statphys::detail
#endif
