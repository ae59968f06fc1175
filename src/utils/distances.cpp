// pairwise_distances_kernel: every pair's distance in ascending pair order, or a random
// sample of pairs when there are too many.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "utils/kernels.h"
#include "utils/packed_math.h"
#include "utils/pair_draw.h"

namespace statphys {

// Up to max_pairs pairs, the result is exhaustive and rng stays untouched; beyond that, distances
// come in the order rng's draws were accepted.
std::vector<double> pairwise_distances_kernel(const ParticleArray& pos, int max_pairs,
                                              std::mt19937_64& rng) {
    const Eigen::Index n = pos.rows();
    if (n < 2) return {};
    // One of n and n - 1 is even, so the halving is exact: n = 5 gives 10.
    const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1) / 2;
    // The indexing below relies on x and y lying interleaved, particle i at 2i and 2i + 1.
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
    // A negative limit becomes 0, since the cast to size_t would otherwise ask for a huge vector.
    const std::int64_t cap = std::max(max_pairs, 0);
    std::vector<double> out(static_cast<std::size_t>(cap));
    PairDraw draw(n, rng);
    std::int64_t taken = 0;
    // Rejected draws use up attempts too, so at cap = 100 the loop ends after 200 draws even if
    // fewer than 100 were kept.
    for (std::int64_t attempt = 0; attempt < 2 * cap && taken < cap; ++attempt) {
        const auto [i, j] = draw();
        if (!(i < j)) continue;
        const double dx = xy[2 * j] - xy[2 * i];
        const double dy = xy[2 * j + 1] - xy[2 * i + 1];
        out[static_cast<std::size_t>(taken++)] = std::sqrt(dx * dx + dy * dy);
    }
    // Cuts off the zero-filled slots no accepted draw reached.
    out.resize(static_cast<std::size_t>(taken));
    return out;
}

}  // namespace statphys
