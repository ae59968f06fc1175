/*
 * Checks the geometry of vessels: which points lie inside, what box encloses a vessel once a
 * margin is taken off, and how large a polygon is. Tables of cases carry ready-built Vessel
 * values, made either by the shared vessel_of with its default shapes or by the local helpers with
 * their own. Functions that exist in two forms are held to each other: points_in_polygon to
 * point_in_polygon, and polygon_area and System::_polygon_area to the same expected areas.
 */
#include "physics/vessels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "physics/particle_system.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::default_polygon;
using statphys::test::rows;
using statphys::test::vessel_of;

namespace {

// The description also becomes the test's name through NamedByWhat, so two descriptions in one
// table must not reduce to the same name: "tolerance is on R², not R" turns into
// "tolerance_is_on_R2_not_R".
struct ContainsCase {
    const char* what;
    Vessel vessel;
    double x, y;
    bool inside;
};

Vessel circle(double cx, double cy, double R) {
    Vessel v;
    v.kind = "circle";
    v.circle = {cx, cy, R};
    return v;
}

// Unlike vessel_of, this never fills in the default polygon, so std::nullopt gives a polygon
// vessel with no outline at all.
Vessel polygon_kind(const char* kind, std::optional<ParticleArray> poly) {
    Vessel v;
    v.kind = kind;
    v.poly = std::move(poly);
    return v;
}

// A five-pointed star drawn in one stroke: its centre pentagon is crossed twice by any ray.
ParticleArray pentagram() {
    ParticleArray p(5, 2);
    for (int k = 0; k < 5; ++k) {
        // Each step turns by 4π/5, or 144°, and so skips one corner of the pentagon, starting from
        // the top at (0, 10). A step of 2π/5 would draw a plain pentagon, whose centre is inside,
        // and the star centre case would fail.
        const double angle = std::numbers::pi / 2 + k * 4 * std::numbers::pi / 5;
        p(k, 0) = 10 * std::cos(angle);
        p(k, 1) = 10 * std::sin(angle);
    }
    return p;
}

class Contains : public testing::TestWithParam<ContainsCase> {};

TEST_P(Contains, DecidesInside) {
    const ContainsCase& c = GetParam();
    EXPECT_EQ(c.vessel.contains(c.x, c.y), c.inside) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Vessels, Contains,
    testing::Values(
        ContainsCase{"rect corner", vessel_of("rect"), 100.0, 100.0, true},
        ContainsCase{"rect lower corner", vessel_of("rect"), -100.0, -100.0, true},
        ContainsCase{"rect just past the edge", vessel_of("rect"), 100.0000001, 0.0, false},
        ContainsCase{"rect just below", vessel_of("rect"), 0.0, -100.0000001, false},
        ContainsCase{"Russian rect name", vessel_of("Прямоугольник"), 0.0, 0.0, true},
        ContainsCase{"English display name is unknown", vessel_of("Rectangle"), 0.0, 0.0, false},
        ContainsCase{"case matters", vessel_of("Rect"), 0.0, 0.0, false},
        ContainsCase{"circle rim", vessel_of("circle"), 100.0, 0.0, true},
        ContainsCase{"Russian circle name", vessel_of("Круг"), 0.0, -100.0, true},
        ContainsCase{"circle square corner", vessel_of("circle"), 71.0, 71.0, false},
        ContainsCase{"off-centre circle rim", circle(10, -5, 2), 12.0, -5.0, true},
        ContainsCase{"off-centre circle outside", circle(10, -5, 2), 12.001, -5.0, false},
        // R² + 1e-12 with R = 1: 1 + 2e-13 is within, 1 + 2e-12 is not.
        ContainsCase{"within the R² tolerance", circle(0, 0, 1), 1.0 + 1e-13, 0.0, true},
        ContainsCase{"beyond the R² tolerance", circle(0, 0, 1), 1.0 + 1e-12, 0.0, false},
        // R = 0.001: the tolerance on R² reaches 5e-10 past the rim, one on R would not.
        ContainsCase{"tolerance is on R², not R", circle(0, 0, 0.001), 0.001 + 4e-10, 0.0, true},
        ContainsCase{"triangle centre", vessel_of("poly"), 0.0, 0.0, true},
        ContainsCase{"triangle near the base", vessel_of("poly"), 0.0, -99.0, true},
        ContainsCase{"triangle near the apex", vessel_of("poly"), 0.0, 90.0, true},
        ContainsCase{"beside the triangle", vessel_of("poly"), 90.0, 90.0, false},
        ContainsCase{"Russian polygon name", vessel_of("Многоугольник"), 0.0, 0.0, true},
        ContainsCase{"two vertices", polygon_kind("poly", rows({{-10, -10}, {10, 10}})), 0.0, 0.0,
                     false},
        ContainsCase{"polygon cleared", polygon_kind("poly", std::nullopt), 0.0, 0.0, false},
        ContainsCase{
            "U shape: in the notch",
            polygon_kind(
                "poly",
                rows({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}})),
            15.0, 20.0, false},
        ContainsCase{
            "U shape: in an arm",
            polygon_kind(
                "poly",
                rows({{0, 0}, {30, 0}, {30, 30}, {20, 30}, {20, 10}, {10, 10}, {10, 30}, {0, 30}})),
            25.0, 20.0, true},
        ContainsCase{"clockwise triangle",
                     polygon_kind("poly", rows({{0, 100}, {100, -100}, {-100, -100}})), 0.0, 0.0,
                     true},
        ContainsCase{"star centre is outside (even-odd)", polygon_kind("poly", pentagram()), 0.0,
                     0.0, false},
        ContainsCase{"star tip is inside", polygon_kind("poly", pentagram()), 0.0, 8.0, true}),
    test::NamedByWhat{});

TEST(PointInPolygon, ManyPointFormAgreesWithSinglePointForm) {
    // A self-intersecting outline with collinear and repeated vertices, probed on a grid that
    // passes through vertices and along edges.
    const ParticleArray poly = rows({{-50, -50},
                                     {50, -50},
                                     {50, -50},
                                     {50, 50},
                                     {0, -20},
                                     {-50, 50},
                                     {-50, 0},
                                     {-50, -50},
                                     {20, 0}});
    // The grid runs from -60 to 60 in steps of 1.2, ten units past the outline's ±50 on each side,
    // so it has points that are certainly outside. Row a * 101 + b holds column a and height b.
    ParticleArray points(101 * 101, 2);
    for (int a = 0; a <= 100; ++a) {
        for (int b = 0; b <= 100; ++b) {
            points(a * 101 + b, 0) = -60.0 + 1.2 * a;
            points(a * 101 + b, 1) = -60.0 + 1.2 * b;
        }
    }
    const std::vector<bool> many = points_in_polygon(poly, points);
    ASSERT_EQ(many.size(), static_cast<std::size_t>(points.rows()));
    int inside = 0;
    for (Eigen::Index k = 0; k < points.rows(); ++k) {
        // Only agreement is asked for, not which answer is right for a point on an edge. The
        // assertion stops at the first mismatch, with its row, instead of reporting up to 10201 of
        // them.
        ASSERT_EQ(many[k], point_in_polygon(poly, points(k, 0), points(k, 1))) << k;
        inside += many[k];
    }
    // Two forms that gave one constant answer would also agree, so both answers have to occur on
    // the grid.
    EXPECT_GT(inside, 0);
    EXPECT_LT(inside, points.rows());
    // With fewer than three vertices the result still has one entry per point, all false, rather
    // than being empty.
    EXPECT_EQ(points_in_polygon(rows({{0, 0}, {1, 1}}), points),
              std::vector<bool>(points.rows(), false));
}

struct BoundsCase {
    const char* what;
    Vessel vessel;
    double margin;
    // The order is lowest x, lowest y, highest x, highest y. The margin is added to the first two
    // and subtracted from the last two, so {0, 0, 10, 20} with margin 1 gives {1, 1, 9, 19}.
    std::array<double, 4> expected;
};

class Bounds : public testing::TestWithParam<BoundsCase> {};

TEST_P(Bounds, ShrinksTheEnclosingBox) {
    const BoundsCase& c = GetParam();
    const auto b = c.vessel.bounds(c.margin);
    for (int k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(b[k], c.expected[k]) << c.what << " " << k;
}

// This rect differs from the default one, so the resulting box shows whether the vessel's own rect
// was used or passed over.
Vessel rect_kind_with_own_rect(const char* kind) {
    Vessel v;
    v.kind = kind;
    v.rect = {0.0, 0.0, 10.0, 20.0};
    return v;
}

// A margin of 150 on the ±100 box gives 50 and -50: the box is inverted, not clamped, so a caller
// must be ready for a lower bound above the upper one. Unknown kinds and polygons without vertices
// fall back to the ±100 box less the margin, even though contains rejects every point tried for
// such kinds. A single vertex is enough for a box, here {5, 7, 5, 7} of zero size.
INSTANTIATE_TEST_SUITE_P(
    Vessels, Bounds,
    testing::Values(
        BoundsCase{"rect", vessel_of("rect"), 3.0, {-97, -97, 97, 97}},
        BoundsCase{"circle", vessel_of("circle"), 3.0, {-97, -97, 97, 97}},
        BoundsCase{"polygon", vessel_of("poly"), 3.0, {-97, -97, 97, 97}},
        BoundsCase{"no margin", vessel_of("rect"), 0.0, {-100, -100, 100, 100}},
        BoundsCase{"own rect", rect_kind_with_own_rect("rect"), 1.0, {1, 1, 9, 19}},
        BoundsCase{"off-centre circle", circle(10, -5, 2), 0.5, {8.5, -6.5, 11.5, -3.5}},
        BoundsCase{
            "inverted when the margin is too large", vessel_of("rect"), 150.0, {50, 50, -50, -50}},
        BoundsCase{"unknown kind ignores its rect",
                   rect_kind_with_own_rect("Rectangle"),
                   1.0,
                   {-99, -99, 99, 99}},
        BoundsCase{"cleared polygon ignores the rect",
                   rect_kind_with_own_rect("poly"),
                   1.0,
                   {-99, -99, 99, 99}},
        BoundsCase{"polygon of one vertex",
                   polygon_kind("Многоугольник", rows({{5.0, 7.0}})),
                   0.0,
                   {5, 7, 5, 7}},
        BoundsCase{
            "empty polygon", polygon_kind("poly", ParticleArray(0, 2)), 2.0, {-98, -98, 98, 98}}),
    test::NamedByWhat{});

struct AreaCase {
    const char* what;
    ParticleArray poly;
    double area;
};

// The sign of the sum is dropped, which is why both directions of the square give 40000. Lobes
// still cancel before that: the bow tie's cross terms are 0, -100, 100 and 0, so its area is 0 and
// not the surface it covers. Outlines of fewer than three vertices must give 0 as well.
TEST(PolygonArea, ShoelaceOverTheClosedOutline) {
    const AreaCase cases[] = {
        {"default triangle", default_polygon(), 20000.0},
        {"square counter-clockwise", rows({{-100, -100}, {100, -100}, {100, 100}, {-100, 100}}),
         40000.0},
        {"square clockwise", rows({{-100, -100}, {-100, 100}, {100, 100}, {100, -100}}), 40000.0},
        {"bow tie: opposite lobes cancel", rows({{0, 0}, {10, 10}, {10, 0}, {0, 10}}), 0.0},
        {"collinear", rows({{-50, 0}, {0, 0}, {50, 0}}), 0.0},
        {"two vertices", rows({{0, 0}, {3, 4}}), 0.0},
        {"no vertices", ParticleArray(0, 2), 0.0},
    };
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(polygon_area(c.poly), c.area) << c.what;
        // The static member on System has to match the free function in every case, so a change to
        // one must be carried to the other.
        EXPECT_DOUBLE_EQ(System::_polygon_area(c.poly), c.area) << c.what;
    }
}

}  // namespace
