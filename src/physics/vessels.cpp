#include "physics/vessels.h"

#include <cmath>

namespace statphys {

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
    for (Eigen::Index i = 0, j = m - 1; i < m; j = i++) {
        const double xi = v[2 * i], yi = v[2 * i + 1];
        const double xj = v[2 * j], yj = v[2 * j + 1];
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
    if (poly.rows() < 3) return inside;
    for (Eigen::Index k = 0; k < points.rows(); ++k) {
        inside[static_cast<std::size_t>(k)] =
            inside_even_odd(poly.data(), poly.rows(), points(k, 0), points(k, 1));
    }
    return inside;
}

double polygon_area(const ParticleArray& poly) {
    const Eigen::Index m = poly.rows();
    double sum = 0.0;
    for (Eigen::Index i = 0; i < m; ++i) {
        const Eigen::Index prev = (i == 0) ? m - 1 : i - 1;
        sum += poly(i, 0) * poly(prev, 1) - poly(i, 1) * poly(prev, 0);
    }
    return 0.5 * std::abs(sum);
}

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
