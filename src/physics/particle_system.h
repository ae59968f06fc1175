// The particles of one simulation: their settings, interaction, vessel and arrays. `seed`
// places them and draws thermal velocities; `integrate` advances them by one velocity-Verlet
// step with pair forces, then contacts and walls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <vector>

#include "config/constants.h"
#include "physics/particle_array.h"
#include "physics/potentials.h"
#include "physics/vessels.h"

namespace statphys {

struct System {
    Vessel vessel;
    int N = DEFAULT_N;
    double radius = DEFAULT_RADIUS;         // contact radius
    double visual_radius = DEFAULT_RADIUS;  // drawing radius, read only by the page
    double temp = DEFAULT_TEMP;
    double dt = DEFAULT_DT;
    PotentialParams params;
    double mass = DEFAULT_MASS;
    double friction_gamma = 0.0;
    bool enable_collisions = true;
    int interaction_step = 1;
    std::int64_t step = 0;
    std::optional<ParticleArray> pos;
    std::optional<ParticleArray> vel;
    std::optional<ParticleArray> F;
    std::optional<ParticleArray> F_old;
    // Positions at the start of the current step, kept for the polygon wall, which returns a
    // particle there when the step carried it out of the outline.
    ParticleArray pos_before_step;

    // Thermal walls at `temp`: whoever meets a wall leaves with a velocity drawn from the
    // wall's flux, in place of the damped reflection; `thermal_rng` supplies the draws.
    bool thermal_walls = false;
    std::mt19937_64 thermal_rng{entropy_seed()};

    // A seed from system entropy, for generators that need not be reproducible.
    static std::uint64_t entropy_seed();

    // Rows of `pos`, or 0 while there are none.
    int n() const;

    // Places N particles inside the vessel and draws their velocities. A null generator means
    // a fresh one seeded from system entropy.
    void seed(std::mt19937_64* rng = nullptr);
    void integrate();
    // Parts the next step is cut into. An interaction with a steep repulsive core (Lennard-Jones,
    // Morse) is integrated in parts short enough that no particle moves more than a small
    // fraction of the core's width per part; otherwise 1.
    int substeps() const;
    // Total pair force on each particle; 0×2 while there are no positions.
    ParticleArray compute_forces() const;
    // Pair distances, all of them (in pair order) when N(N−1)/2 ≤ max_pairs, else sampled.
    // A null generator means the system's own entropy-seeded one.
    std::vector<double> pairwise_distances_fast(int max_pairs = 10000,
                                                std::mt19937_64* rng = nullptr) const;

    // Steps of `seed`.
    void _seed_standard(std::mt19937_64& rng);
    void _seed_polygon_triangulation(std::mt19937_64& rng);
    static double _polygon_area(const ParticleArray& poly);
    void _place_forced(int i, std::mt19937_64& rng);
    void _fill_remaining_particles(std::mt19937_64& rng, std::vector<std::array<double, 2>>& placed,
                                   int start_idx);
    // Placement for an interaction whose core is wider than a contact: pairs at least
    // `min_dist` apart, at random where that fits easily, else on a jittered lattice.
    void _seed_spread(std::mt19937_64& rng, double min_dist);
    // One velocity-Verlet part of length h, with contacts and walls.
    void _advance(double h, bool do_interact);
};

}  // namespace statphys
