/*
 * Differences between successive wall books gather in an open batch, which on closing goes both to
 * a short deque (the sliding window) and to a longer history. Batches keep raw sums of impulse,
 * hits, time and temperature times time; length, area and particle number enter only when a
 * reading or the history curves are computed. Those divisions therefore use the region and count
 * held at that moment, so set_vessel() belongs before the samples it should apply to, and
 * restart() separates one experiment from the next. Values and errors of both P and Z come from
 * one ratio estimator run over the window's batches.
 */
#include "stats/pressure_gauge.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "stats/ideal_gas_laws.h"

namespace statphys {

namespace {

bool same_vessel(const Vessel& a, const Vessel& b) {
    if (a.kind != b.kind || a.rect != b.rect || a.circle != b.circle) return false;
    if (a.poly.has_value() != b.poly.has_value()) return false;
    // The row counts are compared first, so the elements are compared only for outlines of equal,
    // nonzero length.
    return !a.poly.has_value() ||
           (a.poly->rows() == b.poly->rows() && (a.poly->rows() == 0 || *a.poly == *b.poly));
}

double ring_length(const std::vector<ReachableRegion::Point>& ring) {
    double length = 0.0;
    for (std::size_t k = 0; k < ring.size(); ++k) {
        const auto& a = ring[k];
        // The modulo closes the ring: with four corners, k = 3 pairs the last with corner 0. An
        // empty ring never enters the loop and has length 0.
        const auto& b = ring[(k + 1) % ring.size()];
        length += std::hypot(b.x - a.x, b.y - a.y);
    }
    return length;
}

}  // namespace

// For y = {1, 3} and x = {1, 1}: r = 4/2 = 2, the residuals are −1 and 1, ρ is clamped to 0, and
// the error is √(2·2/1)/2 = 1, the usual standard error of the mean of 1 and 3.
std::optional<RatioEstimate> ratio_of_sums(std::span<const double> y, std::span<const double> x) {
    const std::size_t b = std::min(y.size(), x.size());
    if (b < 2) return std::nullopt;
    double sy = 0.0, sx = 0.0;
    for (std::size_t k = 0; k < b; ++k) {
        sy += y[k];
        sx += x[k];
    }
    if (!(sx != 0.0)) return std::nullopt;
    const double r = sy / sx;
    std::vector<double> e(b);
    double residuals = 0.0;
    for (std::size_t k = 0; k < b; ++k) {
        e[k] = y[k] - r * x[k];
        residuals += e[k] * e[k];
    }
    // Neighbouring batches share the slow wandering of the gas's temperature (it relaxes only
    // as fast as the particles visit the walls): their correlation, when positive, widens the
    // error as it widens the scatter of means of correlated values, by 1 + 2ρ.
    double neighbours = 0.0;
    for (std::size_t k = 0; k + 1 < b; ++k) neighbours += e[k] * e[k + 1];
    // Clamping at 0 keeps a negative correlation from narrowing the error, and the test on
    // residuals avoids 0/0 when every batch fits the ratio exactly.
    const double rho = residuals > 0.0 ? std::clamp(neighbours / residuals, 0.0, 1.0) : 0.0;
    const double bd = static_cast<double>(b);
    return RatioEstimate{r, std::sqrt(residuals * (1.0 + 2.0 * rho) * bd / (bd - 1.0)) / std::abs(sx)};
}

std::optional<RegionSize> reachable_size(const Vessel& vessel, double radius) {
    const ReachableRegion region = reachable_region(vessel, radius);
    RegionSize size;
    size.area = region.area;
    switch (region.shape) {
        case ReachableRegion::Shape::Empty:
            return std::nullopt;
        case ReachableRegion::Shape::Rectangle:
            size.perimeter = 2.0 * ((region.box[2] - region.box[0]) + (region.box[3] - region.box[1]));
            break;
        case ReachableRegion::Shape::Disc:
            size.perimeter = 2.0 * std::numbers::pi * region.disc[2];
            break;
        case ReachableRegion::Shape::Polygons:
            for (const auto& ring : region.rings) size.perimeter += ring_length(ring);
            break;
    }
    // Callers divide by both numbers, so a degenerate region gives nothing; the negated form turns
    // NaN away too.
    if (!(size.area > 0.0) || !(size.perimeter > 0.0)) return std::nullopt;
    return size;
}

// At least two batches, because ratio_of_sums() gives no error for fewer; this also keeps the
// division in sample() away from zero.
PressureGauge::PressureGauge(double window, std::size_t batches)
    : window_(window), batch_count_(std::max<std::size_t>(batches, 2)) {}

// The vessel and its region stay. last_ may stay stale, since with started_ false the next sample
// overwrites it before any difference is taken.
void PressureGauge::restart() {
    started_ = false;
    elapsed_ = 0.0;
    open_ = {};
    batches_.clear();
    history_.clear();
    ends_.clear();
    times_.clear();
    pressures_.clear();
    ideals_.clear();
}

void PressureGauge::set_vessel(const Vessel& vessel, double radius) {
    if (have_vessel_ && radius == radius_ && same_vessel(vessel, vessel_)) return;
    vessel_ = vessel;
    radius_ = radius;
    have_vessel_ = true;
    intricate_ = is_poly_kind(vessel.kind) && vessel.poly.has_value() &&
                 outline_crossings(*vessel.poly, MAX_OUTLINE_CROSSINGS) > MAX_OUTLINE_CROSSINGS;
    // An empty region_ is what reading() and rebuild_history() test, so an intricate outline stops
    // both without being eroded.
    region_ = intricate_ ? std::nullopt : reachable_size(vessel, radius);
}

void PressureGauge::sample(const System::WallBook& book, int n, double T_kin) {
    n_ = n;
    const double dt = book.time - last_.time;
    // A book that went back belongs to a new system: its count starts here.
    if (!started_ || dt < 0.0 || book.hits < last_.hits) {
        started_ = true;
        last_ = book;
        last_T_ = T_kin;
        return;
    }
    // last_ is left alone, so anything booked at this same time enters the next step that has a
    // duration; only the trapezoid's starting temperature is renewed.
    if (dt == 0.0) {
        last_T_ = T_kin;
        return;
    }
    open_.impulse += book.impulse - last_.impulse;
    open_.hits += book.hits - last_.hits;
    open_.time += dt;
    // T_kin is known at the samples: the trapezoid between the last one and this.
    open_.temp_time += 0.5 * (last_T_ + T_kin) * dt;
    elapsed_ += dt;
    last_ = book;
    last_T_ = T_kin;
    // A batch closes at the first sample that reaches its share, so it can run over: with a window
    // of 1000 in 10 batches and samples 30 apart, it closes at 120, not 100.
    if (open_.time >= window_ / static_cast<double>(batch_count_)) close_batch();
}

void PressureGauge::close_batch() {
    batches_.push_back(open_);
    if (batches_.size() > batch_count_) batches_.pop_front();
    history_.push_back(open_);
    ends_.push_back(elapsed_);
    open_ = {};
    // Sums simply add, so a merged batch still gives time-weighted means. 401 batches become 201,
    // the odd last one being carried over alone.
    if (history_.size() > PRESSURE_HISTORY_POINTS) {
        std::vector<Batch> merged;
        std::vector<double> ends;
        for (std::size_t k = 0; k < history_.size(); k += 2) {
            Batch b = history_[k];
            double end = ends_[k];
            if (k + 1 < history_.size()) {
                const Batch& c = history_[k + 1];
                b.impulse += c.impulse;
                b.hits += c.hits;
                b.time += c.time;
                b.temp_time += c.temp_time;
                end = ends_[k + 1];
            }
            merged.push_back(b);
            ends.push_back(end);
        }
        history_ = std::move(merged);
        ends_ = std::move(ends);
    }
    rebuild_history();
}

// The curves are recomputed whole because a merge changes earlier points too. A closed batch
// contains at least one step of nonzero duration, so its time can be divided by.
void PressureGauge::rebuild_history() {
    times_.clear();
    pressures_.clear();
    ideals_.clear();
    if (!region_) return;
    for (std::size_t k = 0; k < history_.size(); ++k) {
        const Batch& b = history_[k];
        // A point sits at the middle of the time its batch covers.
        times_.push_back(ends_[k] - 0.5 * b.time);
        pressures_.push_back(b.impulse / (region_->perimeter * b.time));
        ideals_.push_back(n_ * (b.temp_time / b.time) / region_->area);
    }
}

// The order of the checks matters: each early return leaves the later fields at their defaults, so
// a Measuring reading already has its hits and span but no P, and a Frozen one has P but no Z.
PressureReading PressureGauge::reading() const {
    PressureReading r;
    if (intricate_) r.status = PressureStatus::TooIntricate;
    if (!region_) return r;
    if (started_ && n_ <= 0) {
        r.status = PressureStatus::NoParticles;
        return r;
    }
    r.batches = batches_.size();
    // Per batch: the impulse per unit length, its time, and the ideal gas's impulse N·T·dt/A_c
    // per unit length over the same time.
    std::vector<double> impulse, time, ideal_impulse;
    double temp_sum = 0.0;
    for (const Batch& b : batches_) {
        impulse.push_back(b.impulse / region_->perimeter);
        time.push_back(b.time);
        ideal_impulse.push_back(n_ * b.temp_time / region_->area);
        r.hits += b.hits;
        r.span += b.time;
        temp_sum += b.temp_time;
    }
    if (r.batches < PRESSURE_MIN_BATCHES) {
        r.status = PressureStatus::Measuring;
        return r;
    }
    r.T_kin = temp_sum / r.span;
    r.ideal = n_ * r.T_kin / region_->area;
    if (const auto p = ratio_of_sums(impulse, time)) {
        r.P = p->value;
        r.P_err = p->error;
    }
    if (!(r.T_kin > 0.0)) {
        r.status = PressureStatus::Frozen;
        return r;
    }
    // Without hits every impulse is zero, so all residuals vanish and the error of P comes out as
    // 0, which says nothing about its precision.
    if (r.hits == 0) {
        r.status = PressureStatus::NoHits;
        return r;
    }
    // Z = P·A_c/(N·T_kin) = Σ impulse/L over Σ N·T·dt/A_c: the batches' own ratio, so that a
    // wandering T_kin, which moves P with it, does not count as scatter of Z.
    if (const auto z = ratio_of_sums(impulse, ideal_impulse)) {
        r.Z = z->value;
        r.Z_err = z->error;
    }
    r.status = PressureStatus::Ok;
    return r;
}

}  // namespace statphys
