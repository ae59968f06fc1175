// The pair energy that the forces of compute_forces_kernel conserve. The forces stop at the
// cutoff, so each kind's energy is taken less its value there (no jump when a pair leaves);
// below the shortest distance rmin the force is evaluated at rmin along the true offset, a
// linear spring f(rmin)·r/rmin, whose energy is joined on at rmin.
#include <cmath>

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

}  // namespace statphys
