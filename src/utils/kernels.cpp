#include "utils/kernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace statphys {

namespace {

// Pair loops work through the partners j of one particle in chunks of this many: the chunk's
// coordinates are copied into contiguous stack arrays, so the distance and force arithmetic
// runs over packed lanes without touching the heap.
constexpr Eigen::Index CHUNK = 128;
using Chunk = Eigen::Array<double, Eigen::Dynamic, 1, 0, CHUNK, 1>;
using StridedColumn = Eigen::Map<const Eigen::ArrayXd, 0, Eigen::InnerStride<2>>;

struct ForceParams {
    double k, epsilon, sigma, De, a, r0;
    double rcut2, rmin;
};

// Force magnitude at the limited distance r (inv = 1 / r); positive pushes the pair apart.
template <int Kind>
Chunk magnitude(const Chunk& r, const Chunk& inv, const ForceParams& p) {
    if constexpr (Kind == 1) {
        return p.k * inv * inv;
    } else if constexpr (Kind == 2) {
        return -p.k * inv * inv;
    } else if constexpr (Kind == 3) {
        const Chunk s = p.sigma * inv;
        const Chunk s2 = s * s;
        const Chunk s6 = s2 * s2 * s2;
        return 24.0 * p.epsilon * (2.0 * (s6 * s6) - s6) * inv;
    } else {
        const Chunk e = (-p.a * (r - p.r0)).exp();
        return -2.0 * p.De * p.a * e * (1.0 - e);
    }
}

// Adds every pair's force into F (row-major N×2, zeroed), pairs in the order (0,1), (0,2), …
// Each particle's own sum is built in that order too, so the result does not depend on how
// the chunk arithmetic was vectorised.
template <int Kind>
void accumulate_pair_forces(const ParticleArray& pos, ParticleArray& F, const ForceParams& p) {
    const Eigen::Index n = pos.rows();
    const double* xy = pos.data();
    double* f = F.data();
    Chunk gx(CHUNK), gy(CHUNK);
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xy[2 * i], yi = xy[2 * i + 1];
        double fxi = f[2 * i], fyi = f[2 * i + 1];
        for (Eigen::Index j0 = i + 1; j0 < n; j0 += CHUNK) {
            const Eigen::Index m = std::min(CHUNK, n - j0);
            const Chunk dx = StridedColumn(xy + 2 * j0, m) - xi;
            const Chunk dy = StridedColumn(xy + 2 * j0 + 1, m) - yi;
            const Chunk r2 = dx * dx + dy * dy;
            // A pair closer than rmin keeps its true offset d but is evaluated at rmin, so d/r
            // is shorter than a unit vector and coincident particles exert nothing.
            const Chunk r = r2.max(1e-14).sqrt().max(p.rmin);
            const Chunk inv = r.inverse();
            const Chunk scale = (r2 > p.rcut2).select(0.0, magnitude<Kind>(r, inv, p) * inv);
            gx.head(m) = scale * dx;
            gy.head(m) = scale * dy;
            for (Eigen::Index t = 0; t < m; ++t) {
                const Eigen::Index j = j0 + t;
                f[2 * j] += gx[t];
                f[2 * j + 1] += gy[t];
                fxi -= gx[t];
                fyi -= gy[t];
            }
        }
        f[2 * i] = fxi;
        f[2 * i + 1] = fyi;
    }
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

void handle_particle_collisions(ParticleArray& pos, ParticleArray& vel, double radius,
                                double mass) {
    constexpr double restitution = 0.9;
    const Eigen::Index n = pos.rows();
    double* p = pos.data();
    double* v = vel.data();
    const double contact = 2.0 * radius;
    const double contact2 = contact * contact;
    for (Eigen::Index i = 0; i < n; ++i) {
        double xi = p[2 * i], yi = p[2 * i + 1];
        for (Eigen::Index j = i + 1; j < n; ++j) {
            const double dx = p[2 * j] - xi;
            const double dy = p[2 * j + 1] - yi;
            const double r2 = dx * dx + dy * dy;
            if (!(r2 < contact2)) continue;
            const double r = std::sqrt(r2);
            // Coincident centres give no direction to push along.
            if (r < 1e-08) continue;
            const double nx = dx / r, ny = dy / r;
            const double penetration = contact - r;
            const double correction = 0.5 * penetration + 0.001;
            p[2 * i] -= correction * nx;
            p[2 * i + 1] -= correction * ny;
            p[2 * j] += correction * nx;
            p[2 * j + 1] += correction * ny;
            // Later pairs of particle i see where this contact has moved it.
            xi = p[2 * i];
            yi = p[2 * i + 1];
            const double vn = (v[2 * j] - v[2 * i]) * nx + (v[2 * j + 1] - v[2 * i + 1]) * ny;
            if (vn < 0.0) {
                const double J = -(1.0 + restitution) * vn / (2.0 / mass);
                const double dv = J / mass;
                v[2 * i] -= dv * nx;
                v[2 * i + 1] -= dv * ny;
                v[2 * j] += dv * nx;
                v[2 * j + 1] += dv * ny;
            }
        }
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
            const Eigen::Index m = n - 1 - i;
            Eigen::Map<Eigen::ArrayXd> row(o, m);
            const StridedColumn xs(xy + 2 * (i + 1), m);
            const StridedColumn ys(xy + 2 * (i + 1) + 1, m);
            row = ((xs - xi).square() + (ys - yi).square()).sqrt();
            o += m;
        }
        return out;
    }
    const std::int64_t cap = std::max(max_pairs, 0);
    std::vector<double> out(static_cast<std::size_t>(cap));
    std::uniform_int_distribution<Eigen::Index> pick(0, n - 1);
    std::int64_t taken = 0;
    for (std::int64_t attempt = 0; attempt < 2 * cap && taken < cap; ++attempt) {
        const Eigen::Index i = pick(rng);
        const Eigen::Index j = pick(rng);
        if (!(i < j)) continue;
        const double dx = xy[2 * j] - xy[2 * i];
        const double dy = xy[2 * j + 1] - xy[2 * i + 1];
        out[static_cast<std::size_t>(taken++)] = std::sqrt(dx * dx + dy * dy);
    }
    out.resize(static_cast<std::size_t>(taken));
    return out;
}

}  // namespace statphys
