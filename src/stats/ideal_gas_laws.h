// What an ideal gas would show in the current vessel: particles that never meet, each centre
// uniform over the room it can reach (the vessel shrunk by the contact radius) and independent
// of the others. From that region come the densities of the histograms' values — x and y, the
// distance between two particles, its projections Δx and Δy, and the signed distance — and a
// measure of how far a histogram is from them.
//
// The work is split by how often it is needed. `ideal_gas_laws` does everything that depends
// only on the vessel and the radius (the region, and each law tabulated on fine cells); it
// reads nothing shared, so a worker thread can run it once per vessel. A histogram refresh
// then needs only `bin_masses` and `agreement`, which cost a few microseconds per histogram.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "physics/vessels.h"
#include "stats/density_histogram.h"

namespace statphys {

// The law of one value on fine cells: cell k is [lo + k·step, lo + (k+1)·step), holds the
// probability mass masses[k], spread evenly over it. The masses come from exact integrals
// (or, for a drawn vessel's distances, from counting random pairs), so a law's total is 1 up
// to rounding and the noise of that count.
class BinnedLaw {
public:
    BinnedLaw() = default;
    BinnedLaw(double lo, double step, std::vector<double> masses, std::size_t samples = 0);

    double lo() const { return lo_; }
    double hi() const { return lo_ + step_ * static_cast<double>(masses_.size()); }
    double step() const { return step_; }
    const std::vector<double>& masses() const { return masses_; }
    // How many random values the masses were counted from; 0 for a law integrated exactly.
    std::size_t samples() const { return samples_; }
    bool empty() const { return masses_.empty(); }

    double total() const { return cumulative_.empty() ? 0.0 : cumulative_.back(); }
    double density(double v) const;  // 0 outside [lo, hi)
    double cdf(double v) const;      // mass below v

private:
    double lo_ = 0.0;
    double step_ = 1.0;
    std::vector<double> masses_;
    std::vector<double> cumulative_;  // cumulative_[k] = mass of the cells before k; size + 1
    std::size_t samples_ = 0;
};

// The room the centres can reach. A rectangle and a circle stay what they are (their laws
// have closed forms); a drawn outline becomes the rings Clipper returns when it erodes it:
// closed, not crossing one another, holes inside outer rings, possibly several pieces.
struct ReachableRegion {
    enum class Shape { Empty, Rectangle, Disc, Polygons };
    struct Point {
        double x, y;
    };

    Shape shape = Shape::Empty;
    std::array<double, 4> box{};            // rectangle: xmin, ymin, xmax, ymax
    std::array<double, 3> disc{};           // disc: cx, cy, R
    std::vector<std::vector<Point>> rings;  // polygons (a rectangle is given as one ring too)
    double area = 0.0;

    bool empty() const { return shape == Shape::Empty; }
};

// Why a vessel has no laws.
enum class NoLawReason {
    None,         // the laws are there
    NoVessel,     // unknown kind, an outline of fewer than 3 points, non-finite coordinates
    EmptyRegion,  // nowhere in the vessel is a particle's radius from every wall
    TooIntricate,  // a drawn outline crossing itself more than MAX_OUTLINE_CROSSINGS times
};

// The self-crossings of a drawn outline that its laws are still computed for. Each crossing
// splits the inside into more pieces, and the erosion's cost grows much faster than their
// number (a random outline of 1 000 clicks, a hundred thousand crossings, took minutes); at
// this many it stays well under a second, and an outline a hand draws on purpose, a figure of
// eight or a star, crosses itself a few times.
inline constexpr std::size_t MAX_OUTLINE_CROSSINGS = 400;

// How often the closed outline of `poly`'s rows crosses itself, counting proper crossings of
// two edges that are not neighbours; counting stops at `stop_after` + 1.
std::size_t outline_crossings(const ParticleArray& poly, std::size_t stop_after);
std::string_view no_law_text(NoLawReason reason);  // a short English description

// The vessel shrunk by `radius` (a negative radius counts as 0). It takes an outline of any
// number of crossings; `ideal_gas_laws` declines those with too many before calling it.
ReachableRegion reachable_region(const Vessel& vessel, double radius);

// The laws of an ideal gas in one vessel, keyed as the histogram stores are.
struct IdealGasLaws {
    NoLawReason reason = NoLawReason::NoVessel;
    ReachableRegion region;
    BinnedLaw x, y;
    BinnedLaw distance;         // display mode 0
    BinnedLaw dx, dy;           // mode 1
    BinnedLaw signed_distance;  // mode 2

    bool ok() const { return reason == NoLawReason::None; }
    // "x", "y", "distances", "dx", "dy", "signed_distance"; nullptr for another key or no laws.
    const BinnedLaw* by_key(std::string_view key) const;
};

// Random pairs that a drawn vessel's distance law is counted from.
inline constexpr std::size_t DISTANCE_LAW_PAIRS = 1'000'000;
// Fine cells of each coordinate law and of a distance law; the projections have twice as many.
inline constexpr std::size_t LAW_CELLS = 1024;

// Everything at once, for one vessel and radius. The random pairs of a drawn vessel come from
// `seed`, so the same vessel always gives the same law. Takes a few tens of milliseconds for a
// drawn outline; call it off the GUI thread and keep the result until the vessel changes.
IdealGasLaws ideal_gas_laws(const Vessel& vessel, double radius,
                            std::uint64_t seed = 0x5eed1dea1ULL);

// The law's mass in each of `bins` bins [lo + k·width, lo + (k+1)·width). Divided by the
// width, they are bars on the scale of a density histogram's heights, ready to draw over it.
std::vector<double> bin_masses(const BinnedLaw& law, double lo, double width, std::size_t bins);
std::vector<double> bin_masses(const BinnedLaw& law, const DensityHistogram& hist);

struct Agreement {
    // Total-variation distance between the histogram's fractions h_k and the law's masses q_k:
    // ½ (Σ |h_k − q_k| + the law's mass outside the bins). 0 is a perfect match, 1 no overlap.
    double tv = 0.0;
    // The tv that n values drawn from the law itself would show on average: sampling noise.
    double noise_level = 0.0;
};

// The expected tv of n values drawn from the multinomial with probabilities `masses` (plus
// one more cell holding whatever mass they leave below `total`). Exact for every n: each
// term is the mean absolute deviation of a binomial count, which has a closed form. A law
// counted from `law_samples` random values adds its own noise; the level counts it as if the
// sample held n·m / (n + m) values.
double tv_noise_level(std::span<const double> masses, std::size_t n, double total = 1.0,
                      std::size_t law_samples = 0);

// h_k = counts_k / n with n = Σ counts. No counts or no bins give no agreement.
// The noise level takes log-gamma values, and the C library's lgamma records a sign in a
// global (signgam): call the agreement from one thread, the page's, as its refresh does.
std::optional<Agreement> agreement(std::span<const double> counts, const BinnedLaw& law, double lo,
                                   double width);
// The same from a histogram as density_histogram draws it (heights × width = fractions) and
// the number n of values it was made from.
std::optional<Agreement> agreement(const DensityHistogram& hist, std::size_t n,
                                   const BinnedLaw& law);

// The densities behind the closed forms, exposed for the tests.
// Distance between two uniform points of an a × b rectangle.
double rectangle_distance_density(double r, double a, double b);
// Distance between two uniform points of a disc of radius R:
// 2r/R² · (2/π)(arccos(r/2R) − (r/2R)√(1 − r²/4R²)).
double disc_distance_density(double r, double R);

}  // namespace statphys
