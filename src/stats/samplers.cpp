#include "stats/samplers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace statphys {

namespace {

// Draws i, then j, uniformly from the rows at most 2·max_pairs times and hands every ordered
// pair with i ≠ j to `take` until max_pairs were taken; returns how many were.
template <typename Take>
std::size_t sample_ordered_pairs(const ParticleArray& pos, std::size_t max_pairs,
                                 std::mt19937_64& rng, Take take) {
    const Eigen::Index n = pos.rows();
    std::uniform_int_distribution<Eigen::Index> pick(0, n - 1);
    const double* xy = pos.data();
    std::size_t taken = 0;
    for (std::size_t attempt = 0; attempt < 2 * max_pairs && taken < max_pairs; ++attempt) {
        const Eigen::Index i = pick(rng);
        const Eigen::Index j = pick(rng);
        if (i == j) continue;
        take(taken++, xy[2 * j] - xy[2 * i], xy[2 * j + 1] - xy[2 * i + 1]);
    }
    return taken;
}

}  // namespace

Projections pairwise_projections(const ParticleArray& pos, int max_pairs, std::mt19937_64& rng) {
    Projections out;
    if (pos.rows() < 2 || max_pairs <= 0) return out;
    const auto cap = static_cast<std::size_t>(max_pairs);
    out.dx.resize(cap);
    out.dy.resize(cap);
    const std::size_t taken =
        sample_ordered_pairs(pos, cap, rng, [&](std::size_t k, double dx, double dy) {
            out.dx[k] = dx;
            out.dy[k] = dy;
        });
    out.dx.resize(taken);
    out.dy.resize(taken);
    return out;
}

std::vector<double> pairwise_signed(const ParticleArray& pos, int max_pairs, std::mt19937_64& rng) {
    if (pos.rows() < 2 || max_pairs <= 0) return {};
    std::vector<double> out(static_cast<std::size_t>(max_pairs));
    const std::size_t taken =
        sample_ordered_pairs(pos, out.size(), rng, [&](std::size_t k, double dx, double dy) {
            const double r = std::sqrt(dx * dx + dy * dy);
            out[k] = dx >= 0.0 ? r : -r;
        });
    out.resize(taken);
    return out;
}

}  // namespace statphys
