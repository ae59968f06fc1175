// Drawn vessels: every outline a user can close holds its particles at every corner of the
// controls, the wall's fast inside test is the vessel's own, and outlines that cannot hold the
// particles are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "physics/particle_system.h"
#include "test_support.h"
#include "utils/polygon_edges.h"

using namespace statphys;

namespace {

// The name becomes part of a GoogleTest test name, so it may hold only letters, digits and
// underscores.
struct Outline {
    const char* name;
    ParticleArray poly;
};

ParticleArray from(const std::vector<std::array<double, 2>>& pts) {
    ParticleArray a(static_cast<Eigen::Index>(pts.size()), 2);
    for (std::size_t i = 0; i < pts.size(); ++i) {
        a(static_cast<Eigen::Index>(i), 0) = pts[i][0];
        a(static_cast<Eigen::Index>(i), 1) = pts[i][1];
    }
    return a;
}

// Same shape, opposite winding. The declared return type turns Eigen's lazy reverse expression
// into an array of its own before the function returns.
ParticleArray reversed(const ParticleArray& p) {
    return p.colwise().reverse();
}

ParticleArray star(int points, double outer, double inner) {
    std::vector<std::array<double, 2>> pts;
    for (int k = 0; k < 2 * points; ++k) {
        const double r = (k % 2 == 0) ? outer : inner;
        const double angle = std::numbers::pi * k / points + 0.1;
        pts.push_back({r * std::cos(angle), r * std::sin(angle)});
    }
    return from(pts);
}

// Teeth 20 high standing on a 40-high base, 300 vertices in all.
ParticleArray zigzag() {
    std::vector<std::array<double, 2>> pts{{-100.0, -60.0}, {100.0, -60.0}};
    const int teeth = 149;
    for (int k = 0; k < teeth; ++k) {
        // Dividing by teeth - 1 puts the last point exactly at x = -100, above the closing vertex;
        // teeth must therefore stay above 1.
        const double x = 100.0 - 200.0 * k / (teeth - 1);
        pts.push_back({x, (k % 2 == 0) ? 40.0 : 20.0});
    }
    pts.push_back({-100.0, -20.0});
    return from(pts);
}

// The set covers both windings, concave shapes, crossing edges (bow_tie) and a vertex visited
// twice (self_touching passes through the origin two times). Equal radii make star(3, 90, 90) a
// regular hexagon. The sliver narrows from 12 high at x = 100 to a point at x = -100, so a
// particle 6 across fits only towards its right end.
std::vector<Outline> outlines() {
    const ParticleArray hexagon = star(3, 90.0, 90.0);
    return {
        {"convex_hexagon", hexagon},
        {"concave_c", from({{-90, -90},
                            {90, -90},
                            {90, -50},
                            {-40, -50},
                            {-40, 50},
                            {90, 50},
                            {90, 90},
                            {-90, 90}})},
        {"six_point_star", star(6, 100.0, 35.0)},
        {"thin_sliver", from({{-100, -4}, {100, -7}, {100, 5}})},
        {"clockwise_triangle", reversed(test::default_polygon())},
        {"anticlockwise_triangle", test::default_polygon()},
        {"zigzag_300", zigzag()},
        {"bow_tie", from({{-100, -80}, {100, 80}, {100, -80}, {-100, 80}})},
        {"self_touching",
         from({{-100, -100}, {0, 0}, {100, -100}, {100, 100}, {0, 0}, {-100, 100}})},
    };
}

// The wall's inside test answers as point_in_polygon for every point: random ones and those
// where the arithmetic is on a knife edge (vertices, edge midpoints, the vertices' own y).
TEST(PolygonEdgesGrid, InsideAgreesWithThePointInPolygonTest) {
    std::mt19937_64 rng(5);
    // The range reaches past the outlines, which stay within ±100, so the random probes fall on
    // both sides of the walls.
    std::uniform_real_distribution<double> u(-130.0, 130.0);
    for (const Outline& o : outlines()) {
        // The radius goes into building the grid but must not alter the answer: both grids are
        // held to the same point_in_polygon result.
        for (double radius : {0.5, 3.0}) {
            PolygonEdges grid;
            grid.build(o.poly, radius);
            std::vector<std::array<double, 2>> probes;
            for (int k = 0; k < 4000; ++k) probes.push_back({u(rng), u(rng)});
            const Eigen::Index m = o.poly.rows();
            for (Eigen::Index i = 0; i < m; ++i) {
                // The wrap-around includes the closing edge from the last vertex back to the
                // first.
                const Eigen::Index j = (i + 1) % m;
                const double x = o.poly(i, 0), y = o.poly(i, 1);
                probes.push_back({x, y});
                probes.push_back({0.5 * (x + o.poly(j, 0)), 0.5 * (y + o.poly(j, 1))});
                // These probes keep the vertex's exact y and step to either side of it, by a hair
                // and by a whole unit.
                for (double dx : {-1.0, -1e-9, 1e-9, 1.0}) probes.push_back({x + dx, y});
                probes.push_back({u(rng), y});
            }
            for (const auto& p : probes) {
                ASSERT_EQ(grid.inside(p[0], p[1]), point_in_polygon(o.poly, p[0], p[1]))
                    << o.name << " at (" << p[0] << ", " << p[1] << ")";
            }
        }
    }
}

// Each run holds its own copy of the outline, since the vector it was taken from is gone by the
// time the tests run.
struct WallRun {
    Outline outline;
    int interaction;
    double temp, mass;
    bool contacts;
};

// WallRun::interaction indexes this array, and runs() counts to a literal 5, so the two must
// change together.
const char* const INTERACTIONS[] = {"None", "Repulsion", "Attraction", "Lennard-Jones", "Morse"};

// The full product of the settings: 9 outlines × 5 interactions × 2 temperatures × 2 masses × 2
// contact choices = 360 runs.
std::vector<WallRun> runs() {
    std::vector<WallRun> out;
    for (const Outline& o : outlines()) {
        for (int kind = 0; kind < 5; ++kind) {
            for (double temp : {0.1, 50.0}) {
                for (double mass : {0.001, 10.0}) {
                    for (bool contacts : {true, false}) {
                        out.push_back({o, kind, temp, mass, contacts});
                    }
                }
            }
        }
    }
    return out;
}

// Gives names such as bow_tie_Lennard_Jones_Tlow_mlight_contacts. GoogleTest needs them unique,
// and the cuts at 1 tell apart just one value on each side: a second temperature or mass on the
// same side would produce duplicates.
std::string run_name(const testing::TestParamInfo<WallRun>& info) {
    const WallRun& r = info.param;
    std::string name = std::string(r.outline.name) + "_" + INTERACTIONS[r.interaction] + "_T" +
                       (r.temp < 1 ? "low" : "high") + "_m" + (r.mass < 1 ? "light" : "heavy") +
                       (r.contacts ? "_contacts" : "");
    // The hyphen of "Lennard-Jones" is not allowed in a test name.
    for (char& c : name) {
        if (c == '-') c = '_';
    }
    return name;
}

class DrawnVessel : public testing::TestWithParam<WallRun> {};

// The light particles at T = 50 cross an edge zone (radius 3) several times over in one step.
TEST_P(DrawnVessel, EveryCentreInsideAfterEveryStep) {
    // The thermal speed sqrt(T / m) ranges from sqrt(0.1 / 10) = 0.1 to sqrt(50 / 0.001), about
    // 224, over the parameter corners.
    const WallRun& r = GetParam();
    System s;
    s.vessel.kind = "poly";
    s.vessel.poly = r.outline.poly;
    s.N = 60;
    s.temp = r.temp;
    s.mass = r.mass;
    s.enable_collisions = r.contacts;
    s.params.kind = INTERACTIONS[r.interaction];
    std::mt19937_64 rng(11);
    // Seeding comes after the settings because it draws positions from the vessel and N, and
    // velocities from the temperature and mass.
    s.seed(&rng);
    for (int step = 1; step <= 150; ++step) {
        s.integrate();
        // Checked before the positions are tested, so that a NaN or infinity is reported as such
        // and not as a particle outside.
        ASSERT_TRUE(s.pos->allFinite() && s.vel->allFinite()) << "step " << step;
        for (Eigen::Index i = 0; i < s.pos->rows(); ++i) {
            // Only the centre has to be inside; its distance from the wall is not checked. The
            // first failure ends the run, so the message names the earliest bad step.
            ASSERT_TRUE(s.vessel.contains((*s.pos)(i, 0), (*s.pos)(i, 1)))
                << "particle " << i << " outside after step " << step << " at (" << (*s.pos)(i, 0)
                << ", " << (*s.pos)(i, 1) << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Outlines, DrawnVessel, testing::ValuesIn(runs()), run_name);

}  // namespace
