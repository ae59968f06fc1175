// The polygonal wall, alone in this file so that it can be replaced as a whole: each particle
// is pushed out along the normal of the nearest edge (the earlier edge on a tie) and its
// velocity damped (factor 0.95) when it was moving outwards.
#include <algorithm>
#include <cmath>

#include "utils/kernels.h"

namespace statphys {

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

}  // namespace statphys
