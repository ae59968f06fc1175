// Values of a store counted on a histogram's bins, batch by batch of the snapshots they came
// in: the table the readouts' noise level is measured from (stats/snapshot_agreement.h), and
// whose rows summed are the histogram's own counts. A refresh counts each store once, drawing
// its bars and judging it from the same pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace statphys {

// Fewer snapshots than this fall back to counting values.
inline constexpr std::size_t MIN_SNAPSHOT_BATCHES = 8;
inline constexpr std::size_t MAX_SNAPSHOT_BATCHES = 16;

// The batches `snapshots` snapshots are split into; 0 below MIN_SNAPSHOT_BATCHES.
std::size_t snapshot_batches(std::size_t snapshots);

struct BatchCounts {
    std::size_t bins = 0;
    std::size_t batches = 0;  // 0 when there are too few snapshots (one row holds them all)
    std::size_t snapshots = 0;
    std::size_t values = 0;
    // tally[b·(bins + 1) + k]: the values of batch b in cell k; cell `bins` holds those
    // outside every bin (and any that are not finite).
    std::vector<std::uint32_t> tally;
    std::vector<double> batch_n;  // values in each batch

    std::size_t cells() const { return bins + 1; }
    std::size_t rows() const { return batch_n.size(); }
    // Cell k summed over the batches.
    std::vector<double> pooled() const;
};

// Counts `values`, in arrival order and made of snapshots of `snapshot_sizes` values each, on
// `bins` bins from `lo`, a value v in bin ⌊(v − lo)·scale⌋ (1/scale the bins' width); the last
// bin is closed, with a rounding's tolerance, as density_histogram makes it. Sizes that do not
// sum to the values, or hold an empty snapshot, count every value as a snapshot of its own.
BatchCounts count_in_batches(std::span<const double> values,
                             std::span<const std::size_t> snapshot_sizes, double lo, double scale,
                             std::size_t bins);

}  // namespace statphys
