// The ideal-gas readout's noise level, calibrated on the program's own data: a gas held at T by
// thermal walls, without contacts or pair forces, filled into the stores as the page fills
// them (the same pair samples, the same stores and caps, the same bins, the same laws), must
// read TV / noise level between 0.5 and 2 in at least 90 % of runs, in every series the page
// can show; gases that are not ideal must read "differs".
//
// The page's clock: one step a tick at ×1, with a refresh (and one sample) about once a second,
// which is STEPS_PER_SAMPLE ticks; faster, a sample every STEPS_PER_SAMPLE steps and a draw
// once a second, so about `speed` samples a refresh. Either way the samples are
// STEPS_PER_SAMPLE steps apart, and a run of R refreshes at speed s holds s·R snapshots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "config/constants.h"
#include "physics/particle_system.h"
#include "stats/density_histogram.h"
#include "stats/histogram_store.h"
#include "stats/ideal_gas_laws.h"
#include "stats/snapshot_agreement.h"
#include "test_support.h"

namespace statphys {
namespace {

// A concave outline, as a hand might draw it: an L, whose inner corner the distances between
// its arms must go round. (Arms much narrower than the vessel hold a particle for tens of
// samples: in a U of arms 60 wide the readouts stay right on average, but over 100 refreshes
// only 88-95 % of them fall within 0.5-2, as a few slow exchanges between the arms decide
// most of the histogram's departure.)
ParticleArray concave_outline() {
    return test::rows({{-100.0, -100.0},
                       {100.0, -100.0},
                       {100.0, 0.0},
                       {0.0, 0.0},
                       {0.0, 100.0},
                       {-100.0, 100.0}});
}

Vessel vessel_named(const std::string& kind) {
    Vessel v = test::vessel_of(kind.c_str());
    if (kind == "poly") v.poly = concave_outline();
    return v;
}

System make_gas(const std::string& vessel, int n, std::uint64_t seed) {
    System s;
    s.vessel = vessel_named(vessel);
    s.N = n;
    s.params.kind = "None";
    s.enable_collisions = false;
    s.thermal_walls = true;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    s.thermal_rng.seed(seed ^ 0x9e3779b97f4a7c15ULL);
    return s;
}

// What the page fills while it runs: the all-particles stores in each display mode, and the
// followed pair (rows 0 and 1).
struct PageStores {
    std::array<HistogramStores, 3> all{HistogramStores(MAX_ACCUMULATED_POINTS),
                                       HistogramStores(MAX_ACCUMULATED_POINTS),
                                       HistogramStores(MAX_ACCUMULATED_POINTS)};
    HistogramStores pair{MAX_ACCUMULATED_POINTS};
    std::mt19937_64 rng;

    explicit PageStores(std::uint64_t seed) : rng(seed) {}

    void sample(const System& s) {
        for (int mode = 0; mode < 3; ++mode) {
            all[static_cast<std::size_t>(mode)].append_all_particles(
                *s.pos, mode, pair_sample(*s.pos, mode, SNAPSHOT_PAIRS, rng));
        }
        pair.append_selected(*s.pos, {0, 1});
    }
};

// Every series the page can show an ideal-gas line over, with the law it is compared to.
struct Shown {
    std::string name;
    const BoundedSeries* series;
    const char* law;
};

std::vector<Shown> shown_series(const PageStores& p) {
    const PairSeries& d = p.pair.selected_particles_data;
    return {{"x", &p.all[0].accumulated_x, "x"},
            {"y", &p.all[0].accumulated_y, "y"},
            {"|r|", &p.all[0].accumulated_distances, "distances"},
            {"dx", &p.all[1].accumulated_dx, "dx"},
            {"dy", &p.all[1].accumulated_dy, "dy"},
            {"signed", &p.all[2].accumulated_signed, "signed_distance"},
            {"pair x", &d.x, "x"},
            {"pair y", &d.y, "y"},
            {"pair |r|", &d.distances, "distances"},
            {"pair dx", &d.dx, "dx"},
            {"pair dy", &d.dy, "dy"},
            {"pair signed", &d.signed_distance, "signed_distance"}};
}

// The readout of one series as the page draws it: the default bins over the data's range.
std::optional<SnapshotAgreement> readout(const BoundedSeries& s, const BinnedLaw& law) {
    const DensityHistogram h = density_histogram(s.values(), DEFAULT_HISTOGRAM_BINS);
    return snapshot_agreement(s.values(), s.snapshot_sizes(), law, h);
}

// Runs the gas for `refreshes` refreshes at `speed` after a settling time and returns the
// stores as the last refresh draws them.
void run_page(System& s, PageStores& p, int speed, int refreshes) {
    for (int k = 0; k < 20 * STEPS_PER_SAMPLE; ++k) s.integrate();  // settling
    for (int sample = 0; sample < speed * refreshes; ++sample) {
        for (int k = 0; k < STEPS_PER_SAMPLE; ++k) s.integrate();
        p.sample(s);
    }
}

struct CalibrationCase {
    const char* what;
    const char* vessel;
    int n;
    int speed;
    int refreshes;
    int seeds;
};

class IdealGas : public ::testing::TestWithParam<CalibrationCase> {};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(at, v.size() - 1)];
}

TEST_P(IdealGas, ReadsWithinItsNoise) {
    const CalibrationCase& c = GetParam();
    const Vessel vessel = vessel_named(c.vessel);
    const IdealGasLaws laws = ideal_gas_laws(vessel, DEFAULT_RADIUS);
    ASSERT_TRUE(laws.ok());

    std::map<std::string, std::vector<double>> ratios;
    int inside = 0, all = 0, differs = 0;
    for (int seed = 1; seed <= c.seeds; ++seed) {
        System s = make_gas(c.vessel, c.n, 1000 * static_cast<std::uint64_t>(c.n) + seed);
        PageStores p(77 + seed);
        run_page(s, p, c.speed, c.refreshes);
        for (const Shown& sh : shown_series(p)) {
            const auto a = readout(*sh.series, *laws.by_key(sh.law));
            ASSERT_TRUE(a.has_value()) << sh.name;
            const Judgement j = judge(*a);
            ASSERT_NE(j.verdict, Verdict::TooFewSnapshots)
                << sh.name << ": " << a->snapshots << " snapshots";
            ratios[sh.name].push_back(j.levels);
            differs += j.verdict == Verdict::Differs;
            inside += j.levels >= 0.5 && j.levels <= 2.0;
            ++all;
        }
    }
    // The spread of each series, for the log; a series whose median strays from 1 is a level
    // that is wrong for that series, even where the others carry the share.
    for (const auto& [name, r] : ratios) {
        const double median = quantile(r, 0.5);
        std::printf("  %-12s median %.2f  5-95 %% %.2f-%.2f\n", name.c_str(), median,
                    quantile(r, 0.05), quantile(r, 0.95));
        EXPECT_TRUE(median >= 0.5 && median <= 2.0) << name << ": median TV/level " << median;
    }
    EXPECT_GE(inside, 0.9 * all) << inside << " of " << all << " readouts within 0.5-2";
    // Beyond DIFFERS_NOISE_LEVELS the readout tells the student the gas is not ideal: an ideal
    // gas may say so only rarely (6 of 1 776 readouts over the whole table).
    std::printf("  differs: %d of %d\n", differs, all);
    EXPECT_LE(differs, 0.05 * all) << "an ideal gas read as differing from its own law";
}

INSTANTIATE_TEST_SUITE_P(
    ReadoutCalibration, IdealGas,
    ::testing::Values(CalibrationCase{"rect, N 2, x1", "rect", 2, 1, 100, 10},
                      CalibrationCase{"rect, N 2, x100", "rect", 2, 100, 10, 6},
                      CalibrationCase{"rect, N 10, x1", "rect", 10, 1, 100, 10},
                      CalibrationCase{"rect, N 10, x100", "rect", 10, 100, 10, 6},
                      CalibrationCase{"rect, N 100, x1", "rect", 100, 1, 100, 10},
                      CalibrationCase{"rect, N 100, x100", "rect", 100, 100, 10, 6},
                      CalibrationCase{"circle, N 2, x1", "circle", 2, 1, 100, 10},
                      CalibrationCase{"circle, N 2, x100", "circle", 2, 100, 10, 6},
                      CalibrationCase{"circle, N 10, x1", "circle", 10, 1, 100, 10},
                      CalibrationCase{"circle, N 10, x100", "circle", 10, 100, 10, 6},
                      CalibrationCase{"circle, N 100, x1", "circle", 100, 1, 100, 10},
                      CalibrationCase{"circle, N 100, x100", "circle", 100, 100, 10, 6},
                      CalibrationCase{"poly, N 2, x1", "poly", 2, 1, 100, 10},
                      CalibrationCase{"poly, N 2, x100", "poly", 2, 100, 10, 6},
                      CalibrationCase{"poly, N 10, x1", "poly", 10, 1, 100, 10},
                      CalibrationCase{"poly, N 10, x100", "poly", 10, 100, 10, 6},
                      CalibrationCase{"poly, N 100, x1", "poly", 100, 1, 100, 10},
                      CalibrationCase{"poly, N 100, x100", "poly", 100, 100, 10, 6}),
    test::NamedByWhat{});

// Gases that are not ideal must read "differs" where they differ: a Lennard-Jones gas at
// T = 0.5 (a well of depth 10) held by the walls gathers into drops, whose distances are
// mostly a few σ; in a circle whose walls keep only part of a particle's normal speed and
// hold no temperature, each hit leaves a particle running more nearly along the wall, so the
// gas drifts into the rim and its coordinates, its distances and their projections pile up
// where an ideal gas would be thin.
struct DiffersCase {
    const char* what;
    const char* vessel;
    int n;
    const char* interaction;
    double temp;
    bool thermal_walls;
    int settle_steps;  // before the student starts to look
    int refreshes;     // at ×1
    std::vector<std::string> series;  // those that must read "differs"
};

class NotIdealGas : public ::testing::TestWithParam<DiffersCase> {};

TEST_P(NotIdealGas, ReadsDiffers) {
    const DiffersCase& c = GetParam();
    for (std::uint64_t seed = 1; seed <= 3; ++seed) {
        System s;
        s.vessel = vessel_named(c.vessel);
        s.N = c.n;
        s.temp = c.temp;
        s.params.kind = c.interaction;
        s.enable_collisions = false;
        s.thermal_walls = c.thermal_walls;
        std::mt19937_64 rng(seed);
        s.seed(&rng);
        s.thermal_rng.seed(seed + 100);
        for (int k = 0; k < c.settle_steps; ++k) s.integrate();
        PageStores p(seed + 200);
        for (int refresh = 0; refresh < c.refreshes; ++refresh) {
            for (int k = 0; k < STEPS_PER_SAMPLE; ++k) s.integrate();
            p.sample(s);
        }
        const IdealGasLaws laws = ideal_gas_laws(s.vessel, s.radius);
        ASSERT_TRUE(laws.ok());
        for (const Shown& sh : shown_series(p)) {
            if (std::find(c.series.begin(), c.series.end(), sh.name) == c.series.end()) continue;
            const auto a = readout(*sh.series, *laws.by_key(sh.law));
            ASSERT_TRUE(a.has_value()) << sh.name;
            const Judgement j = judge(*a);
            EXPECT_EQ(j.verdict, Verdict::Differs) << sh.name << ", seed " << seed << ": "
                                                   << j.levels << " noise levels";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    ReadoutCalibration, NotIdealGas,
    ::testing::Values(
        DiffersCase{"Lennard-Jones at T 0.5, N 30", "rect", 30, "Lennard-Jones", 0.5, true, 3000,
                    100, {"|r|", "signed"}},
        DiffersCase{"Lennard-Jones at T 0.5, N 100", "rect", 100, "Lennard-Jones", 0.5, true, 3000,
                    60, {"|r|", "signed"}},
        DiffersCase{"damped circle, N 30", "circle", 30, "None", 5.0, false, 40000, 100,
                    {"|r|", "signed"}},
        DiffersCase{"damped circle, N 100", "circle", 100, "None", 5.0, false, 40000, 60,
                    {"x", "y", "|r|", "dx", "dy", "signed"}}),
    test::NamedByWhat{});

}  // namespace
}  // namespace statphys
