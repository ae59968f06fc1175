#include "physics/thermal_walls.h"

#include <algorithm>
#include <cmath>

namespace statphys {

void thermalize_pushed(const ParticleArray& before, const ParticleArray& pos, ParticleArray& vel,
                       double temp, double mass, std::mt19937_64& rng, WallKicks* kicks) {
    const double sigma = std::sqrt(std::max(temp, 0.0) / std::max(mass, 1e-12));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::normal_distribution<double> normal(0.0, 1.0);
    const Eigen::Index n = std::min(pos.rows(), std::min(before.rows(), vel.rows()));
    for (Eigen::Index i = 0; i < n; ++i) {
        const double px = pos(i, 0) - before(i, 0);
        const double py = pos(i, 1) - before(i, 1);
        if (px == 0.0 && py == 0.0) continue;  // most particles, on most steps
        const double push = std::sqrt(px * px + py * py);
        // Untouched, or moved by less than rounding can show: the wall routine's own answer
        // stands.
        if (!(push > 0.0)) continue;
        const double nx = px / push, ny = py / push;
        // 1 − U lies in (0, 1], so the logarithm is finite.
        const double v_normal = sigma * std::sqrt(-2.0 * std::log(1.0 - unit(rng)));
        const double v_tangent = sigma * normal(rng);
        if (kicks != nullptr) kicks->impulse += v_normal - (vel(i, 0) * nx + vel(i, 1) * ny);
        vel(i, 0) = v_normal * nx - v_tangent * ny;
        vel(i, 1) = v_normal * ny + v_tangent * nx;
    }
}

ParticleArray& thermal_walls_scratch() {
    thread_local ParticleArray scratch;
    return scratch;
}

}  // namespace statphys
