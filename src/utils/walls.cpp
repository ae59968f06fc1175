// The rectangular and circular walls: each particle is tested on its own, in index order,
// and pushed back inside with its velocity damped (factor 0.95).
#include <cmath>

#include "utils/kernels.h"

namespace statphys {

namespace {

// One coordinate x with velocity v between the contact lines lo and hi: the lower line is
// tested first, and the upper test reads x as the lower one left it, so a box narrower than a
// particle ends with the particle at the upper line, moving down.
// Each push books the change of v along the pushing wall's inward normal.
inline void bounce_between(double& x, double& v, double lo, double hi, WallKicks* kicks) {
    if (x < lo) {
        const double was = v;
        v = std::abs(v) * 0.95;
        x = lo + 0.001;
        if (kicks != nullptr) {
            kicks->impulse += v - was;
            kicks->hits += 1;
        }
    }
    if (x > hi) {
        const double was = v;
        v = -std::abs(v) * 0.95;
        x = hi - 0.001;
        if (kicks != nullptr) {
            kicks->impulse += was - v;
            kicks->hits += 1;
        }
    }
}

}  // namespace

void reflect_rectangular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double xmin,
                                double ymin, double xmax, double ymax, WallKicks* kicks) {
    const Eigen::Index n = pos.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
        bounce_between(pos(i, 0), vel(i, 0), xmin + radius, xmax - radius, kicks);
        bounce_between(pos(i, 1), vel(i, 1), ymin + radius, ymax - radius, kicks);
    }
}

void reflect_circular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double cx,
                             double cy, double R, WallKicks* kicks) {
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
        // The outward component went from dot to dot − 1.9·dot.
        if (kicks != nullptr) {
            kicks->impulse += 2.0 * dot * 0.95;
            kicks->hits += 1;
        }
    }
}

}  // namespace statphys
