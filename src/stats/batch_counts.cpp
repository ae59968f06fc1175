#include "stats/batch_counts.h"

#include <algorithm>
#include <numeric>

namespace statphys {

std::size_t snapshot_batches(std::size_t snapshots) {
    if (snapshots < MIN_SNAPSHOT_BATCHES) return 0;
    if (snapshots < 2 * MIN_SNAPSHOT_BATCHES) return snapshots;
    return std::clamp<std::size_t>(snapshots / 2, MIN_SNAPSHOT_BATCHES, MAX_SNAPSHOT_BATCHES);
}

std::vector<double> BatchCounts::pooled() const {
    std::vector<double> sum(cells(), 0.0);
    for (std::size_t b = 0; b < rows(); ++b)
        for (std::size_t k = 0; k < cells(); ++k) sum[k] += tally[b * cells() + k];
    return sum;
}

BatchCounts count_in_batches(std::span<const double> values,
                             std::span<const std::size_t> snapshot_sizes, double lo, double scale,
                             std::size_t bins) {
    BatchCounts c;
    c.bins = bins;
    c.values = values.size();
    std::vector<std::size_t> own;  // one snapshot a value, when the sizes do not fit
    std::span<const std::size_t> sizes = snapshot_sizes;
    if (std::accumulate(sizes.begin(), sizes.end(), std::size_t{0}) != values.size() ||
        std::find(sizes.begin(), sizes.end(), std::size_t{0}) != sizes.end()) {
        own.assign(values.size(), 1);
        sizes = own;
    }
    c.snapshots = sizes.size();
    c.batches = snapshot_batches(sizes.size());
    const std::size_t B = std::max<std::size_t>(c.batches, 1);
    // A refresh counts several stores of a hundred thousand values each, so the cells are one
    // flat table of integers, with a multiplication where a division would cost several times
    // as much.
    const std::size_t cells = c.cells();
    const double top = static_cast<double>(bins) * (1.0 + 1e-12);
    const auto last = static_cast<std::int64_t>(bins) - 1;
    c.tally.assign(B * cells, 0);
    c.batch_n.assign(B, 0.0);
    std::size_t at = 0;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        // Batch b takes snapshots [S·b/B, S·(b+1)/B).
        const std::size_t b = s * B / sizes.size();
        std::uint32_t* row = c.tally.data() + b * cells;
        const double* v = values.data() + at;
        for (std::size_t i = 0; i < sizes[s]; ++i) {
            const double x = (v[i] - lo) * scale;
            // Also false for NaN; ±inf lands outside.
            const bool inside = x >= 0.0 && x <= top;
            const std::size_t k =
                inside ? static_cast<std::size_t>(std::min(static_cast<std::int64_t>(x), last))
                       : bins;
            ++row[k];
        }
        c.batch_n[b] += static_cast<double>(sizes[s]);
        at += sizes[s];
    }
    return c;
}

}  // namespace statphys
