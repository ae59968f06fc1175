// How one step of dt is advanced: the number of equal velocity-Verlet sub-steps and the force
// cap, worked out from the interaction's own length and energy scales and the energies the
// settings can produce. The plan depends on the settings alone, never on the state, so the
// scheme stays symplectic and time-reversible for as long as the settings hold.
#pragma once

#include "physics/potentials.h"

namespace statphys {

// The most sub-steps a step is cut into: enough for the steepest Morse well in a crowd (r0 =
// 2.5, a = 3, De = 100, where a meeting deep in the core needs about 250), and still about a
// millisecond a step for a hundred particles, which the page's tick budget absorbs.
inline constexpr int MAX_SUBSTEPS = 256;
// The force cap of the written step, kept as the least cap.
inline constexpr double WRITTEN_FORCE_CAP = 500.0;

// The guard looks at the energy every so many steps, and raises the plan when it changed by
// more than this share of N·max(well depth, T) beyond what the contacts, walls and friction
// exchanged: far above what a step that follows its meetings leaves, far below a step that
// runs away.
// A window of 64 looks (1 024 steps) holds a slow drift to the same bound.
inline constexpr int GUARD_LOOK_STEPS = 16;
inline constexpr int GUARD_WINDOW_LOOKS = 64;
inline constexpr double GUARD_ENERGY_SHARE = 0.002;

struct StepPlan {
    int substeps = 1;
    // The relative energy of a meeting the plan is made for: a few times T, and the depth of
    // the well the pair falls into on the way in, twice.
    double collision_energy = 0.0;
    // The closest two particles come at that energy (or the contact distance, with contacts).
    double closest = 0.0;
    // The depth of the pair energy's well over the distances a pair can reach (0 without one).
    double well = 0.0;
    // A force larger than any the planned meetings produce, with room for every other
    // particle (at least eight) pushing at once; only a step gone wrong reaches it.
    double force_cap = WRITTEN_FORCE_CAP;
};

// The settings the plan is made from: a plan stays while these stay.
struct StepSettings {
    int kind = 0;  // potential code 0–4
    double k = 0.0, epsilon = 0.0, sigma = 0.0, De = 0.0, a = 0.0, r0 = 0.0, rcut_lr = 0.0;
    double temp = 0.0, mass = 1.0, radius = 0.0, dt = 0.0;
    bool contacts = false;
    int count = 0;  // particles

    bool operator==(const StepSettings&) const = default;
};

StepSettings step_settings(const PotentialParams& params, double temp, double mass, double radius,
                           bool contacts, double dt, int count = 0);

// How far, in contact radii, a pair at the planned energy may move into another per sub-step:
// the plan keeps overlaps shallow; the guard, raising a plan for a particle faster than planned,
// asks only that no pair can carry its centres past each other in one sub-step (two radii),
// beyond which the contact would push the pair through instead of apart.
inline constexpr double CONTACT_STEP = 0.75;
inline constexpr double PASS_THROUGH_STEP = 2.0;

// The plan for `s`, made for meetings of at least `energy_floor` (the guard's raised floor;
// 0 at first), with contacts held to `contact_step` radii per sub-step.
//   - Each sub-step h keeps h·ω ≤ 1/2, where ω² = max|f′(r)|/μ over the distances a pair can
//     reach at the planned energy (μ = m/2): Verlet then follows the stiffest part of a
//     meeting, and the energy it gives back afterwards is what it took. Where the well is deep
//     against T (T below a fifth of its depth: a gas that condenses), finer by
//     √(20·T / planned energy), at most ten times, so that the step's error stays small against
//     T; not in a plan raised for a faster meeting.
//   - With contacts, a pair at the planned energy moves at most `contact_step` radii into
//     another per sub-step.
// An interaction without force and no contacts gives one sub-step: the written step.
StepPlan plan_step(const StepSettings& s, double energy_floor = 0.0,
                   double contact_step = CONTACT_STEP);

}  // namespace statphys
