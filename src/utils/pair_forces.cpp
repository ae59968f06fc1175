// compute_forces_kernel: the cutoff and parameters of each kind, the one-value pair loop, and
// the choice between it and the packed loops. The loop visits pairs (i, j), j > i, in
// ascending order and follows the rule of pair_rule.h exactly; the packed paths must give its
// bits.
#include <algorithm>

#include "utils/kernels.h"
#include "utils/pair_forces_packed.h"
#include "utils/pair_rule.h"

namespace statphys {

namespace {

using namespace detail;

template <int Kind>
void pair_forces_scalar(const double* xs, const double* ys, Eigen::Index n, Eigen::Index xstride,
                        double* fx, double* fy, Eigen::Index fstride, const ForceParams& p) {
    for (Eigen::Index i = 0; i < n; ++i) {
        const double xi = xs[i * xstride], yi = ys[i * xstride];
        // One pair: adds the term to row j and hands it back; false beyond the cutoff.
        const auto pair = [&](Eigen::Index j, double& gx, double& gy) {
            const double dx = xs[j * xstride] - xi;
            const double dy = ys[j * xstride] - yi;
            double scale;
            if (!pair_scale<Kind>(dx * dx + dy * dy, p, scale)) return false;
            gx = scale * dx;
            gy = scale * dy;
            fx[j * fstride] += gx;
            fy[j * fstride] += gy;
            return true;
        };
        Eigen::Index grouped;  // partners (by position) or near partners (by rank) in groups
        if constexpr (SUM_BY_RANK<Kind>) {
            Eigen::Index near = 0;
            for (Eigen::Index j = i + 1; j < n; ++j) {
                const double dx = xs[j * xstride] - xi, dy = ys[j * xstride] - yi;
                near += !(dx * dx + dy * dy > p.rcut2);
            }
            grouped = near - near % 4;
        } else {
            grouped = (n - 1 - i) - (n - 1 - i) % 4;
        }
        double sx[4] = {0.0, 0.0, 0.0, 0.0}, sy[4] = {0.0, 0.0, 0.0, 0.0};
        Eigen::Index j = i + 1;
        for (Eigen::Index c = 0; c < grouped; ++j) {
            double gx, gy;
            const bool near = pair(j, gx, gy);
            if (near) {
                sx[c % 4] += gx;
                sy[c % 4] += gy;
            }
            if (near || !SUM_BY_RANK<Kind>) ++c;
        }
        double fxi = fx[i * fstride] - ((sx[0] + sx[1]) + (sx[2] + sx[3]));
        double fyi = fy[i * fstride] - ((sy[0] + sy[1]) + (sy[2] + sy[3]));
        for (; j < n; ++j) {
            double gx, gy;
            if (!pair(j, gx, gy)) continue;
            fxi -= gx;
            fyi -= gy;
        }
        fx[i * fstride] = fxi;
        fy[i * fstride] = fyi;
    }
}

template <int Kind>
void accumulate_pair_forces(const ParticleArray& pos, ParticleArray& F, const ForceParams& p) {
    const Eigen::Index n = pos.rows();
    if (n <= PACKED_MAX_N && packed_paths_on()) {
        // Spare entries, set to zero: whole vectors are read past a row's last partner.
        alignas(64) double xs[PACKED_MAX_N + PACKED_SPARE], ys[PACKED_MAX_N + PACKED_SPARE],
            fx[PACKED_MAX_N + PACKED_SPARE], fy[PACKED_MAX_N + PACKED_SPARE];
        for (Eigen::Index i = 0; i < n; ++i) {
            xs[i] = pos(i, 0);
            ys[i] = pos(i, 1);
        }
        std::fill(xs + n, xs + n + PACKED_SPARE, 0.0);
        std::fill(ys + n, ys + n + PACKED_SPARE, 0.0);
        std::fill(fx, fx + n + PACKED_SPARE, 0.0);
        std::fill(fy, fy + n + PACKED_SPARE, 0.0);
        pair_forces_packed(Kind, xs, ys, n, fx, fy, p);
        for (Eigen::Index i = 0; i < n; ++i) {
            F(i, 0) = fx[i];
            F(i, 1) = fy[i];
        }
        return;
    }
    pair_forces_scalar<Kind>(pos.data(), pos.data() + 1, n, 2, F.data(), F.data() + 1, 2, p);
}

}  // namespace

ParticleArray compute_forces_kernel(const ParticleArray& pos, int params_kind, double k,
                                    double epsilon, double sigma, double De, double a, double r0,
                                    double rcut_lr, double /*mass*/) {
    const Eigen::Index n = pos.rows();
    ParticleArray F = ParticleArray::Zero(n, 2);
    ForceParams p;
    // No interaction: every pair's magnitude is 0, so the zeros are the answer.
    if (!make_force_params(params_kind, k, epsilon, sigma, De, a, r0, rcut_lr, p)) return F;
    if (n < 2) return F;
    switch (params_kind) {
        case 1:
            accumulate_pair_forces<1>(pos, F, p);
            break;
        case 2:
            accumulate_pair_forces<2>(pos, F, p);
            break;
        case 3:
            accumulate_pair_forces<3>(pos, F, p);
            break;
        default:
            accumulate_pair_forces<4>(pos, F, p);
            break;
    }
    return F;
}

}  // namespace statphys
