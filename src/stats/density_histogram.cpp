#include "stats/density_histogram.h"

#include <algorithm>
#include <cmath>

namespace statphys {

DensityHistogram density_histogram(std::span<const double> values, int bins) {
    DensityHistogram h;
    if (bins <= 0) return h;
    // Infinite or NaN values have no place on a finite axis; they are left out of the count.
    double lo = 0.0, hi = 0.0;
    std::size_t finite = 0;
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        lo = finite == 0 ? v : std::min(lo, v);
        hi = finite == 0 ? v : std::max(hi, v);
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
    h.lo = lo;
    h.width = (hi - lo) / bins;
    std::vector<double> counts(nbins, 0.0);
    // Edges at lo + k·(hi − lo)/bins with the last pinned to hi; a value is counted in the bin
    // whose half-open interval holds it, the largest value in the (closed) last bin.
    const double step = (hi - lo) / bins;
    const auto edge = [&](std::size_t k) {
        return k == nbins ? hi : static_cast<double>(k) * step + lo;
    };
    const double norm = bins / (hi - lo);
    for (double v : values) {
        if (!std::isfinite(v)) continue;
        auto idx = static_cast<std::size_t>((v - lo) * norm);
        if (idx >= nbins) idx = nbins - 1;
        // The scaled index can land one bin off an edge through rounding; the edges decide.
        if (idx > 0 && v < edge(idx)) {
            --idx;
        } else if (idx + 1 < nbins && v >= edge(idx + 1)) {
            ++idx;
        }
        counts[idx] += 1.0;
    }
    h.heights.resize(nbins);
    for (std::size_t k = 0; k < nbins; ++k) h.heights[k] = counts[k] / (n * h.width);
    return h;
}

}  // namespace statphys
