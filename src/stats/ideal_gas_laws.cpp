#include "stats/ideal_gas_laws.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <polyclipping/clipper.hpp>

namespace statphys {

// ---------------------------------------------------------------------------------------------
// BinnedLaw

BinnedLaw::BinnedLaw(double lo, double step, std::vector<double> masses, std::size_t samples)
    : lo_(lo), step_(step), masses_(std::move(masses)), samples_(samples) {
    cumulative_.resize(masses_.size() + 1, 0.0);
    for (std::size_t k = 0; k < masses_.size(); ++k) {
        cumulative_[k + 1] = cumulative_[k] + masses_[k];
    }
}

double BinnedLaw::density(double v) const {
    if (masses_.empty() || !(v >= lo_ && v < hi())) return 0.0;
    const auto k = std::min(static_cast<std::size_t>((v - lo_) / step_), masses_.size() - 1);
    return masses_[k] / step_;
}

double BinnedLaw::cdf(double v) const {
    if (masses_.empty() || !(v > lo_)) return 0.0;
    const double t = (v - lo_) / step_;
    if (!(t < static_cast<double>(masses_.size()))) return total();
    const auto k = static_cast<std::size_t>(t);
    return cumulative_[k] + (t - static_cast<double>(k)) * masses_[k];
}

std::string_view no_law_text(NoLawReason reason) {
    switch (reason) {
        case NoLawReason::None:
            return "";
        case NoLawReason::NoVessel:
            return "no usable vessel outline";
        case NoLawReason::EmptyRegion:
            return "no room for a particle anywhere in the vessel";
        case NoLawReason::TooIntricate:
            return "the outline crosses itself too often";
    }
    return "";
}

namespace {

using Point = ReachableRegion::Point;
using Rings = std::vector<std::vector<Point>>;

// Clipper works on integers: a millionth of a length unit keeps the rounding far below anything
// a histogram can show, and coordinates of a few thousand units far inside its range.
constexpr double CLIPPER_SCALE = 1e6;
// The rounded corners that erosion gives at a concave vertex are drawn as chords that stray at
// most this far from the arc (in length units): about 120 chords per full turn at radius 3.
constexpr double ARC_TOLERANCE = 1e-3;
// Below this area (in square length units) the region counts as empty: what Clipper leaves of
// a sliver is rounding, not room.
constexpr double EMPTY_AREA = 1e-6;

// ---------------------------------------------------------------------------------------------
// The reachable region

ReachableRegion rectangle_region(const std::array<double, 4>& rect, double r) {
    ReachableRegion region;
    const double x0 = rect[0] + r, y0 = rect[1] + r, x1 = rect[2] - r, y1 = rect[3] - r;
    if (!(x1 > x0 && y1 > y0) || (x1 - x0) * (y1 - y0) <= EMPTY_AREA) return region;
    region.shape = ReachableRegion::Shape::Rectangle;
    region.box = {x0, y0, x1, y1};
    region.rings = {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    region.area = (x1 - x0) * (y1 - y0);
    return region;
}

ReachableRegion disc_region(const std::array<double, 3>& circle, double r) {
    ReachableRegion region;
    const double R = circle[2] - r;
    if (!(R > 0.0) || std::numbers::pi * R * R <= EMPTY_AREA) return region;
    region.shape = ReachableRegion::Shape::Disc;
    region.disc = {circle[0], circle[1], R};
    region.area = std::numbers::pi * R * R;
    return region;
}

ReachableRegion polygon_region(const ParticleArray& poly, double r) {
    using namespace ClipperLib;
    ReachableRegion region;
    Path outline;
    outline.reserve(static_cast<std::size_t>(poly.rows()));
    for (Eigen::Index i = 0; i < poly.rows(); ++i) {
        outline.emplace_back(std::llround(poly(i, 0) * CLIPPER_SCALE),
                             std::llround(poly(i, 1) * CLIPPER_SCALE));
    }
    // A drawn outline may cross itself; the vessel counts its inside by the even-odd rule
    // (point_in_polygon), so it is first split into simple outer rings and holes by that rule.
    Paths simple;
    SimplifyPolygon(outline, simple, pftEvenOdd);
    ClipperOffset offset;
    offset.ArcTolerance = ARC_TOLERANCE * CLIPPER_SCALE;
    offset.AddPaths(simple, jtRound, etClosedPolygon);
    Paths eroded;
    offset.Execute(eroded, -r * CLIPPER_SCALE);

    // Outer rings come out counter-clockwise (positive area), holes clockwise.
    double area = 0.0;
    for (const Path& ring : eroded) area += Area(ring);
    area = std::abs(area) / (CLIPPER_SCALE * CLIPPER_SCALE);
    if (!(area > EMPTY_AREA)) return region;
    region.shape = ReachableRegion::Shape::Polygons;
    region.area = area;
    for (const Path& ring : eroded) {
        if (ring.size() < 3) continue;
        auto& out = region.rings.emplace_back();
        out.reserve(ring.size());
        for (const IntPoint& p : ring) {
            out.push_back({static_cast<double>(p.X) / CLIPPER_SCALE,
                           static_cast<double>(p.Y) / CLIPPER_SCALE});
        }
    }
    return region;
}

bool finite_vessel(const Vessel& v) {
    if (is_rect_kind(v.kind)) {
        return std::all_of(v.rect.begin(), v.rect.end(), [](double c) { return std::isfinite(c); });
    }
    if (is_circle_kind(v.kind)) {
        return std::all_of(v.circle.begin(), v.circle.end(),
                           [](double c) { return std::isfinite(c); });
    }
    if (is_poly_kind(v.kind)) {
        // Beyond a billion units the scaled coordinates would leave Clipper's integer range.
        return v.poly.has_value() && v.poly->rows() >= 3 && v.poly->allFinite() &&
               v.poly->cwiseAbs().maxCoeff() < 1e9;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// The region cut into trapezoids by vertical lines through its vertices

// Between two neighbouring vertex abscissae no edge begins or ends, and edges of the rings
// Clipper returns never cross; so there the region is a stack of trapezoids, each between a
// lower and an upper edge, found by the edges' crossings with the slab's middle line.
struct Trapezoid {
    double x0, x1;    // the vertical sides
    double lo0, lo1;  // the lower edge at x0 and x1
    double hi0, hi1;  // the upper edge at x0 and x1
    double area() const { return 0.5 * (x1 - x0) * ((hi0 - lo0) + (hi1 - lo1)); }
};

// With `transpose` the region is read with x and y exchanged, which gives its horizontal
// slices as trapezoids in the same form.
std::vector<Trapezoid> trapezoids(const Rings& rings, bool transpose) {
    const auto X = [&](const Point& p) { return transpose ? p.y : p.x; };
    const auto Y = [&](const Point& p) { return transpose ? p.x : p.y; };
    std::vector<double> xs;
    for (const auto& ring : rings) {
        for (const Point& p : ring) xs.push_back(X(p));
    }
    std::sort(xs.begin(), xs.end());
    xs.erase(std::unique(xs.begin(), xs.end()), xs.end());

    std::vector<Trapezoid> out;
    struct Crossing {
        double mid, at0, at1;
    };
    std::vector<Crossing> crossings;
    for (std::size_t s = 0; s + 1 < xs.size(); ++s) {
        const double x0 = xs[s], x1 = xs[s + 1], xm = 0.5 * (x0 + x1);
        crossings.clear();
        for (const auto& ring : rings) {
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const Point& a = ring[i];
                const Point& b = ring[(i + 1) % ring.size()];
                const double ax = X(a), bx = X(b);
                if (!(std::min(ax, bx) < xm && xm < std::max(ax, bx))) continue;
                const double slope = (Y(b) - Y(a)) / (bx - ax);
                const auto at = [&](double x) { return Y(a) + (x - ax) * slope; };
                crossings.push_back({at(xm), at(x0), at(x1)});
            }
        }
        std::sort(crossings.begin(), crossings.end(),
                  [](const Crossing& l, const Crossing& r) { return l.mid < r.mid; });
        // Inside between the first and second crossing, the third and fourth, and so on.
        for (std::size_t k = 0; k + 1 < crossings.size(); k += 2) {
            const Crossing& lower = crossings[k];
            const Crossing& upper = crossings[k + 1];
            const Trapezoid t{x0, x1, lower.at0, lower.at1, upper.at0, upper.at1};
            if (t.area() > 0.0) out.push_back(t);
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Coordinate laws

// Density of x = chord length at x / area. Over one cell the chord of a trapezoid is linear,
// so its integral is the overlap's length times the chord at the overlap's middle: exact.
BinnedLaw chord_law(const std::vector<Trapezoid>& traps, double area) {
    if (traps.empty()) return {};
    double lo = traps.front().x0, hi = traps.front().x1;
    for (const Trapezoid& t : traps) {
        lo = std::min(lo, t.x0);
        hi = std::max(hi, t.x1);
    }
    const double step = (hi - lo) / static_cast<double>(LAW_CELLS);
    std::vector<double> masses(LAW_CELLS, 0.0);
    for (const Trapezoid& t : traps) {
        const double w0 = t.hi0 - t.lo0, w1 = t.hi1 - t.lo1, span = t.x1 - t.x0;
        const auto first = static_cast<std::size_t>(std::max(0.0, std::floor((t.x0 - lo) / step)));
        for (std::size_t k = std::min(first, LAW_CELLS - 1); k < LAW_CELLS; ++k) {
            const double c0 = lo + static_cast<double>(k) * step;
            const double a = std::max(t.x0, c0);
            const double b = std::min(t.x1, k + 1 == LAW_CELLS ? hi : c0 + step);
            if (a >= t.x1) break;
            if (b <= a) continue;
            const double s = (0.5 * (a + b) - t.x0) / span;
            masses[k] += (b - a) * (w0 + s * (w1 - w0)) / area;
        }
    }
    return BinnedLaw(lo, step, std::move(masses));
}

// x of a uniform point of a disc: chord 2√(R² − u²) over πR², whose integral from the left
// rim is ½ + (u√(R² − u²) + R² asin(u/R)) / (πR²).
BinnedLaw disc_coordinate_law(double centre, double R) {
    const auto F = [R](double u) {
        const double t = std::clamp(u / R, -1.0, 1.0);
        return 0.5 + (t * std::sqrt(1.0 - t * t) + std::asin(t)) / std::numbers::pi;
    };
    const double step = 2.0 * R / static_cast<double>(LAW_CELLS);
    std::vector<double> masses(LAW_CELLS);
    for (std::size_t k = 0; k < LAW_CELLS; ++k) {
        const double u = -R + static_cast<double>(k) * step;
        masses[k] = F(u + step) - F(u);
    }
    return BinnedLaw(centre - R, step, std::move(masses));
}

// The law of the difference of two independent values of `law`. Two values uniform in cells
// i and i + d differ by a triangular amount centred on d·step and two cells wide; of its mass
// ¾ lies in the cell centred there and ⅛ in each neighbour. The cell masses of the difference
// are thus exact for the fine law, with cells centred on the multiples of its step.
BinnedLaw difference_law(const BinnedLaw& law) {
    const std::vector<double>& m = law.masses();
    const std::size_t K = m.size();
    if (K == 0) return {};
    std::vector<double> lag(K, 0.0);  // Σ_i m_i m_{i+d}
    for (std::size_t d = 0; d < K; ++d) {
        double sum = 0.0;
        for (std::size_t i = 0; i + d < K; ++i) sum += m[i] * m[i + d];
        lag[d] = sum;
    }
    // Cells j = −K … K, stored at j + K.
    std::vector<double> out(2 * K + 1, 0.0);
    for (std::size_t d = 0; d < K; ++d) {
        for (const std::size_t centre : {K + d, K - d}) {
            out[centre] += 0.75 * lag[d];
            out[centre - 1] += 0.125 * lag[d];
            out[centre + 1] += 0.125 * lag[d];
            if (d == 0) break;  // lag 0 is its own mirror
        }
    }
    const double step = law.step();
    return BinnedLaw(-(static_cast<double>(K) + 0.5) * step, step, std::move(out));
}

// ---------------------------------------------------------------------------------------------
// Distance laws

// Cell masses of a density on [0, D) by Simpson's rule on each cell.
template <typename Density>
BinnedLaw integrated_law(double D, Density f) {
    const double step = D / static_cast<double>(LAW_CELLS);
    std::vector<double> masses(LAW_CELLS);
    double left = f(0.0);
    for (std::size_t k = 0; k < LAW_CELLS; ++k) {
        const double a = static_cast<double>(k) * step;
        const double right = f(a + step);
        masses[k] = step / 6.0 * (left + 4.0 * f(a + 0.5 * step) + right);
        left = right;
    }
    return BinnedLaw(0.0, step, std::move(masses));
}

// SplitMix64: a small generator of well-mixed 64-bit values, four times as fast here as
// std::mt19937_64, whose cost alone would have filled the time a vessel's laws may take.
struct SplitMix64 {
    std::uint64_t state;
    std::uint64_t operator()() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
};

// Distances of random pairs of points drawn uniformly from the trapezoids, counted on cells.
BinnedLaw sampled_distance_law(const std::vector<Trapezoid>& traps, const Rings& rings,
                               std::uint64_t seed) {
    if (traps.empty()) return {};
    // The longest distance within the region joins two of its vertices.
    double D2 = 0.0;
    std::vector<Point> vertices;
    for (const auto& ring : rings) vertices.insert(vertices.end(), ring.begin(), ring.end());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        for (std::size_t j = i + 1; j < vertices.size(); ++j) {
            const double dx = vertices[j].x - vertices[i].x, dy = vertices[j].y - vertices[i].y;
            D2 = std::max(D2, dx * dx + dy * dy);
        }
    }
    const double D = std::sqrt(D2);
    if (!(D > 0.0)) return {};

    std::vector<double> upto(traps.size());  // cumulative areas
    std::vector<double> per_area(traps.size());
    double sum = 0.0;
    for (std::size_t t = 0; t < traps.size(); ++t) {
        upto[t] = sum += traps[t].area();
        per_area[t] = 1.0 / traps[t].area();
    }
    // A guide to the cumulative areas: guide[g] is the first trapezoid that reaches past
    // g/G of the area, so a draw starts its search there and steps on at most a few times
    // (a binary search over a drawn outline's thousand trapezoids took most of the time).
    const std::size_t G = traps.size();
    std::vector<std::size_t> guide(G + 1);
    for (std::size_t g = 0, t = 0; g <= G; ++g) {
        const double mark = sum * static_cast<double>(g) / static_cast<double>(G);
        while (t + 1 < traps.size() && upto[t] <= mark) ++t;
        guide[g] = t;
    }

    SplitMix64 rng{seed};
    const auto uniform = [&rng] { return static_cast<double>(rng() >> 11) * 0x1.0p-53; };
    // A trapezoid by its area, then a point uniform in it: x by inverting the linearly growing
    // width's integral, y evenly between the edges. The remainder of the first draw within the
    // chosen trapezoid is itself uniform and serves for x.
    const auto draw = [&](double& x, double& y) {
        const double f = uniform();
        const double u = f * sum;
        std::size_t t = guide[static_cast<std::size_t>(f * static_cast<double>(G))];
        while (t + 1 < traps.size() && upto[t] <= u) ++t;
        const Trapezoid& z = traps[t];
        const double before = t == 0 ? 0.0 : upto[t - 1];
        const double v = std::clamp((u - before) * per_area[t], 0.0, 1.0);
        const double w0 = z.hi0 - z.lo0, w1 = z.hi1 - z.lo1;
        // s solves w0·s + (w1 − w0)·s²/2 = v·(w0 + w1)/2, written without cancellation.
        const double root = w0 + std::sqrt(w0 * w0 + v * (w1 * w1 - w0 * w0));
        const double s = root > 0.0 ? v * (w0 + w1) / root : v;
        x = z.x0 + s * (z.x1 - z.x0);
        const double lo = z.lo0 + s * (z.lo1 - z.lo0), hi = z.hi0 + s * (z.hi1 - z.hi0);
        y = lo + uniform() * (hi - lo);
    };

    const double step = D / static_cast<double>(LAW_CELLS), per_step = 1.0 / step;
    std::vector<std::size_t> counts(LAW_CELLS, 0);
    for (std::size_t p = 0; p < DISTANCE_LAW_PAIRS; ++p) {
        double x1, y1, x2, y2;
        draw(x1, y1);
        draw(x2, y2);
        const double d = std::sqrt((x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1));
        ++counts[std::min(static_cast<std::size_t>(d * per_step), LAW_CELLS - 1)];
    }
    std::vector<double> masses(LAW_CELLS);
    for (std::size_t k = 0; k < LAW_CELLS; ++k) {
        masses[k] = static_cast<double>(counts[k]) / static_cast<double>(DISTANCE_LAW_PAIRS);
    }
    return BinnedLaw(0.0, step, std::move(masses), DISTANCE_LAW_PAIRS);
}

// The samplers give a pair's distance the sign of Δx (Δx = 0 positive). The pair is ordered
// at random, so either sign is equally likely whatever the distance: half the distance law
// on each side.
BinnedLaw signed_law(const BinnedLaw& distance) {
    const std::vector<double>& m = distance.masses();
    const std::size_t K = m.size();
    if (K == 0) return {};
    std::vector<double> out(2 * K);
    for (std::size_t k = 0; k < K; ++k) {
        out[K + k] = 0.5 * m[k];
        out[K - 1 - k] = 0.5 * m[k];
    }
    return BinnedLaw(-distance.hi(), distance.step(), std::move(out), distance.samples());
}

// E|X − nq| for X binomial(n, q), by de Moivre: 2m·C(n, m)·q^m·(1 − q)^(n − m + 1) with
// m = ⌊nq⌋ + 1.
double binomial_mean_abs_deviation(std::size_t n, double q) {
    if (!(q > 0.0 && q < 1.0) || n == 0) return 0.0;
    const double nd = static_cast<double>(n);
    const double m = std::floor(nd * q) + 1.0;
    if (m > nd) return 0.0;
    const double log_term = std::lgamma(nd + 1.0) - std::lgamma(m + 1.0) -
                            std::lgamma(nd - m + 1.0) + m * std::log(q) +
                            (nd - m + 1.0) * std::log1p(-q);
    return 2.0 * m * std::exp(log_term);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Public functions

std::size_t outline_crossings(const ParticleArray& poly, std::size_t stop_after) {
    const auto n = static_cast<std::size_t>(poly.rows());
    if (n < 4) return 0;
    // The side of c from the line a→b: +1, −1, or 0 on it.
    const auto side = [&poly](std::size_t a, std::size_t b, std::size_t c) {
        const auto ia = static_cast<Eigen::Index>(a), ib = static_cast<Eigen::Index>(b),
                   ic = static_cast<Eigen::Index>(c);
        const double v = (poly(ib, 0) - poly(ia, 0)) * (poly(ic, 1) - poly(ia, 1)) -
                         (poly(ib, 1) - poly(ia, 1)) * (poly(ic, 0) - poly(ia, 0));
        return (v > 0.0) - (v < 0.0);
    };
    std::size_t count = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t i2 = (i + 1) % n;
        const double xlo = std::min(poly(static_cast<Eigen::Index>(i), 0),
                                    poly(static_cast<Eigen::Index>(i2), 0));
        const double xhi = std::max(poly(static_cast<Eigen::Index>(i), 0),
                                    poly(static_cast<Eigen::Index>(i2), 0));
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;  // the closing edge meets the first one
            const std::size_t j2 = (j + 1) % n;
            // Edges whose x spans do not overlap cannot cross: most pairs end here.
            const double ja = poly(static_cast<Eigen::Index>(j), 0);
            const double jb = poly(static_cast<Eigen::Index>(j2), 0);
            if (std::max(ja, jb) < xlo || std::min(ja, jb) > xhi) continue;
            if (side(i, i2, j) * side(i, i2, j2) < 0 && side(j, j2, i) * side(j, j2, i2) < 0) {
                if (++count > stop_after) return count;
            }
        }
    }
    return count;
}

double rectangle_distance_density(double r, double a, double b) {
    if (a < b) std::swap(a, b);
    if (!(r >= 0.0 && b > 0.0) || r * r >= a * a + b * b) return 0.0;
    // r/(a²b²) times the integral over directions θ of the overlap (a − |r cos θ|)(b − |r sin θ|)
    // of the rectangle with its copy shifted by r, taken where the shift still fits.
    double phi;
    if (r <= b) {
        phi = 0.5 * std::numbers::pi * a * b - (a + b) * r + 0.5 * r * r;
    } else if (r <= a) {
        phi = a * b * std::asin(b / r) - a * r + a * std::sqrt(r * r - b * b) - 0.5 * b * b;
    } else {
        phi = a * b * (std::asin(b / r) - std::acos(a / r)) + a * std::sqrt(r * r - b * b) +
              b * std::sqrt(r * r - a * a) - 0.5 * (a * a + b * b + r * r);
    }
    return 4.0 * r / (a * a * b * b) * std::max(phi, 0.0);
}

double disc_distance_density(double r, double R) {
    if (!(r >= 0.0 && R > 0.0) || r >= 2.0 * R) return 0.0;
    // 2πr times the area of the lens where the disc meets its copy shifted by r, over (πR²)².
    const double s = r / (2.0 * R);
    return 2.0 * r / (R * R) * (2.0 / std::numbers::pi) *
           (std::acos(s) - s * std::sqrt(1.0 - s * s));
}

ReachableRegion reachable_region(const Vessel& vessel, double radius) {
    const double r = std::isfinite(radius) ? std::max(radius, 0.0) : 0.0;
    if (!finite_vessel(vessel)) return {};
    if (is_rect_kind(vessel.kind)) return rectangle_region(vessel.rect, r);
    if (is_circle_kind(vessel.kind)) return disc_region(vessel.circle, r);
    return polygon_region(*vessel.poly, r);
}

const BinnedLaw* IdealGasLaws::by_key(std::string_view key) const {
    if (!ok()) return nullptr;
    if (key == "x") return &x;
    if (key == "y") return &y;
    if (key == "distances") return &distance;
    if (key == "dx") return &dx;
    if (key == "dy") return &dy;
    if (key == "signed_distance") return &signed_distance;
    return nullptr;
}

IdealGasLaws ideal_gas_laws(const Vessel& vessel, double radius, std::uint64_t seed) {
    IdealGasLaws laws;
    if (!finite_vessel(vessel)) return laws;
    // Counted before the erosion, which is what a tangle of crossings makes slow.
    if (is_poly_kind(vessel.kind) &&
        outline_crossings(*vessel.poly, MAX_OUTLINE_CROSSINGS) > MAX_OUTLINE_CROSSINGS) {
        laws.reason = NoLawReason::TooIntricate;
        return laws;
    }
    laws.region = reachable_region(vessel, radius);
    const ReachableRegion& region = laws.region;
    if (region.empty()) {
        laws.reason = NoLawReason::EmptyRegion;
        return laws;
    }
    if (region.shape == ReachableRegion::Shape::Disc) {
        const auto [cx, cy, R] = region.disc;
        laws.x = disc_coordinate_law(cx, R);
        laws.y = disc_coordinate_law(cy, R);
        laws.distance =
            integrated_law(2.0 * R, [R](double r) { return disc_distance_density(r, R); });
    } else {
        const std::vector<Trapezoid> columns = trapezoids(region.rings, false);
        laws.x = chord_law(columns, region.area);
        laws.y = chord_law(trapezoids(region.rings, true), region.area);
        if (region.shape == ReachableRegion::Shape::Rectangle) {
            const double a = region.box[2] - region.box[0], b = region.box[3] - region.box[1];
            laws.distance = integrated_law(
                std::hypot(a, b), [a, b](double r) { return rectangle_distance_density(r, a, b); });
        } else {
            laws.distance = sampled_distance_law(columns, region.rings, seed);
        }
    }
    laws.dx = difference_law(laws.x);
    laws.dy = difference_law(laws.y);
    laws.signed_distance = signed_law(laws.distance);
    // A region too thin for any trapezoid or distance (which the area check should exclude).
    if (laws.x.empty() || laws.y.empty() || laws.distance.empty()) {
        laws = IdealGasLaws{};
        laws.reason = NoLawReason::EmptyRegion;
        return laws;
    }
    laws.reason = NoLawReason::None;
    return laws;
}

std::vector<double> bin_masses(const BinnedLaw& law, double lo, double width, std::size_t bins) {
    std::vector<double> out(bins, 0.0);
    if (!(width > 0.0) || !std::isfinite(lo) || !std::isfinite(width)) return out;
    double below = law.cdf(lo);
    for (std::size_t k = 0; k < bins; ++k) {
        const double upper = law.cdf(lo + static_cast<double>(k + 1) * width);
        out[k] = upper - below;
        below = upper;
    }
    return out;
}

std::vector<double> bin_masses(const BinnedLaw& law, const DensityHistogram& hist) {
    return bin_masses(law, hist.lo, hist.width, hist.heights.size());
}

double tv_noise_level(std::span<const double> masses, std::size_t n, double total,
                      std::size_t law_samples) {
    if (n == 0) return 0.0;
    std::size_t effective = n;
    if (law_samples > 0) {
        const double both = static_cast<double>(n) * static_cast<double>(law_samples) /
                            static_cast<double>(n + law_samples);
        effective = std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(both)));
    }
    const double nd = static_cast<double>(effective);
    double inside = 0.0, sum = 0.0;
    for (double q : masses) {
        inside += q;
        sum += binomial_mean_abs_deviation(effective, q) / nd;
    }
    sum += binomial_mean_abs_deviation(effective, std::max(0.0, total - inside)) / nd;
    return 0.5 * sum;
}

std::optional<Agreement> agreement(std::span<const double> counts, const BinnedLaw& law, double lo,
                                   double width) {
    if (counts.empty() || law.empty() || !(width > 0.0) || !std::isfinite(width) ||
        !std::isfinite(lo)) {
        return std::nullopt;
    }
    double n = 0.0;
    for (double c : counts) n += c;
    if (!(n > 0.0) || !std::isfinite(n)) return std::nullopt;
    const std::vector<double> q = bin_masses(law, lo, width, counts.size());
    double diff = 0.0, inside = 0.0;
    for (std::size_t k = 0; k < counts.size(); ++k) {
        diff += std::abs(counts[k] / n - q[k]);
        inside += q[k];
    }
    Agreement a;
    a.tv = 0.5 * (diff + std::max(0.0, law.total() - inside));
    a.noise_level =
        tv_noise_level(q, static_cast<std::size_t>(std::llround(n)), law.total(), law.samples());
    return a;
}

std::optional<Agreement> agreement(const DensityHistogram& hist, std::size_t n,
                                   const BinnedLaw& law) {
    if (n == 0) return std::nullopt;
    std::vector<double> counts(hist.heights.size());
    const double scale = hist.width * static_cast<double>(n);
    for (std::size_t k = 0; k < counts.size(); ++k) counts[k] = hist.heights[k] * scale;
    return agreement(counts, law, hist.lo, hist.width);
}

}  // namespace statphys
