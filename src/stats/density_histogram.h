// Density histogram: equal-width bins from the smallest to the largest value (the last bin
// closed), heights = count / (n × width), so the bars' total area is 1.
#pragma once

#include <span>
#include <vector>

namespace statphys {

struct DensityHistogram {
    double lo = 0.0;     // left edge of the first bin
    double width = 0.0;  // width of every bin
    std::vector<double> heights;

    double center(std::size_t bin) const { return lo + (static_cast<double>(bin) + 0.5) * width; }
};

// No values give no bins. Values that are all equal give exactly one bin, of width 1,
// centred on the value.
DensityHistogram density_histogram(std::span<const double> values, int bins);

}  // namespace statphys
