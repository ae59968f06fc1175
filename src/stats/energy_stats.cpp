#include "stats/energy_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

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
    const double log_tau = 0.5 * (a + b);
    fit.tau = std::exp(log_tau);
    const Profile best_fit = profile(t, T, fit.t0, fit.tau);
    fit.T0 = best_fit.T0;
    if (!(fit.T0 > 0.0) || !std::isfinite(fit.tau)) return fit;

    // The error of ln τ, by the sandwich rule, which holds when the scatter is larger where T
    // is (a kinetic temperature scatters in proportion to itself): var = Σ (J r)² / (Σ J²)²,
    // J the law's change with ln τ at each point (T₀ taken best at each τ, so its own error is
    // accounted for) and r the residuals. The step of 1 % in τ is far inside the widths any
    // data give, and far above the search's own precision.
    constexpr double H = 0.01;
    const double tau_up = std::exp(log_tau + H);
    const double tau_down = std::exp(log_tau - H);
    const double T0_up = profile(t, T, fit.t0, tau_up).T0;
    const double T0_down = profile(t, T, fit.t0, tau_down).T0;
    const auto law = [&](double T0_at, double tau_at, double ti) {
        const double s = 1.0 + (ti - fit.t0) / tau_at;
        return T0_at / (s * s);
    };
    // At each point: the law's shape (for T₀ = 1), its pull (its change with ln τ at the
    // fitted T₀), j (the same with T₀ taken best at each τ), and the law itself.
    std::vector<double> shape(n), pull(n), j(n), model(n);
    double saa = 0.0, sab = 0.0, sbb = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        shape[i] = law(1.0, fit.tau, t[i]);
        pull[i] = (law(fit.T0, tau_up, t[i]) - law(fit.T0, tau_down, t[i])) / (2.0 * H);
        j[i] = (law(T0_up, tau_up, t[i]) - law(T0_down, tau_down, t[i])) / (2.0 * H);
        model[i] = law(fit.T0, fit.tau, t[i]);
        saa += shape[i] * shape[i];
        sab += shape[i] * pull[i];
        sbb += pull[i] * pull[i];
    }
    // A point's own pull on the fit (its leverage h, in the law linearised in T₀ and ln τ)
    // makes its residual smaller than its scatter by a factor √(1 − h): the points at the
    // top of the fall, few and strongly weighted, would otherwise understate the error.
    const double det = saa * sbb - sab * sab;
    if (!(det > 0.0)) return fit;
    std::vector<double> r(n), raw(n);
    double jj = 0.0, uu = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double h =
            (sbb * shape[i] * shape[i] - 2.0 * sab * shape[i] * pull[i] + saa * pull[i] * pull[i]) /
            det;
        raw[i] = T[i] - model[i];
        r[i] = raw[i] / std::sqrt(std::max(1.0 - h, 0.05));
        jj += j[i] * j[i];
        uu += j[i] * j[i] * r[i] * r[i];
    }
    if (!(jj > 0.0)) return fit;

    // The scatter lies in the points themselves (a kinetic temperature that trades with a pair
    // energy), or in their steps: a gas that only loses energy, at contacts that come by
    // chance, falls by a sum of independent steps, and a slow spell shifts the whole fall after
    // it. The steps of the residuals tell which: points scattered alone give steps that undo
    // one another (lag-one correlation near −1/2), a sum of chance steps gives steps that do
    // not. For the second, ln τ = Σ w_i T_i with w = J / Σ J², and a step e_k at t_k moves
    // every later point, by less as the gas cools on: a gas knocked colder cools slower
    // (dδ/dt = −(3/2)·a·√T·δ), so the step is (T_i/T_k)^(3/2) of itself at t_i. Its weight is
    // W_k = Σ_{i ≥ k} w_i (T_i/T_k)^(3/2).
    double ee = 0.0, ee1 = 0.0;
    for (std::size_t k = 1; k < n; ++k) {
        const double e = raw[k] - raw[k - 1];
        ee += e * e;
        if (k > 1) ee1 += e * (raw[k - 1] - raw[k - 2]);
    }
    const bool scattered_points = ee > 0.0 && ee1 / ee < -0.25;
    double var_log_tau = 0.0;
    if (scattered_points) {
        // Points that follow one another closely still carry fewer independent points than
        // there are, by the residuals' integrated correlation 1 + 2 Σ ρ_k, summed while the
        // correlations stay positive.
        double r0sq = 0.0;
        for (double v : r) r0sq += v * v;
        double spread_factor = 1.0;
        for (std::size_t k = 1; k < n / 2 && r0sq > 0.0; ++k) {
            double c = 0.0;
            for (std::size_t i = k; i < n; ++i) c += r[i] * r[i - k];
            if (!(c > 0.0)) break;
            spread_factor += 2.0 * c / r0sq;
        }
        var_log_tau = uu / (jj * jj) * spread_factor;
    } else {
        double S = 0.0;
        for (std::size_t k = n - 1; k > 0; --k) {
            const double m = std::pow(model[k], 1.5);
            S += j[k] / jj * m;
            const double W = S / m;
            const double e = raw[k] - raw[k - 1];
            var_log_tau += W * W * e * e;
        }
    }
    fit.tau_error = fit.tau * std::sqrt(var_log_tau);
    fit.status = HaffFit::Status::fitted;
    return fit;
}

}  // namespace statphys
