/*
 * Checks the bounded series behind the histograms and the stores that feed them. A BoundedSeries
 * takes values one snapshot at a time, drops the oldest past its cap, and can mark where new
 * conditions begin. HistogramStores sends each refresh to such series: coordinates and the
 * separations of the current display mode for all particles, and a separate PairSeries for the
 * selected ones. Most tests append runs of consecutive numbers, so the first value left shows how
 * many were dropped.
 */
#include "stats/histogram_store.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <random>
#include <stdexcept>
#include <vector>

#include "test_support.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// Whole numbers of this size are exact in a double, so the tests can compare them with plain
// equality.
std::vector<double> sequence(double first, std::size_t count) {
    std::vector<double> v(count);
    std::iota(v.begin(), v.end(), first);
    return v;
}

// The size is checked first, which keeps the loop inside the values. A failed ASSERT leaves only
// this helper; the calling test goes on.
void expect_sequence(const BoundedSeries& s, double first, std::size_t count) {
    ASSERT_EQ(s.size(), count);
    const auto v = s.values();
    for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(v[k], first + k) << k;
}

TEST(BoundedSeries, KeepsTheNewestValuesInArrivalOrder) {
    BoundedSeries s(100000);
    // Together 99990 + 4950 = 104940 values, 4940 over the cap, so the first one kept is 4940.
    s.append(sequence(0, 99990));
    s.append(sequence(99990, 4950));
    // The oldest 4940 go.
    expect_sequence(s, 4940, 100000);
}

TEST(BoundedSeries, SlidesOverManyAppends) {
    // next is both the next value to append and the number appended so far, which is why the front
    // must be next minus the size. Each round adds 4951 values, so the cap is first passed in the
    // 21st round, at 103971.
    BoundedSeries s(100000);
    double next = 0;
    for (int refresh = 0; refresh < 130; ++refresh) {
        s.append(sequence(next, 4950));
        next += 4950;
        s.append(next++);  // single values in between
        const std::size_t expected = std::min<std::size_t>(static_cast<std::size_t>(next), 100000);
        ASSERT_EQ(s.size(), expected) << refresh;
        ASSERT_EQ(s.values().back(), next - 1);
        ASSERT_EQ(s.values().front(), next - expected);
    }
    expect_sequence(s, next - 100000, 100000);
}

TEST(BoundedSeries, OneAppendLargerThanTheCap) {
    BoundedSeries s(10);
    s.append(sequence(0, 3));
    // Of the values 100 to 124 only the last ten fit, 115 to 124, and nothing of the earlier
    // append is left.
    s.append(sequence(100, 25));
    expect_sequence(s, 115, 10);
    // An append of exactly the cap's size replaces everything.
    s.append(sequence(200, 10));
    expect_sequence(s, 200, 10);
}

TEST(BoundedSeries, SingleValuesSlide) {
    BoundedSeries s(1000);
    for (int k = 0; k < 5000; ++k) s.append(static_cast<double>(k));
    // Each value is a snapshot of its own here, so the series drops one whole snapshot per append
    // once it is full.
    expect_sequence(s, 4000, 1000);
}

TEST(BoundedSeries, ClearEmptiesAndStartsAfresh) {
    BoundedSeries s(10);
    s.append(sequence(0, 25));
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.values().empty());
    // The new values must start at the front, with no offset or count left over from the 25 before
    // the clear.
    s.append(sequence(50, 4));
    expect_sequence(s, 50, 4);
}

TEST(BoundedSeries, ValuesOfThePresentConditionsAreTheTailAfterTheMark) {
    BoundedSeries s(10);
    s.append(std::vector<double>{1, 2, 3, 4});
    EXPECT_FALSE(s.holds_earlier());  // no mark: every value is the present conditions'
    // The mark falls after the four values present now; they stay in the series but no longer
    // belong to the current part.
    s.mark_new_conditions();
    EXPECT_TRUE(s.holds_earlier());
    EXPECT_TRUE(s.current_values().empty());
    EXPECT_TRUE(s.current_snapshot_sizes().empty());
    s.append(std::vector<double>{5, 6, 7});
    s.append(8.0);
    EXPECT_EQ(std::vector<double>(s.current_values().begin(), s.current_values().end()),
              (std::vector<double>{5, 6, 7, 8}));
    // Each append since the mark counts as one snapshot, and a single value as a snapshot of size
    // 1.
    EXPECT_EQ(s.current_snapshot_sizes(), (std::vector<std::size_t>{3, 1}));
    EXPECT_TRUE(s.holds_earlier());
    // Once the cap has pushed out every earlier value the bars are the new conditions' alone.
    s.append(std::vector<double>{9, 10, 11, 12, 13, 14});
    // The series has taken 4 + 3 + 1 + 6 = 14 values under a cap of 10, so exactly the four from
    // before the mark are gone.
    EXPECT_FALSE(s.holds_earlier());
    EXPECT_EQ(s.current_values().size(), 10u);
    EXPECT_EQ(s.current_snapshot_sizes(), (std::vector<std::size_t>{3, 1, 6}));
    // A clear forgets the mark with the values.
    s.mark_new_conditions();
    // The order matters: the mark is set while there are values before it, so the clear has
    // something to forget.
    s.clear();
    s.append(std::vector<double>{1, 2});
    EXPECT_FALSE(s.holds_earlier());
    EXPECT_EQ(s.current_values().size(), 2u);
}

// The range a store keeps as values arrive is the range a scan of its kept values finds, as
// the cap drops whole snapshots, cuts into the oldest (whose extremes may be among the values
// it lost), or is filled by one append alone; with values that are not finite; after clear.
TEST(BoundedSeries, KeptRangeIsTheKeptValuesRange) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::nan("");
    struct Case {
        const char* what;
        std::size_t cap;
        std::vector<std::vector<double>> appends;
    };
    // In the second case the cap cuts into a snapshot twice. After {5} only -50 has gone and the
    // range is 1 to 90; after {6, 7} the values 90 and 1 have gone too and it is 2 to 7. Keeping
    // the extremes first noted for that snapshot would leave the range too wide.
    const Case cases[] = {
        {"below the cap", 10, {{3, -1, 2}, {5}, {0, 4}}},
        // The extremes -50 and 90 leave with the oldest snapshot's cut values.
        {"cap cuts the oldest", 6, {{-50, 90, 1, 2}, {3, 4}, {5}, {6, 7}}},
        {"whole snapshots dropped", 4, {{-9, 9}, {1, 2}, {3, 4}, {0.5, 0.25}}},
        {"one append fills it", 3, {{1, 2}, {-7, 8, 2, 3, 4}, {2.5}}},
        {"not finite", 5, {{nan, inf}, {2, -inf}, {nan}, {1, 7, nan}}},
        {"single values", 3, {{4}, {-2}, {9}, {1}, {0}}},
    };
    for (const Case& c : cases) {
        BoundedSeries s(c.cap);
        // A series with no values has no range, both before the first append and after a clear.
        EXPECT_FALSE(s.range()) << c.what;
        for (std::size_t k = 0; k < c.appends.size(); ++k) {
            s.append(c.appends[k]);
            const auto kept = s.range();
            const auto scanned = value_range(s.values());
            // Both must agree on whether there is a range before either is read. This also makes
            // the skip below sound: if one is empty, so is the other.
            ASSERT_EQ(kept.has_value(), scanned.has_value()) << c.what << " after " << k;
            if (!kept) continue;
            EXPECT_EQ(kept->lo, scanned->lo) << c.what << " after " << k;
            EXPECT_EQ(kept->hi, scanned->hi) << c.what << " after " << k;
            EXPECT_EQ(kept->finite, scanned->finite) << c.what << " after " << k;
        }
        s.clear();
        EXPECT_FALSE(s.range()) << c.what;
    }
    // Many appends through the cap, where the snapshots' bookkeeping is compacted now and then.
    BoundedSeries s(1000);
    // A fixed seed, so a failure repeats with the same values.
    std::mt19937_64 rng(5);
    std::normal_distribution<double> z(0.0, 10.0);
    for (int k = 0; k < 3000; ++k) {
        // Sizes run from 1 to 37 and start over, so the cap lands at changing places inside the
        // oldest snapshot.
        std::vector<double> v(1 + static_cast<std::size_t>(k % 37));
        for (double& x : v) x = z(rng);
        s.append(v);
        const auto kept = s.range();
        const auto scanned = value_range(s.values());
        ASSERT_TRUE(kept && scanned);
        ASSERT_EQ(kept->lo, scanned->lo) << k;
        ASSERT_EQ(kept->hi, scanned->hi) << k;
        ASSERT_EQ(kept->finite, scanned->finite) << k;
    }
    // Bins placed from the kept range are the bins a scan places.
    const DensityHistogram scanned = density_histogram(s.values(), 36);
    // Hands the binning the range the series kept. The comparisons are exact, because an edge
    // moved by one rounding could shift a value into the neighbouring bar.
    BinningHints hints;
    hints.range = s.range();
    const DensityHistogram kept = density_histogram(s.values(), 36, std::nullopt, hints);
    EXPECT_EQ(kept.lo, scanned.lo);
    EXPECT_EQ(kept.width, scanned.width);
    EXPECT_EQ(kept.heights, scanned.heights);
}

TEST(HistogramStores, MarkingNewConditionsMarksEverySeries) {
    HistogramStores stores(1000);
    ParticleArray pos(3, 2);
    pos << 0, 0, 1, 0, 0, 2;
    PairSample sample;
    // The store takes distances as given and does not work them out from the positions, so two are
    // enough for three particles.
    sample.distances = {1.0, 2.0};
    stores.append_all_particles(pos, 0, sample);
    stores.append_selected(pos, {0, 1});
    stores.mark_new_conditions();
    for (const BoundedSeries* s :
         {&stores.accumulated_x, &stores.accumulated_y, &stores.accumulated_distances,
          &stores.selected_particles_data.x, &stores.selected_particles_data.distances}) {
        EXPECT_TRUE(s->holds_earlier());
        EXPECT_TRUE(s->current_values().empty());
    }
    stores.append_all_particles(pos, 0, sample);
    // Only the second refresh counts as current: three coordinates and two distances, though the
    // series hold twice as many.
    EXPECT_EQ(stores.accumulated_x.current_values().size(), 3u);
    EXPECT_EQ(stores.accumulated_distances.current_values().size(), 2u);
    stores.clear();
    stores.append_all_particles(pos, 0, sample);
    // After a clear the next values stand alone, with no earlier conditions before them.
    EXPECT_FALSE(stores.accumulated_x.holds_earlier());
}

TEST(PairSeries, SixKeysAndNoOthers) {
    PairSeries p;
    for (const char* key : {"x", "y", "distances", "dx", "dy", "signed_distance"}) {
        p[key].append(1.0);
        EXPECT_EQ(p[key].size(), 1u) << key;
        EXPECT_EQ(p[key].cap(), 1000u) << key;
    }
    // The key must lead to the member itself and not to a copy, or an append through one would not
    // show in the other.
    EXPECT_EQ(&p["dx"], &p.dx);
    // An unknown key throws instead of creating a series, and the match is exact, so "X" is
    // refused as well. as_const selects the const overload, which has to behave the same.
    EXPECT_THROW(p["signed"], std::out_of_range);
    EXPECT_THROW(std::as_const(p)["X"], std::out_of_range);
    p.clear();
    for (const char* key : {"x", "y", "distances", "dx", "dy", "signed_distance"}) {
        EXPECT_TRUE(p[key].empty()) << key;
    }
}

// Filled by a lambda called on the spot, so that it can be const. Particle i sits at (i, −i), so a
// stored coordinate tells which particle and which axis it came from.
const ParticleArray TEN = [] {
    ParticleArray p(10, 2);
    for (int i = 0; i < 10; ++i) {
        p(i, 0) = i;
        p(i, 1) = -i;
    }
    return p;
}();

// Each kind starts at its own thousand, so the first value in a buffer shows which part of the
// sample reached it.
PairSample sample_with(std::size_t distances, std::size_t projections, std::size_t signed_count) {
    PairSample s;
    s.distances = sequence(0, distances);
    s.dx = sequence(1000, projections);
    s.dy = sequence(2000, projections);
    s.signed_distances = sequence(3000, signed_count);
    return s;
}

TEST(HistogramStores, OnlyTheDisplayModesBuffersGrow) {
    HistogramStores st;
    // Ten particles have 10·9/2 = 45 pairs. The sample is filled for all the modes, so a buffer
    // that stays empty was left out by the mode and not for want of data.
    const PairSample sample = sample_with(45, 50, 50);
    st.append_all_particles(TEN, 0, sample);
    EXPECT_EQ(st.accumulated_x.size(), 10u);
    EXPECT_EQ(st.accumulated_y.size(), 10u);
    EXPECT_EQ(st.accumulated_distances.size(), 45u);
    EXPECT_TRUE(st.accumulated_dx.empty() && st.accumulated_dy.empty());
    EXPECT_TRUE(st.accumulated_signed.empty());
    expect_sequence(st.accumulated_x, 0, 10);
    EXPECT_EQ(st.accumulated_y.values()[3], -3.0);

    // 0 → 1 → 2 → 0: each mode's buffers go on from where they were.
    st.append_all_particles(TEN, 1, sample);
    st.append_all_particles(TEN, 2, sample);
    st.append_all_particles(TEN, 0, sample);
    // Coordinates grow in every mode, 4 × 10 = 40, while distances grow only in the two refreshes
    // of mode 0, 2 × 45 = 90.
    EXPECT_EQ(st.accumulated_x.size(), 40u);
    EXPECT_EQ(st.accumulated_distances.size(), 90u);
    EXPECT_EQ(st.accumulated_dx.size(), 50u);
    EXPECT_EQ(st.accumulated_dy.size(), 50u);
    EXPECT_EQ(st.accumulated_dy.values()[0], 2000.0);
    EXPECT_EQ(st.accumulated_signed.size(), 50u);
    EXPECT_TRUE(st.selected_particles_data.x.empty());
}

TEST(HistogramStores, EmptySamplesAppendNoSeparations) {
    HistogramStores st;
    const ParticleArray one = rows({{5.0, 6.0}});
    // A lone particle has no pairs. Its coordinates still arrive once per mode, and the empty
    // sample must add nothing to the separations.
    for (int mode : {0, 1, 2}) st.append_all_particles(one, mode, PairSample{});
    EXPECT_EQ(st.accumulated_x.size(), 3u);
    EXPECT_EQ(st.accumulated_y.size(), 3u);
    EXPECT_TRUE(st.accumulated_distances.empty());
    EXPECT_TRUE(st.accumulated_dx.empty());
    EXPECT_TRUE(st.accumulated_signed.empty());
}

TEST(HistogramStores, AllParticlesBuffersSlideAtTheCap) {
    HistogramStores st;
    EXPECT_EQ(st.max_accumulated_points(), 100000u);
    ParticleArray hundred(100, 2);
    hundred.col(0) = Eigen::VectorXd::LinSpaced(100, 0, 99);
    hundred.col(1).setZero();
    for (int refresh = 0; refresh < 25; ++refresh) {
        st.append_all_particles(hundred, 0, sample_with(4950, 0, 0));
        st.append_all_particles(hundred, 1, sample_with(0, 5000, 0));
    }
    // Two appends of 100 in each of 25 rounds.
    EXPECT_EQ(st.accumulated_x.size(), 5000u);
    EXPECT_EQ(st.accumulated_distances.size(), 100000u);  // 25 × 4950 = 123750, newest kept
    // 23750 values have been dropped: four whole samples of 4950 and the first 3950 values of the
    // fifth, so the front is 3950.
    EXPECT_EQ(st.accumulated_distances.values().front(), (123750 - 100000) % 4950);
    EXPECT_EQ(st.accumulated_dx.size(), 100000u);
    EXPECT_EQ(st.accumulated_dy.size(), 100000u);
    EXPECT_EQ(st.accumulated_dx.values().front(), 1000.0);  // whole samples of 5000 dropped

    HistogramStores small(10);
    small.append_all_particles(TEN, 2, sample_with(0, 0, 7));
    small.append_all_particles(TEN, 2, sample_with(0, 0, 7));
    EXPECT_EQ(small.accumulated_signed.size(), 10u);
    // Fourteen values under a cap of 10 lose the first four, 3000 to 3003.
    EXPECT_EQ(small.accumulated_signed.values().front(), 3004.0);
    // The second refresh of ten pushes out the first, which leaves one clean run from 0 to 9.
    expect_sequence(small.accumulated_x, 0, 10);
}

struct PairCase {
    const char* what;
    ParticleArray pos;
    std::vector<int> selected;
    // The expected separations. signed_distance has the length of distance and the sign of dx,
    // with dx = 0 counted as positive.
    double distance, dx, dy, signed_distance;
};

class SelectedPair : public testing::TestWithParam<PairCase> {};

TEST_P(SelectedPair, SeparationIsSecondPickedMinusFirst) {
    const PairCase& c = GetParam();
    HistogramStores st;
    st.append_selected(c.pos, c.selected);
    const PairSeries& p = st.selected_particles_data;
    // Selecting two particles adds two coordinates but one separation, so the series of a pair
    // grow at different rates.
    ASSERT_EQ(p.x.size(), 2u);
    EXPECT_EQ(p.x.values()[0], c.pos(c.selected[0], 0));  // first-picked first
    EXPECT_EQ(p.y.values()[1], c.pos(c.selected[1], 1));
    ASSERT_EQ(p.distances.size(), 1u);
    EXPECT_DOUBLE_EQ(p.distances.values()[0], c.distance) << c.what;
    EXPECT_DOUBLE_EQ(p.dx.values()[0], c.dx) << c.what;
    EXPECT_DOUBLE_EQ(p.dy.values()[0], c.dy) << c.what;
    EXPECT_DOUBLE_EQ(p.signed_distance.values()[0], c.signed_distance) << c.what;
    // A selection must not reach the buffers of all particles.
    EXPECT_TRUE(st.accumulated_x.empty());
}

// The 3-4-5 triangles give a distance of exactly 5. Row 4 repeats row 0, for a pair with no
// separation.
const ParticleArray PAIR_POS = rows({{0.0, 0.0}, {3.0, 4.0}, {-3.0, 4.0}, {0.0, -7.0}, {0.0, 0.0}});

// Swapping the picks turns the signs of dx and dy, and with them that of the signed distance. The
// vertical pair has dx = 0, so its signed distance is +7 although dy is −7.
INSTANTIATE_TEST_SUITE_P(
    HistogramStores, SelectedPair,
    testing::Values(PairCase{"second to the right", PAIR_POS, {0, 1}, 5.0, 3.0, 4.0, 5.0},
                    PairCase{"second to the left", PAIR_POS, {0, 2}, 5.0, -3.0, 4.0, -5.0},
                    PairCase{"picked the other way round", PAIR_POS, {1, 0}, 5.0, -3.0, -4.0, -5.0},
                    PairCase{"vertical counts as positive", PAIR_POS, {0, 3}, 7.0, 0.0, -7.0, 7.0},
                    PairCase{"coincident", PAIR_POS, {0, 4}, 0.0, 0.0, 0.0, 0.0}),
    test::NamedByWhat{});

TEST(HistogramStores, OneSelectedParticleAddsOnlyItsCoordinates) {
    HistogramStores st;
    st.append_selected(PAIR_POS, {0, 1});
    st.append_selected(PAIR_POS, {2});
    const PairSeries& p = st.selected_particles_data;
    EXPECT_EQ(p.x.size(), 3u);
    EXPECT_EQ(p.x.values()[2], -3.0);
    EXPECT_EQ(p.distances.size(), 1u);  // kept, not extended
    EXPECT_EQ(p.signed_distance.size(), 1u);
}

TEST(HistogramStores, IndicesOutsideThePositionsAreSkipped) {
    HistogramStores st;
    // There are five positions, so 9 is past the end, and −1 below is before the start. The valid
    // index of each call still adds its coordinates.
    st.append_selected(PAIR_POS, {1, 9});
    st.append_selected(PAIR_POS, {-1, 2});
    const PairSeries& p = st.selected_particles_data;
    ASSERT_EQ(p.x.size(), 2u);
    EXPECT_EQ(p.x.values()[0], 3.0);
    EXPECT_EQ(p.x.values()[1], -3.0);
    // Without both ends there is no separation to take.
    EXPECT_TRUE(p.distances.empty());
    EXPECT_TRUE(p.dx.empty());
}

TEST(HistogramStores, PerPairSeriesSlideAtThousand) {
    HistogramStores st;
    for (int refresh = 0; refresh < 600; ++refresh) st.append_selected(PAIR_POS, {0, 1});
    // A reference, so the checks after the second loop see its appends too.
    const PairSeries& p = st.selected_particles_data;
    EXPECT_EQ(p.x.size(), 1000u);  // two per refresh: full after 500
    EXPECT_EQ(p.y.size(), 1000u);
    EXPECT_EQ(p.distances.size(), 600u);
    for (int refresh = 0; refresh < 600; ++refresh) st.append_selected(PAIR_POS, {0, 1});
    // 1200 separations have arrived by now, so these series have reached the cap as well, long
    // after the coordinates did.
    EXPECT_EQ(p.distances.size(), 1000u);
    EXPECT_EQ(p.dx.size(), 1000u);
    EXPECT_EQ(p.dy.size(), 1000u);
    EXPECT_EQ(p.signed_distance.size(), 1000u);
}

TEST(HistogramStores, ClearingEmptiesBothStores) {
    HistogramStores st;
    st.append_all_particles(TEN, 1, sample_with(0, 90, 0));
    st.append_selected(TEN, {2, 3});
    st.clear_selected();
    EXPECT_TRUE(st.selected_particles_data.x.empty());
    EXPECT_TRUE(st.selected_particles_data.distances.empty());
    EXPECT_EQ(st.accumulated_dx.size(), 90u);  // all-particles buffers stay

    // Filled again, because clear_selected() has just emptied it and clear() needs something in
    // both stores to remove.
    st.append_selected(TEN, {2, 3});
    st.clear();
    for (const BoundedSeries* b :
         {&st.accumulated_x, &st.accumulated_y, &st.accumulated_distances, &st.accumulated_dx,
          &st.accumulated_dy, &st.accumulated_signed}) {
        EXPECT_TRUE(b->empty());
    }
    for (const char* key : {"x", "y", "distances", "dx", "dy", "signed_distance"}) {
        EXPECT_TRUE(st.selected_particles_data[key].empty()) << key;
    }
    // The refresh that follows a clear holds exactly one sample: 10 coordinates, 45 distances.
    st.append_all_particles(TEN, 0, sample_with(45, 0, 0));
    EXPECT_EQ(st.accumulated_x.size(), 10u);
    EXPECT_EQ(st.accumulated_distances.size(), 45u);
    EXPECT_TRUE(st.accumulated_dx.empty());
}

}  // namespace
