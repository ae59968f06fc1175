#include "stats/pair_correlation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "stats/snapshot_agreement.h"

namespace statphys {
namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

bool counts_usable(const BatchCounts& c) {
    return c.values > 0 && c.bins > 0 && c.rows() > 0 && c.tally.size() == c.rows() * c.cells();
}

// The variance of the pooled fraction of each cell (the bins and the cell outside them), from
// the batches' scatter with the covariance of neighbouring batches counted while it is
// positive: the estimate the readouts' noise level is made of (stats/snapshot_agreement.cpp
// explains the factors).
std::vector<double> pooled_fraction_variance(const BatchCounts& c) {
    const std::size_t B = c.rows();
    const std::size_t cells = c.cells();
    const double n = static_cast<double>(c.values);
    const std::vector<double> pooled = c.pooled();
    std::vector<std::vector<double>> d(B, std::vector<double>(cells, 0.0));
    std::vector<double> w(B, 0.0);
    std::vector<double> own(cells, 0.0);
    double pooled_own = 0.0;
    for (std::size_t b = 0; b < B; ++b) {
        if (c.batch_n[b] <= 0.0) continue;
        w[b] = c.batch_n[b] / n;
        for (std::size_t k = 0; k < cells; ++k) {
            d[b][k] = c.tally[b * cells + k] / c.batch_n[b] - pooled[k] / n;
            own[k] += w[b] * w[b] * d[b][k] * d[b][k];
        }
    }
    for (const double o : own) pooled_own += o;
    double inflation = 1.0;
    std::size_t lags = 0;
    for (std::size_t t = 1; t <= SNAPSHOT_BATCH_LAGS && pooled_own > 0.0; ++t) {
        double cross = 0.0;
        for (std::size_t b = 0; b + t < B; ++b)
            for (std::size_t k = 0; k < cells; ++k) cross += w[b] * w[b + t] * d[b][k] * d[b + t][k];
        if (!(cross > 0.0)) break;
        inflation += 2.0 * cross / pooled_own;
        lags = t;
    }
    const double Bd = static_cast<double>(B);
    const double Bm = Bd - static_cast<double>(lags);
    const double scale = Bm > 1.0 ? inflation * Bd * Bd / (Bm * (Bm - 1.0)) : 0.0;
    for (double& o : own) o *= scale;
    return own;
}

}  // namespace

bool PairCorrelation::kept(std::size_t k) const { return k < g.size() && std::isfinite(g[k]); }

std::optional<PairCorrelation> pair_correlation(const BatchCounts& counts, const BinnedLaw& law,
                                                double lo, double width) {
    if (!counts_usable(counts) || law.empty() || !(width > 0.0) || !std::isfinite(width) ||
        !std::isfinite(lo)) {
        return std::nullopt;
    }
    const std::size_t bins = counts.bins;
    const double n = static_cast<double>(counts.values);
    const std::vector<double> q = bin_masses(law, lo, width, bins);
    const std::vector<double> pooled = counts.pooled();
    const bool batched = counts.batches > 0;
    const std::vector<double> var = batched ? pooled_fraction_variance(counts) : std::vector<double>{};
    const double law_n = static_cast<double>(law.samples());
    // The mean mass of a bin over the law's support, so that a narrow histogram of a wide
    // vessel is not all left out.
    const double support_bins = std::max(1.0, (law.hi() - law.lo()) / width);
    const double floor_mass = PAIR_CORRELATION_MIN_LAW_SHARE * law.total() / support_bins;

    PairCorrelation out;
    out.lo = lo;
    out.width = width;
    out.snapshots = counts.snapshots;
    out.batches = counts.batches;
    out.g.assign(bins, NaN);
    out.error.assign(bins, NaN);
    for (std::size_t k = 0; k < bins; ++k) {
        if (!(q[k] > floor_mass)) continue;
        const double h = pooled[k] / n;
        const double g = h / q[k];
        // Without batches the pairs are counted as if independent: a lower bound.
        double var_h = batched ? var[k] : h * (1.0 - h) / n;
        // A law counted from random pairs scatters on its own.
        double var_g = var_h / (q[k] * q[k]);
        if (law_n > 0.0) var_g += g * g * (1.0 - q[k]) / (q[k] * law_n);
        out.g[k] = g;
        out.error[k] = std::sqrt(std::max(0.0, var_g));
    }
    return out;
}

std::optional<FirstShell> first_shell(const PairCorrelation& gr, const BatchCounts& counts,
                                      int particles) {
    const std::size_t bins = gr.bins();
    if (particles < 2 || bins == 0 || !counts_usable(counts) || counts.bins != bins) {
        return std::nullopt;
    }
    // A bin above 1 beyond its noise; a zero error (every batch alike) needs g itself above 1.
    const auto stands_out = [&](std::size_t k) {
        return gr.kept(k) && gr.g[k] - 1.0 > PAIR_CORRELATION_PEAK_ERRORS * gr.error[k] &&
               gr.g[k] > 1.0;
    };
    std::size_t start = 0;
    while (start < bins && !stands_out(start)) ++start;
    if (start == bins) return std::nullopt;
    // The peak: the highest bin while g stays above 1.
    std::size_t peak = start;
    std::size_t k = start;
    for (; k < bins && gr.kept(k) && gr.g[k] > 1.0; ++k)
        if (gr.g[k] > gr.g[peak]) peak = k;

    FirstShell shell;
    shell.g_peak = gr.g[peak];
    shell.peak = gr.center(peak);
    shell.peak_error = 0.5 * gr.width;
    // A parabola through the peak and its neighbours places it between bin centres.
    if (peak > 0 && gr.kept(peak - 1) && gr.kept(peak + 1)) {
        const double a = gr.g[peak - 1], b = gr.g[peak], c = gr.g[peak + 1];
        const double curve = a - 2.0 * b + c;
        if (curve < 0.0) shell.peak += std::clamp(0.5 * (a - c) / curve, -0.5, 0.5) * gr.width;
    }

    // The first minimum: g must come back below 1; the lowest bin from there until g stands
    // out above 1 again (the next shell) or the bins end.
    while (k < bins && !(gr.kept(k) && gr.g[k] < 1.0)) ++k;
    if (k == bins) return shell;
    std::size_t low = k;
    for (; k < bins && !stands_out(k); ++k)
        if (gr.kept(k) && gr.g[k] < gr.g[low]) low = k;
    // A flat bottom (a crystal's empty gap between shells) has its minimum in its middle.
    std::size_t flat_end = low;
    while (flat_end + 1 < bins && gr.kept(flat_end + 1) && gr.g[flat_end + 1] == gr.g[low])
        ++flat_end;
    low = (low + flat_end) / 2;
    const double r_min = gr.center(low);
    shell.minimum = r_min;

    // Pairs closer than the minimum's centre: the bins below it and half of its own.
    const std::size_t cells = counts.cells();
    const auto fraction_below = [&](const std::uint32_t* row, double total) {
        double below = 0.5 * row[low];
        for (std::size_t j = 0; j < low; ++j) below += row[j];
        return total > 0.0 ? below / total : 0.0;
    };
    const double scale = static_cast<double>(particles - 1);
    const std::vector<double> pooled = counts.pooled();
    std::vector<std::uint32_t> pooled_row(cells);
    for (std::size_t j = 0; j < cells; ++j) pooled_row[j] = static_cast<std::uint32_t>(pooled[j]);
    shell.neighbours = scale * fraction_below(pooled_row.data(), static_cast<double>(counts.values));
    if (counts.batches > 1) {
        // The batches' scatter of that fraction: batch means, as independent batches.
        const std::size_t B = counts.rows();
        double mean = 0.0, sq = 0.0;
        std::vector<double> f(B);
        for (std::size_t b = 0; b < B; ++b) {
            f[b] = fraction_below(counts.tally.data() + b * cells, counts.batch_n[b]);
            mean += f[b];
        }
        mean /= static_cast<double>(B);
        for (const double x : f) sq += (x - mean) * (x - mean);
        shell.neighbours_error =
            scale * std::sqrt(sq / (static_cast<double>(B) * static_cast<double>(B - 1)));
    }
    return shell;
}

}  // namespace statphys
