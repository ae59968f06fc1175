#include "stats/density_histogram.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace statphys {

DensityHistogram density_histogram(std::span<const double> values, int bins) {
    DensityHistogram h;
    if (bins <= 0) return h;
    // Infinite or NaN values have no place on a finite axis; they are left out of the count.
    double lo = std::numeric_limits<double>::infinity();
    double hi = -std::numeric_limits<double>::infinity();
    std::size_t finite = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++finite;
    }
    if (finite == 0) return h;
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
