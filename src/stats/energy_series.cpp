/*
 * Records a run's energies per particle in bounded memory. The first sample after a restart fixes
 * the ledger origin from which later entries are measured. points_ and ordinals_ must change
 * together, since thinning decides by sample number which points survive.
 */
#include "stats/energy_series.h"

#include <algorithm>

namespace statphys {

EnergySeries::EnergySeries(std::size_t max_points)
    : max_points_(std::max<std::size_t>(max_points, 4)) {}

void EnergySeries::restart() {
    points_.clear();
    origin_ = {};
    ordinals_.clear();
    stride_ = 1;
    taken_ = 0;
    last_is_extra_ = false;
}

void EnergySeries::sample(const System& s, double time) {
    const int n = s.n();
    if (n == 0) return;
    if (points_.empty()) origin_ = s.ledger;
    const double per = 1.0 / n;
    EnergyPoint p;
    p.time = time;
    p.kinetic = s.kinetic_energy() * per;
    p.pair = s.pair_energy() * per;
    p.walls = (s.ledger.walls - origin_.walls) * per;
    p.contacts = (s.ledger.contacts - origin_.contacts) * per;
    p.friction = (s.ledger.friction - origin_.friction) * per;
    p.cap = (s.ledger.cap - origin_.cap) * per;
    // Replacing the point leaves taken_ and its ordinal alone, so a paused run does not shift the
    // stride pattern.
    if (!points_.empty() && time <= points_.back().time) {
        points_.back() = p;
        return;
    }
    // Kept for good are the samples whose number is a multiple of the stride; the latest one
    // stands at the end between them and is replaced by the next.
    if (last_is_extra_) {
        points_.pop_back();
        ordinals_.pop_back();
    }
    const std::uint64_t k = taken_++;
    points_.push_back(p);
    ordinals_.push_back(k);
    last_is_extra_ = k % stride_ != 0;
    const std::size_t kept = points_.size() - (last_is_extra_ ? 1 : 0);
    // With a limit of 4, samples 0 to 3 fill the store; the stride becomes 2, leaving 0 and 2 plus
    // 3 as the temporary last point. Sample 4 then replaces 3, and sample 6 triggers the next
    // doubling.
    if (kept >= max_points_) {
        stride_ *= 2;
        std::size_t out = 0;
        for (std::size_t i = 0; i < points_.size(); ++i) {
            const bool last = i + 1 == points_.size();
            if (ordinals_[i] % stride_ == 0 || last) {
                points_[out] = points_[i];
                ordinals_[out] = ordinals_[i];
                ++out;
            }
        }
        points_.resize(out);
        ordinals_.resize(out);
        last_is_extra_ = ordinals_.back() % stride_ != 0;
    }
}

// Only the latest point's bookings are subtracted because they already count from the origin: a
// total up by 0.50 with 0.48 booked leaves 0.02.
double EnergySeries::unexplained() const {
    if (points_.size() < 2) return 0.0;
    return points_.back().total() - points_.front().total() - points_.back().booked();
}

}  // namespace statphys
