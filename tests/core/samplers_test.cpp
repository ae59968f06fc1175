/*
 * Checks the values that pairs of particles contribute to the histograms: unsigned distances from
 * pairs with i < j, and projections and signed distances from ordered pairs. Positions come from a
 * seeded scatter, and sampled lengths are looked up among distances recomputed here with hypot.
 * Each sampler is tried where all pairs fit under the cap, which fixes the result exactly, and
 * where they do not, which leaves only sizes, membership and averages to test. The index generator
 * and the packed square roots are then tested by themselves. Generators built here take constant
 * seeds, so a statistical tolerance judges the same draws on each run.
 */
#include "stats/samplers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <set>

#include "physics/particle_system.h"
#include "test_support.h"
#include "utils/kernels.h"
#include "utils/packed_math.h"
#include "utils/pair_draw.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// The result depends only on n and seed, with x drawn before y for each particle. n = 0 gives an
// array without rows, which the empty-input test relies on.
ParticleArray scattered(int n, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(-90.0, 90.0);
    ParticleArray pos(n, 2);
    for (int i = 0; i < n; ++i) {
        pos(i, 0) = u(rng);
        pos(i, 1) = u(rng);
    }
    return pos;
}

// The reference the samplers are held to. It may round differently from their own square roots, so
// comparisons with it allow 1e-12.
double distance(const ParticleArray& pos, Eigen::Index i, Eigen::Index j) {
    return std::hypot(pos(j, 0) - pos(i, 0), pos(j, 1) - pos(i, 1));
}

TEST(Samplers, FewerThanTwoParticlesGiveNothing) {
    std::mt19937_64 rng(1);
    for (int n : {0, 1}) {
        const ParticleArray pos = scattered(n, 2);
        EXPECT_TRUE(pairwise_distances_kernel(pos, 5000, rng).empty());
        const Projections p = pairwise_projections(pos, 5000, rng);
        EXPECT_TRUE(p.dx.empty());
        EXPECT_TRUE(p.dy.empty());
        EXPECT_TRUE(pairwise_signed(pos, 5000, rng).empty());
        System s;
        s.pos = pos;
        EXPECT_TRUE(s.pairwise_distances_fast(5000).empty());
    }
    // Neither seed() nor an assignment has given this system positions, yet the call must still
    // return an empty list.
    System never_seeded;
    EXPECT_TRUE(never_seeded.pairwise_distances_fast(5000).empty());
}

TEST(DistanceSampler, EveryPairOnceInPairOrderWhenTheyFit) {
    struct Case {
        int n, max_pairs;
    };
    // The last two cases sit exactly on the limit, 100·99/2 = 4950 and 7·6/2 = 21: a cap equal to
    // the number of pairs must still list them all.
    for (const Case c : {Case{2, 5000}, Case{100, 5000}, Case{100, 4950}, Case{7, 21}}) {
        const ParticleArray pos = scattered(c.n, 3);
        std::mt19937_64 rng(4);
        const std::vector<double> d = pairwise_distances_kernel(pos, c.max_pairs, rng);
        ASSERT_EQ(d.size(), static_cast<std::size_t>(c.n * (c.n - 1) / 2));
        std::size_t k = 0;
        for (int i = 0; i < c.n; ++i) {
            for (int j = i + 1; j < c.n; ++j) {
                // k advances with the inner loop, so this fixes the order as (0,1), (0,2), …,
                // (1,2), … as well as the values.
                ASSERT_NEAR(d[k++], distance(pos, i, j), 1e-12) << i << "," << j;
            }
        }
        System s;
        s.pos = pos;
        // The system draws from its own generator, not from rng, so exact equality also shows that
        // the full listing does not depend on random numbers.
        EXPECT_EQ(s.pairwise_distances_fast(c.max_pairs), d);
    }
}

TEST(DistanceSampler, SamplesOrderedDrawsWithILessThanJBeyondMaxPairs) {
    // N = 101: 5050 pairs > 5000. About (N − 1)/(2N) of 10000 draws have i < j.
    const ParticleArray pos = scattered(101, 5);
    std::set<double> all;
    for (int i = 0; i < 101; ++i) {
        for (int j = i + 1; j < 101; ++j) all.insert(distance(pos, i, j));
    }
    std::mt19937_64 rng(6);
    const std::vector<double> d = pairwise_distances_kernel(pos, 5000, rng);
    EXPECT_LE(d.size(), 5000u);
    // The expected count is 4950 with a standard deviation near 50, so 150 is three deviations; on
    // the upper side the cap of 5000 is the tighter bound.
    EXPECT_NEAR(static_cast<double>(d.size()), 10000.0 * 100 / 202, 150.0);
    for (double v : d) {
        // Exact-branch and sampled distances may round differently in the last place.
        auto it = all.lower_bound(v - 1e-12);
        // lower_bound finds the smallest distance not under v − 1e-12, so one comparison with v +
        // 1e-12 tells whether any lies in the window. end() has to be ruled out before it is
        // dereferenced.
        ASSERT_TRUE(it != all.end() && *it <= v + 1e-12) << v;
    }
    // At most 2·max_pairs attempts, so a small request is rarely filled.
    const std::size_t few = pairwise_distances_kernel(pos, 100, rng).size();
    EXPECT_LE(few, 100u);
    // 200 attempts at a chance of 0.495 give about 99 hits with a deviation of 7, so 70 lies some
    // four deviations below.
    EXPECT_GT(few, 70u);
    System s;
    s.pos = pos;
    EXPECT_LE(s.pairwise_distances_fast(5000).size(), 5000u);  // own generator
}

// While every ordered pair fits, each is taken once: two particles give both orientations,
// not thousands of copies of them; one pair more than fits and the draws begin.
TEST(ProjectionSampler, EveryOrderedPairOnceWhenTheyFit) {
    const ParticleArray pos = rows({{1.0, 2.0}, {4.0, -2.0}});
    std::mt19937_64 rng(7);
    const Projections p = pairwise_projections(pos, 5000, rng);
    EXPECT_EQ(p.dx, (std::vector<double>{3.0, -3.0}));
    EXPECT_EQ(p.dy, (std::vector<double>{-4.0, 4.0}));

    const ParticleArray ten = scattered(10, 4);
    // 10·9 = 90 ordered pairs, exactly the cap, so this is the largest request still answered by
    // listing.
    const Projections all = pairwise_projections(ten, 90, rng);
    ASSERT_EQ(all.dx.size(), 90u);
    std::size_t k = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            if (i == j) continue;
            // One subtraction rounds the same way on both sides, so exact equality can be asked
            // here, unlike for distances.
            ASSERT_EQ(all.dx[k], ten(j, 0) - ten(i, 0)) << i << "," << j;
            ASSERT_EQ(all.dy[k], ten(j, 1) - ten(i, 1)) << i << "," << j;
            ++k;
        }
    }
    // 89 places for 90 pairs: drawn, so some pair repeats or is missing.
    const Projections drawn = pairwise_projections(ten, 89, rng);
    EXPECT_LE(drawn.dx.size(), 89u);
    // Fails if the sampler merely cut the ordered listing short at 89, which would always leave
    // out the last pair.
    EXPECT_NE(std::vector<double>(all.dx.begin(), all.dx.begin() + 89), drawn.dx);
}

TEST(ProjectionSampler, HundredParticlesFillTheSampleSymmetrically) {
    const ParticleArray pos = scattered(100, 8);
    std::mt19937_64 rng(9);
    const Projections p = pairwise_projections(pos, 5000, rng);
    ASSERT_EQ(p.dx.size(), 5000u);
    ASSERT_EQ(p.dy.size(), 5000u);
    double mean_dx = 0;
    for (std::size_t k = 0; k < 5000; ++k) {
        mean_dx += p.dx[k];
        // Element k of both comes from one pair: its length is a pair distance.
        const double r = std::hypot(p.dx[k], p.dy[k]);
        ASSERT_GT(r, 0.0);
    }
    // A pair and its reverse are equally likely, so the mean tends to 0. Coordinates spread over
    // 180 give Δx a deviation of about 73, and the mean of 5000 one of about 1, so 3.0 is three
    // deviations.
    EXPECT_NEAR(mean_dx / 5000, 0.0, 3.0);
}

TEST(SignedSampler, SignFollowsDxWithZeroCountingPositive) {
    struct Case {
        const char* what;
        ParticleArray pos;
        double forward;  // signed distance of the pair (0, 1)
    };
    const Case cases[] = {
        {"to the right", rows({{0.0, 0.0}, {3.0, 4.0}}), 5.0},
        {"to the left", rows({{0.0, 0.0}, {-3.0, 4.0}}), -5.0},
        {"straight up", rows({{2.0, 0.0}, {2.0, 7.0}}), 7.0},
        {"coincident", rows({{2.0, 2.0}, {2.0, 2.0}}), 0.0},
    };
    for (const Case& c : cases) {
        std::mt19937_64 rng(10);
        const std::vector<double> s = pairwise_signed(c.pos, 5000, rng);
        ASSERT_FALSE(s.empty()) << c.what;
        std::set<double> seen(s.begin(), s.end());
        const double dx = c.pos(1, 0) - c.pos(0, 0);
        // The reverse pair has −Δx: negative unless Δx is zero.
        const double backward = dx == 0.0 ? std::abs(c.forward) : -c.forward;
        // The set drops repeats, so this checks which values occur, not how often. For the pair
        // straight up both directions give 7, and the set has one element.
        EXPECT_EQ(seen, (std::set<double>{c.forward, backward})) << c.what;
        // −0.0 equals 0.0 in the set comparison above, so the sign bit of a zero needs its own
        // check.
        for (double v : s) EXPECT_FALSE(std::signbit(v) && v == 0.0) << c.what;
    }
}

TEST(SignedSampler, HundredParticlesGiveMaxPairsValuesOfPairDistance) {
    const ParticleArray pos = scattered(100, 11);
    std::set<double> all;
    for (int i = 0; i < 100; ++i) {
        for (int j = i + 1; j < 100; ++j) all.insert(distance(pos, i, j));
    }
    std::mt19937_64 rng(12);
    const std::vector<double> s = pairwise_signed(pos, 5000, rng);
    ASSERT_EQ(s.size(), 5000u);
    int negative = 0;
    for (double v : s) {
        auto it = all.lower_bound(std::abs(v) - 1e-12);
        ASSERT_TRUE(it != all.end() && *it <= std::abs(v) + 1e-12) << v;
        negative += v < 0;
    }
    // Half of the ordered pairs point left. The deviation is about 35, so 200 leaves more than
    // five.
    EXPECT_NEAR(negative, 2500, 200);
    // Block boundaries of the packed pass: small caps around its block size.
    for (int cap : {1, 255, 256, 257, 600}) {
        EXPECT_EQ(pairwise_signed(pos, cap, rng).size(), static_cast<std::size_t>(cap)) << cap;
    }
}

TEST(PairDraw, IndicesAreUniform) {
    for (Eigen::Index n : {2, 3, 100, 70000}) {
        std::mt19937_64 rng(13);
        PairDraw draw(n, rng);
        const int draws = 400000;
        const int buckets = 10;
        std::vector<int> first(buckets), second(buckets);
        int same = 0;
        for (int k = 0; k < draws; ++k) {
            const auto [i, j] = draw();
            ASSERT_TRUE(i >= 0 && i < n && j >= 0 && j < n);
            // Maps an index to one of ten buckets. With n = 3 the indices 0, 1, 2 land in buckets
            // 0, 3, 6, and the others must stay empty.
            ++first[i * buckets / n];
            ++second[j * buckets / n];
            same += i == j;
        }
        // Each bucket holds its share of the index values, and gets that share of the draws
        // (within five standard deviations).
        for (int b = 0; b < buckets; ++b) {
            int values = 0;
            for (Eigen::Index v = 0; v < n; ++v) values += (v * buckets / n) == b;
            const double share = static_cast<double>(values) / static_cast<double>(n);
            const double expected = draws * share;
            // For n = 100 a bucket expects 40000 draws, give or take about 950. An empty bucket
            // has share 0, which leaves just the added 1.
            const double tolerance = 5 * std::sqrt(draws * share * (1 - share)) + 1;
            EXPECT_NEAR(first[b], expected, tolerance) << n << " " << b;
            EXPECT_NEAR(second[b], expected, tolerance) << n << " " << b;
        }
        const double p_same = 1.0 / static_cast<double>(n);
        // Equal indices must turn up at their natural rate of 1/n: the draw does not filter them,
        // so a sampler that wants two different particles has to drop them itself.
        EXPECT_NEAR(same, draws * p_same, 5 * std::sqrt(draws * p_same * (1 - p_same)) + 1) << n;
    }
}

// Uniform indices are not enough: j = (i + 1) mod 3 would pass the test above for each index
// alone, yet leave six of these nine cells empty.
TEST(PairDraw, FirstAndSecondIndexAreIndependent) {
    std::mt19937_64 rng(14);
    PairDraw draw(3, rng);
    int joint[3][3] = {};
    const int draws = 90000;
    for (int k = 0; k < draws; ++k) {
        const auto [i, j] = draw();
        ++joint[i][j];
    }
    for (int i = 0; i < 3; ++i) {
        // Five standard deviations of a cell with probability 1/9.
        for (int j = 0; j < 3; ++j) EXPECT_NEAR(joint[i][j], draws / 9.0, 5 * 94.3) << i << j;
    }
}

}  // namespace

namespace {

TEST(PackedMath, SignedLengthsAndRootsAtEveryTailLength) {
    // Lengths around every vector length (one to eight lanes), so both the packed part and the
    // tail run.
    for (std::size_t n = 0; n <= 9; ++n) {
        // The 99.0 makes an element that was never written show up as a wrong length. At n = 0
        // both functions get empty vectors.
        std::vector<double> dx(n), dy(n), out(n, 99.0), sq(n);
        for (std::size_t k = 0; k < n; ++k) {
            // Negative, zero and positive Δx alternate, so neighbouring lanes need different
            // signs. k = 3 gives (−9, 7), whose signed length is −√130, about −11.4.
            dx[k] = (k % 3 == 0) ? -3.0 * k : (k % 3 == 1 ? 0.0 : 3.0);
            dy[k] = 4.0 + k;
            sq[k] = dx[k] * dx[k] + dy[k] * dy[k];
        }
        if (n > 1) dx[1] = -0.0;  // a negative zero is still Δx = 0: positive
        signed_lengths(dx.data(), dy.data(), out.data(), n);
        sqrt_in_place(sq.data(), n);
        for (std::size_t k = 0; k < n; ++k) {
            const double r = std::hypot(dx[k], dy[k]);
            EXPECT_NEAR(sq[k], r, 1e-12 * r) << n << " " << k;
            // −0.0 < 0.0 is false, so a negative zero expects +r. dy is at least 4, so r and the
            // relative tolerance never vanish.
            EXPECT_NEAR(out[k], dx[k] < 0.0 ? -r : r, 1e-12 * r) << n << " " << k;
        }
    }
}

}  // namespace
