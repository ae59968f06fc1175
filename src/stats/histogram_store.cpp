/*
 * Collects the numbers the histograms are drawn from and keeps each series to its newest values.
 * An append adds to the back of a vector, records the snapshot's size and range beside it, then
 * moves a head index past whatever exceeds the cap; readers work from that head on. A mark is a
 * count of appended values, which lets a reader separate values from before a change of conditions
 * from later ones. pair_sample draws the separations for a display mode, and append_all_particles,
 * given the same mode, routes them into the matching series along with the coordinates.
 */
#include "stats/histogram_store.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <utility>

#include "stats/samplers.h"
#include "utils/kernels.h"

namespace statphys {

BoundedSeries::BoundedSeries(std::size_t cap) : cap_(cap) {}

void BoundedSeries::append(std::span<const double> values) {
    if (values.empty() || cap_ == 0) return;
    // Counts the values as they arrive, not as they are kept: with a cap of 1000, an append of
    // 1500 adds 1500 here but leaves one snapshot of 1000. Marks are compared with this total.
    appended_ += values.size();
    if (values.size() >= cap_) {
        // The new values alone fill the series: nothing older survives.
        data_.assign(values.end() - static_cast<std::ptrdiff_t>(cap_), values.end());
        head_ = 0;
        snapshots_.assign(1, cap_);
        ranges_.assign(1, value_range(data_).value_or(ValueRange{}));
        snapshots_head_ = 0;
        return;
    }
    data_.insert(data_.end(), values.begin(), values.end());
    snapshots_.push_back(values.size());
    // A snapshot without a finite value still gets an entry, with finite 0, so that ranges_ and
    // snapshots_ share one index; joined() passes over such entries.
    ranges_.push_back(value_range(values).value_or(ValueRange{}));
    trim();
}

void BoundedSeries::append(double value) {
    append(std::span<const double>(&value, 1));
}

// Moves the head instead of erasing on each append. With a cap of 10 and snapshots of 4, 4 and 5
// values, 3 must go: the head advances by 3 and the sizes become 1, 4 and 5, which again sum to
// the kept count.
void BoundedSeries::trim() {
    const std::size_t kept = data_.size() - head_;
    if (kept <= cap_) return;
    std::size_t dropped = kept - cap_;
    head_ += dropped;
    // The oldest snapshots lose the dropped values, whole ones first.
    while (dropped > 0) {
        std::size_t& oldest = snapshots_[snapshots_head_];
        const std::size_t taken = std::min(oldest, dropped);
        oldest -= taken;
        dropped -= taken;
        if (oldest == 0) ++snapshots_head_;
    }
    // Dropped values stay in place until they outnumber the kept ones; moving the kept block
    // down only then makes each value's share of the moving constant.
    if (head_ >= cap_) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    // Spent entries are cut once they make up at least half of the list, so the cost of shifting
    // stays in proportion to the snapshots dropped. Both vectors are cut by the same amount, or
    // sizes and ranges would no longer match.
    if (snapshots_head_ >= cap_ || snapshots_head_ * 2 >= snapshots_.size()) {
        snapshots_.erase(snapshots_.begin(),
                         snapshots_.begin() + static_cast<std::ptrdiff_t>(snapshots_head_));
        ranges_.erase(ranges_.begin(),
                      ranges_.begin() + static_cast<std::ptrdiff_t>(snapshots_head_));
        snapshots_head_ = 0;
    }
}

// The total and the mark go back to 0 together: a mark left at 500 would hide the first 500 values
// appended afterwards as belonging to earlier conditions.
void BoundedSeries::clear() {
    data_.clear();
    head_ = 0;
    snapshots_.clear();
    ranges_.clear();
    snapshots_head_ = 0;
    appended_ = 0;
    conditions_mark_ = 0;
}

void BoundedSeries::mark_new_conditions() {
    conditions_mark_ = appended_;
}

// Turns false again without a clear once the cap has pushed out the last value from before the
// mark.
bool BoundedSeries::holds_earlier() const {
    return current_values().size() < size();
}

std::span<const double> BoundedSeries::current_values() const {
    return values_since(conditions_mark_);
}

std::vector<std::size_t> BoundedSeries::current_snapshot_sizes() const {
    return snapshot_sizes_since(conditions_mark_);
}

std::span<const std::size_t> BoundedSeries::snapshot_sizes() const {
    return {snapshots_.data() + snapshots_head_, snapshots_.size() - snapshots_head_};
}

// With a mark of 300 and 900 values appended, the last 600 are returned; with 1500 appended and a
// cap of 1000, the 1200 newer ones are limited to the 1000 kept. A mark at or above the total
// gives an empty span.
std::span<const double> BoundedSeries::values_since(std::size_t mark) const {
    const std::span<const double> all = values();
    const std::size_t newer = appended_ > mark ? appended_ - mark : 0;
    return all.last(std::min(newer, all.size()));
}

std::vector<std::size_t> BoundedSeries::snapshot_sizes_since(std::size_t mark) const {
    std::size_t left = values_since(mark).size();
    const std::span<const std::size_t> all = snapshot_sizes();
    std::vector<std::size_t> out;
    // Walks back from the newest snapshot: for sizes 4, 4, 5 and 7 newer values it takes 5, then 2
    // of the middle one, and the reversal gives 2, 5.
    for (std::size_t k = all.size(); k-- > 0 && left > 0;) {
        const std::size_t take = std::min(all[k], left);
        out.push_back(take);
        left -= take;
    }
    std::reverse(out.begin(), out.end());
    return out;
}

// A view into data_, which the next append may reallocate or shift, so it must not be held across
// one.
std::span<const double> BoundedSeries::values() const {
    return {data_.data() + head_, data_.size() - head_};
}

std::size_t BoundedSeries::size() const {
    return data_.size() - head_;
}

std::optional<ValueRange> BoundedSeries::range() const {
    if (snapshots_head_ >= snapshots_.size()) return std::nullopt;
    // The oldest snapshot may have lost values to the cap, and with them its extremes.
    ValueRange r = value_range(values().first(snapshots_[snapshots_head_])).value_or(ValueRange{});
    // Later snapshots are still whole, since trimming cuts from the oldest end, so their stored
    // ranges hold.
    for (std::size_t k = snapshots_head_ + 1; k < ranges_.size(); ++k) r = joined(r, ranges_[k]);
    if (r.finite == 0) return std::nullopt;
    return r;
}

BoundedSeries& PairSeries::operator[](std::string_view key) {
    // The lookup lives in the const overload alone; the object is not const here, so removing the
    // const it added is well defined.
    return const_cast<BoundedSeries&>(std::as_const(*this)[key]);
}

const BoundedSeries& PairSeries::operator[](std::string_view key) const {
    if (key == "x") return x;
    if (key == "y") return y;
    if (key == "distances") return distances;
    if (key == "dx") return dx;
    if (key == "dy") return dy;
    if (key == "signed_distance") return signed_distance;
    throw std::out_of_range("no per-pair series named '" + std::string(key) + "'");
}

void PairSeries::clear() {
    for (BoundedSeries* s : {&x, &y, &distances, &dx, &dy, &signed_distance}) s->clear();
}

HistogramStores::HistogramStores(std::size_t max_accumulated_points)
    : accumulated_x(max_accumulated_points),
      accumulated_y(max_accumulated_points),
      accumulated_distances(max_accumulated_points),
      accumulated_dx(max_accumulated_points),
      accumulated_dy(max_accumulated_points),
      accumulated_signed(max_accumulated_points),
      max_accumulated_points_(max_accumulated_points) {}

void HistogramStores::append_all_particles(const ParticleArray& pos, int display_mode,
                                           const PairSample& sample) {
    switch (display_mode) {
        case 0:
            if (!sample.distances.empty()) accumulated_distances.append(sample.distances);
            break;
        case 1:
            if (!sample.dx.empty()) accumulated_dx.append(sample.dx);
            if (!sample.dy.empty()) accumulated_dy.append(sample.dy);
            break;
        case 2:
            if (!sample.signed_distances.empty())
                accumulated_signed.append(sample.signed_distances);
            break;
        default:
            break;
    }
    // Each coordinate as one snapshot.
    std::vector<double> column(static_cast<std::size_t>(pos.rows()));
    for (int c = 0; c < 2; ++c) {
        for (Eigen::Index i = 0; i < pos.rows(); ++i) column[static_cast<std::size_t>(i)] = pos(i, c);
        (c == 0 ? accumulated_x : accumulated_y).append(column);
    }
}

void HistogramStores::append_selected(const ParticleArray& pos, const std::vector<int>& selected) {
    const auto is_row = [&](int idx) { return idx >= 0 && idx < pos.rows(); };
    PairSeries& s = selected_particles_data;
    // Each coordinate is appended as a snapshot of its own, and an index outside the rows is
    // skipped without affecting the others.
    for (int idx : selected) {
        if (!is_row(idx)) continue;
        s.x.append(pos(idx, 0));
        s.y.append(pos(idx, 1));
    }
    // A separation needs both ends: a stale index would point outside the positions.
    if (selected.size() != 2 || !is_row(selected[0]) || !is_row(selected[1])) return;
    // Second minus first, so the selection order sets the signs: from (0, 0) to (-3, 4), dx is -3,
    // dy is 4, the distance 5 and the signed distance -5.
    const double dx = pos(selected[1], 0) - pos(selected[0], 0);
    const double dy = pos(selected[1], 1) - pos(selected[0], 1);
    const double d = std::sqrt(dx * dx + dy * dy);
    s.distances.append(d);
    s.dx.append(dx);
    s.dy.append(dy);
    // A vertical separation (Δx = 0) counts as positive, as in the all-particles sampler.
    s.signed_distance.append(dx >= 0.0 ? d : -d);
}

void HistogramStores::clear() {
    for (BoundedSeries* s : {&accumulated_x, &accumulated_y, &accumulated_distances,
                             &accumulated_dx, &accumulated_dy, &accumulated_signed}) {
        s->clear();
    }
    selected_particles_data.clear();
}

void HistogramStores::clear_selected() {
    selected_particles_data.clear();
}

void HistogramStores::mark_new_conditions() {
    for (BoundedSeries* s : {&accumulated_x, &accumulated_y, &accumulated_distances,
                             &accumulated_dx, &accumulated_dy, &accumulated_signed}) {
        s->mark_new_conditions();
    }
    PairSeries& p = selected_particles_data;
    for (BoundedSeries* s : {&p.x, &p.y, &p.distances, &p.dx, &p.dy, &p.signed_distance}) {
        s->mark_new_conditions();
    }
}

PairSample pair_sample(const ParticleArray& pos, int display_mode, int max_pairs,
                       std::mt19937_64& rng) {
    PairSample sample;
    if (pos.rows() < 2) return sample;
    switch (display_mode) {
        case 1: {
            Projections p = pairwise_projections(pos, max_pairs, rng);
            sample.dx = std::move(p.dx);
            sample.dy = std::move(p.dy);
            break;
        }
        case 2:
            sample.signed_distances = pairwise_signed(pos, max_pairs, rng);
            break;
        default:
            sample.distances = pairwise_distances_kernel(pos, max_pairs, rng);
            break;
    }
    return sample;
}

}  // namespace statphys
