/*
 * Decides which points belong to the vessel, how large its enclosing box is, and whether a drawn
 * outline can hold the particles. The text in `kind` picks the shape on each call, so changing it
 * switches the geometry at once while the other shapes' fields stay as they were. The polygon
 * tests for one point and for many share one even-odd routine. polygon_problem runs its checks
 * from cheap to costly, and each relies on the earlier ones having passed: distinct points, then a
 * line of non-zero length, then the sampled area.
 */
#include "physics/vessels.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "utils/polygon_edges.h"

namespace statphys {

// No text is shared between the three kind tests, so at most one of them holds and callers may try
// them in any order.
bool is_rect_kind(std::string_view kind) {
    return kind == "rect" || kind == "Прямоугольник";
}
bool is_circle_kind(std::string_view kind) {
    return kind == "circle" || kind == "Круг";
}
bool is_poly_kind(std::string_view kind) {
    return kind == "poly" || kind == "Многоугольник";
}

namespace {

// Even-odd crossing test of a horizontal ray towards +x. The edge test (yi > y) != (yj > y)
// counts a vertex that lies exactly on the ray once, and it also guarantees yi != yj, so the
// division below never divides by zero.
bool inside_even_odd(const double* v, Eigen::Index m, double x, double y) {
    bool inside = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested without the
    // first point being repeated.
    for (Eigen::Index i = 0, j = m - 1; i < m; j = i++) {
        const double xi = v[2 * i], yi = v[2 * i + 1];
        const double xj = v[2 * j], yj = v[2 * j + 1];
        // For the square from (0, 0) to (10, 10) and the point (5, 5), the edge at x = 10 flips
        // the flag and the edge at x = 0 does not, which leaves it true.
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
}

}  // namespace

bool point_in_polygon(const ParticleArray& poly, double x, double y) {
    if (poly.rows() < 3) return false;
    return inside_even_odd(poly.data(), poly.rows(), x, y);
}

std::vector<bool> points_in_polygon(const ParticleArray& poly, const ParticleArray& points) {
    std::vector<bool> inside(static_cast<std::size_t>(points.rows()), false);
    // The result keeps one element per point even here, so callers can index it by row without
    // checking the outline first.
    if (poly.rows() < 3) return inside;
    for (Eigen::Index k = 0; k < points.rows(); ++k) {
        inside[static_cast<std::size_t>(k)] =
            inside_even_odd(poly.data(), poly.rows(), points(k, 0), points(k, 1));
    }
    return inside;
}

// The square with side 10 sums to ±200 depending on the drawing direction, and gives 100 either
// way. Where an outline crosses itself, lobes of opposite direction cancel, so this can be less
// than the area the even-odd rule counts as inside.
double polygon_area(const ParticleArray& poly) {
    const Eigen::Index m = poly.rows();
    double sum = 0.0;
    for (Eigen::Index i = 0; i < m; ++i) {
        const Eigen::Index prev = (i == 0) ? m - 1 : i - 1;
        sum += poly(i, 0) * poly(prev, 1) - poly(i, 1) * poly(prev, 0);
    }
    return 0.5 * std::abs(sum);
}

double reachable_area(const ParticleArray& poly, double radius) {
    if (poly.rows() < 3) return 0.0;
    PolygonEdges edges;
    edges.build(poly, radius);
    const double xmin = poly.col(0).minCoeff(), xmax = poly.col(0).maxCoeff();
    const double ymin = poly.col(1).minCoeff(), ymax = poly.col(1).maxCoeff();
    const double extent = std::max(xmax - xmin, ymax - ymin);
    // A zero extent would make the spacing zero and the divisions below meaningless; the negated
    // test also catches NaN.
    if (!(extent > 0.0)) return 0.0;
    // Samples at cell centres, a quarter of a particle apart or finer, at most 300 per side.
    const double spacing = std::max(extent / 300.0, std::min(extent / 40.0, radius / 4.0));
    // With an extent of 300 and a radius of 5 the spacing is max(1, min(7.5, 1.25)) = 1.25, so 240
    // samples span the longer side.
    const int cols = static_cast<int>(std::ceil((xmax - xmin) / spacing));
    const int rows = static_cast<int>(std::ceil((ymax - ymin) / spacing));
    const Eigen::Index m = poly.rows();
    long long reachable = 0;
    for (int r = 0; r < rows; ++r) {
        const double y = ymin + (r + 0.5) * spacing;
        for (int c = 0; c < cols; ++c) {
            const double x = xmin + (c + 0.5) * spacing;
            if (!edges.inside(x, y)) continue;
            bool clear = true;
            // Only the listed edges are measured, so the count is right only if the list holds
            // each edge closer than `radius` to the sample.
            const auto span = edges.near_edges(x, y);
            for (const std::int32_t* e = span.begin; e != span.end && clear; ++e) {
                const Eigen::Index a = *e, b = (a + 1) % m;
                const double ax = poly(a, 0), ay = poly(a, 1);
                const double ex = poly(b, 0) - ax, ey = poly(b, 1) - ay;
                const double el2 = ex * ex + ey * ey;
                // Clamping t measures the distance to the edge itself, not to its endless line:
                // for the edge (0, 0)–(10, 0) and the point (13, 4), t = 1.3 becomes 1 and the
                // distance is 5.
                const double t = std::clamp(((x - ax) * ex + (y - ay) * ey) / el2, 0.0, 1.0);
                clear = std::hypot(x - ax - t * ex, y - ay - t * ey) >= radius;
            }
            reachable += clear ? 1 : 0;
        }
    }
    return static_cast<double>(reachable) * spacing * spacing;
}

PolygonProblem polygon_problem(const ParticleArray& poly, int N, double radius) {
    const Eigen::Index m = poly.rows();
    double extent = 0.0;
    if (m > 0) {
        extent = std::max(poly.col(0).maxCoeff() - poly.col(0).minCoeff(),
                          poly.col(1).maxCoeff() - poly.col(1).minCoeff());
    }
    // Points closer than this count as one click.
    const double same = 1e-9 * std::max(extent, 1.0);
    // Each point is compared with all those kept so far, so a repeat is dropped even when it does
    // not directly follow its twin.
    std::vector<Eigen::Index> distinct;
    for (Eigen::Index i = 0; i < m; ++i) {
        bool seen = false;
        for (Eigen::Index k : distinct) {
            seen = seen || std::hypot(poly(i, 0) - poly(k, 0), poly(i, 1) - poly(k, 1)) <= same;
        }
        if (!seen) distinct.push_back(i);
    }
    if (distinct.size() < 3) return PolygonProblem::TooFewPoints;

    // On one line when every point is within a hair of the line through the first point and
    // the point farthest from it.
    const double x0 = poly(distinct[0], 0), y0 = poly(distinct[0], 1);
    // distinct[1] lies more than `same` from the first point, so `length` below is positive and
    // can be divided by.
    Eigen::Index far = distinct[1];
    for (Eigen::Index k : distinct) {
        if (std::hypot(poly(k, 0) - x0, poly(k, 1) - y0) >
            std::hypot(poly(far, 0) - x0, poly(far, 1) - y0)) {
            far = k;
        }
    }
    const double dx = poly(far, 0) - x0, dy = poly(far, 1) - y0;
    const double length = std::hypot(dx, dy);
    double off_line = 0.0;
    for (Eigen::Index k : distinct) {
        // The cross product over the length is the distance from the line: with the line along x,
        // length 10 and the point at (4, 3), |4·0 − 3·10| / 10 = 3.
        off_line =
            std::max(off_line, std::abs((poly(k, 0) - x0) * dy - (poly(k, 1) - y0) * dx) / length);
    }
    if (off_line <= 1e-9 * length) return PolygonProblem::Collinear;

    // N below 1 is judged as one particle. A hundred discs of radius 5 cover about 7854, so they
    // need a reachable area of at least about 15708.
    const double discs = std::max(N, 1) * std::numbers::pi * radius * radius;
    if (discs > 0.5 * reachable_area(poly, radius)) return PolygonProblem::TooSmall;
    return PolygonProblem::None;
}

// Points on the edge of the rectangle count as inside. An unknown kind, or a polygon kind without
// an outline, contains nothing, although `bounds` still returns a box for it.
bool Vessel::contains(double x, double y) const {
    if (is_rect_kind(kind)) {
        return rect[0] <= x && x <= rect[2] && rect[1] <= y && y <= rect[3];
    }
    if (is_circle_kind(kind)) {
        const double dx = x - circle[0];
        const double dy = y - circle[1];
        // The tolerance goes on R², so a point computed to lie exactly on the rim stays inside.
        return dx * dx + dy * dy <= circle[2] * circle[2] + 1e-12;
    }
    if (is_poly_kind(kind)) {
        return poly.has_value() && point_in_polygon(*poly, x, y);
    }
    return false;
}

std::array<double, 4> Vessel::bounds(double margin) const {
    if (is_rect_kind(kind)) {
        return {rect[0] + margin, rect[1] + margin, rect[2] - margin, rect[3] - margin};
    }
    if (is_circle_kind(kind)) {
        const double cx = circle[0], cy = circle[1], R = circle[2];
        return {cx - R + margin, cy - R + margin, cx + R - margin, cy + R - margin};
    }
    // The row check matters because minCoeff needs at least one element.
    if (is_poly_kind(kind) && poly.has_value() && poly->rows() > 0) {
        const double xmin = poly->col(0).minCoeff();
        const double ymin = poly->col(1).minCoeff();
        const double xmax = poly->col(0).maxCoeff();
        const double ymax = poly->col(1).maxCoeff();
        return {xmin + margin, ymin + margin, xmax - margin, ymax - margin};
    }
    // Unknown kinds and a cleared polygon fall back to the default box, not to `rect`.
    return {VESSEL_RECT_BOUNDS[0] + margin, VESSEL_RECT_BOUNDS[1] + margin,
            VESSEL_RECT_BOUNDS[2] - margin, VESSEL_RECT_BOUNDS[3] - margin};
}

}  // namespace statphys
