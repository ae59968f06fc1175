// The wall of a drawn polygon. A particle that meets an edge from inside is pushed back to the
// contact distance and reflected (factor 0.95); a step that carried a centre across an edge is
// undone for that particle, with its velocity reflected about the edge it crossed. After the
// pass every centre is inside by the vessel's own inside test, for any outline a user can
// close: concave, star-shaped, thin, either orientation, hundreds of vertices, self-touching.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "utils/kernels.h"
#include "utils/polygon_edges.h"

namespace statphys {

namespace {

// Cells per side of the grid's longer extent, at most; the cell is never smaller than the
// contact radius, so a point's near edges are those registered in its own cell.
constexpr double CELLS_PER_EXTENT = 48.0;

}  // namespace

bool PolygonEdges::matches(const ParticleArray& poly, double radius) const {
    return radius == radius_ && poly.rows() == poly_.rows() &&
           (poly.rows() == 0 ||
            std::memcmp(poly.data(), poly_.data(), sizeof(double) * 2 * poly.rows()) == 0);
}

void PolygonEdges::build(const ParticleArray& poly, double radius) {
    poly_ = poly;
    radius_ = radius;
    const Eigen::Index m = poly.rows();
    near_start_.assign(1, 0);
    near_.clear();
    cross_start_.assign(1, 0);
    cross_.clear();
    base_parity_.clear();
    nx_ = ny_ = 0;
    has_anchor_ = false;
    if (m == 0) return;
    const double reach = std::max(radius, 0.0);
    const double vxmin = poly.col(0).minCoeff(), vxmax = poly.col(0).maxCoeff();
    const double vymin = poly.col(1).minCoeff(), vymax = poly.col(1).maxCoeff();
    const double extent = std::max({vxmax - vxmin, vymax - vymin, 1e-9});
    // Rounding of the grid arithmetic and of the crossing abscissa is far below this.
    const double slack = 1e-7 * (extent + reach + std::abs(vxmin) + std::abs(vymin) + 1.0);
    h_ = std::max(reach, extent / CELLS_PER_EXTENT);
    ox_ = vxmin - reach - h_;
    oy_ = vymin - reach - h_;
    nx_ = static_cast<std::int64_t>(std::ceil((vxmax + reach + h_ - ox_) / h_)) + 1;
    ny_ = static_cast<std::int64_t>(std::ceil((vymax + reach + h_ - oy_) / h_)) + 1;
    const std::int64_t cells = nx_ * ny_;

    // Near edges: every cell that the edge's box, grown by the radius, overlaps.
    std::vector<std::vector<std::int32_t>> near(static_cast<std::size_t>(cells));
    for (Eigen::Index a = 0; a < m; ++a) {
        const Eigen::Index b = (a + 1) % m;
        const double ex = poly(b, 0) - poly(a, 0), ey = poly(b, 1) - poly(a, 1);
        if (ex * ex + ey * ey < 1e-12) continue;  // the wall skips these edges too
        const double grow = reach + slack;
        const auto clamp_x = [&](double v) {
            return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((v - ox_) / h_)),
                                            0, nx_ - 1);
        };
        const auto clamp_y = [&](double v) {
            return std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((v - oy_) / h_)),
                                            0, ny_ - 1);
        };
        const std::int64_t c0 = clamp_x(std::min(poly(a, 0), poly(b, 0)) - grow);
        const std::int64_t c1 = clamp_x(std::max(poly(a, 0), poly(b, 0)) + grow);
        const std::int64_t r0 = clamp_y(std::min(poly(a, 1), poly(b, 1)) - grow);
        const std::int64_t r1 = clamp_y(std::max(poly(a, 1), poly(b, 1)) + grow);
        for (std::int64_t r = r0; r <= r1; ++r) {
            for (std::int64_t c = c0; c <= c1; ++c) {
                near[static_cast<std::size_t>(r * nx_ + c)].push_back(static_cast<std::int32_t>(a));
            }
        }
    }

    // Crossings: the inside test counts the edges (vertex i and the one before it) whose
    // half-open y range holds the point's y and whose crossing lies right of the point. For
    // a cell, an edge below or above its row, or wholly left of it, never counts; an edge
    // that spans the whole row and lies wholly right of the cell always counts, so only its
    // parity is kept; the rest are tested point by point with the test's own arithmetic.
    base_parity_.assign(static_cast<std::size_t>(cells), 0);
    std::vector<std::int32_t> row_edges;
    std::vector<std::vector<std::int32_t>> cross(static_cast<std::size_t>(cells));
    for (std::int64_t r = 0; r < ny_; ++r) {
        const double y0 = oy_ + static_cast<double>(r) * h_ - slack;
        const double y1 = oy_ + static_cast<double>(r + 1) * h_ + slack;
        row_edges.clear();
        for (Eigen::Index i = 0; i < m; ++i) {
            const Eigen::Index j = (i == 0) ? m - 1 : i - 1;
            const double lo = std::min(poly(i, 1), poly(j, 1));
            const double hi = std::max(poly(i, 1), poly(j, 1));
            if (lo == hi || lo > y1 || hi < y0) continue;
            row_edges.push_back(static_cast<std::int32_t>(i));
        }
        for (std::int64_t c = 0; c < nx_; ++c) {
            const double x0 = ox_ + static_cast<double>(c) * h_ - slack;
            const double x1 = ox_ + static_cast<double>(c + 1) * h_ + slack;
            const std::size_t cell = static_cast<std::size_t>(r * nx_ + c);
            std::uint8_t parity = 0;
            for (std::int32_t i : row_edges) {
                const Eigen::Index j = (i == 0) ? m - 1 : i - 1;
                const double exmin = std::min(poly(i, 0), poly(j, 0));
                const double exmax = std::max(poly(i, 0), poly(j, 0));
                if (exmax < x0) continue;
                const double lo = std::min(poly(i, 1), poly(j, 1));
                const double hi = std::max(poly(i, 1), poly(j, 1));
                if (exmin > x1 && lo < y0 && hi > y1) {
                    parity ^= 1;
                } else {
                    cross[cell].push_back(i);
                }
            }
            base_parity_[cell] = parity;
        }
    }

    near_start_.assign(static_cast<std::size_t>(cells) + 1, 0);
    cross_start_.assign(static_cast<std::size_t>(cells) + 1, 0);
    for (std::size_t c = 0; c < static_cast<std::size_t>(cells); ++c) {
        near_start_[c + 1] = near_start_[c] + static_cast<std::int32_t>(near[c].size());
        cross_start_[c + 1] = cross_start_[c] + static_cast<std::int32_t>(cross[c].size());
        near_.insert(near_.end(), near[c].begin(), near[c].end());
        cross_.insert(cross_.end(), cross[c].begin(), cross[c].end());
    }

    // An inside point to fall back on: a cell centre clear of every edge if there is one,
    // else any inside cell centre, else a point just off an edge's midpoint.
    has_anchor_ = false;
    for (int pass = 0; pass < 2 && !has_anchor_; ++pass) {
        for (std::int64_t c = 0; c < cells && !has_anchor_; ++c) {
            const std::size_t k = static_cast<std::size_t>(c);
            if (pass == 0 && near_start_[k + 1] != near_start_[k]) continue;
            const double x = ox_ + (static_cast<double>(c % nx_) + 0.5) * h_;
            const double y = oy_ + (static_cast<double>(c / nx_) + 0.5) * h_;
            if (inside(x, y)) {
                anchor_x_ = x;
                anchor_y_ = y;
                has_anchor_ = true;
            }
        }
    }
    for (Eigen::Index a = 0; a < m && !has_anchor_; ++a) {
        const Eigen::Index b = (a + 1) % m;
        const double ex = poly(b, 0) - poly(a, 0), ey = poly(b, 1) - poly(a, 1);
        const double el = std::sqrt(ex * ex + ey * ey);
        if (el * el < 1e-12) continue;
        const double mx = poly(a, 0) + 0.5 * ex, my = poly(a, 1) + 0.5 * ey;
        for (double step = 0.25 * el; step > 1e-9 * el && !has_anchor_; step *= 0.5) {
            for (double sign : {1.0, -1.0}) {
                const double x = mx - sign * step * ey / el, y = my + sign * step * ex / el;
                if (!has_anchor_ && inside(x, y)) {
                    anchor_x_ = x;
                    anchor_y_ = y;
                    has_anchor_ = true;
                }
            }
        }
    }
}

bool PolygonEdges::anchor(double& x, double& y) const {
    if (!has_anchor_) return false;
    x = anchor_x_;
    y = anchor_y_;
    return true;
}

std::int64_t PolygonEdges::cell_of(double x, double y) const {
    if (nx_ == 0) return -1;
    const double fx = std::floor((x - ox_) / h_);
    const double fy = std::floor((y - oy_) / h_);
    // Also false for NaN.
    if (!(fx >= 0.0 && fy >= 0.0 && fx < static_cast<double>(nx_) &&
          fy < static_cast<double>(ny_))) {
        return -1;
    }
    return static_cast<std::int64_t>(fy) * nx_ + static_cast<std::int64_t>(fx);
}

bool PolygonEdges::inside(double x, double y) const {
    const Eigen::Index m = poly_.rows();
    if (m < 3) return false;
    const std::int64_t cell = cell_of(x, y);
    // Off the grid is beyond the vertices' box, where the even-odd count is even.
    if (cell < 0) return false;
    const std::size_t c = static_cast<std::size_t>(cell);
    bool in = base_parity_[c] != 0;
    const double* v = poly_.data();
    for (std::int32_t k = cross_start_[c]; k < cross_start_[c + 1]; ++k) {
        const Eigen::Index i = cross_[static_cast<std::size_t>(k)];
        const Eigen::Index j = (i == 0) ? m - 1 : i - 1;
        const double xi = v[2 * i], yi = v[2 * i + 1];
        const double xj = v[2 * j], yj = v[2 * j + 1];
        if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
}

PolygonEdges::Span PolygonEdges::near_edges(double x, double y) const {
    const std::int64_t cell = cell_of(x, y);
    if (cell < 0) return {nullptr, nullptr};
    const std::size_t c = static_cast<std::size_t>(cell);
    return {near_.data() + near_start_[c], near_.data() + near_start_[c + 1]};
}

namespace {

struct Nearest {
    double dist = 10000000000.0;
    double cx = 0.0, cy = 0.0;  // nearest point of the edge
    double nx = 0.0, ny = 0.0;  // unit offset from it, or the edge's left normal on the edge
    Eigen::Index edge = -1;
    bool found = false;
};

// Nearest edge among the given ones, visited in ascending order; ties keep the earlier edge.
template <typename Edges>
Nearest nearest_edge(const ParticleArray& poly, double px, double py, const Edges& edges) {
    const Eigen::Index m = poly.rows();
    Nearest best;
    for (Eigen::Index a : edges) {
        const Eigen::Index b = (a + 1) % m;
        const double ax = poly(a, 0), ay = poly(a, 1);
        const double ex = poly(b, 0) - ax, ey = poly(b, 1) - ay;
        const double el2 = ex * ex + ey * ey;
        if (el2 < 1e-12) continue;
        const double t = std::clamp(((px - ax) * ex + (py - ay) * ey) / el2, 0.0, 1.0);
        const double cx = ax + t * ex, cy = ay + t * ey;
        const double dx = px - cx, dy = py - cy;
        const double dist = std::sqrt(dx * dx + dy * dy);
        if (dist < best.dist) {
            best.dist = dist;
            best.cx = cx;
            best.cy = cy;
            best.edge = a;
            best.found = true;
            if (dist > 1e-12) {
                best.nx = dx / dist;
                best.ny = dy / dist;
            } else {
                const double el = std::sqrt(el2);
                best.nx = -ey / el;
                best.ny = ex / el;
            }
        }
    }
    return best;
}

struct AllEdges {
    Eigen::Index m;
    struct It {
        Eigen::Index a;
        Eigen::Index operator*() const { return a; }
        It& operator++() {
            ++a;
            return *this;
        }
        bool operator!=(const It& o) const { return a != o.a; }
    };
    It begin() const { return {0}; }
    It end() const { return {m}; }
};

struct SpanEdges {
    PolygonEdges::Span span;
    const std::int32_t* begin() const { return span.begin; }
    const std::int32_t* end() const { return span.end; }
};

// Normal component of v along n: reflected and damped (0.9 of it kept) when v moves against n.
// The change along n is booked in `kicks`, with one hit, whether or not it moved against n.
void reflect_against(double& vx, double& vy, double nx, double ny, WallKicks* kicks) {
    const double dot = vx * nx + vy * ny;
    if (dot < 0.0) {
        vx -= 2.0 * dot * nx * 0.95;
        vy -= 2.0 * dot * ny * 0.95;
    }
    if (kicks != nullptr) {
        if (dot < 0.0) kicks->impulse -= 2.0 * dot * 0.95;
        kicks->hits += 1;
    }
}

// The first edge that the segment from (sx, sy) to (qx, qy) crosses, as its unit normal turned
// toward the start; false when the segment crosses none.
bool first_crossed_edge(const ParticleArray& poly, double sx, double sy, double qx, double qy,
                        double& nx, double& ny) {
    const Eigen::Index m = poly.rows();
    const double dx = qx - sx, dy = qy - sy;
    double best = 2.0;
    for (Eigen::Index a = 0; a < m; ++a) {
        const Eigen::Index b = (a + 1) % m;
        const double ax = poly(a, 0), ay = poly(a, 1);
        const double ex = poly(b, 0) - ax, ey = poly(b, 1) - ay;
        if (ex * ex + ey * ey < 1e-12) continue;
        const double denom = dx * ey - dy * ex;
        if (denom == 0.0) continue;
        // s along the particle's path, u along the edge.
        const double s = ((ax - sx) * ey - (ay - sy) * ex) / denom;
        const double u = ((ax - sx) * dy - (ay - sy) * dx) / denom;
        if (s < 0.0 || s > 1.0 || u < 0.0 || u > 1.0 || s >= best) continue;
        best = s;
        const double el = std::sqrt(ex * ex + ey * ey);
        nx = -ey / el;
        ny = ex / el;
        if ((sx - ax) * nx + (sy - ay) * ny < 0.0) {
            nx = -nx;
            ny = -ny;
        }
    }
    return best <= 1.0;
}

// The unit normal of edge a that points into the polygon, judged at the edge's midpoint: at a
// vertex, or on the edge itself, the sides of the point are not the sides of the edge.
void inward_normal(const PolygonEdges& grid, Eigen::Index a, double& nx, double& ny) {
    const ParticleArray& poly = grid.vertices();
    const Eigen::Index b = (a + 1) % poly.rows();
    const double ex = poly(b, 0) - poly(a, 0), ey = poly(b, 1) - poly(a, 1);
    const double el = std::sqrt(ex * ex + ey * ey);
    nx = -ey / el;
    ny = ex / el;
    const double mx = poly(a, 0) + 0.5 * ex, my = poly(a, 1) + 0.5 * ey;
    if (!grid.inside(mx + 1e-4 * el * nx, my + 1e-4 * el * ny)) {
        nx = -nx;
        ny = -ny;
    }
}

// A point inside near the nearest boundary point of (px, py), and the inward normal there:
// stepped off the edge by the radius, or by less where the outline is thinner than that; the
// grid's inside anchor when no such step lands inside (the tip of a sliver, say).
bool nearest_inside_point(const PolygonEdges& grid, double px, double py, double radius, double& x,
                          double& y, double& nx, double& ny) {
    const ParticleArray& poly = grid.vertices();
    const Nearest near = nearest_edge(poly, px, py, AllEdges{poly.rows()});
    if (!near.found) return false;
    double inx = 0.0, iny = 0.0;
    inward_normal(grid, near.edge, inx, iny);
    for (double step = std::max(radius, 1e-3); step > 1e-9; step *= 0.5) {
        const double cx = near.cx + inx * step, cy = near.cy + iny * step;
        if (grid.inside(cx, cy)) {
            x = cx;
            y = cy;
            nx = inx;
            ny = iny;
            return true;
        }
    }
    for (double step = std::max(radius, 1e-3); step > 1e-9; step *= 0.5) {
        for (double sign : {-1.0, 1.0}) {
            const double cx = near.cx + sign * near.nx * step;
            const double cy = near.cy + sign * near.ny * step;
            if (grid.inside(cx, cy)) {
                x = cx;
                y = cy;
                nx = sign * near.nx;
                ny = sign * near.ny;
                return true;
            }
        }
    }
    if (!grid.anchor(x, y)) return false;
    const double dx = x - px, dy = y - py;
    const double d = std::sqrt(dx * dx + dy * dy);
    nx = d > 0.0 ? dx / d : 0.0;
    ny = d > 0.0 ? dy / d : 0.0;
    return true;
}

}  // namespace

void reflect_polygonal_kernel(ParticleArray& pos, ParticleArray& vel, double radius,
                              const ParticleArray& poly) {
    reflect_polygonal_kernel(pos, vel, radius, poly, nullptr, nullptr);
}

void reflect_polygonal_kernel(ParticleArray& pos, ParticleArray& vel, double radius,
                              const ParticleArray& poly, const ParticleArray* before,
                              WallKicks* kicks) {
    if (poly.rows() < 3) return;
    // One grid per thread, kept while the outline and the radius stay the same.
    thread_local PolygonEdges grid;
    if (!grid.matches(poly, radius)) grid.build(poly, radius);
    const Eigen::Index n = pos.rows();
    const bool have_before = before != nullptr && before->rows() == n;
    for (Eigen::Index i = 0; i < n; ++i) {
        const double px = pos(i, 0), py = pos(i, 1);
        // A push that lands on another edge (into a corner) is followed by that edge's push;
        // three are enough for any corner that a particle fits in.
        for (int push = 0; push < 3; ++push) {
            const double qx = pos(i, 0), qy = pos(i, 1);
            const Nearest near = nearest_edge(poly, qx, qy, SpanEdges{grid.near_edges(qx, qy)});
            const bool inside_now = grid.inside(qx, qy);
            if (!near.found || !(near.dist < radius) || (push > 0 && inside_now)) break;
            // The normal points into the polygon: a centre just outside an edge is treated as
            // one just inside, not pushed further out.
            double nx = near.nx, ny = near.ny;
            if (near.dist > 1e-12) {
                if (!inside_now) {
                    nx = -nx;
                    ny = -ny;
                }
            } else {
                inward_normal(grid, near.edge, nx, ny);
            }
            pos(i, 0) = near.cx + radius * nx;
            pos(i, 1) = near.cy + radius * ny;
            reflect_against(vel(i, 0), vel(i, 1), nx, ny, kicks);
        }
        if (grid.inside(pos(i, 0), pos(i, 1))) continue;

        // Still outside: the step crossed an edge (faster than the contact zone is deep), or
        // the push met another edge where the outline is thinner than a particle. Go back to
        // where the step started, reflected about the edge that the path crossed.
        if (have_before) {
            const double sx = (*before)(i, 0), sy = (*before)(i, 1);
            if (grid.inside(sx, sy)) {
                double nx = 0.0, ny = 0.0;
                pos(i, 0) = sx;
                pos(i, 1) = sy;
                // A path that crossed nothing was pushed out, not carried out, and its velocity
                // has been reflected by the push already.
                if (first_crossed_edge(poly, sx, sy, px, py, nx, ny)) {
                    reflect_against(vel(i, 0), vel(i, 1), nx, ny, kicks);
                }
                continue;
            }
        }
        // No inside start to return to (a new outline, say): the nearest inside point.
        double x = 0.0, y = 0.0, nx = 0.0, ny = 0.0;
        if (nearest_inside_point(grid, px, py, radius, x, y, nx, ny)) {
            pos(i, 0) = x;
            pos(i, 1) = y;
            reflect_against(vel(i, 0), vel(i, 1), nx, ny, kicks);
        }
    }
}

}  // namespace statphys
