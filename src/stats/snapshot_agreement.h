// How far a histogram of the program's own data is from an ideal-gas law, with a noise level
// that counts the independent information in the data rather than the values.
//
// The stores are filled one snapshot at a time: every refresh appends the coordinates of all
// particles, or thousands of pairs drawn with replacement from one configuration, or one
// value of a followed pair. Values of one snapshot share that configuration, and consecutive
// snapshots share much of it, so a histogram of n values scatters far more than n independent
// values would: the multinomial level of `tv_noise_level` then promises a precision the data
// do not have, and an ideal gas reads as several noise levels from its own law.
//
// The level here comes from the data's own scatter, by batch means. The snapshots are split
// into B consecutive batches and each is binned on the histogram's bins; the scatter of a
// bin's fraction between batches, divided by B, estimates the variance of the pooled fraction
// whatever the correlation inside a batch. Consecutive batches of a moving gas are still
// correlated when they are short (a store of 20 snapshots gives batches of two), so the
// covariance of batches up to SNAPSHOT_BATCH_LAGS apart is added while it is positive. A
// pooled fraction h_k that scatters normally with standard deviation σ_k around the law's q_k
// departs from it by √(2/π)·σ_k on average, so the level is ½ Σ_k √(2/π)·σ_k — the same mean
// total variation the multinomial level computes, with the variance measured instead of
// assumed. For independent values the two agree; for correlated ones only this one holds.
//
// Few batches give a ragged estimate of each σ_k, many batches short ones that stay correlated
// with their neighbours; B is between 8 and 16, with at least two snapshots a batch once there
// are 16 or more. Below 8 snapshots there is nothing to measure a scatter from and the level
// falls back to the multinomial one, which is then only a lower bound; the result says so.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "stats/batch_counts.h"
#include "stats/density_histogram.h"
#include "stats/ideal_gas_laws.h"

namespace statphys {

// Neighbouring batches up to this many apart whose covariance the level counts as well.
inline constexpr std::size_t SNAPSHOT_BATCH_LAGS = 2;

struct SnapshotAgreement {
    Agreement agreement;
    std::size_t snapshots = 0;  // snapshots the values came from
    std::size_t values = 0;
    std::size_t batches = 0;  // 0 when the level counts values (too few snapshots)
    bool from_snapshots() const { return batches > 0; }
};

// What a readout may say of an agreement. The noise level is the TV an ideal gas shows on
// average, and the TV of one ideal gas scatters around it (a sum of many |normal| terms,
// relative spread a few tens of per cent): beyond DIFFERS_NOISE_LEVELS an ideal gas hardly
// ever goes, so only there does the readout say the data differ from the law.
inline constexpr double DIFFERS_NOISE_LEVELS = 2.5;

enum class Verdict {
    TooFewSnapshots,  // the level counts values and promises more than the data hold
    Consistent,
    Differs,
};

struct Judgement {
    Verdict verdict = Verdict::TooFewSnapshots;
    double levels = 0.0;  // TV / noise level; 0 when the level is 0
};

Judgement judge(const SnapshotAgreement& a);

// `values` in arrival order, made of snapshots of `snapshot_sizes` values each (summing to
// values.size()), against `law` on `bins` bins [lo + k·width, lo + (k+1)·width); the last bin
// is closed, as density_histogram makes it, and values outside all bins count against the
// law. No values, bins or law give no agreement; sizes that do not sum to the values count
// every value as a snapshot of its own.
std::optional<SnapshotAgreement> snapshot_agreement(std::span<const double> values,
                                                    std::span<const std::size_t> snapshot_sizes,
                                                    const BinnedLaw& law, double lo, double width,
                                                    std::size_t bins);
// The same on the bins of `hist`, the histogram density_histogram drew from `values`.
std::optional<SnapshotAgreement> snapshot_agreement(std::span<const double> values,
                                                    std::span<const std::size_t> snapshot_sizes,
                                                    const BinnedLaw& law,
                                                    const DensityHistogram& hist);
// The same from values already counted on bins [lo + k·width, lo + (k+1)·width), as
// density_histogram counts them when it is given the snapshots.
std::optional<SnapshotAgreement> snapshot_agreement(const BatchCounts& counts,
                                                    const BinnedLaw& law, double lo,
                                                    double width);

}  // namespace statphys
