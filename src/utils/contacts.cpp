// handle_particle_collisions: the contacts between overlapping particles. The plain loop over
// pairs (i, j), j > i, in ascending order defines the result; the packed path (waves of pairs
// that share no particle, AVX2 with AVX-512 listing) must end with the same bits.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "utils/kernels.h"
#include "utils/packed_lanes.h"
#include "utils/packed_math.h"

namespace statphys {

namespace {

#if STATPHYS_HAVE_AVX2_PATH
using namespace detail;
#endif

// The contact of pair (i, j) if the two overlap, exactly as the pair loop below defines it.
// Returns how far each of the two was moved, 0 when they were not.
inline double resolve_contact(double* p, double* v, Eigen::Index i, Eigen::Index j, double contact,
                              double contact2) {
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
            const __m256d too_near =
                _mm256_and_pd(_mm256_cmp_pd(r2, reach2, _CMP_NLT_UQ),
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
        for (Eigen::Index j = i + 1; j < n; ++j) resolve_contact(p, v, i, j, contact, contact2);
    }
}

}  // namespace statphys
