// Seeding: where the particles of a System start and the thermal velocities they get, for
// every vessel kind — at random keeping the contact distance, on a grid for drawn outlines, spread
// outside a wide repulsive core — with fallbacks that always end inside the vessel.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>

#include "physics/particle_system.h"
#include "physics/potentials.h"
#include "utils/kernels.h"

namespace statphys {

namespace {

// Uniform in [lo, hi): lo + (hi − lo)·U, which also serves an inverted interval (lo > hi).
double uniform(std::mt19937_64& rng, double lo, double hi) {
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    return lo + (hi - lo) * unit(rng);
}

// A point uniform over the disc of radius R − radius: the square root of a uniform squared
// distance keeps the area density even.
std::array<double, 2> disc_candidate(const Vessel& vessel, double radius, std::mt19937_64& rng) {
    const double cx = vessel.circle[0], cy = vessel.circle[1], R = vessel.circle[2];
    const double angle = uniform(rng, 0.0, 2.0 * std::numbers::pi);
    const double reach = R - radius;
    const double dist = std::sqrt(uniform(rng, 0.0, reach * reach));
    return {cx + dist * std::cos(angle), cy + dist * std::sin(angle)};
}

bool keeps_distance(const double* xy, Eigen::Index count, double x, double y, double min_dist) {
    for (Eigen::Index k = 0; k < count; ++k) {
        const double dx = xy[2 * k] - x;
        const double dy = xy[2 * k + 1] - y;
        if (std::sqrt(dx * dx + dy * dy) < min_dist) return false;
    }
    return true;
}

bool keeps_distance(const std::vector<std::array<double, 2>>& placed, double x, double y,
                    double min_dist) {
    for (const auto& q : placed) {
        const double dx = q[0] - x;
        const double dy = q[1] - y;
        if (std::sqrt(dx * dx + dy * dy) < min_dist) return false;
    }
    return true;
}

// A point inside the outline (even-odd rule, as Vessel::contains), drawn along a random
// horizontal line: the line's crossings with the edges bound the inside stretches, and the
// point is taken within one of them (chosen by length), away from its ends. Any outline with
// an inside gives one within a few lines; one without (all points on a line) gives none.
std::optional<std::array<double, 2>> point_inside_outline(const ParticleArray& poly,
                                                          std::mt19937_64& rng) {
    const Eigen::Index m = poly.rows();
    if (m < 3) return std::nullopt;
    const double ylo = poly.col(1).minCoeff(), yhi = poly.col(1).maxCoeff();
    std::vector<double> xs;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const double y = uniform(rng, ylo, yhi);
        xs.clear();
        for (Eigen::Index a = 0; a < m; ++a) {
            const Eigen::Index b = (a + 1) % m;
            const double ya = poly(a, 1), yb = poly(b, 1);
            if ((ya > y) != (yb > y)) {
                xs.push_back(poly(a, 0) + (y - ya) / (yb - ya) * (poly(b, 0) - poly(a, 0)));
            }
        }
        std::sort(xs.begin(), xs.end());
        double total = 0.0;
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) total += xs[k + 1] - xs[k];
        if (!(total > 0.0)) continue;
        double pick = uniform(rng, 0.0, total);
        for (std::size_t k = 0; k + 1 < xs.size(); k += 2) {
            const double len = xs[k + 1] - xs[k];
            if (pick <= len || k + 3 >= xs.size()) {
                const double x = xs[k] + len * (0.1 + 0.8 * std::clamp(pick / len, 0.0, 1.0));
                if (point_in_polygon(poly, x, y)) return std::array<double, 2>{x, y};
                break;
            }
            pick -= len;
        }
    }
    return std::nullopt;
}

// Grid coordinates from `start` to `stop`, both included; a single value is the start.
double grid_value(double start, double stop, int count, int k) {
    if (count == 1) return start;
    if (k == count - 1) return stop;
    const double step = (stop - start) / (count - 1);
    return k * step + start;
}

// Whether a centre at (x, y) is inside the vessel and at least `radius` from its walls.
bool clear_of_walls(const Vessel& vessel, double radius, double x, double y) {
    if (is_rect_kind(vessel.kind)) {
        const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
        return xmin <= x && x <= xmax && ymin <= y && y <= ymax;
    }
    if (is_circle_kind(vessel.kind)) {
        const double reach = vessel.circle[2] - radius;
        return reach >= 0.0 && std::hypot(x - vessel.circle[0], y - vessel.circle[1]) <= reach;
    }
    const ParticleArray& poly = *vessel.poly;
    if (!point_in_polygon(poly, x, y)) return false;
    const Eigen::Index m = poly.rows();
    const double radius2 = radius * radius;
    for (Eigen::Index a = 0; a < m; ++a) {
        const Eigen::Index b = (a + 1) % m;
        const double ax = poly(a, 0), ay = poly(a, 1);
        const double ex = poly(b, 0) - ax, ey = poly(b, 1) - ay;
        const double el2 = ex * ex + ey * ey;
        const double t =
            el2 > 0.0 ? std::clamp(((x - ax) * ex + (y - ay) * ey) / el2, 0.0, 1.0) : 0.0;
        const double dx = x - ax - t * ex, dy = y - ay - t * ey;
        if (dx * dx + dy * dy < radius2) return false;
    }
    return true;
}

// The area that centres clear of the walls can reach; for a polygon, its area less a band of
// one radius along its outline (a slight underestimate).
double room_for_centres(const Vessel& vessel, double radius) {
    if (is_rect_kind(vessel.kind)) {
        const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
        return std::max(xmax - xmin, 0.0) * std::max(ymax - ymin, 0.0);
    }
    if (is_circle_kind(vessel.kind)) {
        const double reach = std::max(vessel.circle[2] - radius, 0.0);
        return std::numbers::pi * reach * reach;
    }
    const ParticleArray& poly = *vessel.poly;
    double perimeter = 0.0;
    for (Eigen::Index a = 0; a < poly.rows(); ++a) {
        perimeter += (poly.row((a + 1) % poly.rows()) - poly.row(a)).norm();
    }
    return std::max(polygon_area(poly) - perimeter * radius, 0.0);
}

// The most lattice sites one walk visits: each costs a test against every edge, so this bounds
// a seeding's time for any outline and spacing (a spacing so fine that the box holds more
// sites is finer than any particle needs).
constexpr long long LATTICE_VISIT_LIMIT = 100000;

// Triangular lattice points of spacing h, shifted by (ox, oy) within one cell, that are clear
// of the walls; no more than `limit` of them.
void lattice_points(const Vessel& vessel, double radius, double h, double ox, double oy,
                    std::size_t limit, std::vector<std::array<double, 2>>& out) {
    out.clear();
    if (!(h > 0.0)) return;
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    const double row_height = h * std::sqrt(3.0) / 2.0;
    long long visited = 0;
    int row = 0;
    for (double y = ymin + oy; y <= ymax; y = ymin + oy + (++row) * row_height) {
        const double shift = (row % 2 == 0) ? 0.0 : 0.5 * h;
        int col = 0;
        for (double x = xmin + std::fmod(ox + shift, h); x <= xmax;
             x = xmin + std::fmod(ox + shift, h) + (++col) * h) {
            if (clear_of_walls(vessel, radius, x, y)) out.push_back({x, y});
            if (out.size() >= limit || ++visited >= LATTICE_VISIT_LIMIT) return;
        }
    }
}

}  // namespace

void System::seed(std::mt19937_64* rng) {
    std::mt19937_64 own;
    if (rng == nullptr) {
        std::random_device entropy;
        own.seed((static_cast<std::uint64_t>(entropy()) << 32) ^ entropy());
        rng = &own;
    }
    const Eigen::Index count = std::max(N, 0);
    // A new gas starts from the plan its settings make, with the guard's looks from the
    // beginning: a raise the last gas needed is no part of this one, and a gas seeded again
    // from the same generator must run the same steps as the first time.
    _planned = false;
    _look_valid = false;
    _since_look = 0;
    _drift = 0.0;
    _window_looks = 0;
    ledger = {};
    wall_book = {};
    pos = ParticleArray::Zero(count, 2);
    vel = ParticleArray::Zero(count, 2);
    F = ParticleArray::Zero(count, 2);
    F_old = ParticleArray::Zero(count, 2);

    // Random placement keeps only the contact distance; under Lennard-Jones a pair that close
    // holds some 10⁶ of energy, which the first steps would turn into heat.
    const double core = thermal_core_distance(params, temp);
    const bool known_shape = is_rect_kind(vessel.kind) || is_circle_kind(vessel.kind) ||
                             (is_poly_kind(vessel.kind) && vessel.poly.has_value());
    if (core > 2.0 * radius && known_shape && count > 0) {
        _seed_spread(*rng, core);
    } else if (is_poly_kind(vessel.kind) && vessel.poly.has_value()) {
        _seed_polygon_triangulation(*rng);
    } else {
        _seed_standard(*rng);
    }

    // Drawn after the positions, row by row; a standard normal scaled by σ_v also serves T = 0.
    const double sigma_v = std::sqrt(temp / std::max(mass, 1e-12));
    std::normal_distribution<double> normal(0.0, 1.0);
    for (Eigen::Index i = 0; i < count; ++i) {
        (*vel)(i, 0) = sigma_v * normal(*rng);
        (*vel)(i, 1) = sigma_v * normal(*rng);
    }
}

void System::_seed_standard(std::mt19937_64& rng) {
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    const bool rect_kind = is_rect_kind(vessel.kind);
    const bool circle_kind = is_circle_kind(vessel.kind);
    const double min_dist = 2.0 * radius;
    ParticleArray& p = *pos;
    for (Eigen::Index i = 0; i < p.rows(); ++i) {
        bool placed = false;
        for (int attempt = 0; attempt < 1000 && !placed; ++attempt) {
            std::array<double, 2> c{0.0, 0.0};
            if (rect_kind) {
                // The margin goes on twice (bounds and here): candidates keep 2·radius from
                // every wall.
                c[0] = uniform(rng, xmin + radius, xmax - radius);
                c[1] = uniform(rng, ymin + radius, ymax - radius);
            } else if (circle_kind) {
                c = disc_candidate(vessel, radius, rng);
            }
            if (vessel.contains(c[0], c[1]) &&
                (i == 0 || keeps_distance(p.data(), i, c[0], c[1], min_dist))) {
                p(i, 0) = c[0];
                p(i, 1) = c[1];
                placed = true;
            }
        }
        if (!placed) _place_forced(static_cast<int>(i), rng);
    }
}

void System::_place_forced(int i, std::mt19937_64& rng) {
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    const bool circle_kind = is_circle_kind(vessel.kind);
    ParticleArray& p = *pos;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::array<double, 2> c;
        if (circle_kind) {
            c = disc_candidate(vessel, radius, rng);
        } else {
            c[0] = uniform(rng, xmin, xmax);
            c[1] = uniform(rng, ymin, ymax);
        }
        // No overlap test: this is the last resort before a fixed point.
        if (vessel.contains(c[0], c[1])) {
            p(i, 0) = c[0];
            p(i, 1) = c[1];
            return;
        }
    }
    if (circle_kind) {
        p(i, 0) = vessel.circle[0];
        p(i, 1) = vessel.circle[1];
    } else {
        p(i, 0) = (xmin + xmax) / 2.0;
        p(i, 1) = (ymin + ymax) / 2.0;
    }
}

double System::_polygon_area(const ParticleArray& poly) {
    return polygon_area(poly);
}

void System::_seed_polygon_triangulation(std::mt19937_64& rng) {
    const ParticleArray& poly = *vessel.poly;
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    const double bbox_area = (xmax - xmin) * (ymax - ymin);
    const double poly_area = _polygon_area(poly);
    const double fill_ratio = std::max(poly_area / std::max(bbox_area, 1e-09), 0.001);
    const int grid_size = static_cast<int>(std::floor(
                              std::sqrt(3.0 * static_cast<double>(pos->rows()) / fill_ratio))) +
                          1;

    // Grid rows by ascending y, each row by ascending x; the grid keeps 2·radius from the
    // vertex box.
    ParticleArray grid(static_cast<Eigen::Index>(grid_size) * grid_size, 2);
    for (int row = 0; row < grid_size; ++row) {
        const double y = grid_value(ymin + radius, ymax - radius, grid_size, row);
        for (int col = 0; col < grid_size; ++col) {
            const Eigen::Index k = static_cast<Eigen::Index>(row) * grid_size + col;
            grid(k, 0) = grid_value(xmin + radius, xmax - radius, grid_size, col);
            grid(k, 1) = y;
        }
    }
    const std::vector<bool> inside = points_in_polygon(poly, grid);
    std::vector<std::array<double, 2>> candidates;
    for (Eigen::Index k = 0; k < grid.rows(); ++k) {
        if (inside[static_cast<std::size_t>(k)]) candidates.push_back({grid(k, 0), grid(k, 1)});
    }
    std::shuffle(candidates.begin(), candidates.end(), rng);

    const std::size_t wanted = static_cast<std::size_t>(pos->rows());
    const double min_dist = 2.0 * radius;
    std::vector<std::array<double, 2>> placed;
    placed.reserve(wanted);
    for (const auto& c : candidates) {
        if (placed.size() >= wanted) break;
        if (placed.empty() || keeps_distance(placed, c[0], c[1], min_dist)) placed.push_back(c);
    }
    if (placed.size() < wanted) {
        _fill_remaining_particles(rng, placed, static_cast<int>(placed.size()));
        return;
    }
    for (std::size_t i = 0; i < wanted; ++i) {
        (*pos)(static_cast<Eigen::Index>(i), 0) = placed[i][0];
        (*pos)(static_cast<Eigen::Index>(i), 1) = placed[i][1];
    }
}

void System::_fill_remaining_particles(std::mt19937_64& rng,
                                       std::vector<std::array<double, 2>>& placed, int start_idx) {
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    const double min_dist = 2.0 * radius;
    const Eigen::Index count = std::max(N, 0);
    for (Eigen::Index idx = start_idx; idx < count; ++idx) {
        bool accepted = false;
        for (int attempt = 0; attempt < 1000 && !accepted; ++attempt) {
            const double x = uniform(rng, xmin, xmax);
            const double y = uniform(rng, ymin, ymax);
            if (vessel.contains(x, y) &&
                (placed.empty() || keeps_distance(placed, x, y, min_dist))) {
                placed.push_back({x, y});
                accepted = true;
            }
        }
        if (!accepted) {
            // No room keeps its distance from the others: inside all the same, overlapping
            // (the contacts and forces part them on the first steps).
            std::optional<std::array<double, 2>> inside;
            if (is_poly_kind(vessel.kind) && vessel.poly.has_value()) {
                inside = point_inside_outline(*vessel.poly, rng);
            } else if (is_circle_kind(vessel.kind)) {
                inside = disc_candidate(vessel, radius, rng);
            }
            // An outline with no inside (all its points on a line) leaves the vertex box.
            placed.push_back(
                inside ? *inside
                       : std::array<double, 2>{uniform(rng, xmin, xmax), uniform(rng, ymin, ymax)});
        }
    }
    const Eigen::Index rows =
        std::min<Eigen::Index>(count, static_cast<Eigen::Index>(placed.size()));
    pos = ParticleArray::Zero(count, 2);
    for (Eigen::Index i = 0; i < rows; ++i) {
        (*pos)(i, 0) = placed[static_cast<std::size_t>(i)][0];
        (*pos)(i, 1) = placed[static_cast<std::size_t>(i)][1];
    }
}

void System::_seed_spread(std::mt19937_64& rng, double min_dist) {
    const Eigen::Index count = pos->rows();
    const auto [xmin, ymin, xmax, ymax] = vessel.bounds(radius);
    std::vector<std::array<double, 2>> placed;
    placed.reserve(static_cast<std::size_t>(count));

    // Random sequential placement slows down sharply as the discs of diameter min_dist cover
    // more of the room; beyond about a third it rarely completes, so the lattice comes first.
    const double cover = static_cast<double>(count) * std::numbers::pi / 4.0 * min_dist * min_dist;
    if (cover <= 0.35 * room_for_centres(vessel, radius)) {
        const bool circle_kind = is_circle_kind(vessel.kind);
        for (Eigen::Index i = 0; i < count; ++i) {
            bool accepted = false;
            for (int attempt = 0; attempt < 300 && !accepted; ++attempt) {
                std::array<double, 2> c;
                if (circle_kind) {
                    c = disc_candidate(vessel, radius, rng);
                } else {
                    c[0] = uniform(rng, xmin, xmax);
                    c[1] = uniform(rng, ymin, ymax);
                }
                if (clear_of_walls(vessel, radius, c[0], c[1]) &&
                    keeps_distance(placed, c[0], c[1], min_dist)) {
                    placed.push_back(c);
                    accepted = true;
                }
            }
            if (!accepted) break;
        }
        if (placed.size() == static_cast<std::size_t>(count)) {
            for (Eigen::Index i = 0; i < count; ++i) {
                (*pos)(i, 0) = placed[static_cast<std::size_t>(i)][0];
                (*pos)(i, 1) = placed[static_cast<std::size_t>(i)][1];
            }
            return;
        }
    }

    // A triangular lattice, as wide as still holds N sites (up to a tenth wider than
    // min_dist, which leaves room to jitter), at a random offset.
    const double ox_unit = uniform(rng, 0.0, 1.0), oy_unit = uniform(rng, 0.0, 1.0);
    std::vector<std::array<double, 2>> sites;
    // Whether spacing h holds N sites: the count stops at N.
    const auto fill = [&](double h, std::size_t limit) {
        lattice_points(vessel, radius, h, ox_unit * h, oy_unit * h * std::sqrt(3.0) / 2.0, limit,
                       sites);
        return sites.size() >= static_cast<std::size_t>(count);
    };
    const std::size_t wanted = static_cast<std::size_t>(count);
    double h = 1.1 * min_dist;
    if (!fill(h, wanted)) {
        double lo = 2.0 * radius, hi = h;
        // Ten halvings leave the spacing within a thousandth of the widest that fits.
        if (fill(lo, wanted)) {
            for (int k = 0; k < 10; ++k) {
                const double mid = 0.5 * (lo + hi);
                (fill(mid, wanted) ? lo : hi) = mid;
            }
        }
        h = lo;
    }
    fill(h, std::numeric_limits<std::size_t>::max());
    std::shuffle(sites.begin(), sites.end(), rng);
    // Each coordinate moves by up to a, so no pair comes closer than h − 2√2·a ≥ min_dist
    // where the lattice is wider than min_dist; a lattice squeezed below it moves by 1 %.
    const double a = std::max(h - min_dist, 0.01 * h) / (2.0 * std::sqrt(2.0));
    placed.clear();
    for (const auto& site : sites) {
        if (placed.size() == static_cast<std::size_t>(count)) break;
        const double x = site[0] + uniform(rng, -a, a);
        const double y = site[1] + uniform(rng, -a, a);
        placed.push_back(clear_of_walls(vessel, radius, x, y) ? std::array<double, 2>{x, y} : site);
    }
    if (placed.size() < static_cast<std::size_t>(count)) {
        // Not even a lattice of contact spacing fits: the rest as the plain placement does.
        _fill_remaining_particles(rng, placed, static_cast<int>(placed.size()));
        return;
    }
    for (Eigen::Index i = 0; i < count; ++i) {
        (*pos)(i, 0) = placed[static_cast<std::size_t>(i)][0];
        (*pos)(i, 1) = placed[static_cast<std::size_t>(i)][1];
    }
}

}  // namespace statphys
