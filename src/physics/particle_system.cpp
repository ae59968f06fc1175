// The step of a System: one step of dt advanced in the equal velocity-Verlet sub-steps of its
// plan (forces and contacts, under pair forces the contacts first; then the walls), the guard
// that raises the plan when a step goes wrong, and the energies the guard and the tests read.
// Seeding is in particle_seeding.cpp.
#include "physics/particle_system.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "physics/potentials.h"
#include "physics/thermal_walls.h"
#include "utils/kernels.h"

namespace statphys {

std::uint64_t System::entropy_seed() {
    std::random_device entropy;
    return (static_cast<std::uint64_t>(entropy()) << 32) ^ entropy();
}

int System::n() const {
    return pos.has_value() ? static_cast<int>(pos->rows()) : 0;
}

const StepPlan& System::step_plan() {
    const double low = plan_temp_span ? plan_temp_span->first : temp;
    const double high = plan_temp_span ? plan_temp_span->second : temp;
    const StepSettings now = step_settings(params, low, mass, radius, enable_collisions, dt, n());
    const StepSettings other =
        high == low ? now : step_settings(params, high, mass, radius, enable_collisions, dt, n());
    if (!_planned || !(now == _plan_settings) || !(other == _plan_settings_other)) {
        _plan_settings = now;
        _plan_settings_other = other;
        _plan = plan_step(now);
        if (high != low) {
            const StepPlan at_high = plan_step(other);
            const double cap = std::max(_plan.force_cap, at_high.force_cap);
            if (at_high.substeps > _plan.substeps) _plan = at_high;
            _plan.force_cap = cap;
        }
        _planned = true;
        _look_valid = false;
        cap_hits = 0;
        guard_raises = 0;
    }
    return _plan;
}

int System::substeps() {
    // Held forces are not evaluated again, so a step that only holds them is never cut.
    if (interaction_step > 1) return 1;
    return step_plan().substeps;
}

void System::integrate() {
    if (!pos.has_value()) return;
    step += 1;
    const Eigen::Index rows = pos->rows();
    if (!vel.has_value() || vel->rows() != rows) vel = ParticleArray::Zero(rows, 2);
    if (!F_old.has_value() || F_old->rows() != rows) F_old = ParticleArray::Zero(rows, 2);
    const bool do_interact = step % std::max(1, interaction_step) == 0;
    const int parts = do_interact ? substeps() : 1;
    const double cap = _plan.force_cap;
    const double h = parts == 1 ? dt : dt / parts;
    // Velocities changed since the last step (new ones drawn, rescaled): the last look at the
    // energy no longer holds.
    if (_look_valid && kinetic_energy() != _kinetic_after) _look_valid = false;
    _pair_code = potential_code(params.kind);
    // What the cap removed is read only on the rare steps on which it acted: the energy the
    // step changed beyond what its passes booked, from the state it started in.
    const bool pairs_act = do_interact && _pair_code != 0;
    double start_kinetic = 0.0;
    double booked_before = 0.0;
    if (pairs_act) {
        _step_start = *pos;
        start_kinetic = kinetic_energy();
        booked_before = ledger.total();
    }
    bool capped = false;
    for (int k = 0; k < parts; ++k) capped = _advance(h, do_interact, cap) || capped;
    if (friction_gamma > 0.0) {
        _booked(
            ledger.friction, [&] { *vel *= std::exp(-friction_gamma * dt); }, kinetic_energy());
    }
    if (capped && pairs_act) {
        const double start =
            start_kinetic + pair_energy_kernel(_step_start, _pair_code, params.k, params.epsilon,
                                               params.sigma, params.De, params.a, params.r0,
                                               params.rcut_lr);
        const double now = kinetic_energy() + pair_energy();
        ledger.cap += now - start - (ledger.total() - booked_before);
    }
    wall_book.time += dt;
    _guard_step(capped);
}

template <class Pass>
double System::_booked(double& entry, Pass&& pass, double before) {
    if (_pair_code == 0) {
        pass();
        const double after = kinetic_energy();
        entry += after - before;
        _exchanged += after - before;
        return after;
    }
    _moved_from = *pos;
    pass();
    // Moving a particle by δ against the force F on it changes the pair energy by −F·δ: the
    // walls put a particle back by a fraction of a radius, where the force hardly changes.
    const double work = (F_old->array() * (pos->array() - _moved_from.array())).sum();
    const double after = kinetic_energy();
    entry += after - before - work;
    _exchanged += after - before - work;
    return after;
}

double System::_contacts_then_forces(double h, double force_cap, bool& capped) {
    ParticleArray& p = *pos;
    ParticleArray& v = *vel;
    ParticleArray& f_old = *F_old;
    // The contacts act where the drift put the particles, before the forces are evaluated:
    // that one evaluation, where the contacts left them, gives the kick and the next part's
    // drift, so no part starts from forces that a push made stale. The contacts see the
    // velocities the kick would give if the forces stayed those the drift used (a contact
    // that holds a pair against its attraction meets it after the pull, as at the end of a
    // part); the change they make is added to the kick.
    _vel_before = v.array() + (f_old.array() / mass) * h;
    _vel_pushed = _vel_before;
    _moved_from = p;
    handle_particle_collisions(p, _vel_pushed, radius, mass);
    const double kinetic_change =
        0.5 * mass * (_vel_pushed.squaredNorm() - _vel_before.squaredNorm());
    _vel_pushed -= _vel_before;  // the contacts' change of the velocities, Δv
    ParticleArray f_new = compute_forces();
    capped = _apply_cap(f_new, force_cap);
    // With F0 the forces the drift used, F1 those after the pushes δ, the part changes the
    // energy by
    //   ΔK_contacts − ½ (F0 + F1)·δ + ½ h (F1 − F0)·Δv
    // besides velocity Verlet's own error, which does not build up over the parts: the pair
    // energy from the drift's start to the pushed positions by the trapezoid of the forces at
    // the two ends, less the drift's share, which the kick gives back; and the kick's work on
    // Δv beyond that of the velocities the contacts saw. (Under the cap, F1 is not the pair
    // force; the cap's entry takes up that step.)
    const double work =
        0.5 * ((f_old.array() + f_new.array()) * (p.array() - _moved_from.array())).sum() -
        0.5 * h * ((f_new.array() - f_old.array()) * _vel_pushed.array()).sum();
    ledger.contacts += kinetic_change - work;
    _exchanged += kinetic_change - work;
    // The kick of a part without contacts, with Δv added on: a part in which no pair touches
    // is that part bit for bit.
    v.array() += 0.5 * (f_old.array() + f_new.array()) / mass * h;
    v += _vel_pushed;
    // The buffer moves: F_old becomes a separate array without a copy or allocation.
    f_old = std::move(f_new);
    return kinetic_energy();
}

bool System::_apply_cap(ParticleArray& f, double force_cap) const {
    // One common factor for every row keeps the directions and ratios of the forces. The
    // square root is monotonic, so the largest norm is the root of the largest square.
    double largest_squared = 0.0;
    for (Eigen::Index i = 0; i < f.rows(); ++i) {
        largest_squared = std::max(largest_squared, f(i, 0) * f(i, 0) + f(i, 1) * f(i, 1));
    }
    const double largest = std::sqrt(largest_squared);
    if (!(largest > force_cap)) return false;
    f *= force_cap / largest;
    return true;
}

void System::_guard_step(bool capped) {
    const auto raise = [this] {
        if (_plan.substeps < MAX_SUBSTEPS) {
            _plan.substeps = std::min(2 * _plan.substeps, MAX_SUBSTEPS);
            guard_raises += 1;
        }
    };
    if (capped) {
        cap_hits += 1;
        raise();
        _look_valid = false;
    }
    // Contacts keep every pair at least a contact apart, so no crowd can outrun the plan
    // there; and a push that puts two overlapping particles apart inside a steep core is a
    // jump the step's error bound was not made for. The looks are for gases without contacts.
    if (_plan_settings.kind != 0 && !_plan_settings.contacts && ++_since_look >= GUARD_LOOK_STEPS) {
        _since_look = 0;
        const double energy = kinetic_energy() + pair_energy();
        if (_look_valid) {
            const double allowed =
                GUARD_ENERGY_SHARE * std::max(1, n()) * std::max(_plan.well, _plan_settings.temp);
            const double jump = energy - _energy_ref - _exchanged;
            // A slow drift is a wrong step too: what the looks of one window add up to is held
            // to the same bound as a single jump.
            _drift += jump;
            if (!(std::abs(jump) <= allowed) || !(std::abs(_drift) <= allowed)) {
                raise();
                _drift = 0.0;
                _window_looks = 0;
            } else if (++_window_looks >= GUARD_WINDOW_LOOKS) {
                _drift = 0.0;
                _window_looks = 0;
            }
        } else {
            _drift = 0.0;
            _window_looks = 0;
        }
        _energy_ref = energy;
        _exchanged = 0.0;
        _look_valid = std::isfinite(energy);
    }
    _kinetic_after = kinetic_energy();
    // Only a plan that rests on the energies of meetings (forces or contacts) can be outrun.
    if (_plan_settings.kind == 0 && !_plan_settings.contacts) return;
    const ParticleArray& v = *vel;
    double fastest = 0.0;
    for (Eigen::Index i = 0; i < v.rows(); ++i) fastest = std::max(fastest, v.row(i).squaredNorm());
    const double energy = 0.5 * mass * fastest;
    // Also true for NaN, which no plan can follow; the largest plan is then held.
    if (!(energy <= _plan.collision_energy)) {
        // The planned overlaps were a margin; a raise is needed only where a pair this fast
        // could pass through another within a sub-step.
        StepPlan raised = plan_step(_plan_settings, std::isfinite(energy) ? 1.5 * energy : 0.0,
                                    PASS_THROUGH_STEP);
        if (!std::isfinite(energy)) raised.substeps = MAX_SUBSTEPS;
        raised.collision_energy = std::isfinite(energy) ? raised.collision_energy
                                                        : std::numeric_limits<double>::infinity();
        if (raised.substeps > _plan.substeps) guard_raises += 1;
        raised.substeps = std::max(raised.substeps, _plan.substeps);
        raised.force_cap = std::max(raised.force_cap, _plan.force_cap);
        _plan = raised;
    }
}

bool System::_advance(double h, bool do_interact, double force_cap) {
    ParticleArray& p = *pos;
    ParticleArray& v = *vel;
    ParticleArray& f_old = *F_old;
    const double h2 = h * h;
    const bool polygon_wall = is_poly_kind(vessel.kind) && vessel.poly.has_value();
    if (polygon_wall) pos_before_step = p;

    p.array() += v.array() * h + 0.5 * (f_old.array() / mass) * h2;

    bool capped = false;
    // The kinetic energy after the contacts' pass is the walls' pass's before.
    double kinetic = -1.0;
    if (do_interact && enable_collisions && _pair_code != 0) {
        kinetic = _contacts_then_forces(h, force_cap, capped);
    } else if (do_interact) {
        ParticleArray f_new = compute_forces();
        capped = _apply_cap(f_new, force_cap);
        v.array() += 0.5 * (f_old.array() + f_new.array()) / mass * h;
        // The buffer moves: F_old becomes a separate array without a copy or allocation.
        f_old = std::move(f_new);
        if (enable_collisions) {
            kinetic = _booked(
                ledger.contacts, [&] { handle_particle_collisions(p, v, radius, mass); },
                kinetic_energy());
        }
    } else {
        // The held forces stand in for the new ones.
        v.array() += 0.5 * (f_old.array() + f_old.array()) / mass * h;
    }
    WallKicks kicks;
    auto walls = [this, polygon_wall, &kicks](ParticleArray& p, ParticleArray& v) {
        if (is_rect_kind(vessel.kind)) {
            const auto& r = vessel.rect;
            reflect_rectangular_kernel(p, v, radius, r[0], r[1], r[2], r[3], &kicks);
        } else if (is_circle_kind(vessel.kind)) {
            const auto& c = vessel.circle;
            reflect_circular_kernel(p, v, radius, c[0], c[1], c[2], &kicks);
        } else if (polygon_wall) {
            reflect_polygonal_kernel(p, v, radius, *vessel.poly, &pos_before_step, &kicks);
        }
    };
    _booked(
        ledger.walls,
        [&] {
            if (thermal_walls) {
                thermal_wall_pass(p, v, temp, mass, thermal_rng, walls, &kicks);
            } else {
                walls(p, v);
            }
        },
        kinetic >= 0.0 ? kinetic : kinetic_energy());
    wall_book.impulse += mass * kicks.impulse;
    wall_book.hits += kicks.hits;
    return capped;
}

ParticleArray System::compute_forces() const {
    if (!pos.has_value()) return ParticleArray(0, 2);
    return compute_forces_kernel(*pos, potential_code(params.kind), params.k, params.epsilon,
                                 params.sigma, params.De, params.a, params.r0, params.rcut_lr,
                                 mass);
}

double System::pair_energy() const {
    if (!pos.has_value()) return 0.0;
    return pair_energy_kernel(*pos, potential_code(params.kind), params.k, params.epsilon,
                              params.sigma, params.De, params.a, params.r0, params.rcut_lr);
}

double System::kinetic_energy() const {
    if (!vel.has_value()) return 0.0;
    return 0.5 * mass * vel->squaredNorm();
}

std::vector<double> System::pairwise_distances_fast(int max_pairs, std::mt19937_64* rng) const {
    if (!pos.has_value() || pos->rows() < 2) return {};
    if (rng != nullptr) return pairwise_distances_kernel(*pos, max_pairs, *rng);
    // Only the sampling branch draws; a per-thread generator seeded once from entropy serves
    // every system without being part of any of them.
    thread_local std::mt19937_64 own = [] {
        std::random_device entropy;
        return std::mt19937_64((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
    }();
    return pairwise_distances_kernel(*pos, max_pairs, own);
}

}  // namespace statphys
