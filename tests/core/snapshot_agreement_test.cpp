// The snapshot noise level against data whose values are not independent: each snapshot's
// values gather around random centres of its own, so that the values of one snapshot move
// together while the centres, drawn from the law, keep the pooled values' law exactly the
// law's. A level that counts values promises far too much precision there; the batch-means
// level must keep TV/level near 1. On independent values both levels must agree.
#include "stats/snapshot_agreement.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "stats/density_histogram.h"
#include "stats/histogram_store.h"

namespace statphys {
namespace {

// The uniform law on [0, 1).
BinnedLaw uniform_law() {
    return BinnedLaw(0.0, 1.0 / 64, std::vector<double>(64, 1.0 / 64));
}

struct Data {
    std::vector<double> values;
    std::vector<std::size_t> sizes;
};

// `snapshots` snapshots of `per` values each, uniform on [0, 1). With `centres` > 0 each
// snapshot first draws that many uniform random centres, its configuration, and its values
// lie around them (normal, width 0.003, wrapped onto [0, 1)), as the pairs drawn from one
// configuration of particles repeat its few independent positions: the pooled law stays
// uniform, the values of a snapshot are far from independent.
// With `keep` > 0 each centre stays where it was in the previous snapshot with that
// probability, as a gas has moved only part of the way a sample later: snapshots k apart then
// share a fraction keep^k of their configuration.
Data make_data(std::size_t snapshots, std::size_t per, std::size_t centres, std::uint64_t seed,
               double keep = 0.0) {
    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::normal_distribution<double> z(0.0, 0.003);
    Data d;
    std::vector<double> around(centres);
    for (double& c : around) c = u(rng);
    for (std::size_t s = 0; s < snapshots; ++s) {
        for (double& c : around)
            if (s == 0 || !(u(rng) < keep)) c = u(rng);
        for (std::size_t i = 0; i < per; ++i) {
            double v = centres > 0 ? around[i % centres] + z(rng) : u(rng);
            v -= std::floor(v);
            d.values.push_back(v);
        }
        d.sizes.push_back(per);
    }
    return d;
}

struct Ratios {
    double snapshot_share = 0.0;  // runs with 0.5 ≤ TV/level ≤ 2, snapshot level
    double value_share = 0.0;     // the same with the level that counts values
    double mean_level_ratio = 0.0;  // snapshot level / value level, averaged
};

Ratios run(std::size_t snapshots, std::size_t per, std::size_t centres, int runs,
           double keep = 0.0) {
    const BinnedLaw law = uniform_law();
    Ratios r;
    for (int seed = 0; seed < runs; ++seed) {
        const Data d =
            make_data(snapshots, per, centres, 1000 + static_cast<std::uint64_t>(seed), keep);
        const DensityHistogram h = density_histogram(d.values, 36);
        const auto a = snapshot_agreement(d.values, d.sizes, law, h.lo, h.width, h.heights.size());
        const auto old = agreement(h, d.values.size(), law);
        if (!a || !old) {
            ADD_FAILURE() << "no agreement";
            return r;
        }
        EXPECT_TRUE(a->from_snapshots());
        EXPECT_NEAR(a->agreement.tv, old->tv, 1e-9);
        const auto within = [](double ratio) { return ratio >= 0.5 && ratio <= 2.0; };
        r.snapshot_share += within(a->agreement.tv / a->agreement.noise_level);
        r.value_share += within(old->tv / old->noise_level);
        r.mean_level_ratio += a->agreement.noise_level / old->noise_level;
    }
    r.snapshot_share /= runs;
    r.value_share /= runs;
    r.mean_level_ratio /= runs;
    return r;
}

struct CalibrationCase {
    const char* what;
    std::size_t snapshots, per, centres;
};

class SnapshotNoise : public testing::TestWithParam<CalibrationCase> {};

// Like the distance store at N = 100 (about 20 snapshots of 5 000 pairs), and like a long run
// with small snapshots.
TEST_P(SnapshotNoise, HoldsForCorrelatedSnapshotsWhereCountingValuesFails) {
    const CalibrationCase& c = GetParam();
    const Ratios r = run(c.snapshots, c.per, c.centres, 200);
    EXPECT_GE(r.snapshot_share, 0.9);
    EXPECT_LT(r.value_share, 0.5);
    EXPECT_GT(r.mean_level_ratio, 3.0);
}

INSTANTIATE_TEST_SUITE_P(
    Correlated, SnapshotNoise,
    testing::Values(CalibrationCase{"twenty_snapshots_of_5000_around_50", 20, 5000, 50},
                    CalibrationCase{"a_thousand_snapshots_of_100_around_5", 1000, 100, 5},
                    CalibrationCase{"ten_snapshots_of_2000_around_40", 10, 2000, 40}),
    [](const testing::TestParamInfo<CalibrationCase>& info) { return info.param.what; });

// Snapshots that share much of their configuration with their neighbours, as 20 snapshots of
// separations of a gas a sample apart do: batches of two snapshots are then not independent.
// A level from each batch's scatter alone read within 0.5-2 in 83 % of runs where a centre
// stays with probability 0.65, and in 4 % where it stays with 0.8; counting the covariance of
// the neighbouring batches brings both to 98 % or more.
TEST(SnapshotNoiseNeighbours, HoldsWhereConsecutiveSnapshotsShareTheirConfiguration) {
    for (const double keep : {0.65, 0.8}) {
        SCOPED_TRACE(keep);
        const Ratios r = run(20, 5000, 50, 100, keep);
        EXPECT_GE(r.snapshot_share, 0.9);
    }
}

TEST(SnapshotNoiseIndependent, AgreesWithTheLevelThatCountsValues) {
    for (const auto& [snapshots, per] : {std::pair<std::size_t, std::size_t>{20, 5000},
                                         {400, 100}}) {
        SCOPED_TRACE(snapshots);
        const Ratios r = run(snapshots, per, 0, 200);
        EXPECT_GE(r.snapshot_share, 0.9);
        EXPECT_GE(r.value_share, 0.9);
        EXPECT_NEAR(r.mean_level_ratio, 1.0, 0.1);
    }
}

TEST(SnapshotNoiseFallback, TooFewSnapshotsCountValuesAndSaySo) {
    const BinnedLaw law = uniform_law();
    const Data d = make_data(7, 1000, 0, 3);
    const DensityHistogram h = density_histogram(d.values, 36);
    const auto a = snapshot_agreement(d.values, d.sizes, law, h.lo, h.width, h.heights.size());
    const auto old = agreement(h, d.values.size(), law);
    ASSERT_TRUE(a && old);
    EXPECT_FALSE(a->from_snapshots());
    EXPECT_EQ(a->snapshots, 7u);
    EXPECT_EQ(a->values, 7000u);
    EXPECT_DOUBLE_EQ(a->agreement.noise_level, old->noise_level);
    EXPECT_NEAR(a->agreement.tv, old->tv, 1e-12);
}

TEST(SnapshotNoiseBatches, BetweenEightAndSixteenWithTwoSnapshotsEachOnceThereAreEnough) {
    const std::pair<std::size_t, std::size_t> cases[] = {
        {0, 0}, {7, 0}, {8, 8}, {15, 15}, {16, 8}, {20, 10}, {32, 16}, {100000, 16}};
    for (const auto& [snapshots, batches] : cases)
        EXPECT_EQ(snapshot_batches(snapshots), batches) << snapshots;
}

TEST(SnapshotNoiseEdges, ValuesOutsideTheBinsCountAgainstTheLawAndBadInputGivesNone) {
    const BinnedLaw law(0.0, 1.0, {0.5, 0.5});
    // Half the values beyond the two bins: they hold half the values the law puts there.
    const std::vector<double> values{0.5, 1.5, 5.0, 6.0};
    const std::vector<std::size_t> sizes{1, 1, 1, 1};
    const auto a = snapshot_agreement(values, sizes, law, 0.0, 1.0, 2);
    ASSERT_TRUE(a);
    EXPECT_NEAR(a->agreement.tv, 0.5, 1e-12);
    // Sizes that do not add up count each value as a snapshot.
    const std::vector<std::size_t> wrong{3};
    const auto b = snapshot_agreement(values, wrong, law, 0.0, 1.0, 2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->snapshots, 4u);
    EXPECT_FALSE(snapshot_agreement({}, sizes, law, 0.0, 1.0, 2));
    EXPECT_FALSE(snapshot_agreement(values, sizes, law, 0.0, 0.0, 2));
    EXPECT_FALSE(snapshot_agreement(values, sizes, law, 0.0, 1.0, 0));
    EXPECT_FALSE(snapshot_agreement(values, sizes, BinnedLaw{}, 0.0, 1.0, 2));
}

// A refresh counts a judged store once: its bars and its readout's batches in one pass. That
// pass must give the bars of the plain histogram and the agreement counted on its own, for
// snapshots enough to batch, too few, sizes that do not add up, values that are not finite,
// and values all equal (one unit-wide bin).
TEST(SnapshotNoiseOnePass, BarsAndAgreementEqualTheirSeparateCounts) {
    struct Case {
        const char* what;
        Data data;
    };
    Data nan_inf = make_data(12, 50, 5, 3);
    nan_inf.values[7] = std::nan("");
    nan_inf.values[400] = std::numeric_limits<double>::infinity();
    Data wrong_sizes = make_data(20, 30, 0, 4);
    wrong_sizes.sizes.back() += 1;
    Data equal{std::vector<double>(40, 0.25), std::vector<std::size_t>(10, 4)};
    const Case cases[] = {
        {"correlated, batched", make_data(40, 300, 7, 1, 0.5)},
        {"few snapshots", make_data(5, 200, 0, 2)},
        {"not finite", nan_inf},
        {"sizes off", wrong_sizes},
        {"all equal", equal},
    };
    const BinnedLaw law = uniform_law();
    for (const Case& c : cases) {
        for (int bins : {1, 36, 100}) {
            const DensityHistogram plain = density_histogram(c.data.values, bins);
            const DensityHistogram both = density_histogram(c.data.values, c.data.sizes, bins);
            ASSERT_TRUE(both.batches) << c.what;
            EXPECT_FALSE(plain.batches) << c.what;
            EXPECT_EQ(both.lo, plain.lo) << c.what;
            EXPECT_EQ(both.width, plain.width) << c.what;
            EXPECT_EQ(both.heights, plain.heights) << c.what << " bins " << bins;
            const auto apart = snapshot_agreement(c.data.values, c.data.sizes, law, plain);
            const auto one = snapshot_agreement(*both.batches, law, both.lo, both.width);
            ASSERT_TRUE(apart && one) << c.what;
            EXPECT_EQ(one->snapshots, apart->snapshots) << c.what;
            EXPECT_EQ(one->values, apart->values) << c.what;
            EXPECT_EQ(one->batches, apart->batches) << c.what;
            EXPECT_NEAR(one->agreement.tv, apart->agreement.tv, 1e-12) << c.what;
            EXPECT_NEAR(one->agreement.noise_level, apart->agreement.noise_level,
                        1e-12 * (1.0 + apart->agreement.noise_level))
                << c.what;
        }
    }
    // A table that does not match its own shape judges nothing.
    BatchCounts broken = density_histogram(cases[0].data.values, cases[0].data.sizes, 36)
                             .batches.value();
    broken.tally.pop_back();
    EXPECT_FALSE(snapshot_agreement(broken, law, 0.0, 1.0 / 36));
}

// The store keeps each append's size, also when the cap cuts into the oldest one, and knows
// which of its values came after a mark.
TEST(SnapshotStore, KeepsTheSnapshotSizesThroughTheCapAndTheTailAfterAMark) {
    BoundedSeries s(10);
    s.append(std::vector<double>{1, 2, 3, 4});
    s.append(std::vector<double>{5, 6, 7});
    EXPECT_EQ(std::vector<std::size_t>(s.snapshot_sizes().begin(), s.snapshot_sizes().end()),
              (std::vector<std::size_t>{4, 3}));
    const std::size_t mark = s.appended();
    s.append(std::vector<double>{8, 9, 10, 11, 12});  // the cap drops 1 and 2
    s.append(13.0);                                   // and 3
    EXPECT_EQ(std::vector<std::size_t>(s.snapshot_sizes().begin(), s.snapshot_sizes().end()),
              (std::vector<std::size_t>{1, 3, 5, 1}));
    EXPECT_EQ(std::vector<double>(s.values_since(mark).begin(), s.values_since(mark).end()),
              (std::vector<double>{8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(s.snapshot_sizes_since(mark), (std::vector<std::size_t>{5, 1}));
    // A mark older than every kept value gives them all; cut inside the oldest snapshot.
    EXPECT_EQ(s.values_since(0).size(), 10u);
    EXPECT_EQ(s.snapshot_sizes_since(mark - 2), (std::vector<std::size_t>{2, 5, 1}));
    // One append larger than the cap is one snapshot of the cap.
    s.append(std::vector<double>(25, 0.0));
    EXPECT_EQ(std::vector<std::size_t>(s.snapshot_sizes().begin(), s.snapshot_sizes().end()),
              (std::vector<std::size_t>{10}));
    s.clear();
    EXPECT_TRUE(s.snapshot_sizes().empty());
    EXPECT_EQ(s.appended(), 0u);
    // Many small appends through the cap keep the sizes summing to the values.
    for (int k = 0; k < 1000; ++k) s.append(std::vector<double>(static_cast<std::size_t>(k % 4 + 1), 1.0));
    std::size_t sum = 0;
    for (std::size_t z : s.snapshot_sizes()) sum += z;
    EXPECT_EQ(sum, s.size());
}

}  // namespace
}  // namespace statphys
