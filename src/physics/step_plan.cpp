#include "physics/step_plan.h"

#include <algorithm>
#include <cmath>

#include "utils/kernels.h"
#include "utils/pair_rule.h"

namespace statphys {

namespace {

// A meeting is planned for this many T of relative energy: the tail of the thermal
// distribution that a hundred particles reach in a long run.
constexpr double THERMAL_TAIL = 10.0;
// Falling into the well adds its depth, and a particle bound to several neighbours may give
// up more than one bond's energy to a meeting.
constexpr double WELL_SHARE = 2.0;
constexpr double OMEGA_STEP = 0.5;
// The step's error on a meeting grows as (h·ω)² times the meeting's energy, and what it does
// to a gas held at T counts against T. OMEGA_STEP was made for a gas, whose meetings carry
// about GAS_MEETING·T (the thermal tail, over wells shallow against T); where a deep well makes
// the planned meeting energy E larger than that, h·ω is held to OMEGA_STEP·√(GAS_MEETING·T/E),
// so that (h·ω)²·E stays what it is in a gas at that T. It acts only below T = well/5, a gas
// cold enough to condense, whose droplet gives its heat of binding to the walls slowly: an
// error the step leaves would pile up against T there (a lone Morse droplet, r0 = 10, at
// T = 0.1: its energy's spread over 2 000 time units 1.9 % of N·T at the gas's plan of 4
// sub-steps, 0.47 % at 15; what is left comes mostly from pairs crossing the cutoff, where the
// force drops, and shrinks only as h). At most COLDEST times finer, so that T → 0 does not ask for the most sub-steps. A plan raised
// by the guard for a faster meeting asks only h·ω ≤ 1/2 at that meeting: the guard keeps
// whichever of the two plans has more sub-steps.
constexpr double GAS_MEETING = 2.0 * THERMAL_TAIL;
constexpr double COLDEST = 0.1;
constexpr double CAP_ROOM = 8.0;

// Distances from `lo` to `hi`, 0.2 % apart.
constexpr double GRID_RATIO = 1.002;

PairValue value_at(const StepSettings& s, double r) {
    return pair_value(s.kind, s.k, s.epsilon, s.sigma, s.De, s.a, s.r0, s.rcut_lr, r);
}

double reach_of(const StepSettings& s) {
    const double rcut = detail::pair_cutoff(s.kind, s.sigma, s.a, s.r0, s.rcut_lr);
    // No cutoff, or none that a finite grid reaches: the forces have died out well before the
    // vessel's size.
    return rcut > 0.0 && rcut < 1e3 ? rcut : 1e3;
}

}  // namespace

StepSettings step_settings(const PotentialParams& params, double temp, double mass, double radius,
                           bool contacts, double dt, int count) {
    StepSettings s;
    s.kind = potential_code(params.kind);
    s.k = params.k;
    s.epsilon = params.epsilon;
    s.sigma = params.sigma;
    s.De = params.De;
    s.a = params.a;
    s.r0 = params.r0;
    s.rcut_lr = params.rcut_lr;
    s.temp = temp;
    s.mass = mass;
    s.radius = radius;
    s.dt = dt;
    s.contacts = contacts;
    s.count = count;
    return s;
}

StepPlan plan_step(const StepSettings& s, double energy_floor, double contact_step) {
    StepPlan plan;
    const double mass = std::max(s.mass, 1e-12);
    const double temp = std::max(s.temp, 0.0);
    // With contacts a pair rarely comes closer than the contact distance; allow for the
    // overlap that one sub-step leaves.
    const double floor_r =
        s.contacts ? std::max(2.0 * s.radius * (1.0 - 0.5 * CONTACT_STEP), 0.0) : 0.0;
    const bool forces = s.kind >= 1 && s.kind <= 4;

    double well = 0.0;
    const double hi = reach_of(s);
    const double rmin = std::max(0.1 * s.sigma, 0.001);
    const double lo = std::max(floor_r, 0.02 * rmin);
    if (forces) {
        double deepest = lo;
        for (double r = lo; r <= hi; r *= GRID_RATIO) {
            const double depth = -value_at(s, r).energy;
            if (depth > well) well = depth, deepest = r;
        }
        // The grid's point lies within one spacing of the bottom; a ternary search finds it.
        double a = std::max(lo, deepest / GRID_RATIO), b = std::min(hi, deepest * GRID_RATIO);
        for (int k = 0; k < 60 && b > a; ++k) {
            const double m1 = a + (b - a) / 3.0, m2 = b - (b - a) / 3.0;
            if (value_at(s, m1).energy < value_at(s, m2).energy) {
                b = m2;
            } else {
                a = m1;
            }
        }
        well = std::max(well, -value_at(s, 0.5 * (a + b)).energy);
    }
    plan.well = well;
    plan.collision_energy =
        std::max(THERMAL_TAIL * temp + WELL_SHARE * well, std::max(energy_floor, 0.0));

    double h = s.dt;
    if (forces) {
        // Inward from the cutoff until the energy reaches the planned one: nothing closer is
        // reached. The stiffest force and the largest force over the reachable distances.
        double closest = lo;
        for (double r = hi; r >= lo; r /= GRID_RATIO) {
            if (value_at(s, r).energy >= plan.collision_energy) {
                closest = r;
                break;
            }
        }
        plan.closest = closest;
        double stiffest = 0.0, largest = 0.0;
        for (double r = closest; r <= hi; r *= GRID_RATIO) {
            const double step = r * 1e-4;
            const double slope =
                (value_at(s, r + step).force - value_at(s, std::max(r - step, 0.0)).force) /
                (r + step - std::max(r - step, 0.0));
            stiffest = std::max(stiffest, std::abs(slope));
            largest = std::max(largest, std::abs(value_at(s, r).force));
        }
        const double omega = std::sqrt(stiffest / (0.5 * mass));
        const double settings_energy = THERMAL_TAIL * temp + WELL_SHARE * well;
        const double cold =
            energy_floor <= 0.0 && settings_energy > GAS_MEETING * temp
                ? std::max(COLDEST, std::sqrt(GAS_MEETING * temp / settings_energy))
                : 1.0;
        if (omega > 0.0) h = std::min(h, OMEGA_STEP * cold / omega);
        // A wide well holds every particle within reach of every other, and their pushes add.
        const double pushing = std::max(CAP_ROOM, static_cast<double>(s.count - 1));
        plan.force_cap = std::max(WRITTEN_FORCE_CAP, pushing * largest);
    } else {
        plan.closest = floor_r;
    }
    if (s.contacts && s.radius > 0.0) {
        const double speed = std::sqrt(4.0 * plan.collision_energy / mass);
        if (speed > 0.0) h = std::min(h, contact_step * s.radius / speed);
    }
    const double parts = std::ceil(s.dt / h - 1e-9);
    // Also false for NaN.
    plan.substeps = parts > 1.0 ? static_cast<int>(std::min(parts, double(MAX_SUBSTEPS))) : 1;
    if (!std::isfinite(plan.force_cap)) plan.force_cap = WRITTEN_FORCE_CAP;
    return plan;
}

}  // namespace statphys
