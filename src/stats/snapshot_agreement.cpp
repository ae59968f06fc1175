#include "stats/snapshot_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

namespace statphys {

Judgement judge(const SnapshotAgreement& a) {
    Judgement j;
    const Agreement& g = a.agreement;
    j.levels = g.noise_level > 0.0 ? g.tv / g.noise_level : 0.0;
    if (!a.from_snapshots()) {
        j.verdict = Verdict::TooFewSnapshots;
    } else if (g.noise_level > 0.0 ? j.levels <= DIFFERS_NOISE_LEVELS : g.tv <= 0.0) {
        j.verdict = Verdict::Consistent;
    } else {
        j.verdict = Verdict::Differs;
    }
    return j;
}

std::optional<SnapshotAgreement> snapshot_agreement(std::span<const double> values,
                                                    std::span<const std::size_t> snapshot_sizes,
                                                    const BinnedLaw& law, double lo, double width,
                                                    std::size_t bins) {
    if (values.empty() || bins == 0 || law.empty() || !(width > 0.0) || !std::isfinite(width) ||
        !std::isfinite(lo)) {
        return std::nullopt;
    }
    return snapshot_agreement(count_in_batches(values, snapshot_sizes, lo, 1.0 / width, bins),
                              law, lo, width);
}

std::optional<SnapshotAgreement> snapshot_agreement(const BatchCounts& counts,
                                                    const BinnedLaw& law, double lo,
                                                    double width) {
    const std::size_t bins = counts.bins;
    if (counts.values == 0 || bins == 0 || law.empty() || !(width > 0.0) ||
        !std::isfinite(width) || !std::isfinite(lo) || counts.rows() == 0 ||
        counts.tally.size() != counts.rows() * counts.cells()) {
        return std::nullopt;
    }
    SnapshotAgreement out;
    out.snapshots = counts.snapshots;
    out.values = counts.values;
    out.batches = counts.batches;
    const std::size_t B = counts.rows();
    const std::size_t cells = counts.cells();
    const std::vector<std::uint32_t>& tally = counts.tally;
    const std::vector<double>& batch_n = counts.batch_n;
    const std::vector<double> pooled = counts.pooled();

    // Every value lands in a cell; those outside the bins count against the law as well.
    const double n = static_cast<double>(counts.values);
    const std::vector<double> q = bin_masses(law, lo, width, bins);
    double diff = 0.0, inside = 0.0;
    for (std::size_t k = 0; k < bins; ++k) {
        diff += std::abs(pooled[k] / n - q[k]);
        inside += q[k];
    }
    const double q_out = std::max(0.0, law.total() - inside);
    diff += std::abs(pooled[bins] / n - q_out);
    out.agreement.tv = 0.5 * diff;

    if (!out.from_snapshots()) {
        out.agreement.noise_level = tv_noise_level(q, counts.values, law.total(), law.samples());
        return out;
    }
    // The pooled fraction is the batches' fractions weighted by their sizes, w_b = n_b / n,
    // so its variance is Σ_b Σ_b' w_b w_b' cov(p_bk, p_b'k). Batches of a gas in motion are
    // not independent of their neighbours: a sample later (STEPS_PER_SAMPLE steps) the gas
    // has moved a small part of the vessel, and in a rectangle the bins' scatter keeps a
    // correlation of about 0.5, 0.3 and 0.2 one, two and three snapshots apart; the stores of
    // separations at N = 100 hold 20 snapshots, batches of two. Counting each batch only with
    // itself then promised too small a level (TV/level 1.4–2.4 in the medians of those
    // stores). So the covariance of batches up to SNAPSHOT_BATCH_LAGS apart is counted too,
    // each lag while its covariance, pooled over the bins (one bin's alone is too ragged),
    // stays positive. Deviations from the pooled fraction rather than from the unknown mean
    // shrink every product by about the variance sought, so the sum over lags |t| ≤ m,
    // Σ_b w_b w_{b+t} d_bk d_{b+t,k}, has the expectation (B − m)(B − m − 1) / B² times that
    // variance; for m = 0 this is the usual B/(B − 1) of batch means. The square root falls
    // short of σ on average by the factor c₄ ≈ 1 − 1/4B' − 7/32B'², B' = B − m, undone here.
    std::vector<std::vector<double>> d(B, std::vector<double>(bins + 1, 0.0));
    std::vector<double> w(B, 0.0);
    std::vector<double> own(bins + 1, 0.0);  // Σ_b w_b² d_bk²
    double pooled_own = 0.0;
    for (std::size_t b = 0; b < B; ++b) {
        if (batch_n[b] <= 0.0) continue;
        w[b] = batch_n[b] / n;
        for (std::size_t k = 0; k <= bins; ++k) {
            d[b][k] = tally[b * cells + k] / batch_n[b] - pooled[k] / n;
            own[k] += w[b] * w[b] * d[b][k] * d[b][k];
        }
    }
    for (const double o : own) pooled_own += o;
    double inflation = 1.0;  // (Γ_0 + 2 Σ_{t ≤ m} Γ_t) / Γ_0, Γ pooled over the bins
    std::size_t lags = 0;    // m
    for (std::size_t t = 1; t <= SNAPSHOT_BATCH_LAGS && pooled_own > 0.0; ++t) {
        double cross = 0.0;
        for (std::size_t b = 0; b + t < B; ++b)
            for (std::size_t k = 0; k <= bins; ++k) cross += w[b] * w[b + t] * d[b][k] * d[b + t][k];
        if (!(cross > 0.0)) break;
        inflation += 2.0 * cross / pooled_own;
        lags = t;
    }
    const double Bd = static_cast<double>(B);
    const double Bm = Bd - static_cast<double>(lags);
    const double scale = inflation * Bd * Bd / (Bm * (Bm - 1.0));
    const double c4 = 1.0 - 1.0 / (4.0 * Bm) - 7.0 / (32.0 * Bm * Bm);
    const double law_n = static_cast<double>(law.samples());
    double level = 0.0;
    for (std::size_t k = 0; k <= bins; ++k) {
        double sd = std::sqrt(own[k] * scale) / c4;
        // A law counted from random values scatters on its own, independently of the data.
        if (law_n > 0.0) {
            const double qk = k < bins ? q[k] : q_out;
            sd = std::sqrt(sd * sd + qk * (1.0 - qk) / law_n);
        }
        level += std::sqrt(2.0 / std::numbers::pi) * sd;
    }
    out.agreement.noise_level = 0.5 * level;
    return out;
}

std::optional<SnapshotAgreement> snapshot_agreement(std::span<const double> values,
                                                    std::span<const std::size_t> snapshot_sizes,
                                                    const BinnedLaw& law,
                                                    const DensityHistogram& hist) {
    return snapshot_agreement(values, snapshot_sizes, law, hist.lo, hist.width,
                              hist.heights.size());
}

}  // namespace statphys
