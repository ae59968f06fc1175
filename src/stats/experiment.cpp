#include "stats/experiment.h"

#include <algorithm>
#include <cmath>

namespace statphys {

Experiment::Experiment(std::size_t window, std::size_t max_history)
    : window_(std::max<std::size_t>(window, 1)),
      // Room for the first point, the last one and one between them.
      max_history_(std::max<std::size_t>(max_history, 3)),
      head_(max_history_ / 2) {}

void Experiment::restart(std::int64_t step) {
    snaps_.clear();
    speeds_.clear();
    scaled_.clear();
    times_.clear();
    temps_.clear();
    ordinals_.clear();
    stride_ = 1;
    taken_ = 0;
    last_step_ = step;
    time_ = 0.0;
    pressure_.restart();
    energy_.restart();
    calorimeter_.restart();
}

double Experiment::window_temperature() const {
    if (snaps_.empty()) return 0.0;
    double sum = 0.0;
    for (const Snap& s : snaps_) sum += s.temp;
    return sum / static_cast<double>(snaps_.size());
}

void Experiment::drop_last_snapshot() {
    const Snap& s = snaps_.back();
    speeds_.resize(speeds_.size() - s.speeds);
    scaled_.resize(scaled_.size() - s.scaled);
    snaps_.pop_back();
}

double Experiment::sample(const ParticleArray& vel, double mass, std::int64_t step, double dt) {
    const std::int64_t steps = step >= last_step_ ? step - last_step_ : step;
    time_ += static_cast<double>(steps) * dt;
    last_step_ = step;
    const double temp = kinetic_temperature(vel, mass);

    // The same instant again (paused): the snapshot and the point are replaced, so that a
    // paused page does not fill the window with copies of one state.
    const bool same_instant = taken_ > 0 && !times_.empty() && times_.back() == time_;
    if (same_instant && !snaps_.empty()) drop_last_snapshot();

    const Eigen::Index n = vel.rows();
    const std::size_t before = speeds_.size();
    for (Eigen::Index i = 0; i < n; ++i) speeds_.push_back(std::hypot(vel(i, 0), vel(i, 1)));
    std::size_t scaled = 0;
    if (temp > 0.0) {
        const double inv = 1.0 / std::sqrt(temp / mass);
        for (std::size_t k = before; k < speeds_.size(); ++k) scaled_.push_back(speeds_[k] * inv);
        scaled = speeds_.size() - before;
    }
    snaps_.push_back({speeds_.size() - before, scaled, temp});
    if (snaps_.size() > window_) {
        const Snap& old = snaps_.front();
        speeds_.erase(speeds_.begin(), speeds_.begin() + static_cast<std::ptrdiff_t>(old.speeds));
        scaled_.erase(scaled_.begin(), scaled_.begin() + static_cast<std::ptrdiff_t>(old.scaled));
        snaps_.pop_front();
    }

    if (same_instant) {
        temps_.back() = temp;
    } else {
        push_history(time_, temp);
    }
    return temp;
}

void Experiment::push_history(double t, double temp) {
    const std::uint64_t ordinal = taken_++;
    auto on_stride = [this](std::uint64_t k) { return k < head_ || k % stride_ == 0; };
    // The latest point is kept off the stride only until a newer one takes its place.
    if (!ordinals_.empty() && !on_stride(ordinals_.back())) {
        times_.pop_back();
        temps_.pop_back();
        ordinals_.pop_back();
    }
    times_.push_back(t);
    temps_.push_back(temp);
    ordinals_.push_back(ordinal);
    if (times_.size() <= max_history_) return;
    // Full: the stride doubles and the later points off it go, save the latest.
    stride_ *= 2;
    std::size_t kept = 0;
    const std::size_t last = times_.size() - 1;
    for (std::size_t i = 0; i <= last; ++i) {
        if (!on_stride(ordinals_[i]) && i != last) continue;
        times_[kept] = times_[i];
        temps_[kept] = temps_[i];
        ordinals_[kept] = ordinals_[i];
        ++kept;
    }
    times_.resize(kept);
    temps_.resize(kept);
    ordinals_.resize(kept);
}

}  // namespace statphys
