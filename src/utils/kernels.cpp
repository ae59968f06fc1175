#include "utils/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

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
        const double e = std::exp(-p.a * (r - p.r0));
        return -2.0 * p.De * p.a * e * (1.0 - e);
    }
}

// The force on j from i divided by the true offset d = p_j − p_i, or 0 beyond the cutoff.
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

// Pairs (i, j), j > i, in ascending order, each adding +scale·d to row j and −scale·d to row i.
// Row j receives its terms one by one in pair order. Row i's own terms (from its later
// partners) are summed in four interleaved partial sums, partner j going to sum
// (j − i − 1) mod 4, over the partners in whole groups of four, and the rest one by one: the
// order that lets the packed path keep four independent sums instead of one long chain of
// additions. It differs from strictly sequential summation by rounding only. fx, fy hold the
// rows' forces (zero on entry).
template <int Kind>
void pair_forces_scalar(const double* xs, const double* ys, Eigen::Index n, Eigen::Index xstride,
                        double* fx, double* fy, Eigen::Index fstride, const ForceParams& p) {
    const auto add_pair = [&](Eigen::Index j, double xi, double yi, double& sx, double& sy) {
        const double dx = xs[j * xstride] - xi;
        const double dy = ys[j * xstride] - yi;
        double scale;
        if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) return;
        const double gx = scale * dx, gy = scale * dy;
        fx[j * fstride] += gx;
        fy[j * fstride] += gy;
        sx += gx;
        sy += gy;
    };
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xs[i * xstride], yi = ys[i * xstride];
        double sx[4] = {0.0, 0.0, 0.0, 0.0}, sy[4] = {0.0, 0.0, 0.0, 0.0};
        Eigen::Index j = i + 1;
        for (; j + 3 < n; j += 4) {
            for (int t = 0; t < 4; ++t) add_pair(j + t, xi, yi, sx[t], sy[t]);
        }
        double fxi = fx[i * fstride] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
        double fyi = fy[i * fstride] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
        for (; j < n; ++j) {
            double gx = 0.0, gy = 0.0;
            add_pair(j, xi, yi, gx, gy);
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

template <int Kind>
__attribute__((target("avx2"))) inline __m256d magnitude_avx(__m256d r, __m256d inv,
                                                             const ForceParams& p, int lanes) {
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
        // No vector exponential in the instruction set: the pairs inside the cutoff go one by
        // one.
        alignas(32) double rl[4], il[4], out[4];
        _mm256_store_pd(rl, r);
        _mm256_store_pd(il, inv);
        for (int t = 0; t < 4; ++t) out[t] = (lanes >> t) & 1 ? magnitude<4>(rl[t], il[t], p) : 0.0;
        return _mm256_load_pd(out);
    }
}

// The same pairs, sums and order as pair_forces_scalar, four partners j at a time over
// coordinate copies xs, ys. A block with no partner inside the cutoff is skipped whole.
template <int Kind>
__attribute__((target("avx2"))) void pair_forces_avx2(const double* xs, const double* ys,
                                                      Eigen::Index n, double* fx, double* fy,
                                                      const ForceParams& p) {
    const __m256d rcut2 = _mm256_set1_pd(p.rcut2);
    const __m256d r2_floor = _mm256_set1_pd(1e-14);
    const __m256d rmin = _mm256_set1_pd(p.rmin);
    const __m256d one = _mm256_set1_pd(1.0);
    alignas(32) double sx[4], sy[4];
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xs[i], yi = ys[i];
        double fxi = fx[i], fyi = fy[i];
        const __m256d vxi = _mm256_set1_pd(xi), vyi = _mm256_set1_pd(yi);
        __m256d acc_x = _mm256_setzero_pd(), acc_y = _mm256_setzero_pd();
        Eigen::Index j = i + 1;
        for (; j + 3 < n; j += 4) {
            const __m256d dx = _mm256_sub_pd(_mm256_loadu_pd(xs + j), vxi);
            const __m256d dy = _mm256_sub_pd(_mm256_loadu_pd(ys + j), vyi);
            const __m256d r2 = _mm256_add_pd(_mm256_mul_pd(dx, dx), _mm256_mul_pd(dy, dy));
            // "not greater" is also true for NaN, which the scalar test does not skip either.
            const __m256d inside = _mm256_cmp_pd(r2, rcut2, _CMP_NGT_UQ);
            const int lanes = _mm256_movemask_pd(inside);
            if (lanes == 0) continue;
            // max_pd returns its second operand on NaN and on ties, as the scalar clamps do.
            const __m256d r = _mm256_max_pd(rmin, _mm256_sqrt_pd(_mm256_max_pd(r2_floor, r2)));
            const __m256d inv = _mm256_div_pd(one, r);
            const __m256d scale = _mm256_mul_pd(magnitude_avx<Kind>(r, inv, p, lanes), inv);
            const __m256d gxv = _mm256_and_pd(inside, _mm256_mul_pd(scale, dx));
            const __m256d gyv = _mm256_and_pd(inside, _mm256_mul_pd(scale, dy));
            _mm256_storeu_pd(fx + j, _mm256_add_pd(_mm256_loadu_pd(fx + j), gxv));
            _mm256_storeu_pd(fy + j, _mm256_add_pd(_mm256_loadu_pd(fy + j), gyv));
            acc_x = _mm256_add_pd(acc_x, gxv);
            acc_y = _mm256_add_pd(acc_y, gyv);
        }
        _mm256_store_pd(sx, acc_x);
        _mm256_store_pd(sy, acc_y);
        fxi -= (sx[0] + sx[1]) + (sx[2] + sx[3]);
        fyi -= (sy[0] + sy[1]) + (sy[2] + sy[3]);
        for (; j < n; ++j) {
            const double dx = xs[j] - xi;
            const double dy = ys[j] - yi;
            double scale;
            if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) continue;
            const double gxs = scale * dx, gys = scale * dy;
            fx[j] += gxs;
            fy[j] += gys;
            fxi -= gxs;
            fyi -= gys;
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
                            double contact2, double mass) {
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
    if (vn < 0.0) {
        const double J = -(1.0 + restitution) * vn / (2.0 / mass);
        const double dv = J / mass;
        v[2 * i] -= dv * nx;
        v[2 * i + 1] -= dv * ny;
        v[2 * j] += dv * nx;
        v[2 * j + 1] += dv * ny;
    }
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
                                                     double contact, double contact2, double mass) {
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
            if (resolve_contact(p, v, i, j, contact, contact2, mass)) {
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
                                double mass) {
    const Eigen::Index n = pos.rows();
    double* p = pos.data();
    double* v = vel.data();
    const double contact = 2.0 * radius;
    const double contact2 = contact * contact;
#if STATPHYS_HAVE_AVX2_PATH
    if (n <= AVX_MAX_N && cpu_has_avx2()) {
        collisions_avx2(p, v, n, contact, contact2, mass);
        return;
    }
#endif
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = i + 1; j < n; ++j)
            resolve_contact(p, v, i, j, contact, contact2, mass);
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
