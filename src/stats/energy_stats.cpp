#include "stats/energy_stats.h"

#include <algorithm>
#include <cmath>

namespace statphys {

double kinetic_temperature(const ParticleArray& vel, double mass) {
    const Eigen::Index n = vel.rows();
    if (n == 0) return 0.0;
    return 0.5 * mass * vel.squaredNorm() / static_cast<double>(n);
}

double maxwell_speed_pdf_2d(double v, double temp, double mass) {
    if (!(temp > 0.0) || v < 0.0) return 0.0;
    const double a = mass / temp;
    return a * v * std::exp(-0.5 * a * v * v);
}

double maxwell_speed_cdf_2d(double v, double temp, double mass) {
    if (v <= 0.0) return temp > 0.0 ? 0.0 : (v == 0.0 ? 1.0 : 0.0);
    if (!(temp > 0.0)) return 1.0;
    return -std::expm1(-0.5 * mass * v * v / temp);
}

namespace {

// The sum of squared residuals with T₀ chosen best for the given τ: for fixed τ the law is
// linear in T₀, so T₀ = Σ T f / Σ f² with f = 1/(1 + t/τ)², and what is left is
// Σ T² − (Σ T f)² / Σ f².
struct Profile {
    double residual;
    double T0;
};

Profile profile(std::span<const double> t, std::span<const double> T, double t0, double tau) {
    double tf = 0.0, ff = 0.0, tt = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const double s = 1.0 + (t[i] - t0) / tau;
        const double f = 1.0 / (s * s);
        tf += T[i] * f;
        ff += f * f;
        tt += T[i] * T[i];
    }
    return {tt - tf * tf / ff, tf / ff};
}

}  // namespace

HaffFit fit_haff(std::span<const double> t, std::span<const double> T) {
    HaffFit fit;
    const std::size_t n = std::min(t.size(), T.size());
    if (n < HAFF_MIN_POINTS) return fit;
    t = t.first(n);
    T = T.first(n);
    fit.t0 = t.front();
    fit.status = HaffFit::Status::not_cooling;
    const double span = t.back() - t.front();
    if (!(span > 0.0)) return fit;

    // The straight-line trend must fall, or there is no cooling to describe.
    double mt = 0.0, mT = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        mt += t[i];
        mT += T[i];
    }
    mt /= static_cast<double>(n);
    mT /= static_cast<double>(n);
    double stT = 0.0;
    for (std::size_t i = 0; i < n; ++i) stT += (t[i] - mt) * (T[i] - mT);
    if (!(stT < 0.0)) return fit;

    // τ between 10⁻⁴ and 10⁴ spans of the data, searched on a logarithmic grid and then
    // narrowed by golden sections around the best grid point.
    const double lo = std::log(span * 1e-4);
    const double hi = std::log(span * 1e4);
    constexpr int GRID = 80;
    auto residual = [&](double log_tau) {
        return profile(t, T, fit.t0, std::exp(log_tau)).residual;
    };
    int best = 0;
    double best_r = residual(lo);
    for (int k = 1; k <= GRID; ++k) {
        const double r = residual(lo + (hi - lo) * k / GRID);
        if (r < best_r) {
            best_r = r;
            best = k;
        }
    }
    // A best fit at the slow end cannot be told from a level temperature.
    if (best == GRID) return fit;
    double a = lo + (hi - lo) * std::max(best - 1, 0) / GRID;
    double b = lo + (hi - lo) * std::min(best + 1, GRID) / GRID;
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double c = b - g * (b - a), d = a + g * (b - a);
    double rc = residual(c), rd = residual(d);
    // 10⁻⁷ in ln τ is a relative precision of τ far below what any data can give.
    for (int it = 0; it < 100 && b - a > 1e-7; ++it) {
        if (rc < rd) {
            b = d;
            d = c;
            rd = rc;
            c = b - g * (b - a);
            rc = residual(c);
        } else {
            a = c;
            c = d;
            rc = rd;
            d = a + g * (b - a);
            rd = residual(d);
        }
    }
    fit.tau = std::exp(0.5 * (a + b));
    fit.T0 = profile(t, T, fit.t0, fit.tau).T0;
    if (!(fit.T0 > 0.0) || !std::isfinite(fit.tau)) return fit;
    fit.status = HaffFit::Status::fitted;
    return fit;
}

}  // namespace statphys
