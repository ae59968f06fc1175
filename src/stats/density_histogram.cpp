#include "stats/density_histogram.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace statphys {

DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover) {
    DensityHistogram h;
    if (bins <= 0) return h;
    // Infinite or NaN values have no place on a finite axis; they are left out of the count.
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
    double lo = std::min(std::min(lows[0], lows[1]), std::min(lows[2], lows[3]));
    double hi = std::max(std::max(highs[0], highs[1]), std::max(highs[2], highs[3]));
    const std::size_t finite = counted[0] + counted[1] + counted[2] + counted[3];
    if (finite == 0) return h;
    if (cover && std::isfinite(cover->first) && std::isfinite(cover->second) &&
        cover->first <= cover->second) {
        lo = std::min(lo, cover->first);
        hi = std::max(hi, cover->second);
    }
    const double n = static_cast<double>(finite);
    if (lo == hi) {
        // A zero-width range has no bins to spread over; one unit-wide bar still shows the value.
        h.lo = lo - 0.5;
        h.width = 1.0;
        h.heights.assign(1, 1.0);
        return h;
    }
    const auto nbins = static_cast<std::size_t>(bins);
    const double step = (hi - lo) / bins;
    h.lo = lo;
    h.width = step;
    // Bin k holds [lo + k·width, lo + (k+1)·width); the largest value, which the scaling puts
    // at (or by rounding just below) the upper end, is kept in the last bin, so it is closed.
    std::vector<std::uint32_t> counts(nbins, 0);
    const double norm = bins / (hi - lo);
    const auto last = static_cast<std::int64_t>(nbins) - 1;
    for (double v : values) {
        // Also false for NaN; ±inf cannot lie in the finite range.
        if (!(v >= lo && v <= hi)) continue;
        const auto idx = std::min(static_cast<std::int64_t>((v - lo) * norm), last);
        ++counts[static_cast<std::size_t>(idx)];
    }
    h.heights.resize(nbins);
    for (std::size_t k = 0; k < nbins; ++k) h.heights[k] = counts[k] / (n * h.width);
    return h;
}

}  // namespace statphys
