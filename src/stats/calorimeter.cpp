/*
 * Turns a heating or cooling run into a heat capacity. The ramp gives the walls' T at an elapsed
 * time; sample() appends each point to three parallel vectors, dividing the heat by n on entry so
 * that slopes come out per particle. capacity() picks the recent window and capacity_between()
 * fits it.
 */
#include "stats/calorimeter.h"

#include <algorithm>
#include <cmath>

namespace statphys {

double TemperatureRamp::at(double elapsed) const {
    // The negated tests also catch NaN: a rate that is not positive gives `to`, a time that is not
    // positive gives `from`.
    if (!(rate > 0.0) || !(elapsed > 0.0)) return rate > 0.0 ? from : to;
    const double moved = rate * elapsed;
    if (to >= from) return std::min(to, from + moved);
    return std::max(to, from - moved);
}

bool TemperatureRamp::done(double elapsed) const {
    // Exact equality works because the clamp in at() returns `to` itself once the ramp has passed
    // it.
    return at(elapsed) == to;
}

double calorimeter_span(double rate) {
    return std::max(CALORIMETER_MIN_SPAN, std::abs(rate) * CALORIMETER_SPAN_TIME);
}

void Calorimeter::restart() {
    wall_.clear();
    kinetic_.clear();
    heat_.clear();
}

void Calorimeter::sample(double wall_temp, double kinetic_temp, double heat, int n) {
    if (n <= 0) return;
    wall_.push_back(wall_temp);
    kinetic_.push_back(kinetic_temp);
    heat_.push_back(heat / n);
}

HeatCapacity Calorimeter::capacity_between(std::size_t first, std::size_t last) const {
    HeatCapacity c;
    last = std::min(last, wall_.size());
    // Adding to `first` avoids the unsigned wrap that last - first would suffer when `first` lies
    // beyond `last`.
    if (last < first + CALORIMETER_MIN_POINTS) return c;
    const auto m = static_cast<double>(last - first);
    double tx = 0.0, qy = 0.0;
    for (std::size_t i = first; i < last; ++i) tx += wall_[i], qy += heat_[i];
    tx /= m;
    qy /= m;
    double sxx = 0.0, sxy = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        sxx += (wall_[i] - tx) * (wall_[i] - tx);
        sxy += (wall_[i] - tx) * (heat_[i] - qy);
    }
    if (!(sxx > 0.0)) return c;
    const double slope = sxy / sxx;
    // Residuals and their correlation between neighbours: n points whose residuals correlate
    // by ρ carry about n(1 − ρ)/(1 + ρ) independent ones.
    double ss = 0.0, lag = 0.0, previous = 0.0;
    for (std::size_t i = first; i < last; ++i) {
        const double r = heat_[i] - qy - slope * (wall_[i] - tx);
        ss += r * r;
        if (i > first) lag += r * previous;
        previous = r;
    }
    const double rho = ss > 0.0 ? std::clamp(lag / ss, 0.0, 0.99) : 0.0;
    // With m = 100 and rho = 0.6 this gives 100·0.4/1.6 = 25 independent points, which doubles the
    // error below.
    const double effective = std::max(3.0, m * (1.0 - rho) / (1.0 + rho));
    const double variance = ss / (m - 2.0);
    c.valid = true;
    c.per_particle = slope;
    c.error = std::sqrt(variance / sxx * m / effective);
    c.points = last - first;
    return c;
}

HeatCapacity Calorimeter::capacity(double span) const {
    if (wall_.empty()) return {};
    const double latest = wall_.back();
    // The walk back stops at the first point outside the span, so the window is contiguous: T of
    // 1.0, 1.4, 1.8, 2.0 with span 0.5 gives first = 2.
    std::size_t first = wall_.size();
    while (first > 0 && std::abs(wall_[first - 1] - latest) <= span) --first;
    return capacity_between(first, wall_.size());
}

}  // namespace statphys
