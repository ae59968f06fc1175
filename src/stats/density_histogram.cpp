#include "stats/density_histogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace statphys {

std::optional<ValueRange> value_range(std::span<const double> values) {
    // Four running minima and maxima keep the scan from waiting on one chain of comparisons.
    constexpr double BIG = std::numeric_limits<double>::max();
    std::array<double, 4> lows{BIG, BIG, BIG, BIG}, highs{-BIG, -BIG, -BIG, -BIG};
    std::array<std::size_t, 4> counted{};
    const std::size_t size = values.size();
    std::size_t k = 0;
    for (; k + 4 <= size; k += 4) {
        for (std::size_t t = 0; t < 4; ++t) {
            const double v = values[k + t];
            const bool ok = std::abs(v) <= BIG;  // false for ±inf and NaN
            lows[t] = ok && v < lows[t] ? v : lows[t];
            highs[t] = ok && v > highs[t] ? v : highs[t];
            counted[t] += ok;
        }
    }
    for (; k < size; ++k) {
        const double v = values[k];
        const bool ok = std::abs(v) <= BIG;
        lows[0] = ok && v < lows[0] ? v : lows[0];
        highs[0] = ok && v > highs[0] ? v : highs[0];
        counted[0] += ok;
    }
    const ValueRange r{std::min(std::min(lows[0], lows[1]), std::min(lows[2], lows[3])),
                       std::max(std::max(highs[0], highs[1]), std::max(highs[2], highs[3])),
                       counted[0] + counted[1] + counted[2] + counted[3]};
    if (r.finite == 0) return std::nullopt;
    return r;
}

ValueRange joined(const ValueRange& a, const ValueRange& b) {
    if (a.finite == 0) return b;
    if (b.finite == 0) return a;
    return {std::min(a.lo, b.lo), std::max(a.hi, b.hi), a.finite + b.finite};
}

DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover,
                                   const BinningHints& hints) {
    DensityHistogram h;
    if (bins <= 0) return h;
    std::optional<ValueRange> r = hints.range ? hints.range : value_range(values);
    if (!r || r->finite == 0) return h;
    if (cover && std::isfinite(cover->first) && std::isfinite(cover->second) &&
        cover->first <= cover->second) {
        r->lo = std::min(r->lo, cover->first);
        r->hi = std::max(r->hi, cover->second);
    }
    const double n = static_cast<double>(r->finite);
    std::size_t nbins = static_cast<std::size_t>(bins);
    double scale = 0.0;
    if (r->lo == r->hi) {
        // A zero-width range has no bins to spread over; one unit-wide bar still shows the value.
        h.lo = r->lo - 0.5;
        h.width = 1.0;
        nbins = 1;
        scale = 1.0;
    } else {
        h.lo = r->lo;
        h.width = (r->hi - r->lo) / bins;
        scale = bins / (r->hi - r->lo);
    }
    // Bin k holds [lo + k·width, lo + (k+1)·width); the largest value, which the scaling puts
    // at (or by rounding just below) the upper end, is kept in the last bin, so it is closed.
    // Without snapshots to count in, the values are counted as one.
    const std::size_t all = values.size();
    const std::span<const std::size_t> sizes =
        hints.snapshot_sizes ? *hints.snapshot_sizes : std::span<const std::size_t>(&all, 1);
    BatchCounts counts = count_in_batches(values, sizes, h.lo, scale, nbins);
    const std::vector<double> pooled = counts.pooled();
    h.heights.resize(nbins);
    for (std::size_t k = 0; k < nbins; ++k) h.heights[k] = pooled[k] / (n * h.width);
    if (hints.snapshot_sizes) h.batches = std::move(counts);
    return h;
}

DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover) {
    return density_histogram(values, bins, cover, BinningHints{});
}

DensityHistogram density_histogram(std::span<const double> values,
                                   std::span<const std::size_t> snapshot_sizes, int bins,
                                   std::optional<std::pair<double, double>> cover) {
    return density_histogram(values, bins, cover, BinningHints{snapshot_sizes, std::nullopt});
}

}  // namespace statphys
