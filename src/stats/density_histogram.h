// Density histogram: equal-width bins from the smallest to the largest value (the last bin
// closed), heights = count / (n × width), so the bars' total area is 1.
#pragma once

#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace statphys {

struct DensityHistogram {
    double lo = 0.0;     // left edge of the first bin
    double width = 0.0;  // width of every bin
    std::vector<double> heights;

    double center(std::size_t bin) const { return lo + (static_cast<double>(bin) + 0.5) * width; }
};

// No values give no bins. Values that are all equal give exactly one bin, of width 1,
// centred on the value. With `cover` = {lo, hi} the bins span that range as well as the
// values (a law's whole support, so that a line drawn over the same bins is never cut).
DensityHistogram density_histogram(std::span<const double> values, int bins,
                                   std::optional<std::pair<double, double>> cover = {});

}  // namespace statphys
