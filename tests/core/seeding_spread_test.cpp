// Where seeding puts the particles: evenly over the room their centres can reach, in every
// vessel. "Inside and not overlapping" alone lets a crowd at the centre of the circle, or a
// tall box filled only in its middle band, pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::vessel_of;

namespace {

// Kolmogorov–Smirnov distance between the sample and a distribution function on [0, 1].
double ks_distance(std::vector<double> sample, const std::function<double(double)>& cdf) {
    std::sort(sample.begin(), sample.end());
    const double n = static_cast<double>(sample.size());
    double d = 0.0;
    for (std::size_t k = 0; k < sample.size(); ++k) {
        const double f = cdf(sample[k]);
        d = std::max({d, f - static_cast<double>(k) / n, static_cast<double>(k + 1) / n - f});
    }
    return d;
}

// 40 seeds of 25 particles: 1000 positions. Seeded particles exclude each other only over a
// small fraction of the area at this density, so the spread is even to within the test's
// resolution; at 1000 values a KS distance above 0.06 has a chance of well under 1 % for a
// truly uniform sample.
constexpr double KS_LIMIT = 0.06;

std::vector<std::array<double, 2>> seeded_positions(const Vessel& vessel) {
    std::vector<std::array<double, 2>> out;
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        System s;
        s.vessel = vessel;
        s.N = 25;
        std::mt19937_64 rng(seed);
        s.seed(&rng);
        for (Eigen::Index i = 0; i < s.n(); ++i) out.push_back({(*s.pos)(i, 0), (*s.pos)(i, 1)});
    }
    return out;
}

const auto uniform_cdf = [](double u) { return std::clamp(u, 0.0, 1.0); };

// Uniform over the disc of radius R − radius: the squared distance from the centre, scaled to
// [0, 1], is uniform, and so is the angle.
TEST(SeedingSpread, CircleIsEvenOverTheDisc) {
    const Vessel circle = vessel_of("circle");
    const double reach = circle.circle[2] - DEFAULT_RADIUS;
    std::vector<double> r2, angle;
    for (const auto& p : seeded_positions(circle)) {
        const double dx = p[0] - circle.circle[0], dy = p[1] - circle.circle[1];
        r2.push_back((dx * dx + dy * dy) / (reach * reach));
        angle.push_back((std::atan2(dy, dx) + std::numbers::pi) / (2.0 * std::numbers::pi));
    }
    EXPECT_LT(ks_distance(r2, uniform_cdf), KS_LIMIT);
    EXPECT_LT(ks_distance(angle, uniform_cdf), KS_LIMIT);
}

// Both coordinates uniform over their own ranges, in a box four times taller than wide, so
// that drawing one coordinate from the other's range cannot go unseen.
TEST(SeedingSpread, TallRectangleIsEvenInBothDirections) {
    for (const std::array<double, 4>& rect : {std::array<double, 4>{-25.0, -100.0, 25.0, 100.0},
                                              std::array<double, 4>{-100.0, -25.0, 100.0, 25.0}}) {
        Vessel box = vessel_of("rect");
        box.rect = rect;
        // Candidates keep 2·radius from every wall.
        const double margin = 2.0 * DEFAULT_RADIUS;
        std::vector<double> xs, ys;
        for (const auto& p : seeded_positions(box)) {
            xs.push_back((p[0] - rect[0] - margin) / (rect[2] - rect[0] - 2 * margin));
            ys.push_back((p[1] - rect[1] - margin) / (rect[3] - rect[1] - 2 * margin));
        }
        EXPECT_LT(ks_distance(xs, uniform_cdf), KS_LIMIT) << rect[2];
        EXPECT_LT(ks_distance(ys, uniform_cdf), KS_LIMIT) << rect[2];
    }
}

// Largest gap between the cumulative shares of two tallies over the same ordered cells.
double tally_distance(const std::map<long, double>& seen, const std::map<long, double>& expected) {
    double total_seen = 0.0, total_expected = 0.0;
    for (const auto& [key, count] : seen) total_seen += count;
    for (const auto& [key, count] : expected) total_expected += count;
    double a = 0.0, b = 0.0, d = 0.0;
    for (const auto& [key, count] : expected) {
        a += seen.count(key) ? seen.at(key) / total_seen : 0.0;
        b += count / total_expected;
        d = std::max(d, std::abs(a - b));
    }
    return d;
}

// The default triangle is seeded from a shuffled grid (12 × 12 for 25 particles, keeping
// 2·radius from the vertex box): every inside grid point is equally likely, so the rows and
// the columns fill in proportion to how many of their points are inside.
TEST(SeedingSpread, TriangleIsEvenOverItsGrid) {
    const Vessel triangle = vessel_of("poly");
    const int grid = 12;
    const double lo = -100.0 + 2.0 * DEFAULT_RADIUS, step = (200.0 - 4.0 * DEFAULT_RADIUS) / 11;
    std::map<long, double> rows_expected, cols_expected, rows_seen, cols_seen;
    for (int r = 0; r < grid; ++r) {
        for (int c = 0; c < grid; ++c) {
            if (triangle.contains(lo + c * step, lo + r * step)) {
                rows_expected[r] += 1;
                cols_expected[c] += 1;
            }
        }
    }
    for (const auto& p : seeded_positions(triangle)) {
        rows_seen[std::lround((p[1] - lo) / step)] += 1;
        cols_seen[std::lround((p[0] - lo) / step)] += 1;
    }
    EXPECT_LT(tally_distance(rows_seen, rows_expected), KS_LIMIT);
    EXPECT_LT(tally_distance(cols_seen, cols_expected), KS_LIMIT);
}

}  // namespace
