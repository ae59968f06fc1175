#include "utils/packed_math.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define STATPHYS_HAVE_AVX2_PATH 1
#else
#define STATPHYS_HAVE_AVX2_PATH 0
#endif

namespace statphys {

namespace {

PackedWidth widest_on_this_processor() {
#if STATPHYS_HAVE_AVX2_PATH
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512vl")) {
        return PackedWidth::Eight;
    }
    if (__builtin_cpu_supports("avx2")) return PackedWidth::Four;
#endif
    return PackedWidth::Plain;
}

std::atomic<int> width_cap{static_cast<int>(PackedWidth::Eight)};

}  // namespace

PackedWidth packed_width() {
    static const PackedWidth widest = widest_on_this_processor();
    return static_cast<PackedWidth>(
        std::min(static_cast<int>(widest), width_cap.load(std::memory_order_relaxed)));
}

void cap_packed_width(PackedWidth widest) {
    width_cap.store(static_cast<int>(widest), std::memory_order_relaxed);
}

bool cpu_has_avx2() { return packed_width() >= PackedWidth::Four; }

namespace {

#if STATPHYS_HAVE_AVX2_PATH
__attribute__((target("avx2"))) void sqrt_avx2(double* v, std::size_t n) {
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) _mm256_storeu_pd(v + k, _mm256_sqrt_pd(_mm256_loadu_pd(v + k)));
    for (; k < n; ++k) v[k] = std::sqrt(v[k]);
}

__attribute__((target("avx2"))) void signed_avx2(const double* dx, const double* dy, double* out,
                                                 std::size_t n) {
    const __m256d zero = _mm256_setzero_pd();
    std::size_t k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m256d x = _mm256_loadu_pd(dx + k);
        const __m256d y = _mm256_loadu_pd(dy + k);
        const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
        // Negate (flip the sign bit) only where Δx < 0.
        const __m256d negative = _mm256_cmp_pd(x, zero, _CMP_LT_OQ);
        _mm256_storeu_pd(out + k, _mm256_xor_pd(r, _mm256_and_pd(negative, _mm256_set1_pd(-0.0))));
    }
    for (; k < n; ++k) {
        const double r = std::sqrt(dx[k] * dx[k] + dy[k] * dy[k]);
        out[k] = dx[k] < 0.0 ? -r : r;
    }
}
#endif

}  // namespace

void sqrt_in_place(double* v, std::size_t n) {
#if STATPHYS_HAVE_AVX2_PATH
    if (cpu_has_avx2()) {
        sqrt_avx2(v, n);
        return;
    }
#endif
    for (std::size_t k = 0; k < n; ++k) v[k] = std::sqrt(v[k]);
}

void signed_lengths(const double* dx, const double* dy, double* out, std::size_t n) {
#if STATPHYS_HAVE_AVX2_PATH
    if (cpu_has_avx2()) {
        signed_avx2(dx, dy, out, n);
        return;
    }
#endif
    for (std::size_t k = 0; k < n; ++k) {
        const double r = std::sqrt(dx[k] * dx[k] + dy[k] * dy[k]);
        out[k] = dx[k] < 0.0 ? -r : r;
    }
}

}  // namespace statphys
