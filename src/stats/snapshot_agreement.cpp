#include "stats/snapshot_agreement.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <numeric>
#include <vector>

namespace statphys {

std::size_t snapshot_batches(std::size_t snapshots) {
    if (snapshots < MIN_SNAPSHOT_BATCHES) return 0;
    if (snapshots < 2 * MIN_SNAPSHOT_BATCHES) return snapshots;
    return std::clamp<std::size_t>(snapshots / 2, MIN_SNAPSHOT_BATCHES, MAX_SNAPSHOT_BATCHES);
}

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
    std::vector<std::size_t> sizes(snapshot_sizes.begin(), snapshot_sizes.end());
    if (std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}) != values.size() ||
        std::find(sizes.begin(), sizes.end(), std::size_t{0}) != sizes.end()) {
        sizes.assign(values.size(), 1);
    }
    SnapshotAgreement out;
    out.snapshots = sizes.size();
    out.values = values.size();
    out.batches = snapshot_batches(sizes.size());
    const std::size_t B = std::max<std::size_t>(out.batches, 1);
    // Cell `bins` holds the values outside every bin. A refresh judges several stores of a
    // hundred thousand values each, so the cells are counted in one flat table of integers,
    // with a multiplication where a division would cost several times as much.
    const std::size_t cells = bins + 1;
    const double inv = 1.0 / width;
    const double top = static_cast<double>(bins) * (1.0 + 1e-12);
    // tally[b·cells + k]: batch b, cell k.
    std::vector<std::uint32_t> tally(B * cells, 0);
    std::vector<double> batch_n(B, 0.0);
    std::size_t at = 0;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        // Batch b takes snapshots [S·b/B, S·(b+1)/B).
        const std::size_t b = s * B / sizes.size();
        std::uint32_t* row = tally.data() + b * cells;
        const double* v = values.data() + at;
        for (std::size_t i = 0; i < sizes[s]; ++i) {
            const double x = (v[i] - lo) * inv;
            std::size_t k = bins;
            if (x >= 0.0) {
                if (x < static_cast<double>(bins)) {
                    k = static_cast<std::size_t>(x);
                } else if (x <= top) {
                    k = bins - 1;  // the last bin is closed
                }
            }
            ++row[k];
        }
        batch_n[b] += static_cast<double>(sizes[s]);
        at += sizes[s];
    }
    std::vector<double> pooled(bins + 1, 0.0);
    for (std::size_t b = 0; b < B; ++b)
        for (std::size_t k = 0; k < cells; ++k) pooled[k] += tally[b * cells + k];

    // Every value lands in a cell; those outside the bins count against the law as well.
    const double n = static_cast<double>(values.size());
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
        out.agreement.noise_level = tv_noise_level(q, values.size(), law.total(), law.samples());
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
