// The particles of one simulation: their settings, interaction, vessel and arrays. `seed`
// places them and draws thermal velocities; `integrate` advances them by one step of dt in
// equal velocity-Verlet sub-steps (physics/step_plan.h), each with pair forces, contacts and walls.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "config/constants.h"
#include "physics/potentials.h"
#include "physics/step_plan.h"
#include "physics/vessels.h"
#include "utils/particle_array.h"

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
    // How the next step is advanced (sub-steps, force cap): planned from the settings when they
    // change, and held while they stay; the guard may raise it since.
    const StepPlan& step_plan();
    // While set, a slow move of `temp` between these two values (a ramp of the walls' T): the
    // plan is made for both ends at once (the more sub-steps of the two: the plan's count
    // falls from either end towards the middle) and held through the move, instead of being
    // made anew at every step as temp changes, which cost more than the step itself and undid
    // every raise of the guard's.
    std::optional<std::pair<double, double>> plan_temp_span;
    // Equal velocity-Verlet parts the next step is cut into: 1 (the written step) unless the
    // interaction's scales or the contacts at the settings' energies need more.
    int substeps();
    // Total pair force on each particle; 0×2 while there are no positions.
    ParticleArray compute_forces() const;
    // The energy the pair forces conserve, summed over the pairs; 0 without positions.
    double pair_energy() const;
    // Σ m|v|²/2; 0 without velocities.
    double kinetic_energy() const;

    // What the guard saw since the settings last changed or the gas was seeded: steps on which
    // the force cap acted, and raises of the sub-step count (after the cap acted, or a particle
    // carried more energy than the plan was made for). A raise is never taken back until then.
    std::int64_t cap_hits = 0;
    std::int64_t guard_raises = 0;

    // Energy the walls (damped or thermal), the contacts and the friction gave the particles
    // since they were seeded: each pass's change of the kinetic energy, and of the pair energy
    // through the rows it moved (the walls' pushes by the force where they began, the
    // contacts' by the forces at both their ends); and, on the steps on which the force cap
    // acted, what the step changed beyond that. Kinetic + pair energy − total() stays at
    // its start within the step's own error.
    struct EnergyLedger {
        double walls = 0.0;
        double contacts = 0.0;
        double friction = 0.0;
        double cap = 0.0;
        double total() const { return walls + contacts + friction + cap; }
    };
    EnergyLedger ledger;
    // What the walls (damped or thermal, of any vessel) did to the particles since they were
    // seeded, as the wall routines book it where they push: the momentum they gave along the
    // walls' inward normals, the hits that carried it, and the simulated time it was gathered
    // over. The pressure gauge reads its changes.
    struct WallBook {
        double impulse = 0.0;
        std::int64_t hits = 0;
        double time = 0.0;
    };
    WallBook wall_book;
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
    // One velocity-Verlet part of length h, with contacts and walls; true when the force cap
    // acted.
    bool _advance(double h, bool do_interact, double force_cap);
    // After a step: raises the plan when the cap acted, a particle carries more energy than
    // the plan was made for, or the energy jumped.
    void _guard_step(bool capped);
    // Runs `pass` (contacts, walls, friction) on the particles, which carry the kinetic energy
    // `before`, and books the energy it exchanged in `entry` of the ledger; returns the
    // kinetic energy after it.
    template <class Pass>
    double _booked(double& entry, Pass&& pass, double before);

    // The contacts, forces and kick of a part of length h under pair forces with contacts:
    // the contacts where the drift put the particles, the forces evaluated once where they
    // left them, and the energy the contacts exchanged booked. Sets `capped` when the cap
    // acted; returns the kinetic energy after the kick.
    double _contacts_then_forces(double h, double force_cap, bool& capped);
    // Scales the forces `f` down to the cap, all rows by one factor; true when it acted.
    bool _apply_cap(ParticleArray& f, double force_cap) const;

    StepSettings _plan_settings;
    StepSettings _plan_settings_other;  // the span's other end, or the same settings
    StepPlan _plan;
    bool _planned = false;
    // The guard's look at the energy: every few steps E = kinetic + pair energy must equal the
    // last look's plus what the contacts, walls and friction exchanged since (as the ledger
    // books them).
    double _energy_ref = 0.0;
    double _exchanged = 0.0;
    double _drift = 0.0;  // the looks' differences since the window began
    int _window_looks = 0;
    double _kinetic_after = 0.0;
    int _since_look = 0;
    bool _look_valid = false;
    ParticleArray _moved_from;
    int _pair_code = 0;         // the interaction's potential code, read at each step
    ParticleArray _step_start;  // positions at the start of a step with pair forces
    // A contacts' pass under pair forces: the velocities it sees, and its change of them.
    ParticleArray _vel_before;
    ParticleArray _vel_pushed;
};

}  // namespace statphys
