// The cooling time that kinetic theory gives from the settings: the region the centres reach,
// the Enskog factor, and the default gas's numbers as the kinetic theory of inelastic discs
// gives them by hand (Enskog factor 1.13; τ 146 from the contacts, 129 with the walls' share).
#include "stats/cooling_theory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "test_support.h"

using namespace statphys;
using statphys::test::vessel_of;

namespace {

struct GeometryCase {
    const char* what;
    const char* kind;
    double radius;
    double area, perimeter, restitution;
};

class CoolingGeometryOf : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(CoolingGeometryOf, TheRegionTheCentresReach) {
    const GeometryCase& c = GetParam();
    const auto g = cooling_geometry(vessel_of(c.kind), c.radius);
    ASSERT_TRUE(g.has_value());
    EXPECT_NEAR(g->area, c.area, 1e-9 * c.area);
    EXPECT_NEAR(g->perimeter, c.perimeter, 1e-9 * c.perimeter);
    EXPECT_DOUBLE_EQ(g->wall_restitution, c.restitution);
}

constexpr double PI = std::numbers::pi;
// The default triangle: base 200, height 200, sides √(100² + 200²).
const double TRIANGLE_P = 200.0 + 2.0 * std::sqrt(100.0 * 100.0 + 200.0 * 200.0);

INSTANTIATE_TEST_SUITE_P(
    Vessels, CoolingGeometryOf,
    ::testing::Values(
        GeometryCase{"rectangle", "Прямоугольник", 3.0, 194.0 * 194.0, 4 * 194.0, 0.95},
        GeometryCase{"circle", "Круг", 3.0, PI * 97.0 * 97.0, 2 * PI * 97.0, 0.9},
        GeometryCase{"triangle", "Многоугольник", 3.0, 20000.0 - 3.0 * TRIANGLE_P, TRIANGLE_P,
                     0.9}),
    statphys::test::NamedByWhat{});

TEST(CoolingGeometry, NoRegionLeftGivesNone) {
    EXPECT_FALSE(cooling_geometry(vessel_of("Прямоугольник"), 100.0).has_value());
    EXPECT_FALSE(cooling_geometry(vessel_of("Круг"), 100.0).has_value());
    Vessel cleared = vessel_of("Многоугольник");
    cleared.poly.reset();
    EXPECT_FALSE(cooling_geometry(cleared, 3.0).has_value());
}

TEST(CoolingTheory, EnskogFactor) {
    EXPECT_DOUBLE_EQ(enskog_factor_2d(0.0), 1.0);
    // Denser discs meet more often: the factor grows with the packing.
    EXPECT_GT(enskog_factor_2d(0.3), enskog_factor_2d(0.1));
    EXPECT_NEAR(enskog_factor_2d(0.5), (1.0 - 3.5 / 16.0) / 0.25, 1e-12);
}

TEST(CoolingTheory, TheDefaultGasAsWorkedByHand) {
    const auto g = cooling_geometry(vessel_of("Прямоугольник"), DEFAULT_RADIUS);
    ASSERT_TRUE(g.has_value());
    const double packing = 100.0 * PI * 9.0 / g->area;
    EXPECT_NEAR(enskog_factor_2d(packing), 1.13, 0.005);
    const double contacts = contact_cooling_rate(100, DEFAULT_RADIUS, DEFAULT_MASS, *g);
    const double walls = wall_cooling_rate(DEFAULT_MASS, *g);
    EXPECT_NEAR(haff_tau(contacts, DEFAULT_TEMP), 146.0, 0.02 * 146.0);
    EXPECT_NEAR(haff_tau(contacts + walls, DEFAULT_TEMP), 129.0, 0.02 * 129.0);
    // The walls' share of the loss.
    EXPECT_NEAR(walls / (contacts + walls), 0.12, 0.01);
    // τ goes as 1/√T₀, and a heavier gas cools more slowly, as √m.
    EXPECT_NEAR(haff_tau(contacts, 4.0 * DEFAULT_TEMP), 0.5 * haff_tau(contacts, DEFAULT_TEMP),
                1e-9);
    const double heavy = contact_cooling_rate(100, DEFAULT_RADIUS, 4.0, *g) +
                         wall_cooling_rate(4.0, *g);
    EXPECT_NEAR(haff_tau(heavy, DEFAULT_TEMP), 2.0 * haff_tau(contacts + walls, DEFAULT_TEMP),
                1e-9);
    EXPECT_EQ(haff_tau(0.0, DEFAULT_TEMP), 0.0);
    EXPECT_EQ(contact_cooling_rate(1, DEFAULT_RADIUS, DEFAULT_MASS, *g), 0.0);
}

}  // namespace
