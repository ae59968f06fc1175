#include "stats/samplers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "utils/packed_math.h"
#include "utils/pair_draw.h"

namespace statphys {

namespace {

// Every ordered pair once while they fit in max_pairs; else up to 2·max_pairs attempts of an
// ordered pair (i, j) drawn uniformly, every pair with i ≠ j handing its separation p_j − p_i
// to `take` until max_pairs were taken. Returns how many were.
template <typename Take>
std::size_t sample_ordered_pairs(const ParticleArray& pos, std::size_t max_pairs,
                                 std::mt19937_64& rng, Take take) {
    const double* xy = pos.data();
    std::size_t taken = 0;
    const auto n = static_cast<std::size_t>(pos.rows());
    if (n * (n - 1) <= max_pairs) {
        // Every ordered pair once: draws would only repeat the same few separations (two
        // particles gave 5 000 copies of ±one value a snapshot, and the store held 20 snapshots).
        for (std::size_t i = 0; i < n; ++i)
            for (std::size_t j = 0; j < n; ++j)
                if (i != j) take(taken++, xy[2 * j] - xy[2 * i], xy[2 * j + 1] - xy[2 * i + 1]);
        return taken;
    }
    PairDraw draw(pos.rows(), rng);
    for (std::size_t attempt = 0; attempt < 2 * max_pairs && taken < max_pairs; ++attempt) {
        const auto [i, j] = draw();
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
    // The pairs are drawn first and their distances taken afterwards in blocks, so the square
    // roots run packed; the offsets wait in a small stack buffer meanwhile.
    constexpr std::size_t BLOCK = 256;
    std::array<double, BLOCK> dxs, dys;
    std::size_t done = 0;
    const auto flush = [&](std::size_t upto) {
        signed_lengths(dxs.data(), dys.data(), out.data() + done, upto - done);
        done = upto;
    };
    const std::size_t taken =
        sample_ordered_pairs(pos, out.size(), rng, [&](std::size_t k, double dx, double dy) {
            dxs[k - done] = dx;
            dys[k - done] = dy;
            if (k + 1 - done == BLOCK) flush(k + 1);
        });
    flush(taken);
    out.resize(taken);
    return out;
}

}  // namespace statphys
