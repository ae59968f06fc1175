// The pair correlation g(r) of the program's own gas: the distance histogram of all pairs
// divided, bin by bin, by the distance law an ideal gas would show in the same vessel
// (stats/ideal_gas_laws.h). That law is the vessel's own, of whatever shape, so g = 1 for a gas
// whose particles ignore one another holds exactly, with no correction for the walls: a finite
// vessel has fewer far pairs than an infinite plane, and the law counts them as they are.
//
// How sure each bin is comes from the scatter between batches of snapshots, as the readouts'
// noise level does (stats/snapshot_agreement.h): the pairs of one configuration are far from
// independent, and only the snapshots' scatter tells how much the histogram can be trusted.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "stats/batch_counts.h"
#include "stats/ideal_gas_laws.h"

namespace statphys {

// A bin whose law mass is below this share of the mean mass of a bin is left out: a few pairs
// there would read as a huge g, and where the law has no mass at all g means nothing.
inline constexpr double PAIR_CORRELATION_MIN_LAW_SHARE = 0.05;
// A run of bins is a peak (or the rise after a minimum) only where g exceeds 1 by this many
// standard errors: an ideal gas's g, noise and all, then shows no peak.
inline constexpr double PAIR_CORRELATION_PEAK_ERRORS = 4.0;

struct PairCorrelation {
    double lo = 0.0;     // left edge of bin 0
    double width = 0.0;  // every bin's width
    // g in each bin; NaN where the law has almost no mass (left out).
    std::vector<double> g;
    // Its standard error: from the batches' scatter when there are enough snapshots, else from
    // counting the pairs as if independent (a lower bound); NaN where g is left out.
    std::vector<double> error;
    std::size_t snapshots = 0;
    std::size_t batches = 0;  // 0 when the error counts pairs (too few snapshots)

    std::size_t bins() const { return g.size(); }
    bool kept(std::size_t k) const;
    double center(std::size_t k) const { return lo + (static_cast<double>(k) + 0.5) * width; }
};

// g on the bins [lo + k·width, lo + (k+1)·width) the distances were counted on. Pairs outside
// every bin still count in the total, as they do in the histogram. No values, no bins or no
// law give nothing.
std::optional<PairCorrelation> pair_correlation(const BatchCounts& counts, const BinnedLaw& law,
                                                double lo, double width);

// The first neighbour shell: where g has its first peak and how many neighbours a particle has
// on average inside the first minimum after it.
struct FirstShell {
    double peak = 0.0;        // position of the first peak, refined between bins
    double peak_error = 0.0;  // half a bin: the bins' resolution
    double g_peak = 0.0;
    // The first minimum after the peak and the mean number of neighbours closer than it,
    // n = (N − 1) · (fraction of pairs closer than r_min) = 2/N · (pairs closer); absent
    // while g has not come back below 1 after the peak.
    std::optional<double> minimum;
    std::optional<double> neighbours;
    std::optional<double> neighbours_error;  // from the batches' scatter; absent without
};

// The first shell of `gr`, computed from the same counts, for a gas of `particles` particles.
// Nothing when no run of bins stands out above 1 (an ideal gas) or there are fewer than two
// particles.
std::optional<FirstShell> first_shell(const PairCorrelation& gr, const BatchCounts& counts,
                                      int particles);

}  // namespace statphys
