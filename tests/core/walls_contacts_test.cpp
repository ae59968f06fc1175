#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "test_support.h"
#include "utils/kernels.h"
#include "utils/packed_math.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// ---- contacts -------------------------------------------------------------------------------

TEST(Contacts, CoincidentCentresAreLeftAlone) {
    ParticleArray pos = rows({{1.0, 2.0}, {1.0, 2.0}});
    ParticleArray vel = rows({{1.0, 0.0}, {-1.0, 0.0}});
    const ParticleArray pos0 = pos, vel0 = vel;
    handle_particle_collisions(pos, vel, 3.0, 1.0);
    EXPECT_EQ(pos, pos0);
    EXPECT_EQ(vel, vel0);
}

TEST(Contacts, SeparatingPairIsOnlyPushedApart) {
    ParticleArray pos = rows({{0.0, 0.0}, {3.0, 4.0}});   // 5 apart, contact at 6
    ParticleArray vel = rows({{-1.0, 0.5}, {2.0, 1.0}});  // moving apart along the normal
    const ParticleArray vel0 = vel;
    handle_particle_collisions(pos, vel, 3.0, 1.0);
    EXPECT_NEAR((pos.row(1) - pos.row(0)).norm(), 6.002, 1e-12);
    // Pushed along the line of centres, symmetrically.
    // Each moved by 0.5·(6 − 5) + 0.001 = 0.501 along (0.6, 0.8).
    EXPECT_NEAR(pos(0, 0), -0.3006, 1e-12);
    EXPECT_NEAR(pos(0, 1), -0.4008, 1e-12);
    EXPECT_NEAR(pos(1, 0), 3.3006, 1e-12);
    EXPECT_NEAR(pos(1, 1), 4.4008, 1e-12);
    EXPECT_EQ(vel, vel0);
}

TEST(Contacts, HeadOnPairLeavesWithNinetyPercentOfItsApproach) {
    for (double mass : {0.001, 1.0, 10.0}) {
        ParticleArray pos = rows({{0.0, 0.0}, {5.0, 0.0}});
        ParticleArray vel = rows({{1.0, 0.3}, {-1.0, -0.7}});  // relative normal velocity −2
        handle_particle_collisions(pos, vel, 3.0, mass);
        EXPECT_NEAR(vel(1, 0) - vel(0, 0), 1.8, 1e-12) << mass;
        EXPECT_NEAR(vel(0, 0), -0.9, 1e-12) << mass;  // each normal velocity changes by 0.95·2
        EXPECT_NEAR(vel(0, 0) + vel(1, 0), 0.0, 1e-12) << mass;
        EXPECT_EQ(vel(0, 1), 0.3);  // tangential parts untouched
        EXPECT_EQ(vel(1, 1), -0.7);
    }
}

TEST(Contacts, PairsAreResolvedInOrderFromTheMovedPositions) {
    // (0,1) overlap; (0,2) do not even after that; (1,2) overlap only once 1 has been pushed.
    ParticleArray pos = rows({{0.0, 0.0}, {4.0, 0.0}, {8.0, 0.0}});
    ParticleArray vel = ParticleArray::Zero(3, 2);
    handle_particle_collisions(pos, vel, 3.0, 1.0);
    EXPECT_NEAR(pos(0, 0), -1.001, 1e-12);          // 0.5·2 + 0.001
    EXPECT_NEAR(pos(1, 0), 5.001 - 1.5015, 1e-12);  // then 0.5·(6 − 2.999) + 0.001 back
    EXPECT_NEAR(pos(2, 0), 9.5015, 1e-12);
    EXPECT_TRUE(pos.col(1).isZero(0.0));
}

ParticleArray crowd(int n, double half_width, std::uint64_t seed) {
    return statphys::test::uniform_points(n, half_width, seed);
}

TEST(Contacts, KeepTotalMomentum) {
    for (double mass : {0.001, 1.0, 10.0}) {
        ParticleArray pos = crowd(100, 25.0, 3);
        ParticleArray vel = crowd(100, 5.0, 4);
        const Eigen::RowVector2d before = vel.colwise().sum();
        handle_particle_collisions(pos, vel, 3.0, mass);
        const Eigen::RowVector2d after = vel.colwise().sum();
        EXPECT_NEAR(after(0), before(0), 1e-11) << mass;
        EXPECT_NEAR(after(1), before(1), 1e-11) << mass;
        EXPECT_NE(vel, crowd(100, 5.0, 4)) << "the crowd must collide";
    }
}

// The routine, written as the plain double loop, to hold the packed block test to it.
void plain_collisions(ParticleArray& pos, ParticleArray& vel, double radius, double mass) {
    for (Eigen::Index i = 0; i < pos.rows(); ++i) {
        for (Eigen::Index j = i + 1; j < pos.rows(); ++j) {
            const double dx = pos(j, 0) - pos(i, 0), dy = pos(j, 1) - pos(i, 1);
            const double r2 = dx * dx + dy * dy;
            if (!(r2 < (2 * radius) * (2 * radius))) continue;
            const double r = std::sqrt(r2);
            if (r < 1e-08) continue;
            const double nx = dx / r, ny = dy / r;
            const double correction = 0.5 * (2 * radius - r) + 0.001;
            pos(i, 0) -= correction * nx;
            pos(i, 1) -= correction * ny;
            pos(j, 0) += correction * nx;
            pos(j, 1) += correction * ny;
            const double vn = (vel(j, 0) - vel(i, 0)) * nx + (vel(j, 1) - vel(i, 1)) * ny;
            if (vn < 0) {
                const double dv = -(1 + 0.9) * vn / (2 / mass) / mass;
                vel(i, 0) -= dv * nx;
                vel(i, 1) -= dv * ny;
                vel(j, 0) += dv * nx;
                vel(j, 1) += dv * ny;
            }
        }
    }
}

// The pushes equal the plain loop's bit for bit, on every path this processor has
// (the crowds take each way through the pass: worked in waves, undone and rescanned after a
// long push, and too many close pairs to list). The velocity change is taken as
// −(1 + e)/2 · vn, where the mass cancels; with m = 1 that is the plain loop's value bit for
// bit, with other masses up to rounding.
TEST(Contacts, CrowdsResolveAsThePlainPairLoop) {
    struct RestoreBest {
        ~RestoreBest() { cap_packed_path(packed_targets().front()); }
    } restore;
    std::vector<PackedPath> paths{ONE_VALUE_PATH};
    for (PackedPath target : packed_targets()) paths.push_back(target);
    for (PackedPath path : paths) {
        cap_packed_path(path);
        for (double mass : {1.0, 0.001, 10.0}) {
            for (int n : {2, 5, 7, 9, 12, 64, 100, 103, 1100}) {
                for (double half_width : {6.0, 20.0, 60.0}) {
                    ParticleArray pos = crowd(n, half_width, 100 + n);
                    ParticleArray vel = crowd(n, 3.0, 200 + n);
                    pos.row(n - 1) = pos.row(0);  // one coincident pair
                    ParticleArray pos_ref = pos, vel_ref = vel;
                    handle_particle_collisions(pos, vel, 3.0, mass);
                    plain_collisions(pos_ref, vel_ref, 3.0, mass);
                    const auto where = [&] {
                        return testing::Message() << packed_path_name(path) << " mass " << mass
                                                  << " n " << n << " half width " << half_width;
                    };
                    EXPECT_EQ(pos, pos_ref) << where();
                    if (mass == 1.0) {
                        EXPECT_EQ(vel, vel_ref) << where();
                    } else {
                        const double scale = vel_ref.cwiseAbs().maxCoeff();
                        EXPECT_LE((vel - vel_ref).cwiseAbs().maxCoeff(), 1e-12 * scale) << where();
                    }
                }
            }
        }
    }
}

// ---- walls --------------------------------------------------------------------------------

struct RectCase {
    const char* what;
    double x, y, vx, vy;
    double ex, ey, evx, evy;
};

class RectWall : public testing::TestWithParam<RectCase> {};

// Default box, radius 3: the contact lines are at ±97.
TEST_P(RectWall, TurnsTheComponentInwardAndDamps) {
    const RectCase& c = GetParam();
    ParticleArray pos = rows({{c.x, c.y}});
    ParticleArray vel = rows({{c.vx, c.vy}});
    reflect_rectangular_kernel(pos, vel, 3.0, -100, -100, 100, 100);
    EXPECT_DOUBLE_EQ(pos(0, 0), c.ex) << c.what;
    EXPECT_DOUBLE_EQ(pos(0, 1), c.ey) << c.what;
    EXPECT_DOUBLE_EQ(vel(0, 0), c.evx) << c.what;
    EXPECT_DOUBLE_EQ(vel(0, 1), c.evy) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Walls, RectWall,
    testing::Values(RectCase{"left, moving out", -98, 0, -2, 1, -96.999, 0, 1.9, 1},
                    RectCase{"left, already moving in", -98, 0, 2, 1, -96.999, 0, 1.9, 1},
                    RectCase{"right", 98, 5, 2, 0, 96.999, 5, -1.9, 0},
                    RectCase{"right, already moving in", 98, 5, -2, 0, 96.999, 5, -1.9, 0},
                    RectCase{"bottom", 1, -150, 0, -4, 1, -96.999, 0, 3.8},
                    RectCase{"top", 1, 97.5, 3, 4, 1, 96.999, 3, -3.8},
                    RectCase{"corner", 99, -99, 1, -1, 96.999, -96.999, -0.95, 0.95},
                    RectCase{"exactly on the contact line", -97, 97, -2, 2, -97, 97, -2, 2},
                    RectCase{"inside", 0, 0, -2, 2, 0, 0, -2, 2}),
    test::NamedByWhat{});

TEST(RectWall, BoxNarrowerThanAParticleEndsAtTheUpperLine) {
    ParticleArray pos = rows({{1.0, 1.0}});
    ParticleArray vel = rows({{2.0, -2.0}});
    reflect_rectangular_kernel(pos, vel, 3.0, 0.0, 0.0, 5.0, 5.0);
    EXPECT_DOUBLE_EQ(pos(0, 0), 5.0 - 3.0 - 0.001);
    EXPECT_DOUBLE_EQ(pos(0, 1), 5.0 - 3.0 - 0.001);
    EXPECT_DOUBLE_EQ(vel(0, 0), -2.0 * 0.95 * 0.95);
    EXPECT_DOUBLE_EQ(vel(0, 1), -2.0 * 0.95 * 0.95);
}

TEST(CircleWall, PutsTheParticleOnTheContactCircleAndReflects) {
    // Radius 100, particle radius 3: contact circle 97.
    ParticleArray pos = rows({{98.0, 0.0}, {0.0, -120.0}, {97.0, 0.0}, {10.0, 10.0}});
    ParticleArray vel = rows({{-1.0, 0.5}, {0.0, -2.0}, {5.0, 1.0}, {3.0, 3.0}});
    reflect_circular_kernel(pos, vel, 3.0, 0.0, 0.0, 100.0);
    // Beyond and already moving inward: the inward normal part is turned outward, × 0.9.
    EXPECT_DOUBLE_EQ(pos(0, 0), 97.0);
    EXPECT_DOUBLE_EQ(pos(0, 1), 0.0);
    EXPECT_DOUBLE_EQ(vel(0, 0), 0.9);
    EXPECT_DOUBLE_EQ(vel(0, 1), 0.5);
    // Beyond and moving out.
    EXPECT_DOUBLE_EQ(pos(1, 0), 0.0);
    EXPECT_DOUBLE_EQ(pos(1, 1), -97.0);
    EXPECT_DOUBLE_EQ(vel(1, 1), 1.8);
    // Exactly on the contact circle, and well inside: untouched.
    EXPECT_EQ(pos.row(2), rows({{97.0, 0.0}}).row(0));
    EXPECT_EQ(vel.row(2), rows({{5.0, 1.0}}).row(0));
    EXPECT_EQ(pos.row(3), rows({{10.0, 10.0}}).row(0));
    EXPECT_EQ(vel.row(3), rows({{3.0, 3.0}}).row(0));
}

TEST(CircleWall, OffCentreCircle) {
    ParticleArray pos = rows({{10.0 + 30.0, -5.0 + 40.0}});  // 50 from the centre (10, −5)
    ParticleArray vel = rows({{0.0, 0.0}});
    reflect_circular_kernel(pos, vel, 1.0, 10.0, -5.0, 21.0);
    EXPECT_NEAR(pos(0, 0), 10.0 + 12.0, 1e-12);
    EXPECT_NEAR(pos(0, 1), -5.0 + 16.0, 1e-12);
}

const ParticleArray SQUARE = rows({{-10, -10}, {10, -10}, {10, 10}, {-10, 10}});  // ccw

TEST(PolygonWall, PushesToRadiusFromTheNearestEdgeAndReflectsApproach) {
    ParticleArray pos = rows({{0.0, -9.0}, {0.0, -8.0}, {9.5, 0.0}});
    ParticleArray vel = rows({{1.0, -2.0}, {1.0, 2.0}, {-1.0, 0.0}});
    reflect_polygonal_kernel(pos, vel, 3.0, SQUARE);
    // Toward the bottom edge: pushed to 3 from it and reflected, × 0.9 on the normal part.
    EXPECT_NEAR(pos(0, 1), -7.0, 1e-12);
    EXPECT_DOUBLE_EQ(vel(0, 0), 1.0);
    EXPECT_NEAR(vel(0, 1), 1.8, 1e-12);
    // Moving away from it: pushed only.
    EXPECT_NEAR(pos(1, 1), -7.0, 1e-12);
    EXPECT_DOUBLE_EQ(vel(1, 1), 2.0);
    // Near the right edge, moving away from it (toward the inside): pushed, not reflected.
    EXPECT_NEAR(pos(2, 0), 7.0, 1e-12);
    EXPECT_DOUBLE_EQ(vel(2, 0), -1.0);
}

TEST(PolygonWall, OnTheEdgeGoesInwardInEitherOrientationAndTheFirstEdgeWinsATie) {
    ParticleArray pos = rows({{0.0, -10.0}, {10.0, -10.0}});
    ParticleArray vel = rows({{0.0, -1.0}, {0.0, 0.0}});
    reflect_polygonal_kernel(pos, vel, 3.0, SQUARE);
    EXPECT_NEAR(pos(0, 0), 0.0, 1e-12);
    EXPECT_NEAR(pos(0, 1), -7.0, 1e-12);
    EXPECT_NEAR(vel(0, 1), 0.9, 1e-12);
    // On the shared vertex of edges 0 and 1, edge 0's normal (0, 1) applies first; that puts
    // the centre on edge 1, whose push follows: the corner leaves it radius from both.
    EXPECT_NEAR(pos(1, 0), 7.0, 1e-12);
    EXPECT_NEAR(pos(1, 1), -7.0, 1e-12);
    // Clockwise, the edge's left normal points outward; the particle still goes in.
    const ParticleArray cw = rows({{-10, -10}, {-10, 10}, {10, 10}, {10, -10}});
    ParticleArray p2 = rows({{-10.0, 0.0}});
    ParticleArray v2 = rows({{-1.0, 0.0}});
    reflect_polygonal_kernel(p2, v2, 3.0, cw);
    EXPECT_NEAR(p2(0, 0), -7.0, 1e-12);
    EXPECT_NEAR(v2(0, 0), 0.9, 1e-12);
}

// A centre just outside an edge is treated like one just inside it: put back to the contact
// distance on the inside, its outward motion reflected. One far outside with no start to
// return to goes to the nearest inside point; inside and far from the edges, nothing changes.
TEST(PolygonWall, CentresOutsideAreBroughtIn) {
    ParticleArray pos = rows({{0.0, -11.0}, {0.0, -11.0}, {0.0, -40.0}, {0.0, 0.0}});
    ParticleArray vel = rows({{0.0, 1.0}, {0.0, -1.0}, {0.0, -2.0}, {4.0, 4.0}});
    reflect_polygonal_kernel(pos, vel, 3.0, SQUARE);
    EXPECT_NEAR(pos(0, 1), -7.0, 1e-12);
    EXPECT_NEAR(vel(0, 1), 1.0, 1e-12);  // already moving in
    EXPECT_NEAR(pos(1, 1), -7.0, 1e-12);
    EXPECT_NEAR(vel(1, 1), 0.9, 1e-12);
    EXPECT_TRUE(point_in_polygon(SQUARE, pos(2, 0), pos(2, 1)));
    EXPECT_NEAR(pos(2, 0), 0.0, 1e-12);
    EXPECT_NEAR(vel(2, 1), 1.8, 1e-12);
    EXPECT_EQ(pos.row(3), rows({{0.0, 0.0}}).row(0));
    EXPECT_EQ(vel.row(3), rows({{4.0, 4.0}}).row(0));
}

// A step longer than the contact zone is deep carries the centre across an edge: the particle
// returns to where the step began, its velocity reflected about the crossed edge.
TEST(PolygonWall, StepAcrossAnEdgeIsUndoneAndReflected) {
    const ParticleArray before = rows({{0.0, 5.0}, {6.0, 6.0}});
    ParticleArray pos = rows({{0.0, 25.0}, {16.0, 6.0}});  // past the top and the right edge
    ParticleArray vel = rows({{1.0, 200.0}, {100.0, -3.0}});
    reflect_polygonal_kernel(pos, vel, 3.0, SQUARE, &before);
    EXPECT_EQ(pos, before);
    EXPECT_NEAR(vel(0, 0), 1.0, 1e-12);
    EXPECT_NEAR(vel(0, 1), -180.0, 1e-9);
    EXPECT_NEAR(vel(1, 0), -90.0, 1e-9);
    EXPECT_NEAR(vel(1, 1), -3.0, 1e-12);
}

TEST(PolygonWall, DegenerateEdgesAreSkipped) {
    const ParticleArray repeated =
        rows({{-10, -10}, {-10, -10}, {10, -10}, {10, 10}, {10, 10}, {-10, 10}});
    ParticleArray pos = rows({{0.0, -9.0}, {9.0, 9.5}});
    ParticleArray vel = rows({{0.5, -2.0}, {1.0, 1.0}});
    ParticleArray pos_ref = pos, vel_ref = vel;
    reflect_polygonal_kernel(pos, vel, 3.0, repeated);
    reflect_polygonal_kernel(pos_ref, vel_ref, 3.0, SQUARE);
    EXPECT_EQ(pos, pos_ref);
    EXPECT_EQ(vel, vel_ref);

    // All vertices on one point, or none at all: no wall.
    ParticleArray p2 = rows({{1.0, 1.0}});
    ParticleArray v2 = rows({{1.0, 0.0}});
    reflect_polygonal_kernel(p2, v2, 3.0, rows({{1.0, 1.0}, {1.0, 1.0}, {1.0, 1.0}}));
    reflect_polygonal_kernel(p2, v2, 3.0, ParticleArray(0, 2));
    EXPECT_EQ(p2, rows({{1.0, 1.0}}));
    EXPECT_EQ(v2, rows({{1.0, 0.0}}));
}

}  // namespace
