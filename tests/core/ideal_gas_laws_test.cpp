// The ideal-gas laws against what they describe: points drawn uniformly from the reachable
// region by rejection (inside the vessel and a radius from every wall — no Clipper, no
// trapezoids), and the agreement measure against multinomial samples.
#include "stats/ideal_gas_laws.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "stats/density_histogram.h"
#include "test_support.h"

namespace statphys {
namespace {

using test::rows;

Vessel polygon_vessel(ParticleArray outline) {
    Vessel v;
    v.kind = "poly";
    v.poly = std::move(outline);
    return v;
}

Vessel rect_vessel(double x0, double y0, double x1, double y1) {
    Vessel v;
    v.kind = "rect";
    v.rect = {x0, y0, x1, y1};
    return v;
}

Vessel circle_vessel(double cx, double cy, double R) {
    Vessel v;
    v.kind = "circle";
    v.circle = {cx, cy, R};
    return v;
}

// The square [−h, h]².
ParticleArray square(double h) { return rows({{-h, -h}, {h, -h}, {h, h}, {-h, h}}); }

// A U: a 200 × 200 square with a 80 × 140 notch cut from the top; two concave corners.
ParticleArray u_shape() {
    return rows({{-100, -100}, {100, -100}, {100, 100}, {40, 100}, {40, -40}, {-40, -40},
                 {-40, 100}, {-100, 100}});
}

double distance_to_segment(double x, double y, double ax, double ay, double bx, double by) {
    const double ex = bx - ax, ey = by - ay;
    const double t = std::clamp(((x - ax) * ex + (y - ay) * ey) / (ex * ex + ey * ey), 0.0, 1.0);
    return std::hypot(x - ax - t * ex, y - ay - t * ey);
}

// n points uniform over the part of the vessel a radius r from every wall, by rejection.
std::vector<std::array<double, 2>> region_points(const Vessel& v, double r, std::size_t n,
                                                 std::uint64_t seed) {
    const auto box = v.bounds();
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> ux(box[0], box[2]), uy(box[1], box[3]);
    const auto reachable = [&](double x, double y) {
        if (!v.contains(x, y)) return false;
        if (is_rect_kind(v.kind)) {
            return std::min({x - v.rect[0], v.rect[2] - x, y - v.rect[1], v.rect[3] - y}) >= r;
        }
        if (is_circle_kind(v.kind)) {
            return std::hypot(x - v.circle[0], y - v.circle[1]) <= v.circle[2] - r;
        }
        const ParticleArray& p = *v.poly;
        for (Eigen::Index i = 0; i < p.rows(); ++i) {
            const Eigen::Index j = (i + 1) % p.rows();
            if (distance_to_segment(x, y, p(i, 0), p(i, 1), p(j, 0), p(j, 1)) < r) return false;
        }
        return true;
    };
    std::vector<std::array<double, 2>> out;
    out.reserve(n);
    while (out.size() < n) {
        const double x = ux(rng), y = uy(rng);
        if (reachable(x, y)) out.push_back({x, y});
    }
    return out;
}

// ---------------------------------------------------------------------------------------------

TEST(BinnedLaw, BinMassesIntegrateEvenlyWithinCells) {
    const BinnedLaw law(0.0, 1.0, {0.1, 0.2, 0.3, 0.4});
    // Bins straddling the cells take half of each; the last bin reaches past the law.
    const std::vector<double> masses = bin_masses(law, 0.5, 1.0, 4);
    const std::vector<double> expected{0.15, 0.25, 0.35, 0.2};
    for (std::size_t k = 0; k < expected.size(); ++k) EXPECT_NEAR(masses[k], expected[k], 1e-12);
    EXPECT_DOUBLE_EQ(law.density(2.5), 0.3);
    EXPECT_DOUBLE_EQ(law.cdf(-1.0), 0.0);
    EXPECT_DOUBLE_EQ(law.cdf(9.0), 1.0);
    for (double m : bin_masses(law, 5.0, 1.0, 3)) EXPECT_EQ(m, 0.0);
}

// ---------------------------------------------------------------------------------------------
// Erosion

struct ErosionCase {
    const char* what;
    Vessel vessel;
    double radius;
    double area;  // expected area, within tolerance
    double tolerance;
    int pieces;  // rings of a polygon region; -1 for a rectangle or a disc
};

// A triangle's inradius is ρ = 2A / perimeter; eroding shrinks it about its incentre, so the
// area goes as ((ρ − r)/ρ)².
double eroded_triangle_area(double area, double perimeter, double r) {
    const double rho = 2.0 * area / perimeter;
    return area * std::pow((rho - r) / rho, 2);
}

// An L of arms 100 long and 40 wide: the two arms shrunk by r, plus the corner square at the
// concave vertex less the quarter disc of radius r that the vertex rounds off.
double eroded_l_area(double r) {
    const double arm = (100 - 2 * r) * (40 - 2 * r);
    return 2 * arm - (40 - 2 * r) * (40 - 2 * r) + r * r * (1 - std::numbers::pi / 4);
}

// Two w × w rooms joined by a corridor of half-width h < r: each room shrinks to a square of
// side w − 2r, and keeps a sliver at the corridor's mouth, bounded by the circles of radius r
// about the mouth's corners: at a distance u from √(r² − h²) to r before the room's side,
// |y| ≤ h − √(r² − u²).
double eroded_rooms_area(double w, double h, double r) {
    const double u0 = std::sqrt(r * r - h * h);
    const auto F = [r](double u) {  // ∫ √(r² − u²) du
        return 0.5 * u * std::sqrt(std::max(0.0, r * r - u * u)) + 0.5 * r * r * std::asin(u / r);
    };
    const double sliver = 2 * h * (r - u0) - 2 * (F(r) - F(u0));
    return 2 * ((w - 2 * r) * (w - 2 * r) + sliver);
}

class Erosion : public testing::TestWithParam<ErosionCase> {};

TEST_P(Erosion, GivesTheExpectedAreaAndPieces) {
    const ErosionCase& c = GetParam();
    const ReachableRegion region = reachable_region(c.vessel, c.radius);
    if (c.area == 0.0) {
        EXPECT_TRUE(region.empty());
        EXPECT_EQ(region.area, 0.0);
        return;
    }
    ASSERT_FALSE(region.empty());
    EXPECT_NEAR(region.area, c.area, c.tolerance);
    if (c.pieces >= 0) {
        EXPECT_EQ(static_cast<int>(region.rings.size()), c.pieces);
    }
}

INSTANTIATE_TEST_SUITE_P(
    IdealGas, Erosion,
    testing::Values(
        ErosionCase{"default rectangle", test::vessel_of("rect"), 3.0, 194.0 * 194.0, 1e-9, -1},
        ErosionCase{"default circle", test::vessel_of("circle"), 3.0,
                    std::numbers::pi * 97.0 * 97.0, 1e-9, -1},
        ErosionCase{"square polygon", polygon_vessel(square(20)), 3.0, 34.0 * 34.0, 1e-4, 1},
        ErosionCase{"square polygon at radius 0", polygon_vessel(square(20)), 0.0, 40.0 * 40.0,
                    1e-4, 1},
        ErosionCase{"default triangle", polygon_vessel(test::default_polygon()), 3.0,
                    eroded_triangle_area(20000, 200 + 2 * std::hypot(100.0, 200.0), 3.0), 1e-3, 1},
        // An outline crossing itself: inside by the even-odd rule, as Vessel::contains counts
        // it, are two triangles meeting at the origin.
        ErosionCase{"bow tie",
                    polygon_vessel(rows({{-100, -100}, {100, 100}, {100, -100}, {-100, 100}})),
                    3.0, 2 * eroded_triangle_area(10000, 200 + 2 * std::hypot(100.0, 100.0), 3.0),
                    1e-3, 2},
        ErosionCase{"L with a rounded concave corner",
                    polygon_vessel(
                        rows({{0, 0}, {100, 0}, {100, 40}, {40, 40}, {40, 100}, {0, 100}})),
                    3.0, eroded_l_area(3.0), 0.01, 1},
        // Two 40 × 40 rooms joined by a corridor 4 wide: the corridor closes, the rooms stay
        // apart.
        ErosionCase{"rooms joined by a narrow corridor",
                    polygon_vessel(rows({{-20, -20}, {20, -20}, {20, -2}, {40, -2}, {40, -20},
                                         {80, -20}, {80, 20}, {40, 20}, {40, 2}, {20, 2},
                                         {20, 20}, {-20, 20}})),
                    3.0, eroded_rooms_area(40, 2, 3), 0.01, 2},
        ErosionCase{"polygon sliver thinner than a particle",
                    polygon_vessel(rows({{-100, -2}, {100, -2}, {100, 2}, {-100, 2}})), 3.0, 0.0,
                    0.0, 0},
        ErosionCase{"rectangle thinner than a particle", rect_vessel(-100, -2.5, 100, 2.5), 3.0,
                    0.0, 0.0, -1},
        ErosionCase{"circle smaller than a particle", circle_vessel(0, 0, 2.9), 3.0, 0.0, 0.0,
                    -1}),
    test::NamedByWhat{});

// ---------------------------------------------------------------------------------------------
// Each law against points drawn from the region directly

struct LawCase {
    const char* what;
    Vessel vessel;
};

class IdealGasLaw : public testing::TestWithParam<LawCase> {};

// Bins of width (hi − lo)/bins over the law's support: every bin's fraction of the sample
// is within 5 standard deviations of the law's mass, the deviation counting both the
// sample's noise and, for a counted law, its own.
void expect_matches(const BinnedLaw& law, const std::vector<double>& values, const char* which) {
    SCOPED_TRACE(which);
    constexpr std::size_t BINS = 30;
    const double width = (law.hi() - law.lo()) / BINS;
    const std::vector<double> q = bin_masses(law, law.lo(), width, BINS);
    std::vector<double> counts(BINS, 0.0);
    for (double v : values) {
        const auto k = static_cast<long>(std::floor((v - law.lo()) / width));
        ASSERT_TRUE(k >= 0 && k < static_cast<long>(BINS)) << "value " << v << " outside the law";
        counts[static_cast<std::size_t>(k)] += 1.0;
    }
    const double n = static_cast<double>(values.size());
    const double m = law.samples() > 0 ? static_cast<double>(law.samples()) : INFINITY;
    for (std::size_t k = 0; k < BINS; ++k) {
        const double sigma = std::sqrt(q[k] * (1 - q[k]) * (1 / n + 1 / m)) + 1e-9;
        EXPECT_LE(std::abs(counts[k] / n - q[k]), 5 * sigma)
            << "bin " << k << " [" << law.lo() + k * width << ", " << law.lo() + (k + 1) * width
            << "): sample " << counts[k] / n << ", law " << q[k];
    }
}

TEST_P(IdealGasLaw, MatchesUniformPointsOfTheRegion) {
    const LawCase& c = GetParam();
    const IdealGasLaws laws = ideal_gas_laws(c.vessel, 3.0);
    ASSERT_TRUE(laws.ok()) << no_law_text(laws.reason);
    for (const char* key : {"x", "y", "distances", "dx", "dy", "signed_distance"}) {
        const BinnedLaw* law = laws.by_key(key);
        ASSERT_NE(law, nullptr) << key;
        EXPECT_NEAR(law->total(), 1.0, 0.01) << key;
    }

    const auto points = region_points(c.vessel, 3.0, 200000, 99);
    std::vector<double> x, y, distance, dx, dy, signed_distance;
    for (const auto& p : points) x.push_back(p[0]), y.push_back(p[1]);
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
        const double ex = points[k + 1][0] - points[k][0], ey = points[k + 1][1] - points[k][1];
        const double d = std::hypot(ex, ey);
        distance.push_back(d);
        dx.push_back(ex);
        dy.push_back(ey);
        signed_distance.push_back(ex >= 0 ? d : -d);
    }
    expect_matches(laws.x, x, "x");
    expect_matches(laws.y, y, "y");
    expect_matches(laws.distance, distance, "distance");
    expect_matches(laws.dx, dx, "dx");
    expect_matches(laws.dy, dy, "dy");
    expect_matches(laws.signed_distance, signed_distance, "signed distance");
}

INSTANTIATE_TEST_SUITE_P(
    IdealGas, IdealGasLaw,
    testing::Values(LawCase{"default rectangle", test::vessel_of("rect")},
                    LawCase{"wide rectangle", rect_vessel(-100, -50, 100, 50)},
                    LawCase{"default circle", test::vessel_of("circle")},
                    LawCase{"circle off the origin", circle_vessel(10, -20, 60)},
                    LawCase{"default triangle", polygon_vessel(test::default_polygon())},
                    LawCase{"concave U", polygon_vessel(u_shape())}),
    test::NamedByWhat{});

// The closed forms against their definition, integrated numerically: r/A² times the integral
// over directions of the area the region shares with its copy shifted by r.
TEST(IdealGasClosedForms, DistanceDensitiesEqualTheSetCovarianceIntegral) {
    constexpr int STEPS = 20000;
    const auto rectangle_numeric = [](double r, double a, double b) {
        double sum = 0.0;
        for (int i = 0; i < STEPS; ++i) {
            const double t = 2 * std::numbers::pi * (i + 0.5) / STEPS;
            sum += std::max(0.0, a - std::abs(r * std::cos(t))) *
                   std::max(0.0, b - std::abs(r * std::sin(t)));
        }
        return r / (a * a * b * b) * sum * 2 * std::numbers::pi / STEPS;
    };
    // The disc's overlap with its shift along x, column by column.
    const auto disc_numeric = [](double r, double R) {
        double lens = 0.0;
        const double lo = r - R, h = (2 * R - r) / STEPS;
        for (int i = 0; i < STEPS && r < 2 * R; ++i) {
            const double x = lo + (i + 0.5) * h;
            const double half = std::min(R * R - x * x, R * R - (x - r) * (x - r));
            lens += 2 * std::sqrt(std::max(0.0, half)) * h;
        }
        const double A = std::numbers::pi * R * R;
        return 2 * std::numbers::pi * r * lens / (A * A);
    };
    for (double r : {0.5, 20.0, 60.0, 99.0, 120.0, 150.0, 194.0, 210.0}) {
        SCOPED_TRACE(r);
        // 194 × 97: all three branches (r ≤ b, b < r ≤ a, r > a), and either side first.
        EXPECT_NEAR(rectangle_distance_density(r, 194, 97), rectangle_numeric(r, 194, 97), 1e-6);
        EXPECT_NEAR(rectangle_distance_density(r, 97, 194), rectangle_numeric(r, 194, 97), 1e-6);
        EXPECT_NEAR(disc_distance_density(r, 97), disc_numeric(r, 97), 1e-6);
    }
    EXPECT_EQ(rectangle_distance_density(250.0, 194, 97), 0.0);
    EXPECT_EQ(disc_distance_density(194.0, 97), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Agreement

struct TvCase {
    const char* what;
    BinnedLaw law;
    double lo, width;
    std::vector<double> counts;
    double tv;
};

class TotalVariation : public testing::TestWithParam<TvCase> {};

TEST_P(TotalVariation, IsHalfTheSummedDifferenceWithTheMassOutside) {
    const TvCase& c = GetParam();
    const auto a = agreement(c.counts, c.law, c.lo, c.width);
    ASSERT_TRUE(a.has_value());
    EXPECT_NEAR(a->tv, c.tv, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(
    IdealGas, TotalVariation,
    testing::Values(TvCase{"equal halves against three to one", BinnedLaw(0, 1, {0.5, 0.5}), 0, 1,
                           {3, 1}, 0.25},
                    TvCase{"exact match", BinnedLaw(0, 1, {0.25, 0.75}), 0, 1, {10, 30}, 0.0},
                    // Half the law lies beyond the bins, which hold all the values.
                    TvCase{"law reaching past the bins", BinnedLaw(0, 1, {1.0}), 0, 0.25,
                           {1, 1}, 0.5},
                    TvCase{"no overlap", BinnedLaw(0, 1, {1.0}), 5, 1, {7}, 1.0}),
    test::NamedByWhat{});

// The level against the mean tv of many multinomial samples of the same law, for sample sizes
// from one value (where every normal approximation fails) to many.
TEST(TvNoiseLevel, EqualsTheMeanOfMultinomialSamples) {
    const std::vector<double> q{0.02, 0.05, 0.08, 0.1, 0.15, 0.2, 0.15, 0.1, 0.1, 0.05};
    std::mt19937_64 rng(5);
    std::discrete_distribution<int> pick(q.begin(), q.end());
    for (std::size_t n : {1u, 3u, 20u, 400u}) {
        SCOPED_TRACE(n);
        constexpr int REPS = 4000;
        double sum = 0.0, sum2 = 0.0;
        std::vector<double> counts(q.size());
        for (int rep = 0; rep < REPS; ++rep) {
            std::fill(counts.begin(), counts.end(), 0.0);
            for (std::size_t i = 0; i < n; ++i) counts[static_cast<std::size_t>(pick(rng))] += 1;
            double tv = 0.0;
            for (std::size_t k = 0; k < q.size(); ++k) tv += std::abs(counts[k] / n - q[k]);
            sum += 0.5 * tv;
            sum2 += 0.25 * tv * tv;
        }
        const double mean = sum / REPS;
        const double se = std::sqrt((sum2 / REPS - mean * mean) / REPS);
        EXPECT_NEAR(tv_noise_level(q, n), mean, 4 * se);
    }
    // For many values each bin's deviation is nearly normal: ½ Σ √(2q(1 − q)/(πn)).
    const std::size_t n = 100000;
    double normal = 0.0;
    for (double p : q) normal += 0.5 * std::sqrt(2 * p * (1 - p) / (std::numbers::pi * n));
    EXPECT_NEAR(tv_noise_level(q, n), normal, 0.01 * normal);
    // A counted law adds its own noise: m = n doubles the variance.
    EXPECT_NEAR(tv_noise_level(q, n, 1.0, n), std::sqrt(2.0) * normal, 0.01 * normal);
}

// The page's way: a histogram of 100000 values binned as density_histogram bins them.
TEST(IdealGasAgreement, SampleOfTheLawIsAtNoiseLevelAShiftedOneFarAbove) {
    const Vessel triangle = polygon_vessel(test::default_polygon());
    const IdealGasLaws laws = ideal_gas_laws(triangle, 3.0);
    ASSERT_TRUE(laws.ok());
    const auto points = region_points(triangle, 3.0, 200000, 7);
    std::vector<double> x, distance;
    for (std::size_t k = 0; k < 100000; ++k) x.push_back(points[k][0]);
    for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
        distance.push_back(
            std::hypot(points[k + 1][0] - points[k][0], points[k + 1][1] - points[k][1]));
    }
    for (const auto& [which, values, law] :
         {std::tuple{"x", x, &laws.x}, std::tuple{"distance", distance, &laws.distance}}) {
        SCOPED_TRACE(which);
        const auto same = agreement(density_histogram(values, 36), values.size(), *law);
        ASSERT_TRUE(same.has_value());
        EXPECT_GT(same->noise_level, 0.0);
        EXPECT_LT(same->tv, 1.6 * same->noise_level);
        EXPECT_GT(same->tv, 0.4 * same->noise_level);

        std::vector<double> shifted = values;
        for (double& v : shifted) v += 8.0;
        const auto off = agreement(density_histogram(shifted, 36), shifted.size(), *law);
        ASSERT_TRUE(off.has_value());
        EXPECT_GT(off->tv, 5 * off->noise_level);
    }
}

TEST(IdealGasAgreement, NoValuesOrNoBinsGiveNone) {
    const BinnedLaw law(0, 1, {0.5, 0.5});
    EXPECT_FALSE(agreement(std::vector<double>{}, law, 0, 1).has_value());
    EXPECT_FALSE(agreement(std::vector<double>{0, 0}, law, 0, 1).has_value());
    EXPECT_FALSE(agreement(std::vector<double>{1, 1}, law, 0, 0).has_value());
    EXPECT_FALSE(agreement(std::vector<double>{1, 1}, BinnedLaw{}, 0, 1).has_value());
    EXPECT_FALSE(agreement(density_histogram({}, 36), 0, law).has_value());
    EXPECT_EQ(tv_noise_level({}, 0), 0.0);
}

// ---------------------------------------------------------------------------------------------
// Vessels without laws, and the same law on every call

TEST(IdealGasLaws, VesselsWithoutRoomOrOutlineGiveAReasonNotNumbers) {
    struct Case {
        Vessel vessel;
        NoLawReason reason;
    };
    Vessel two_points = polygon_vessel(rows({{0, 0}, {10, 10}}));
    Vessel no_outline;
    no_outline.kind = "poly";
    Vessel nan_corner = polygon_vessel(rows({{0, 0}, {100, 0}, {NAN, 100}}));
    Vessel unknown;
    unknown.kind = "hexagon";
    const Case cases[] = {
        {polygon_vessel(rows({{-100, -2}, {100, -2}, {100, 2}, {-100, 2}})),
         NoLawReason::EmptyRegion},
        {polygon_vessel(rows({{0, 0}, {50, 50}, {100, 100}})), NoLawReason::EmptyRegion},
        {two_points, NoLawReason::NoVessel},
        {no_outline, NoLawReason::NoVessel},
        {nan_corner, NoLawReason::NoVessel},
        {unknown, NoLawReason::NoVessel},
    };
    for (const Case& c : cases) {
        const IdealGasLaws laws = ideal_gas_laws(c.vessel, 3.0);
        EXPECT_EQ(laws.reason, c.reason);
        EXPECT_FALSE(laws.ok());
        EXPECT_FALSE(no_law_text(laws.reason).empty());
        EXPECT_EQ(laws.by_key("x"), nullptr);
    }
}

// n clicks on a ring, each at its own random radius, taken in a random order: an outline
// that crosses itself about as often as a scribble of n clicks does.
ParticleArray scribble(int n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> radius(10.0, 110.0);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
    std::shuffle(order.begin(), order.end(), rng);
    ParticleArray p(n, 2);
    for (int k = 0; k < n; ++k) {
        const double angle = 2.0 * std::numbers::pi * order[static_cast<std::size_t>(k)] / n;
        const double r = radius(rng);
        p(k, 0) = r * std::cos(angle);
        p(k, 1) = r * std::sin(angle);
    }
    return p;
}

// A ring of n clicks with ripples, concave in places, that never crosses itself.
ParticleArray rippled_ring(int n) {
    ParticleArray p(n, 2);
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * std::numbers::pi * k / n;
        const double r = 90.0 + 8.0 * std::sin(7.0 * a) + 3.0 * std::sin(23.0 * a);
        p(k, 0) = r * std::cos(a);
        p(k, 1) = r * std::sin(a);
    }
    return p;
}

TEST(IdealGasLaws, OutlineCrossingsCountProperCrossingsOfEdgesThatAreNotNeighbours) {
    const std::tuple<const char*, ParticleArray, std::size_t> cases[] = {
        {"square", square(50), 0},
        {"bow tie", rows({{-50, -50}, {50, 50}, {50, -50}, {-50, 50}}), 1},
        // The five-pointed star drawn in one stroke: each edge crosses two others.
        {"star", rows({{0, 100}, {59, -81}, {-95, 31}, {95, 31}, {-59, -81}}), 5},
        // A vertex lying on another edge touches it without crossing.
        {"touching", rows({{0, 0}, {100, 0}, {100, 100}, {50, 0}, {0, 100}}), 0},
        {"rippled ring", rippled_ring(1000), 0},
        {"triangle", rows({{0, 0}, {10, 0}, {0, 10}}), 0},
    };
    for (const auto& [name, outline, crossings] : cases) {
        EXPECT_EQ(outline_crossings(outline, 1000), crossings) << name;
    }
    // The count stops one past the limit it is given.
    EXPECT_EQ(outline_crossings(scribble(1000, 3), 10), 11u);
}

// However many clicks an outline has, it gets its laws or the reason why not: a scribble of
// a thousand clicks is declined for its crossings, a star crossing itself five times and a
// smooth ring of a thousand clicks get laws of total mass 1.
TEST(IdealGasLaws, OutlinesOfManyClicksGetLawsOrAreDeclinedForTheirCrossings) {
    const IdealGasLaws tangle = ideal_gas_laws(polygon_vessel(scribble(1000, 5)), 3.0);
    EXPECT_EQ(tangle.reason, NoLawReason::TooIntricate);
    EXPECT_FALSE(tangle.ok());
    EXPECT_EQ(tangle.by_key("x"), nullptr);
    EXPECT_FALSE(no_law_text(tangle.reason).empty());

    const ParticleArray star = rows({{0, 100}, {59, -81}, {-95, 31}, {95, 31}, {-59, -81}});
    for (const ParticleArray& outline : {star, rippled_ring(1000)}) {
        ASSERT_LE(outline_crossings(outline, MAX_OUTLINE_CROSSINGS), MAX_OUTLINE_CROSSINGS);
        const IdealGasLaws laws = ideal_gas_laws(polygon_vessel(outline), 3.0);
        ASSERT_TRUE(laws.ok()) << no_law_text(laws.reason);
        for (const BinnedLaw* law : {&laws.x, &laws.y, &laws.distance}) {
            EXPECT_NEAR(law->total(), 1.0, 1e-9);
        }
    }
}

TEST(IdealGasLaws, DrawnVesselGivesTheSameLawOnEveryCall) {
    const Vessel v = polygon_vessel(u_shape());
    EXPECT_EQ(ideal_gas_laws(v, 3.0).distance.masses(), ideal_gas_laws(v, 3.0).distance.masses());
}

}  // namespace
}  // namespace statphys
