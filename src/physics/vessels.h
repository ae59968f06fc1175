// The closed region the particles move in: an axis-aligned rectangle, a circle, or a polygon
// drawn by the user. Which shape is in force is named by the text in `kind`.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/constants.h"
#include "utils/particle_array.h"

namespace statphys {

// The two recognised kind texts of each shape ("rect"/"Прямоугольник", "circle"/"Круг",
// "poly"/"Многоугольник"), compared whole and case-sensitively.
bool is_rect_kind(std::string_view kind);
bool is_circle_kind(std::string_view kind);
bool is_poly_kind(std::string_view kind);

struct Vessel {
    std::string kind = "Прямоугольник";
    std::array<double, 4> rect = VESSEL_RECT_BOUNDS;                 // xmin, ymin, xmax, ymax
    std::array<double, 3> circle = VESSEL_CIRCLE_CENTER_AND_RADIUS;  // cx, cy, R
    std::optional<ParticleArray> poly;                               // M×2, implicitly closed

    bool contains(double x, double y) const;
    // (xmin, ymin, xmax, ymax) of the enclosing box, shrunk by `margin` (may come out inverted).
    std::array<double, 4> bounds(double margin = 0.0) const;
};

// Even-odd rule over the implicitly closed outline; fewer than 3 vertices contain nothing.
// The seeding filter and Vessel::contains both use it, so they agree on every point.
bool point_in_polygon(const ParticleArray& poly, double x, double y);
// The same test for many points at once: element k is true when row k of `points` is inside.
std::vector<bool> points_in_polygon(const ParticleArray& poly, const ParticleArray& points);

// Shoelace area over the implicitly closed vertex list (absolute value of the signed sum).
double polygon_area(const ParticleArray& poly);

// Why a drawn outline cannot serve as a vessel for N particles of contact radius `radius`.
enum class PolygonProblem {
    None,          // usable
    TooFewPoints,  // fewer than three distinct points
    Collinear,     // every point on one straight line
    TooSmall,      // the room that the centres can reach cannot hold N particles
};

// The room the centres can reach is the part of the inside (even-odd rule, as `contains`) at
// least `radius` from every edge, measured on a fine grid of sample points. The outline is too
// small when N discs of that radius would cover more than half of it: denser than that, random
// placement stalls and particles start in contact with walls and neighbours. A sliver thinner
// than a particle has no such room at all.
PolygonProblem polygon_problem(const ParticleArray& poly, int N, double radius);
double reachable_area(const ParticleArray& poly, double radius);

}  // namespace statphys
