// Pair samplers for the histograms: ordered pairs (i, j), i ≠ j; the separation is p_j − p_i.
// While all N(N − 1) ordered pairs fit in max_pairs each is taken once, in the order (0, 1),
// (0, 2), …, (1, 0), …; beyond that they are drawn uniformly with replacement, in at most
// 2·max_pairs attempts. Each allocates its result once at full size.
#pragma once

#include <random>
#include <vector>

#include "utils/particle_array.h"

namespace statphys {

struct Projections {
    std::vector<double> dx;
    std::vector<double> dy;  // element k of dx and dy come from the same pair
};

Projections pairwise_projections(const ParticleArray& pos, int max_pairs, std::mt19937_64& rng);

// Distance with the sign of Δx; Δx = 0 counts as positive.
std::vector<double> pairwise_signed(const ParticleArray& pos, int max_pairs, std::mt19937_64& rng);

}  // namespace statphys
