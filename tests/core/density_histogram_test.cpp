/*
 * Bins samples through density_histogram and checks the result as a probability density. Each test
 * builds a small or seeded sample, asks for a bin count and reads back the lower edge, the shared
 * width and the heights. The bars must enclose unit area whenever something finite was binned,
 * while input with nothing to bin comes back with no heights. Degenerate samples, non-finite
 * values, values on bin edges and a caller's range to cover are each pinned by numbers that can be
 * worked by hand.
 */
#include "stats/density_histogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

using namespace statphys;

namespace {

double area(const DensityHistogram& h) {
    return std::accumulate(h.heights.begin(), h.heights.end(), 0.0) * h.width;
}

TEST(DensityHistogram, AreasSumToOneForEveryBinCount) {
    std::mt19937_64 rng(1);
    std::normal_distribution<double> normal(3.0, 20.0);
    std::vector<double> values(10007);
    for (double& v : values) v = normal(rng);
    const auto [lo, hi] = std::minmax_element(values.begin(), values.end());
    for (int bins : {1, 5, 36, 100}) {
        const DensityHistogram h = density_histogram(values, bins);
        ASSERT_EQ(h.heights.size(), static_cast<std::size_t>(bins));
        EXPECT_DOUBLE_EQ(h.lo, *lo);
        // The top edge is rebuilt from the rounded width, so it may miss the maximum by a few
        // ulps; the lower edge is compared more tightly.
        EXPECT_NEAR(h.lo + bins * h.width, *hi, 1e-9);
        EXPECT_NEAR(area(h), 1.0, 1e-12) << bins;
    }
}

TEST(DensityHistogram, CountsOverNTimesWidthWithTheLastBinClosed) {
    const std::vector<double> values{0.0, 1.0, 2.0, 3.0, 4.0, 0.5};
    const DensityHistogram h = density_histogram(values, 4);
    ASSERT_EQ(h.heights.size(), 4u);
    EXPECT_DOUBLE_EQ(h.width, 1.0);
    // [0,1) holds 0 and 0.5; [1,2) 1; [2,3) 2; [3,4] 3 and the maximum 4.
    const double per_value = 1.0 / (6 * 1.0);
    EXPECT_DOUBLE_EQ(h.heights[0], 2 * per_value);
    EXPECT_DOUBLE_EQ(h.heights[1], per_value);
    EXPECT_DOUBLE_EQ(h.heights[2], per_value);
    EXPECT_DOUBLE_EQ(h.heights[3], 2 * per_value);
    EXPECT_DOUBLE_EQ(h.center(3), 3.5);
}

TEST(DensityHistogram, EqualValuesGiveOneUnitBarOnTheValue) {
    // A zero range cannot be split into 36 bins, so one bin of width 1 is centred on the value:
    // -42.5 gives the bar from -43 to -42, with height 37 / (37 · 1) = 1.
    for (double v : {0.0, -42.5, 1e6}) {
        const std::vector<double> values(37, v);
        const DensityHistogram h = density_histogram(values, 36);
        ASSERT_EQ(h.heights.size(), 1u);
        EXPECT_DOUBLE_EQ(h.width, 1.0);
        EXPECT_DOUBLE_EQ(h.center(0), v);
        EXPECT_DOUBLE_EQ(h.heights[0], 1.0);
    }
}

TEST(DensityHistogram, NothingToBin) {
    EXPECT_TRUE(density_histogram({}, 36).heights.empty());
    const std::vector<double> values{1.0, 2.0};
    EXPECT_TRUE(density_histogram(values, 0).heights.empty());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> junk{nan, inf, -inf};
    EXPECT_TRUE(density_histogram(junk, 10).heights.empty());
}

TEST(DensityHistogram, NonFiniteValuesAreLeftOut) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<double> values{0.0, nan, 1.0, inf, 2.0, -inf, 3.0};
    const DensityHistogram h = density_histogram(values, 3);
    ASSERT_EQ(h.heights.size(), 3u);
    EXPECT_DOUBLE_EQ(h.lo, 0.0);
    EXPECT_DOUBLE_EQ(h.width, 1.0);
    EXPECT_NEAR(area(h), 1.0, 1e-12);
    // Four finite values remain and the last bin holds 2 and the maximum 3, so its height is 2 /
    // (4 · 1) = 0.5. Dividing by all seven inputs would leave the total area at 4/7.
    EXPECT_DOUBLE_EQ(h.heights[2], 2.0 / 4.0);
}

TEST(DensityHistogram, ValuesOnInnerEdgesGoToTheUpperBin) {
    // Edges at 0, 0.1, …, 1.0 are not exact binary fractions; every value must still land in
    // the bin whose half-open interval holds it, or in a neighbour through rounding, and none
    // may be lost.
    std::vector<double> values;
    for (int k = 0; k <= 10; ++k) values.push_back(k * 0.1);
    const DensityHistogram h = density_histogram(values, 10);
    ASSERT_EQ(h.heights.size(), 10u);
    EXPECT_NEAR(area(h), 1.0, 1e-12);
    // Height times count times width turns the density back into a number of values.
    EXPECT_DOUBLE_EQ(h.heights[9] * 11 * h.width, 2.0);  // 0.9 and the closed end 1.0
}

}  // namespace

namespace {

// A range to cover widens the bins to it and still counts every value; one narrower than the
// values, or not finite, leaves the values' own range.
TEST(DensityHistogram, BinsCoverAGivenRangeAsWellAsTheValues) {
    const std::vector<double> values{2.0, 3.0, 3.0, 4.0};
    struct Case {
        std::pair<double, double> cover;
        double lo, hi;
    };
    // Each side is widened separately: {3, 8} keeps the values' own minimum 2 and takes 8 as the
    // top, giving ten bins of width 0.6.
    for (const Case& c : {Case{{0.0, 10.0}, 0.0, 10.0}, Case{{3.0, 8.0}, 2.0, 8.0},
                          Case{{2.5, 3.5}, 2.0, 4.0},
                          Case{{-std::numeric_limits<double>::infinity(), 1.0}, 2.0, 4.0}}) {
        const statphys::DensityHistogram h = statphys::density_histogram(values, 10, c.cover);
        ASSERT_EQ(h.heights.size(), 10u);
        EXPECT_DOUBLE_EQ(h.lo, c.lo);
        EXPECT_DOUBLE_EQ(h.lo + 10 * h.width, c.hi);
        double area = 0.0;
        for (double y : h.heights) area += y * h.width;
        EXPECT_NEAR(area, 1.0, 1e-12);
    }
    // Nothing to bin stays nothing, whatever the range.
    EXPECT_TRUE(statphys::density_histogram({}, 10, std::pair{0.0, 1.0}).heights.empty());
}

}  // namespace
