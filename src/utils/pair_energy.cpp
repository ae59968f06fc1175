// The pair energy that the forces of compute_forces_kernel conserve. The forces stop at the
// cutoff, so each kind's energy is taken less its value there (no jump when a pair leaves);
// below the shortest distance rmin the force is evaluated at rmin along the true offset, a
// linear spring f(rmin)·r/rmin, whose energy is joined on at rmin.
#include <cmath>
#include <vector>

#include "utils/kernels.h"
#include "utils/pair_rule.h"

namespace statphys {

namespace {

using namespace detail;

template <int Kind>
double energy_at_cut(const ForceParams& p) {
    if (!(p.rcut2 < 1e20)) return 0.0;
    const double rc = std::max(std::sqrt(p.rcut2), p.rmin);
    return potential<Kind>(rc, 1.0 / rc, p);
}

template <int Kind>
PairValue one_pair(double r, const ForceParams& p, double at_cut) {
    if (r * r > p.rcut2) return {0.0, 0.0};
    if (r >= p.rmin) {
        const double inv = 1.0 / r;
        return {potential<Kind>(r, inv, p) - at_cut, magnitude<Kind>(r, inv, p)};
    }
    const double inv = 1.0 / p.rmin;
    const double f = magnitude<Kind>(p.rmin, inv, p);
    const double spring = f * inv;
    return {potential<Kind>(p.rmin, inv, p) - at_cut + 0.5 * spring * (p.rmin * p.rmin - r * r),
            spring * r};
}

template <int Kind>
double configuration_energy(const ParticleArray& pos, const ForceParams& p) {
    const double at_cut = energy_at_cut<Kind>(p);
    double sum = 0.0;
    const Eigen::Index n = pos.rows();
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = i + 1; j < n; ++j) {
            const double dx = pos(j, 0) - pos(i, 0), dy = pos(j, 1) - pos(i, 1);
            const double r2 = dx * dx + dy * dy;
            if (r2 > p.rcut2) continue;
            sum += one_pair<Kind>(std::sqrt(r2), p, at_cut).energy;
        }
    }
    return sum;
}

// The rows that differ between `before` and `after`, flagged and listed, in buffers kept per
// thread: the contacts' pass asks after every part of a step, mostly to hear that few moved.
thread_local std::vector<char> g_moved;
thread_local std::vector<Eigen::Index> g_rows;

// Returns how many moved.
std::size_t flag_moved(const ParticleArray& before, const ParticleArray& after) {
    const Eigen::Index n = after.rows();
    g_moved.assign(static_cast<std::size_t>(n), 0);
    g_rows.clear();
    for (Eigen::Index i = 0; i < n; ++i) {
        if (before(i, 0) != after(i, 0) || before(i, 1) != after(i, 1)) {
            g_moved[static_cast<std::size_t>(i)] = 1;
            g_rows.push_back(i);
        }
    }
    return g_rows.size();
}

// The forces of `force` (at `before`) moved on to `after`: each pair with a moved member takes
// its old force out of both rows and its new one in.
template <int Kind>
void moved_forces(const ParticleArray& before, const ParticleArray& after, ParticleArray& force,
                  const ForceParams& p, const std::vector<char>& moved,
                  const std::vector<Eigen::Index>& rows) {
    const double at_cut = energy_at_cut<Kind>(p);
    const Eigen::Index n = after.rows();
    // Adds sign × the force of the pair (i, j) at `pos` to both rows.
    const auto add = [&](const ParticleArray& pos, Eigen::Index i, Eigen::Index j, double sign) {
        const double dx = pos(i, 0) - pos(j, 0), dy = pos(i, 1) - pos(j, 1);
        const double r2 = dx * dx + dy * dy;
        if (r2 > p.rcut2 || r2 == 0.0) return;
        const double r = std::sqrt(r2);
        const double f = sign * one_pair<Kind>(r, p, at_cut).force / r;
        force(i, 0) += f * dx;
        force(i, 1) += f * dy;
        force(j, 0) -= f * dx;
        force(j, 1) -= f * dy;
    };
    for (const Eigen::Index i : rows) {
        for (Eigen::Index j = 0; j < n; ++j) {
            if (j == i || (moved[static_cast<std::size_t>(j)] && j < i)) continue;
            add(before, i, j, -1.0);
            add(after, i, j, 1.0);
        }
    }
}

}  // namespace

PairValue pair_value(int params_kind, double k, double epsilon, double sigma, double De, double a,
                     double r0, double rcut_lr, double r) {
    ForceParams p;
    if (!make_force_params(params_kind, k, epsilon, sigma, De, a, r0, rcut_lr, p)) return {};
    switch (params_kind) {
        case 1:
            return one_pair<1>(r, p, energy_at_cut<1>(p));
        case 2:
            return one_pair<2>(r, p, energy_at_cut<2>(p));
        case 3:
            return one_pair<3>(r, p, energy_at_cut<3>(p));
        default:
            return one_pair<4>(r, p, energy_at_cut<4>(p));
    }
}

double pair_energy_kernel(const ParticleArray& pos, int params_kind, double k, double epsilon,
                          double sigma, double De, double a, double r0, double rcut_lr) {
    ForceParams p;
    if (!make_force_params(params_kind, k, epsilon, sigma, De, a, r0, rcut_lr, p)) return 0.0;
    switch (params_kind) {
        case 1:
            return configuration_energy<1>(pos, p);
        case 2:
            return configuration_energy<2>(pos, p);
        case 3:
            return configuration_energy<3>(pos, p);
        default:
            return configuration_energy<4>(pos, p);
    }
}

void moved_forces_kernel(const ParticleArray& before, const ParticleArray& after,
                         ParticleArray& force, int params_kind, double k, double epsilon,
                         double sigma, double De, double a, double r0, double rcut_lr) {
    ForceParams p;
    if (before.rows() != after.rows() || force.rows() != after.rows()) return;
    if (!make_force_params(params_kind, k, epsilon, sigma, De, a, r0, rcut_lr, p)) return;
    // Pair by pair costs two evaluations for each pair with a moved row; past a quarter of
    // the rows moved the packed routine over every pair once is cheaper.
    const std::size_t moved = flag_moved(before, after);
    if (moved == 0) return;
    if (4 * moved > static_cast<std::size_t>(after.rows())) {
        force =
            compute_forces_kernel(after, params_kind, k, epsilon, sigma, De, a, r0, rcut_lr, 1.0);
        return;
    }
    switch (params_kind) {
        case 1:
            return moved_forces<1>(before, after, force, p, g_moved, g_rows);
        case 2:
            return moved_forces<2>(before, after, force, p, g_moved, g_rows);
        case 3:
            return moved_forces<3>(before, after, force, p, g_moved, g_rows);
        default:
            return moved_forces<4>(before, after, force, p, g_moved, g_rows);
    }
}

}  // namespace statphys
