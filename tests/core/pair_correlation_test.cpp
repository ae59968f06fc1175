// g(r) against gases whose answer is known without it: an ideal gas, whose pairs follow the
// vessel's own distance law so that g = 1 everywhere within the bins' noise; and a cold
// Lennard-Jones crystal, whose nearest neighbours sit near the potential's minimum 2^(1/6)σ and
// whose neighbour count is counted here straight from the positions.
#include "stats/pair_correlation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "stats/batch_counts.h"
#include "stats/ideal_gas_laws.h"
#include "test_support.h"

namespace statphys {
namespace {

bool in_region(const ReachableRegion& r, double x, double y) {
    switch (r.shape) {
        case ReachableRegion::Shape::Rectangle:
            return x >= r.box[0] && x <= r.box[2] && y >= r.box[1] && y <= r.box[3];
        case ReachableRegion::Shape::Disc:
            return std::hypot(x - r.disc[0], y - r.disc[1]) <= r.disc[2];
        case ReachableRegion::Shape::Polygons: {
            bool inside = false;  // even-odd over every ring: holes cancel
            for (const auto& ring : r.rings) {
                for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++) {
                    const auto& a = ring[i];
                    const auto& b = ring[j];
                    if ((a.y > y) != (b.y > y) &&
                        x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                        inside = !inside;
                    }
                }
            }
            return inside;
        }
        case ReachableRegion::Shape::Empty:
            return false;
    }
    return false;
}

struct Snapshots {
    std::vector<double> distances;
    std::vector<std::size_t> sizes;
};

// Independent configurations of `n` centres uniform over the reachable region, every pair's
// distance of each one a snapshot.
Snapshots ideal_gas(const Vessel& vessel, const ReachableRegion& region, int n, int snapshots,
                    std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto box = vessel.bounds();
    std::uniform_real_distribution<double> ux(box[0], box[2]), uy(box[1], box[3]);
    Snapshots s;
    std::vector<std::array<double, 2>> p(static_cast<std::size_t>(n));
    for (int t = 0; t < snapshots; ++t) {
        for (auto& q : p) {
            do {
                q = {ux(rng), uy(rng)};
            } while (!in_region(region, q[0], q[1]));
        }
        for (std::size_t i = 0; i < p.size(); ++i)
            for (std::size_t j = i + 1; j < p.size(); ++j)
                s.distances.push_back(std::hypot(p[i][0] - p[j][0], p[i][1] - p[j][1]));
        s.sizes.push_back(p.size() * (p.size() - 1) / 2);
    }
    return s;
}

struct VesselCase {
    const char* name;
    Vessel vessel;
};

Vessel concave_u() {
    Vessel v;
    v.kind = "poly";
    v.poly = test::rows({{-90.0, -90.0}, {90.0, -90.0}, {90.0, 90.0}, {40.0, 90.0},
                         {40.0, -40.0}, {-40.0, -40.0}, {-40.0, 90.0}, {-90.0, 90.0}});
    return v;
}

// g of an ideal gas: every kept bin within its error of 1 and the errors as large as the
// scatter they promise (a χ² per bin near 1, which too large an error fails as surely as too
// small a one); no first shell; and the far bins where the law has almost no mass left out.
TEST(PairCorrelationIdealGas, IsOneWithinItsErrorInEveryVessel) {
    const std::vector<VesselCase> cases = {
        {"rectangle", test::vessel_of("rect")},
        {"disc", test::vessel_of("circle")},
        {"concave U", concave_u()},
    };
    for (const VesselCase& c : cases) {
        SCOPED_TRACE(c.name);
        const IdealGasLaws laws = ideal_gas_laws(c.vessel, 3.0);
        ASSERT_TRUE(laws.ok());
        const Snapshots s = ideal_gas(c.vessel, laws.region, 30, 120, 7);
        const std::size_t bins = 40;
        const double width = laws.distance.hi() / static_cast<double>(bins);
        const BatchCounts counts = count_in_batches(s.distances, s.sizes, 0.0, 1.0 / width, bins);
        ASSERT_GT(counts.batches, 0u);
        const auto gr = pair_correlation(counts, laws.distance, 0.0, width);
        ASSERT_TRUE(gr);
        double chi2 = 0.0;
        int kept = 0;
        for (std::size_t k = 0; k < bins; ++k) {
            if (!gr->kept(k)) continue;
            ++kept;
            ASSERT_GT(gr->error[k], 0.0) << k;
            const double z = (gr->g[k] - 1.0) / gr->error[k];
            EXPECT_LT(std::abs(z), 4.5) << "bin " << k << " g " << gr->g[k];
            chi2 += z * z;
        }
        EXPECT_GT(kept, 30);
        EXPECT_FALSE(gr->kept(bins - 1)) << "the law's last bin holds almost no mass";
        EXPECT_GT(chi2 / kept, 0.4);
        EXPECT_LT(chi2 / kept, 2.0);
        EXPECT_FALSE(first_shell(*gr, counts, 30));
    }
}

// Bins past the law's support have no mass to divide by: they are left out, not infinite.
TEST(PairCorrelationIdealGas, LeavesOutBinsWithoutLawMass) {
    const Vessel v = test::vessel_of("rect");
    const IdealGasLaws laws = ideal_gas_laws(v, 3.0);
    const Snapshots s = ideal_gas(v, laws.region, 10, 20, 3);
    const std::size_t bins = 40;
    const double width = 2.0 * laws.distance.hi() / static_cast<double>(bins);
    const BatchCounts counts = count_in_batches(s.distances, s.sizes, 0.0, 1.0 / width, bins);
    const auto gr = pair_correlation(counts, laws.distance, 0.0, width);
    ASSERT_TRUE(gr);
    for (std::size_t k = bins / 2; k < bins; ++k) {
        EXPECT_FALSE(gr->kept(k)) << k;
        EXPECT_TRUE(std::isnan(gr->g[k]) && std::isnan(gr->error[k])) << k;
    }
    for (std::size_t k = 0; k < bins / 4; ++k) EXPECT_TRUE(gr->kept(k)) << k;
    EXPECT_FALSE(pair_correlation(counts, BinnedLaw{}, 0.0, width));
    EXPECT_FALSE(pair_correlation(BatchCounts{}, laws.distance, 0.0, width));
}

#if defined(__SANITIZE_ADDRESS__)
constexpr int RELAX_STEPS = 300;
#else
constexpr int RELAX_STEPS = 1000;
#endif

// A triangular patch of 37 Lennard-Jones particles (ε = 1, σ = 15) set 10 % wider than the
// pair minimum, left to relax with friction: the forces alone bring the spacing back, so the
// first peak is where the crystal's own nearest neighbours settled.
TEST(PairCorrelationCrystal, FirstPeakAtThePairMinimumAndItsNeighboursCounted) {
    System s;
    s.params.kind = "Lennard-Jones";
    s.params.epsilon = 1.0;
    s.params.sigma = 15.0;
    s.enable_collisions = false;
    s.friction_gamma = 0.2;
    s.temp = 0.01;
    const double r_m = std::pow(2.0, 1.0 / 6.0) * s.params.sigma;
    const double a0 = 1.1 * r_m;
    std::vector<std::array<double, 2>> sites;
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j)
            if (std::abs(i + j) <= 3)
                sites.push_back({a0 * (i + 0.5 * j), a0 * (std::sqrt(3.0) / 2.0) * j});
    const int n = static_cast<int>(sites.size());
    ASSERT_EQ(n, 37);
    s.N = n;
    s.pos = ParticleArray(n, 2);
    for (int i = 0; i < n; ++i) {
        (*s.pos)(i, 0) = sites[static_cast<std::size_t>(i)][0];
        (*s.pos)(i, 1) = sites[static_cast<std::size_t>(i)][1];
    }
    s.vel = ParticleArray::Zero(n, 2);
    s.F_old = s.compute_forces();
    s.F = *s.F_old;
    for (int t = 0; t < RELAX_STEPS; ++t) s.integrate();

    Snapshots snaps;
    for (int t = 0; t < 20; ++t) {
        for (int k = 0; k < 5; ++k) s.integrate();
        const std::vector<double> d = s.pairwise_distances_fast();
        snaps.distances.insert(snaps.distances.end(), d.begin(), d.end());
        snaps.sizes.push_back(d.size());
    }
    const IdealGasLaws laws = ideal_gas_laws(s.vessel, s.radius);
    const double width = 0.5;
    const std::size_t bins = 200;
    const BatchCounts counts = count_in_batches(snaps.distances, snaps.sizes, 0.0, 1.0 / width, bins);
    const auto gr = pair_correlation(counts, laws.distance, 0.0, width);
    ASSERT_TRUE(gr);
    const auto shell = first_shell(*gr, counts, n);
    ASSERT_TRUE(shell);
    EXPECT_NEAR(shell->peak, r_m, 0.03 * r_m) << "start " << a0;
    ASSERT_TRUE(shell->minimum && shell->neighbours);
    // Between the shells at a and √3·a g is empty: the minimum is in the gap's middle.
    EXPECT_GT(*shell->minimum, 1.3 * r_m);
    EXPECT_LT(*shell->minimum, 1.5 * r_m);

    // The neighbours inside the minimum, counted from the positions: 2/N · pairs closer.
    int closer = 0;
    const ParticleArray& p = *s.pos;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            closer += std::hypot(p(i, 0) - p(j, 0), p(i, 1) - p(j, 1)) < *shell->minimum;
    EXPECT_NEAR(*shell->neighbours, 2.0 * closer / n, 1e-9);
    // A patch of 37 sites has 90 nearest-neighbour bonds.
    EXPECT_EQ(closer, 90);
}

// The neighbour count of a readout against pairs counted directly, where the minimum's own bin
// holds pairs: half of them count, as the bin's centre is the minimum.
TEST(PairCorrelationShell, NeighboursCountHalfTheMinimumsBin) {
    // Two shells of distances around 10 and 30 with a thin spread between, over a flat law.
    std::vector<double> d;
    std::vector<std::size_t> sizes;
    std::mt19937_64 rng(5);
    std::normal_distribution<double> first(10.0, 0.7), second(30.0, 1.5);
    std::uniform_real_distribution<double> flat(0.0, 60.0);
    for (int t = 0; t < 32; ++t) {
        for (int i = 0; i < 300; ++i) d.push_back(first(rng));
        for (int i = 0; i < 300; ++i) d.push_back(second(rng));
        for (int i = 0; i < 600; ++i) d.push_back(flat(rng));
        sizes.push_back(1200);
    }
    const BinnedLaw law(0.0, 60.0 / 600, std::vector<double>(600, 1.0 / 600));
    const double width = 1.0;
    const BatchCounts counts = count_in_batches(d, sizes, 0.0, 1.0 / width, 60);
    const auto gr = pair_correlation(counts, law, 0.0, width);
    ASSERT_TRUE(gr);
    const int particles = 50;
    const auto shell = first_shell(*gr, counts, particles);
    ASSERT_TRUE(shell && shell->minimum && shell->neighbours && shell->neighbours_error);
    EXPECT_NEAR(shell->peak, 10.0, 0.5);
    EXPECT_GT(*shell->minimum, 13.0);
    EXPECT_LT(*shell->minimum, 26.0);
    const double lower_edge = *shell->minimum - 0.5 * width;
    double below = 0.0, in_bin = 0.0;
    for (const double v : d) {
        below += v < lower_edge;
        in_bin += v >= lower_edge && v < lower_edge + width;
    }
    const double expected = (particles - 1) * (below + 0.5 * in_bin) / static_cast<double>(d.size());
    EXPECT_NEAR(*shell->neighbours, expected, 1e-9);
    EXPECT_GT(*shell->neighbours_error, 0.0);
    EXPECT_LT(*shell->neighbours_error, 0.05 * *shell->neighbours);
}

}  // namespace
}  // namespace statphys
