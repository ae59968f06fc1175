// The values the histograms are drawn from: the all-particles buffers (capped at
// MAX_ACCUMULATED_POINTS each) and the per-pair series of the selected particles (capped at
// 1000 each). Both keep their newest values, oldest first.
#pragma once

#include <cstddef>
#include <optional>
#include <random>
#include <span>
#include <string_view>
#include <vector>

#include "config/constants.h"
#include "stats/density_histogram.h"
#include "utils/particle_array.h"

namespace statphys {

// A series that keeps only its newest `cap` values, in arrival order, and where each append
// (one snapshot of the system) begins: values of one snapshot are not independent of one
// another, so how much a histogram of them can be trusted depends on how many snapshots it
// holds, not on how many values.
class BoundedSeries {
public:
    explicit BoundedSeries(std::size_t cap);

    // One snapshot's values; an empty span adds no snapshot.
    void append(std::span<const double> values);
    void append(double value);  // a snapshot of one value
    void clear();

    std::span<const double> values() const;
    std::size_t size() const;
    // The range of the kept values, as value_range finds it, from each snapshot's range kept
    // since it arrived (the oldest, which the cap may have cut, looked at again): a refresh
    // need not scan a hundred thousand values to place its bins.
    std::optional<ValueRange> range() const;
    bool empty() const { return size() == 0; }
    std::size_t cap() const { return cap_; }

    // How many of the kept values each kept snapshot holds, oldest first; they sum to size().
    // The oldest may have lost some of its values to the cap.
    std::span<const std::size_t> snapshot_sizes() const;
    // Values appended since the last clear, including those the cap dropped: a count taken
    // at some moment tells later which of the kept values came after it.
    std::size_t appended() const { return appended_; }
    // The kept values appended after the moment `appended()` read `mark`, with their
    // snapshots (the first of which may be cut at the mark).
    std::span<const double> values_since(std::size_t mark) const;
    std::vector<std::size_t> snapshot_sizes_since(std::size_t mark) const;

    // The conditions changed while the values stay (another vessel drawn, another N): the
    // values appended from here on are the new conditions' own. clear() forgets the mark.
    void mark_new_conditions();
    // Whether the kept values include some from before the last mark.
    bool holds_earlier() const;
    // The kept values of the present conditions (all kept values without a mark), and how
    // many each of their snapshots holds.
    std::span<const double> current_values() const;
    std::vector<std::size_t> current_snapshot_sizes() const;

private:
    void trim();  // drops the oldest values beyond the cap

    std::vector<double> data_;
    std::size_t head_ = 0;  // index of the oldest kept value in data_
    std::size_t cap_;
    std::vector<std::size_t> snapshots_;  // sizes, kept from snapshots_head_ on
    std::vector<ValueRange> ranges_;      // each snapshot's range as it arrived (finite 0: none)
    std::size_t snapshots_head_ = 0;
    std::size_t appended_ = 0;
    std::size_t conditions_mark_ = 0;  // appended_ when the present conditions began
};

inline constexpr std::size_t PAIR_SERIES_CAP = 1000;

// The six per-pair series, reachable by their text keys
// 'x', 'y', 'distances', 'dx', 'dy', 'signed_distance'.
struct PairSeries {
    BoundedSeries x{PAIR_SERIES_CAP};
    BoundedSeries y{PAIR_SERIES_CAP};
    BoundedSeries distances{PAIR_SERIES_CAP};
    BoundedSeries dx{PAIR_SERIES_CAP};
    BoundedSeries dy{PAIR_SERIES_CAP};
    BoundedSeries signed_distance{PAIR_SERIES_CAP};

    // An unknown key is a programming error: std::out_of_range.
    BoundedSeries& operator[](std::string_view key);
    const BoundedSeries& operator[](std::string_view key) const;
    void clear();
};

// One sample of pair separations; only the current display mode's members are filled.
struct PairSample {
    std::vector<double> distances;         // mode 0
    std::vector<double> dx, dy;            // mode 1
    std::vector<double> signed_distances;  // mode 2
};

// Pairs one refresh takes from all particles for the separations' histogram.
inline constexpr int SNAPSHOT_PAIRS = 5000;

// One snapshot of the display mode's separations (0 distances, 1 Δx and Δy, 2 signed), as a
// refresh of the page takes it: every unordered pair's distance while there are at most
// `max_pairs` of them, else a sample; `max_pairs` ordered pairs drawn with replacement for the
// projections and the signed distance. Fewer than two rows give an empty sample.
PairSample pair_sample(const ParticleArray& pos, int display_mode, int max_pairs,
                       std::mt19937_64& rng);

class HistogramStores {
public:
    explicit HistogramStores(std::size_t max_accumulated_points = MAX_ACCUMULATED_POINTS);

    BoundedSeries accumulated_x;
    BoundedSeries accumulated_y;
    BoundedSeries accumulated_distances;
    BoundedSeries accumulated_dx;
    BoundedSeries accumulated_dy;
    BoundedSeries accumulated_signed;
    PairSeries selected_particles_data;

    std::size_t max_accumulated_points() const { return max_accumulated_points_; }

    // Appends the x and y of every particle, and the display mode's separations from
    // `sample` (mode 0 distances, 1 dx and dy, 2 signed), then trims to the cap.
    void append_all_particles(const ParticleArray& pos, int display_mode, const PairSample& sample);
    // Appends x and y of each selected row (in selection order) and, with exactly two
    // selected, the pair's distance, dx, dy and signed distance (second minus first).
    void append_selected(const ParticleArray& pos, const std::vector<int>& selected);

    void clear();           // both stores
    void clear_selected();  // the per-pair series only
    // Every series: what is appended from now on belongs to new conditions.
    void mark_new_conditions();

private:
    std::size_t max_accumulated_points_;
};

}  // namespace statphys
