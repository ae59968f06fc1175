// Timings of the physics and statistics core at the sizes the program runs at (N = 100).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "physics/particle_system.h"
#include "stats/density_histogram.h"
#include "stats/histogram_store.h"
#include "stats/ideal_gas_laws.h"
#include "stats/pair_correlation.h"
#include "stats/samplers.h"
#include "utils/kernels.h"

// Every heap allocation of this program passes through malloc (operator new and the array
// library's storage both end there), so counting its calls tells how many a routine makes.
// glibc lets a program define malloc itself and forward to the library's own entry points.
namespace {
std::atomic<long long> g_allocations{0};
}

#if defined(__GLIBC__)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);

void* malloc(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_calloc(count, size);
}
void* realloc(void* p, std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    return __libc_realloc(p, size);
}
}
#define STATPHYS_COUNTS_ALLOCATIONS 1
#else
#define STATPHYS_COUNTS_ALLOCATIONS 0
#endif

namespace {

using namespace statphys;

// English display names of the five interactions, by code.
const std::array<const char*, 5> KIND_NAMES{"None", "Repulsion", "Attraction", "Lennard-Jones",
                                            "Morse"};

System seeded_system(const char* vessel_kind, int n, const char* interaction, std::uint64_t seed) {
    System s;
    s.vessel.kind = vessel_kind;
    if (std::string(vessel_kind) == "poly") {
        ParticleArray poly(3, 2);
        for (int i = 0; i < 3; ++i) {
            poly(i, 0) = VESSEL_POLYGON_DEFAULT[i][0];
            poly(i, 1) = VESSEL_POLYGON_DEFAULT[i][1];
        }
        s.vessel.poly = poly;
    }
    s.N = n;
    s.params.kind = interaction;
    std::mt19937_64 rng(seed);
    s.seed(&rng);
    return s;
}

// Heap allocations per iteration since `before`, as a benchmark counter.
void report_allocations(benchmark::State& state, long long before) {
    if (!STATPHYS_COUNTS_ALLOCATIONS) return;
    state.counters["allocs/iter"] = static_cast<double>(g_allocations.load() - before) /
                                    static_cast<double>(state.iterations());
}

// One step at N = 100 in the default rectangle with contacts on, from wherever the previous
// steps left the particles (attraction and Morse gather them into a touching cluster). The
// force result is the only heap allocation expected per step.
void BM_Integrate(benchmark::State& state) {
    System s = seeded_system("rect", 100, KIND_NAMES[state.range(0)], 7);
    for (int i = 0; i < 200; ++i) s.integrate();  // leave the tidy seeding grid behind
    const long long before = g_allocations.load();
    for (auto _ : state) {
        s.integrate();
        benchmark::DoNotOptimize(s.pos->data());
    }
    report_allocations(state, before);
    state.SetLabel(KIND_NAMES[state.range(0)]);
}
// A fixed number of steps: a gas with pair forces changes as it runs (a cluster forms, more
// pairs come within range), so the time a step takes depends on how far the run has gone,
// and the count the library would choose from the time differs between builds.
BENCHMARK(BM_Integrate)->DenseRange(0, 4)->Iterations(20000)->Unit(benchmark::kMicrosecond);

// A step while the walls' T is ramped (moved a little at every step, as the page moves it),
// at each interaction's defaults, N = 100: with the ramp's span given to the plan (range 1 =
// 1), or without it (range 1 = 0), when every step made a new plan.
void BM_IntegrateDuringRamp(benchmark::State& state) {
    System s = seeded_system("rect", 100, KIND_NAMES[state.range(0)], 7);
    s.thermal_walls = true;
    s.thermal_rng.seed(9);
    for (int i = 0; i < 200; ++i) s.integrate();
    if (state.range(1) != 0) s.plan_temp_span = std::pair{5.0, 10.0};
    const long long before = g_allocations.load();
    long k = 0;
    for (auto _ : state) {
        s.temp = 5.0 + 0.002 * s.dt * double(k++ % 25000);
        s.integrate();
        benchmark::DoNotOptimize(s.pos->data());
    }
    report_allocations(state, before);
    state.SetLabel(KIND_NAMES[state.range(0)]);
}
BENCHMARK(BM_IntegrateDuringRamp)
    ->ArgsProduct({{0, 3, 4}, {0, 1}})
    ->Iterations(5000)
    ->Unit(benchmark::kMicrosecond);

// One step at N = 100 with contacts on and no pair force (the cheapest step, so the walls'
// share is the largest) in each vessel (range 0: rectangle, circle, triangle), with the damped
// walls (range 1 = 0) or the thermal walls at T = 5 (range 1 = 1). Both gases are given the
// same velocities at T = 5 every 50 steps, so that the damped one does not cool into a gas
// that rarely meets a wall or another particle: the two differ only by the walls' pass.
void BM_IntegrateWalls(benchmark::State& state) {
    const char* vessels[] = {"rect", "circle", "poly"};
    System s = seeded_system(vessels[state.range(0)], 100, "None", 7);
    s.thermal_walls = state.range(1) != 0;
    s.thermal_rng.seed(9);
    for (int i = 0; i < 200; ++i) s.integrate();
    std::mt19937_64 rng(11);
    std::normal_distribution<double> g(0.0, std::sqrt(5.0));
    ParticleArray warm(100, 2);
    for (Eigen::Index i = 0; i < warm.rows(); ++i) warm(i, 0) = g(rng), warm(i, 1) = g(rng);
    const long long before = g_allocations.load();
    int k = 0;
    for (auto _ : state) {
        if (k++ % 50 == 0) *s.vel = warm;
        s.integrate();
        benchmark::DoNotOptimize(s.vel->data());
    }
    report_allocations(state, before);
    state.SetLabel(std::string(vessels[state.range(0)]) +
                   (s.thermal_walls ? ", thermal" : ", damped"));
}
BENCHMARK(BM_IntegrateWalls)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

// The wall routine of each vessel (range 0 as above) without (range 1 = 0) and with (= 1) the
// booking of its impulses that the pressure gauge reads, on the positions a step's drift gives
// a warm gas at N = 100 (a few particles past the contact lines). Each iteration starts from a
// copy of the same arrays, which both variants pay; their difference is the booking's cost, to
// hold against a step of BM_IntegrateWalls.
void BM_WallPassBooking(benchmark::State& state) {
    const char* vessels[] = {"rect", "circle", "poly"};
    System s = seeded_system(vessels[state.range(0)], 100, "None", 7);
    for (int i = 0; i < 200; ++i) s.integrate();
    std::mt19937_64 rng(11);
    std::normal_distribution<double> g(0.0, std::sqrt(5.0));
    ParticleArray vel(100, 2);
    for (Eigen::Index i = 0; i < vel.rows(); ++i) vel(i, 0) = g(rng), vel(i, 1) = g(rng);
    const ParticleArray drifted = *s.pos + vel * (4.0 * s.dt);
    const ParticleArray start = *s.pos;
    const bool booked = state.range(1) != 0;
    ParticleArray p = drifted, v = vel;
    WallKicks kicks;
    for (auto _ : state) {
        p = drifted;
        v = vel;
        WallKicks* k = booked ? &kicks : nullptr;
        if (state.range(0) == 0) {
            const auto& r = s.vessel.rect;
            reflect_rectangular_kernel(p, v, s.radius, r[0], r[1], r[2], r[3], k);
        } else if (state.range(0) == 1) {
            const auto& c = s.vessel.circle;
            reflect_circular_kernel(p, v, s.radius, c[0], c[1], c[2], k);
        } else {
            reflect_polygonal_kernel(p, v, s.radius, *s.vessel.poly, &start, k);
        }
        benchmark::DoNotOptimize(v.data());
        benchmark::DoNotOptimize(kicks.impulse);
    }
    state.SetLabel(std::string(vessels[state.range(0)]) + (booked ? ", booked" : ", not booked"));
}
BENCHMARK(BM_WallPassBooking)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMicrosecond);

void BM_ComputeForcesKernel(benchmark::State& state) {
    const System s = seeded_system("rect", 100, "None", 11);
    const PotentialParams p;
    const int kind = static_cast<int>(state.range(0));
    const long long before = g_allocations.load();
    for (auto _ : state) {
        ParticleArray F = compute_forces_kernel(*s.pos, kind, p.k, p.epsilon, p.sigma, p.De, p.a,
                                                p.r0, p.rcut_lr, 1.0);
        benchmark::DoNotOptimize(F.data());
    }
    report_allocations(state, before);
    state.SetLabel(KIND_NAMES[state.range(0)]);
}
BENCHMARK(BM_ComputeForcesKernel)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

// The contact pass alone, N = 100 spread over the default rectangle.
void BM_Contacts(benchmark::State& state) {
    const System s = seeded_system("rect", 100, "None", 13);
    ParticleArray pos = *s.pos;
    ParticleArray vel = *s.vel;
    const long long before = g_allocations.load();
    for (auto _ : state) {
        handle_particle_collisions(pos, vel, 3.0, 1.0);
        benchmark::DoNotOptimize(pos.data());
    }
    report_allocations(state, before);
}
BENCHMARK(BM_Contacts)->Unit(benchmark::kMicrosecond);

void BM_SeedDefaultTriangle(benchmark::State& state) {
    System s = seeded_system("poly", 100, "None", 17);
    std::mt19937_64 rng(19);
    for (auto _ : state) {
        s.seed(&rng);
        benchmark::DoNotOptimize(s.pos->data());
    }
}
BENCHMARK(BM_SeedDefaultTriangle)->Unit(benchmark::kMicrosecond);

// A 40 × 40 square holds only a few dozen particles 6 apart, so most of the 100 go through
// every one of their 1000 fill attempts before an untested placement.
void BM_SeedCrowdedPolygon(benchmark::State& state) {
    System s;
    s.vessel.kind = "poly";
    ParticleArray square(4, 2);
    square << -20.0, -20.0, 20.0, -20.0, 20.0, 20.0, -20.0, 20.0;
    s.vessel.poly = square;
    s.N = 100;
    std::mt19937_64 rng(23);
    for (auto _ : state) {
        s.seed(&rng);
        benchmark::DoNotOptimize(s.pos->data());
    }
}
BENCHMARK(BM_SeedCrowdedPolygon)->Unit(benchmark::kMillisecond);

// A hand-drawn outline of n clicks: a ring of radius r0 with two ripples, a1·sin(k1·φ) and
// a2·sin(k2·φ), deep enough to make it concave in places.
ParticleArray wobbly_ring(int n, double r0, double a1, double k1, double a2, double k2) {
    ParticleArray poly(n, 2);
    for (int k = 0; k < n; ++k) {
        const double angle = 2.0 * 3.141592653589793 * k / n;
        const double r = r0 + a1 * std::sin(k1 * angle) + a2 * std::sin(k2 * angle);
        poly(k, 0) = r * std::cos(angle);
        poly(k, 1) = r * std::sin(angle);
    }
    return poly;
}

// A hand-drawn outline of 400 clicks: a wobbly ring, concave in places.
ParticleArray drawn_400() {
    return wobbly_ring(400, 90.0, 8.0, 7.0, 3.0, 23.0);
}

// One step at N = 100 in a 400-vertex drawn vessel, contacts on, no interaction: the wall
// pass is most of it.
void BM_IntegrateDrawn400(benchmark::State& state) {
    System s;
    s.vessel.kind = "poly";
    s.vessel.poly = drawn_400();
    s.N = 100;
    std::mt19937_64 rng(41);
    s.seed(&rng);
    for (int i = 0; i < 200; ++i) s.integrate();
    for (auto _ : state) {
        s.integrate();
        benchmark::DoNotOptimize(s.pos->data());
    }
}
BENCHMARK(BM_IntegrateDrawn400)->Unit(benchmark::kMicrosecond);

// Seeding N = 100 under Lennard-Jones at its defaults: in the default triangle (typical), the
// default rectangle, and the 40 × 40 square, where not even a lattice of contact spacing
// holds them (the worst case).
void BM_SeedLennardJones(benchmark::State& state) {
    const char* labels[] = {"triangle", "rectangle", "crowded square"};
    System s = seeded_system(state.range(0) == 1 ? "rect" : "poly", 100, "Lennard-Jones", 43);
    if (state.range(0) == 2) {
        ParticleArray square(4, 2);
        square << -20.0, -20.0, 20.0, -20.0, 20.0, 20.0, -20.0, 20.0;
        s.vessel.poly = square;
    }
    std::mt19937_64 rng(47);
    for (auto _ : state) {
        s.seed(&rng);
        benchmark::DoNotOptimize(s.pos->data());
    }
    state.SetLabel(labels[state.range(0)]);
}
BENCHMARK(BM_SeedLennardJones)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Seeding N = 100 into the dearest outlines a user can draw — a thousand clicks, as a wobbly
// ring or as a star whose edges cross one another everywhere (range 0) — with no interaction
// (the grid placement) or Lennard-Jones (the spread placement and its lattice) (range 1).
void BM_SeedDrawnOutline(benchmark::State& state) {
    ParticleArray outline = wobbly_ring(1000, 90.0, 8.0, 7.0, 3.0, 23.0);
    if (state.range(0) == 1) {
        for (int k = 0; k < 1000; ++k) {
            const double angle = 2.0 * 3.141592653589793 * 0.447 * k;
            const double r = k % 2 == 0 ? 95.0 : 40.0;
            outline(k, 0) = r * std::cos(angle);
            outline(k, 1) = r * std::sin(angle);
        }
    }
    System s;
    s.vessel.kind = "poly";
    s.vessel.poly = outline;
    s.N = 100;
    s.params.kind = state.range(1) == 1 ? "Lennard-Jones" : "None";
    std::mt19937_64 rng(53);
    for (auto _ : state) {
        s.seed(&rng);
        benchmark::DoNotOptimize(s.pos->data());
    }
    state.SetLabel(std::string(state.range(0) == 1 ? "self-crossing star" : "wobbly ring") +
                   (state.range(1) == 1 ? ", Lennard-Jones" : ", none"));
}
BENCHMARK(BM_SeedDrawnOutline)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void fill_to_cap(BoundedSeries& series, std::mt19937_64& rng) {
    std::uniform_real_distribution<double> u(-100.0, 100.0);
    std::vector<double> values(series.cap());
    for (double& v : values) v = u(rng);
    series.append(values);
}

// One all-particles refresh with every buffer already at its cap: sampling in the display
// mode, appending and trimming.
void BM_AllParticlesDataStep(benchmark::State& state) {
    const System s = seeded_system("rect", 100, "None", 29);
    const int mode = static_cast<int>(state.range(0));
    std::mt19937_64 rng(31);
    HistogramStores stores;
    for (BoundedSeries* b :
         {&stores.accumulated_x, &stores.accumulated_y, &stores.accumulated_distances,
          &stores.accumulated_dx, &stores.accumulated_dy, &stores.accumulated_signed}) {
        fill_to_cap(*b, rng);
    }
    for (auto _ : state) {
        PairSample sample;
        if (mode == 0) {
            sample.distances = s.pairwise_distances_fast(5000);
        } else if (mode == 1) {
            Projections pr = pairwise_projections(*s.pos, 5000, rng);
            sample.dx = std::move(pr.dx);
            sample.dy = std::move(pr.dy);
        } else {
            sample.signed_distances = pairwise_signed(*s.pos, 5000, rng);
        }
        stores.append_all_particles(*s.pos, mode, sample);
        benchmark::DoNotOptimize(stores.accumulated_x.values().data());
    }
    state.SetLabel(mode == 0 ? "distance" : mode == 1 ? "projections" : "signed");
}
BENCHMARK(BM_AllParticlesDataStep)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

void BM_DensityHistogram100k(benchmark::State& state) {
    std::mt19937_64 rng(37);
    std::normal_distribution<double> normal(0.0, 30.0);
    std::vector<double> values(100000);
    for (double& v : values) v = normal(rng);
    for (auto _ : state) {
        DensityHistogram h = density_histogram(values, 100);
        benchmark::DoNotOptimize(h.heights.data());
    }
}
BENCHMARK(BM_DensityHistogram100k)->Unit(benchmark::kMicrosecond);

// A hand-drawn outline of 60 clicks: a star-like ring with deep bays, so that about half of its
// corners are concave and erode into arcs.
ParticleArray drawn_60() {
    return wobbly_ring(60, 75.0, 18.0, 5.0, 5.0, 13.0);
}

// A scribble of n clicks: points of a ring at random radii taken in a random order, an
// outline crossing itself thousands of times.
ParticleArray scribble(int n) {
    std::mt19937_64 rng(static_cast<std::uint64_t>(n));
    std::uniform_real_distribution<double> radius(10.0, 110.0);
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) order[static_cast<std::size_t>(k)] = k;
    std::shuffle(order.begin(), order.end(), rng);
    ParticleArray poly(n, 2);
    for (int k = 0; k < n; ++k) {
        const double angle = 2.0 * 3.141592653589793 * order[static_cast<std::size_t>(k)] / n;
        const double r = radius(rng);
        poly(k, 0) = r * std::cos(angle);
        poly(k, 1) = r * std::sin(angle);
    }
    return poly;
}

// The ideal-gas laws of one vessel at radius 3, as a worker computes them once per vessel
// (range 0: the 60-click outline, the default triangle, rectangle, circle, a smooth ring of
// 1 000 clicks, and scribbles of 250, 500 and 1 000 clicks, which are declined for their
// crossings). The outlines' distance law counts a million random pairs; the rectangle's and
// the circle's are closed forms.
void BM_IdealGasLaws(benchmark::State& state) {
    const char* labels[] = {"drawn 60",        "triangle",     "rectangle",
                            "circle",          "ring 1000",    "scribble 250",
                            "scribble 500",    "scribble 1000"};
    const auto which = state.range(0);
    Vessel v;
    v.kind = which == 2 ? "rect" : which == 3 ? "circle" : "poly";
    if (which == 0) v.poly = drawn_60();
    if (which == 1) v.poly = seeded_system("poly", 3, "None", 1).vessel.poly;
    if (which == 4) v.poly = wobbly_ring(1000, 90.0, 8.0, 7.0, 3.0, 23.0);
    if (which >= 5) v.poly = scribble(which == 5 ? 250 : which == 6 ? 500 : 1000);
    for (auto _ : state) {
        IdealGasLaws laws = ideal_gas_laws(v, 3.0);
        benchmark::DoNotOptimize(laws.distance.masses().data());
    }
    state.SetLabel(labels[which]);
}
BENCHMARK(BM_IdealGasLaws)->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

// What a histogram refresh adds for the reference laws: the bin masses and the agreement of
// the three all-particles histograms (x, y, distance) with the stores at their caps, at the
// page's default bin count and at its largest (range 0). The histograms themselves are made
// outside the loop; BM_DensityHistogram100k times that.
void BM_IdealGasAgreement(benchmark::State& state) {
    const System s = seeded_system("poly", 100, "None", 53);
    const IdealGasLaws laws = ideal_gas_laws(s.vessel, 3.0);
    std::mt19937_64 rng(59);
    std::uniform_real_distribution<double> u(-90.0, 90.0), d(0.0, 200.0);
    const auto n = static_cast<std::size_t>(MAX_ACCUMULATED_POINTS);
    std::vector<double> xs(n), ys(n), ds(n);
    for (std::size_t k = 0; k < n; ++k) xs[k] = u(rng), ys[k] = u(rng), ds[k] = d(rng);
    const int bins = static_cast<int>(state.range(0));
    const DensityHistogram hists[] = {density_histogram(xs, bins), density_histogram(ys, bins),
                                      density_histogram(ds, bins)};
    const BinnedLaw* law_of[] = {&laws.x, &laws.y, &laws.distance};
    for (auto _ : state) {
        for (int h = 0; h < 3; ++h) {
            const auto a = agreement(hists[h], n, *law_of[h]);
            benchmark::DoNotOptimize(a);
        }
    }
}
BENCHMARK(BM_IdealGasAgreement)->Arg(36)->Arg(100)->Unit(benchmark::kMicrosecond);

// What g(r) costs a refresh of the distance histogram: from the store at its cap (10^5
// distances of 100 particles in snapshots of 4 950 pairs) and the drawn vessel's distance law,
// range 0 the bin count and range 1 whether the batch-by-batch counting is included (1: the
// counting the bars share with it, timed for when no readout has counted them already).
void BM_PairCorrelation(benchmark::State& state) {
    const System s = seeded_system("poly", 100, "None", 53);
    const IdealGasLaws laws = ideal_gas_laws(s.vessel, 3.0);
    const auto n = static_cast<std::size_t>(MAX_ACCUMULATED_POINTS);
    std::vector<double> ds;
    std::vector<std::size_t> sizes;
    std::mt19937_64 rng(61);
    while (ds.size() < n) {
        const std::vector<double> d = s.pairwise_distances_fast(5000, &rng);
        ds.insert(ds.end(), d.begin(), d.end());
        sizes.push_back(d.size());
    }
    const auto bins = static_cast<std::size_t>(state.range(0));
    const double width = laws.distance.hi() / static_cast<double>(bins);
    const bool count = state.range(1) != 0;
    const BatchCounts counted = count_in_batches(ds, sizes, 0.0, 1.0 / width, bins);
    for (auto _ : state) {
        BatchCounts fresh;
        if (count) fresh = count_in_batches(ds, sizes, 0.0, 1.0 / width, bins);
        const BatchCounts& c = count ? fresh : counted;
        const auto g = pair_correlation(c, laws.distance, 0.0, width);
        if (g) benchmark::DoNotOptimize(first_shell(*g, c, 100));
    }
    state.SetLabel(count ? "with counting" : "from the counts");
}
BENCHMARK(BM_PairCorrelation)->ArgsProduct({{36, 100}, {0, 1}})->Unit(benchmark::kMicrosecond);

}  // namespace
