// Density histogram: equal-width bins from the smallest to the largest value (the last bin
// closed), heights = count / (n × width), so the bars' total area is 1.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "stats/batch_counts.h"

namespace statphys {

struct DensityHistogram {
    double lo = 0.0;     // left edge of the first bin
    double width = 0.0;  // width of every bin
    std::vector<double> heights;
    // The same values counted batch by batch of their snapshots, when they were asked for.
    std::optional<BatchCounts> batches;

    double center(std::size_t bin) const { return lo + (static_cast<double>(bin) + 0.5) * width; }
};

// The range of a series' finite values (infinite and NaN ones have no place on an axis), and
// how many there are.
struct ValueRange {
    double lo = 0.0;
    double hi = 0.0;
    std::size_t finite = 0;
};
// None without a finite value.
std::optional<ValueRange> value_range(std::span<const double> values);
// The range of two parts of a series.
ValueRange joined(const ValueRange& a, const ValueRange& b);

// What a caller may already know of the values it bins.
struct BinningHints {
    // The snapshots the values came in (their sizes, in order): the values are then also
    // counted batch by batch, in the same pass, for a readout that judges them.
    std::optional<std::span<const std::size_t>> snapshot_sizes;
    // The values' range, kept by a store as they arrived: the scan for it is skipped. It must
    // be the range value_range would find.
    std::optional<ValueRange> range;
};

// No values give no bins. Values that are all equal give exactly one bin, of width 1,
// centred on the value. With `cover` = {lo, hi} the bins span that range as well as the
// values (a law's whole support, so that a line drawn over the same bins is never cut).
DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover = {});
// The same histogram, with the values (made of snapshots of `snapshot_sizes` values each) also
// counted batch by batch in the same pass, for a readout that judges them.
DensityHistogram density_histogram(std::span<const double> values,
                                   std::span<const std::size_t> snapshot_sizes, int bins,
                                   std::optional<std::pair<double, double>> cover = {});
// The same histogram, using what `hints` tell.
DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover,
                                   const BinningHints& hints);

}  // namespace statphys
