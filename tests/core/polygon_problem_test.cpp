// Outlines that cannot hold the particles are refused when the user closes them.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "physics/vessels.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// Vertices alternate between the two radii at equal turns of pi / points, so 6 points give 12
// vertices 30° apart. The 0.1 rad offset keeps the first vertex off the x axis.
ParticleArray star(int points, double outer, double inner) {
    ParticleArray a(2 * points, 2);
    for (int k = 0; k < 2 * points; ++k) {
        const double r = (k % 2 == 0) ? outer : inner;
        const double angle = std::numbers::pi * k / points + 0.1;
        a(k, 0) = r * std::cos(angle);
        a(k, 1) = r * std::sin(angle);
    }
    return a;
}

// 150 teeth on a base, 300 vertices.
ParticleArray zigzag() {
    ParticleArray a(300, 2);
    a.row(0) << -100.0, -60.0;
    a.row(1) << 100.0, -60.0;
    // The 297 points fill rows 2 to 298, between the two base corners and the closing row 299. k =
    // 0 and k = 296 are both even, so the run starts at (100, 40) and ends at (-100, 40).
    for (int k = 0; k < 297; ++k)
        a.row(2 + k) << 100.0 - 200.0 * k / 296, (k % 2 == 0) ? 40.0 : 20.0;
    a.row(299) << -100.0, -20.0;
    return a;
}

struct ProblemCase {
    const char* what;
    ParticleArray poly;
    int N;
    PolygonProblem expected;
};

TEST(PolygonProblemCheck, RefusesWhatCannotHoldTheParticles) {
    const ParticleArray square40 = rows({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}});
    // The bow-tie's signed area is exactly 0, yet it is accepted, so the verdict cannot rest on
    // signed area alone. Repeated points count once: three clicks on two spots are too few, while
    // three distinct spots on one line are collinear. The 40 × 40 square covers 1600; a hundred
    // discs of radius 3 need about 2827, ten only about 283.
    const std::vector<ProblemCase> cases = {
        {"default triangle, N = 100", test::default_polygon(), 100, PolygonProblem::None},
        {"hand-drawn star, N = 100", star(6, 100.0, 35.0), 100, PolygonProblem::None},
        {"zigzag, N = 100", zigzag(), 100, PolygonProblem::None},
        {"bow-tie, N = 100", rows({{-100, -80}, {100, 80}, {100, -80}, {-100, 80}}), 100,
         PolygonProblem::None},
        {"two points", rows({{0, 0}, {50, 0}}), 1, PolygonProblem::TooFewPoints},
        {"three clicks, two on one spot", rows({{0, 0}, {50, 0}, {50, 0}}), 1,
         PolygonProblem::TooFewPoints},
        {"nothing", ParticleArray(0, 2), 1, PolygonProblem::TooFewPoints},
        {"on one line", rows({{0, 0}, {10, 10}, {30, 30}, {-5, -5}}), 1, PolygonProblem::Collinear},
        {"on one line, repeated", rows({{0, 0}, {0, 80}, {0, 80}, {0, 20}}), 1,
         PolygonProblem::Collinear},
        {"sliver thinner than a particle", rows({{-100, 0}, {100, 0}, {100, 5}}), 1,
         PolygonProblem::TooSmall},
        {"40 × 40 square, N = 100", square40, 100, PolygonProblem::TooSmall},
        {"40 × 40 square, N = 10", square40, 10, PolygonProblem::None},
    };
    for (const ProblemCase& c : cases) {
        EXPECT_EQ(polygon_problem(c.poly, c.N, 3.0), c.expected) << c.what;
    }
}

// The room for centres is the area at least one radius from the edges.
TEST(PolygonProblemCheck, ReachableAreaOfASquareIsTheInnerSquare) {
    const ParticleArray square = rows({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    EXPECT_NEAR(reachable_area(square, 3.0), 94.0 * 94.0, 0.02 * 94.0 * 94.0);
    // Reversing the rows flips the winding, which must not change the area's sign or size.
    EXPECT_NEAR(reachable_area(ParticleArray(square.colwise().reverse()), 10.0), 80.0 * 80.0,
                0.02 * 80.0 * 80.0);
    // Insetting a height of 5 by 3 from both sides leaves nothing, and the result must be exactly
    // 0, not negative.
    EXPECT_EQ(reachable_area(rows({{0, 0}, {100, 0}, {100, 5}, {0, 5}}), 3.0), 0.0);
}

}  // namespace
