// Makes the program-made data of the theory document: it runs the simulation core exactly as
// the simulation page does (same System, same time step, same samplers, same bounded stores,
// same density histogram) and writes CSV files that the figure and check scripts read.
//
//   theory_data OUTDIR [PART...]   (forces energy single seeding speeds uniform ideal
//                                   interactions billiard thermal condense calorimeter ramps
//                                   reference)
//
// Every run uses a fixed generator seed, so the figures are the same on every rebuild of the
// same core. Histograms are written as rows "lo,hi,height,count" after a comment line
// "# n=<values> bins=<bins>".
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "physics/particle_system.h"
#include "stats/calorimeter.h"
#include "stats/cooling_theory.h"
#include "stats/density_histogram.h"
#include "stats/energy_stats.h"
#include "stats/histogram_store.h"
#include "stats/ideal_gas_laws.h"
#include "stats/samplers.h"
#include "stats/snapshot_agreement.h"
#include "utils/kernels.h"

using namespace statphys;
namespace fs = std::filesystem;

namespace {

fs::path g_out;

// At x1 the page refreshes the histograms once per wall-clock second while a tick lasts
// 16 ms: one sample every 62.5 ticks. 62 keeps the same rhythm in whole steps. (Faster than
// x1 the page samples every 60 steps; the temperature runs below use that rhythm.)
constexpr int STEPS_PER_SAMPLE = 62;
constexpr int BINS = 36;  // the bin count the page starts with

// A histogram over a fixed range that counts values as they come, for runs far longer than
// the page's buffers would keep.
struct FixedHist {
    double lo, hi;
    std::vector<double> counts;
    double n = 0;
    FixedHist(double lo_, double hi_, int bins) : lo(lo_), hi(hi_), counts(bins, 0.0) {}
    void add(double v) {
        n += 1;
        const double w = (hi - lo) / static_cast<double>(counts.size());
        auto k = static_cast<long>(std::floor((v - lo) / w));
        if (k < 0 || k >= static_cast<long>(counts.size())) return;  // counted in n, not binned
        counts[static_cast<std::size_t>(k)] += 1;
    }
    void add(std::span<const double> vs) {
        for (double v : vs) add(v);
    }
    void write(const std::string& name) const {
        std::ofstream f(g_out / name);
        const double w = (hi - lo) / static_cast<double>(counts.size());
        f << "# n=" << static_cast<long>(n) << " bins=" << counts.size() << "\n";
        f << "lo,hi,height,count\n";
        for (std::size_t k = 0; k < counts.size(); ++k) {
            const double a = lo + static_cast<double>(k) * w;
            f << a << "," << a + w << "," << counts[k] / (n * w) << "," << counts[k] << "\n";
        }
    }
};

// The page's own binning of a buffer: equal bins from the smallest to the largest value.
void write_density(const std::string& name, std::span<const double> values, int bins = BINS) {
    const DensityHistogram h = density_histogram(values, bins);
    std::ofstream f(g_out / name);
    f << "# n=" << values.size() << " bins=" << h.heights.size() << "\n";
    f << "lo,hi,height,count\n";
    for (std::size_t k = 0; k < h.heights.size(); ++k) {
        const double a = h.lo + static_cast<double>(k) * h.width;
        const double count = h.heights[k] * static_cast<double>(values.size()) * h.width;
        f << a << "," << a + h.width << "," << h.heights[k] << "," << std::lround(count) << "\n";
    }
}

std::vector<double> to_vector(std::span<const double> s) {
    return {s.begin(), s.end()};
}

System make_system(const std::string& vessel_kind, int N, double temp, int potential_code,
                   bool contacts, std::uint64_t seed_value, double r0 = 2.5) {
    Vessel v;
    v.kind = vessel_kind;
    PotentialParams p;
    static const char* names[] = {"Нет", "Отталкивание", "Притяжение", "Леннард-Джонс", "Морзе"};
    p.kind = names[potential_code];
    p.r0 = r0;
    System s;
    s.vessel = v;
    s.N = N;
    s.temp = temp;
    s.params = p;
    s.enable_collisions = contacts;
    std::mt19937_64 rng(seed_value);
    s.seed(&rng);
    return s;
}

// One refresh of the page in display mode 0 (distances): what the statistics append.
void sample_mode0(HistogramStores& st, const System& s, std::mt19937_64& rng) {
    PairSample ps;
    ps.distances = s.pairwise_distances_fast(5000, &rng);
    st.append_all_particles(*s.pos, 0, ps);
}

double mean_kinetic(const System& s) {
    return 0.5 * s.mass * s.vel->rowwise().squaredNorm().sum() / static_cast<double>(s.n());
}

// Velocities straight after seeding: each component normal with spread sqrt(T/m).
void run_speeds() {
    FixedHist speeds(0.0, 12.0, 60);
    FixedHist comps(-10.0, 10.0, 60);
    for (int k = 0; k < 2000; ++k) {
        System s =
            make_system("Прямоугольник", 100, 5.0, 0, true, 1000 + static_cast<std::uint64_t>(k));
        for (int i = 0; i < s.n(); ++i) {
            speeds.add(s.vel->row(i).norm());
            comps.add((*s.vel)(i, 0));
        }
    }
    speeds.write("speeds_T5.csv");
    comps.write("vx_T5.csv");
}

// Independent uniform points, handed to the program's own samplers: the Monte-Carlo check of
// the pair laws for the square and the disc.
void run_uniform(bool disc) {
    const double Ra = 97.0;
    const std::string tag = disc ? "disc" : "square";
    std::mt19937_64 rng(disc ? 7 : 5);
    std::uniform_real_distribution<double> U(0.0, 1.0);
    FixedHist r(0.0, disc ? 2 * Ra : 2 * Ra * std::sqrt(2.0), 60);
    FixedHist dx(-2 * Ra, 2 * Ra, 60), dy(-2 * Ra, 2 * Ra, 60);
    FixedHist sg(disc ? -2 * Ra : -2 * Ra * std::sqrt(2.0), disc ? 2 * Ra : 2 * Ra * std::sqrt(2.0),
                 60);
    FixedHist x(-Ra, Ra, 60);
    const int N = 100;
    ParticleArray pos(N, 2);
    for (int sample = 0; sample < 400; ++sample) {
        for (int i = 0; i < N; ++i) {
            if (disc) {
                const double phi = 2 * M_PI * U(rng);
                const double rho = Ra * std::sqrt(U(rng));
                pos(i, 0) = rho * std::cos(phi);
                pos(i, 1) = rho * std::sin(phi);
            } else {
                pos(i, 0) = -Ra + 2 * Ra * U(rng);
                pos(i, 1) = -Ra + 2 * Ra * U(rng);
            }
        }
        r.add(pairwise_distances_kernel(pos, 5000, rng));
        const Projections pr = pairwise_projections(pos, 5000, rng);
        dx.add(pr.dx);
        dy.add(pr.dy);
        sg.add(pairwise_signed(pos, 5000, rng));
    }
    // The one-particle law needs many more points than the pair laws get from 400 samples.
    for (int k = 0; k < 2000000; ++k) {
        if (disc) {
            const double phi = 2 * M_PI * U(rng);
            x.add(Ra * std::sqrt(U(rng)) * std::cos(phi));
        } else {
            x.add(-Ra + 2 * Ra * U(rng));
        }
    }
    r.write("uniform_" + tag + "_r.csv");
    dx.write("uniform_" + tag + "_dx.csv");
    dy.write("uniform_" + tag + "_dy.csv");
    sg.write("uniform_" + tag + "_signed.csv");
    x.write("uniform_" + tag + "_x.csv");
}

// The ideal gas in the rectangle, run as the page runs it. Writes what the page would show
// at the end (its bounded buffers, its binning) and, for the checks, everything seen.
void run_ideal_rect(bool contacts) {
    const std::string tag = contacts ? "rect_contacts" : "rect_free";
    System s = make_system("Прямоугольник", 100, 5.0, 0, contacts, 11);
    HistogramStores st;
    std::mt19937_64 rng(12);
    FixedHist x_all(-97.0, 97.0, 60), r_all(0.0, 194.0 * std::sqrt(2.0), 60);
    FixedHist r_small(0.0, 30.0, 30);
    // Let the seeding pattern wash out before looking.
    for (int k = 0; k < 2000; ++k) s.integrate();
    const int samples = contacts ? 1000 : 3000;
    for (int k = 0; k < samples; ++k) {
        for (int j = 0; j < STEPS_PER_SAMPLE; ++j) s.integrate();
        sample_mode0(st, s, rng);
        for (int i = 0; i < s.n(); ++i) x_all.add((*s.pos)(i, 0));
        const auto d = s.pairwise_distances_fast(5000, &rng);
        r_all.add(d);
        r_small.add(d);
    }
    write_density("sim_" + tag + "_x_window.csv", to_vector(st.accumulated_x.values()));
    write_density("sim_" + tag + "_r_window.csv", to_vector(st.accumulated_distances.values()));
    {
        // The raw buffer, to show what the bin count does to the same values.
        std::ofstream f(g_out / ("sim_" + tag + "_r_window_values.csv"));
        f.precision(10);
        for (double v : st.accumulated_distances.values()) f << v << "\n";
    }
    x_all.write("sim_" + tag + "_x_all.csv");
    r_all.write("sim_" + tag + "_r_all.csv");
    r_small.write("sim_" + tag + "_r_small.csv");
}

// The damped walls alone: N = 100, no interaction, no contacts, a long run. At a few moments
// the x histogram that the page would show (its last 100 000 x values) is written, and every
// 1000 steps the mean kinetic energy and the mean distance from the centre.
void run_billiard(bool circle) {
    const std::string tag = circle ? "circle" : "rect";
    System s = make_system(circle ? "Круг" : "Прямоугольник", 100, 5.0, 0, false, circle ? 21 : 22);
    HistogramStores st;
    std::mt19937_64 rng(23);
    const std::array<long, 4> marks{6200, 62000, 250000, 1000000};
    std::ofstream ts(g_out / ("billiard_" + tag + "_energy.csv"));
    ts << "step,mean_kinetic,mean_rho,mean_L2_over_2Ra2\n";
    auto log_state = [&](long step) {
        double rho = 0, l2 = 0;
        for (int i = 0; i < s.n(); ++i) {
            const double x = (*s.pos)(i, 0), y = (*s.pos)(i, 1);
            rho += std::hypot(x, y);
            const double L = x * (*s.vel)(i, 1) - y * (*s.vel)(i, 0);
            l2 += L * L / (2 * 97.0 * 97.0);
        }
        ts << step << "," << mean_kinetic(s) << "," << rho / s.n() << "," << l2 / s.n() << "\n";
    };
    log_state(0);
    sample_mode0(st, s, rng);  // the first tick after a rebuild refreshes at once
    for (long step = 1; step <= marks.back(); ++step) {
        s.integrate();
        if (step % STEPS_PER_SAMPLE == 0) sample_mode0(st, s, rng);
        if (step % 1000 == 0) log_state(step);
        if (std::find(marks.begin(), marks.end(), step) != marks.end()) {
            const auto xs = to_vector(st.accumulated_x.values());
            FixedHist fixed(-97.0, 97.0, BINS);
            fixed.add(xs);
            fixed.write("billiard_" + tag + "_x_" + std::to_string(step) + ".csv");
        }
    }
}

// The four interactions in the rectangle with the default parameters and contacts on, as a
// student would start them: 40 particles, half an hour of the page's clock. Lennard-Jones and
// Morse with r0 = 10 need many particles started cold (N = 100, T = 0.1, an hour and
// a half of the clock) before the damped walls let them condense at their preferred distances.
void run_interactions() {
    struct Case {
        int code;
        double r0;
        double temp;
        int N;
        int samples;
        std::string tag;
    };
    // The last case is not drawn: 40 Lennard-Jones particles, few enough to start at random,
    // for what the document says of crystallites that grow from a gas.
    const std::array<Case, 6> cases{{{1, 2.5, 5.0, 40, 1800, "repulsion"},
                                     {2, 2.5, 5.0, 40, 1800, "attraction"},
                                     {3, 2.5, 0.1, 100, 6000, "lj"},
                                     {4, 2.5, 5.0, 40, 1800, "morse"},
                                     {4, 10.0, 0.1, 100, 6000, "morse_r10"},
                                     {3, 2.5, 0.1, 40, 6000, "lj40"}}};
    for (const Case& c : cases) {
        System s = make_system("Прямоугольник", c.N, c.temp, c.code, true,
                               31 + static_cast<std::uint64_t>(c.code), c.r0);
        HistogramStores st;
        std::mt19937_64 rng(32);
        FixedHist r_all(0.0, 120.0, 120);
        // The first and the last sixth of the run, to see the structure grow.
        FixedHist r_first(0.0, 120.0, 120), r_last(0.0, 120.0, 120);
        // The mean kinetic energy per particle as the run goes: whether the gas cools at the
        // walls as it should, or heats itself.
        std::ofstream ts(g_out / ("inter_" + c.tag + "_kinetic.csv"));
        ts << "step,mean_kinetic\n" << 0 << "," << mean_kinetic(s) << "\n";
        const int samples = c.samples;
        for (int k = 0; k < samples; ++k) {
            for (int j = 0; j < STEPS_PER_SAMPLE; ++j) s.integrate();
            sample_mode0(st, s, rng);
            if ((k + 1) % 10 == 0)
                ts << (k + 1) * STEPS_PER_SAMPLE << "," << mean_kinetic(s) << "\n";
            // The last third of the run: the structure that has settled.
            const bool first = k < samples / 6, last = k >= samples - samples / 6;
            if (k >= 2 * samples / 3 || first) {
                const auto d = s.pairwise_distances_fast(5000, &rng);
                if (k >= 2 * samples / 3) r_all.add(d);
                if (first) r_first.add(d);
                if (last) r_last.add(d);
            }
        }
        r_first.write("inter_" + c.tag + "_r_first.csv");
        r_last.write("inter_" + c.tag + "_r_last.csv");
        write_density("inter_" + c.tag + "_x_window.csv", to_vector(st.accumulated_x.values()));
        write_density("inter_" + c.tag + "_r_window.csv",
                      to_vector(st.accumulated_distances.values()));
        r_all.write("inter_" + c.tag + "_r_late.csv");
        std::ofstream f(g_out / ("inter_" + c.tag + "_final.csv"));
        f << "x,y\n";
        for (int i = 0; i < s.n(); ++i) f << (*s.pos)(i, 0) << "," << (*s.pos)(i, 1) << "\n";
        std::ofstream e(g_out / ("inter_" + c.tag + "_energy.csv"));
        e << "mean_kinetic\n" << mean_kinetic(s) << "\n";
    }
}

// The smallest pair distance right after seeding, over several placements: Lennard-Jones at
// T = 5 with few and with many particles, Morse with its core just narrower and just wider
// than a contact (r0 = 7.4 and 7.6), and no interaction.
void run_seeding() {
    struct Case {
        std::string tag;
        int code;
        double r0;
        int N;
    };
    const std::array<Case, 5> cases{{{"lj_40", 3, 2.5, 40},
                                     {"lj_100", 3, 2.5, 100},
                                     {"morse_r0_7.4", 4, 7.4, 100},
                                     {"morse_r0_7.6", 4, 7.6, 100},
                                     {"none_100", 0, 2.5, 100}}};
    std::ofstream f(g_out / "seeding.csv");
    f << "case,seed,min_distance\n";
    for (const Case& c : cases) {
        for (std::uint64_t k = 0; k < 20; ++k) {
            const System s = make_system("Прямоугольник", c.N, 5.0, c.code, true, 700 + k, c.r0);
            const auto d = s.pairwise_distances_fast(5000);
            f << c.tag << "," << k << "," << *std::min_element(d.begin(), d.end()) << "\n";
        }
    }
}

// The pair force of the program's kernel for two particles r apart, for every kind: the
// curves of the document are checked against it.
void run_forces() {
    std::ofstream f(g_out / "forces.csv");
    f.precision(17);
    f << "r,f1,f2,f3,f4\n";
    ParticleArray pos(2, 2);
    for (int k = 1; k <= 1200; ++k) {
        const double r = 0.1 * k;
        pos << 0.0, 0.0, r, 0.0;
        f << r;
        for (int code = 1; code <= 4; ++code) {
            const ParticleArray F =
                compute_forces_kernel(pos, code, 100.0, 10.0, 15.0, 20.0, 0.5, 2.5, 80.0, 1.0);
            f << "," << F(1, 0);  // along +x, away from the other particle: > 0 is repulsion
        }
        f << "\n";
    }
}

// One particle in the rectangle, started at the left contact line moving right with vx = 2
// and vy = 0: |vx| after each wall hit, to check the slowing-down law.
void run_single_rect() {
    System s = make_system("Прямоугольник", 1, 5.0, 0, false, 41);
    (*s.pos)(0, 0) = -97.0;
    (*s.pos)(0, 1) = 0.0;
    (*s.vel)(0, 0) = 2.0;
    (*s.vel)(0, 1) = 0.0;
    std::ofstream f(g_out / "single_rect.csv");
    f << "t,abs_vx\n";
    double last = 2.0;
    for (long step = 1; step <= 2000000; ++step) {
        s.integrate();
        const double v = std::abs((*s.vel)(0, 0));
        if (v != last) f << step * s.dt << "," << v << "\n";
        last = v;
    }
}

// The pair energy as the table of the document writes it, zero beyond the cut-off where the
// program applies no force: E = E_k + U jumps whenever a pair crosses the cut-off, while
// E' = E_k + (U - U(r_c)), the energy whose gradient the program's force is, does not.
double table_energy(int code, double r) {
    const PotentialParams p;
    double rc = 0.0, u = 0.0;
    if (code == 1 || code == 2) {
        rc = p.rcut_lr;
        u = (code == 1 ? 1.0 : -1.0) * p.k / r;
    } else if (code == 3) {
        rc = 3.0 * p.sigma;
        const double s6 = std::pow(p.sigma / r, 6.0);
        u = 4.0 * p.epsilon * (s6 * s6 - s6);
    } else if (code == 4) {
        rc = p.r0 + 5.0 / p.a;
        const double e = std::exp(-p.a * (r - p.r0));
        u = p.De * ((1.0 - e) * (1.0 - e) - 1.0);
    }
    return r > rc ? 0.0 : u;
}

// Two particles on the x axis, started at +-x0 with velocities -+v0 (v0 < 0: moving apart),
// contacts off, far from the walls: every step's distance, kinetic energy and table energy,
// for the energy bookkeeping at a cut-off and under the force cap.
void run_pair_energy(const std::string& tag, int code, double x0, double v0, double dt,
                     long steps) {
    System s = make_system("Прямоугольник", 2, 5.0, code, false, 51);
    s.dt = dt;
    *s.pos << -x0, 0.0, x0, 0.0;
    *s.vel << v0, 0.0, -v0, 0.0;
    std::ofstream f(g_out / ("pair_energy_" + tag + ".csv"));
    f.precision(15);
    f << "step,r,kinetic,table_u\n";
    auto row = [&](long step) {
        const double r = ((*s.pos).row(1) - (*s.pos).row(0)).norm();
        const double ek = 0.5 * s.mass * s.vel->rowwise().squaredNorm().sum();
        f << step << "," << r << "," << ek << "," << table_energy(code, r) << "\n";
    };
    row(0);
    for (long step = 1; step <= steps; ++step) {
        s.integrate();
        row(step);
    }
}

void run_energy_checks() {
    // Repulsion: a pair that comes within r_c = 80 from r = 90.
    run_pair_energy("repulsion_in", 1, 45.0, 1.0, 0.1, 150);
    // Attraction: a pair that leaves r_c = 80 from r = 70.
    run_pair_energy("attraction_out", 2, 35.0, -3.0, 0.1, 60);
    // Lennard-Jones head-on, fast enough to be pressed below r = 12, where the force exceeds
    // the cap of 500; a short step so that the scheme's own error does not hide the cap's.
    run_pair_energy("lj_cap", 3, 30.0, 25.0, 0.001, 3000);
}

// Which losses cool the default gas: the energy that the contacts and the damped walls take,
// each measured around its own pass. Without forces and with one sub-step (what the plan gives
// the default gas) a step is the drift, the contacts and the walls; the same step is repeated
// here pass by pass, and checked against the core's own step bit for bit, so the split is the
// program's.
void run_cooling_share() {
    System s = make_system("Прямоугольник", 100, 5.0, 0, true, 65);
    System mine = s;
    const auto kinetic = [](const System& x) { return 0.5 * x.mass * x.vel->squaredNorm(); };
    double contacts = 0.0, walls = 0.0;
    bool same = s.substeps() == 1;
    for (long step = 1; step <= 18000; ++step) {
        s.integrate();
        ParticleArray& p = *mine.pos;
        ParticleArray& v = *mine.vel;
        p.array() += v.array() * mine.dt;
        double before = kinetic(mine);
        handle_particle_collisions(p, v, mine.radius, mine.mass);
        contacts += before - kinetic(mine);
        before = kinetic(mine);
        const auto& r = mine.vessel.rect;
        reflect_rectangular_kernel(p, v, mine.radius, r[0], r[1], r[2], r[3]);
        walls += before - kinetic(mine);
        same = same && p == *s.pos && v == *s.vel;
    }
    std::ofstream f(g_out / "cooling_share.csv");
    f << "contacts_loss,walls_loss,same_as_core\n"
      << contacts << "," << walls << "," << (same ? 1 : 0) << "\n";
}

// The cooling time fitted over the whole cooling (1800 time units, T_kin every 60 steps), with
// the standard error the page shows beside it, for several seeds of the default gas at N = 100
// and N = 30, beside what kinetic theory predicts from the settings (stats/cooling_theory.h) at
// the fitted T0.
void run_cooling_seeds() {
    std::ofstream f(g_out / "cooling_seeds.csv");
    f << "N,seed,T0,tau,tau_error,tau_contacts_theory,tau_walls_theory,tau_theory\n";
    for (int N : {100, 30}) {
        for (std::uint64_t seed = 1; seed <= 10; ++seed) {
            System s = make_system("Прямоугольник", N, 5.0, 0, true, 900 + seed);
            std::vector<double> t{0.0}, T{kinetic_temperature(*s.vel, s.mass)};
            for (long step = 1; step <= 18000; ++step) {
                s.integrate();
                if (step % 60 == 0) {
                    t.push_back(step * s.dt);
                    T.push_back(kinetic_temperature(*s.vel, s.mass));
                }
            }
            const HaffFit fit = fit_haff(t, T);
            const auto g = cooling_geometry(s.vessel, s.radius);
            const double ac = contact_cooling_rate(N, s.radius, s.mass, *g);
            const double aw = wall_cooling_rate(s.mass, *g);
            f << N << "," << seed << "," << fit.T0 << "," << fit.tau << "," << fit.tau_error << ","
              << haff_tau(ac, fit.T0) << "," << haff_tau(aw, fit.T0) << ","
              << haff_tau(ac + aw, fit.T0) << "\n";
        }
    }
}

// A Lennard-Jones gas condensing under thermal walls: 100 particles, sigma = 15, contacts off,
// walls at T = 0.5. Every 400 time units T_kin, the energy the forces conserve, what the walls
// exchanged (the System's ledger) and the difference of the two changes, the scheme's own.
void run_condense() {
    System s = make_system("Прямоугольник", 100, 0.5, 3, false, 5);
    s.thermal_walls = true;
    s.thermal_rng.seed(6);
    const double e0 = s.kinetic_energy() + s.pair_energy();
    std::ofstream f(g_out / "condense.csv");
    f << "t,T_kin,energy,walls,mismatch,substeps,cap_hits\n";
    for (long step = 1; step <= 40000; ++step) {
        s.integrate();
        if (step % 4000 != 0) continue;
        const double e = s.kinetic_energy() + s.pair_energy();
        f << step * s.dt << "," << mean_kinetic(s) << "," << e << "," << s.ledger.walls << ","
          << e - e0 - s.ledger.total() << "," << s.substeps() << "," << s.cap_hits << "\n";
    }
}

// The heat capacity of the ideal gas from a slow ramp of the walls' T: 100 particles without
// forces and contacts in the rectangle, settled at T = 1, the walls moved to 5 at 0.0002 per
// unit of time; C per particle fitted over T from 2 to 5 by the core's calorimeter, for three
// gases.
void run_calorimeter() {
    std::ofstream f(g_out / "calorimeter.csv");
    f << "seed,C,error\n";
    for (std::uint64_t seed : {61, 62, 63}) {
        System s = make_system("Прямоугольник", 100, 1.0, 0, false, seed);
        s.thermal_walls = true;
        s.thermal_rng.seed(seed + 1);
        for (int i = 0; i < 3000; ++i) s.integrate();
        const TemperatureRamp ramp{1.0, 5.0, 0.0002};
        Calorimeter cal;
        const double e0 = s.kinetic_energy() + s.pair_energy();
        std::size_t first = 0, last = 0;
        for (long step = 0;; ++step) {
            const double elapsed = step * s.dt;
            s.temp = ramp.at(elapsed);
            if (step % 10 == 0) {
                if (s.temp < 2.0) first = cal.heats().size() + 1;
                cal.sample(s.temp, mean_kinetic(s), s.kinetic_energy() + s.pair_energy() - e0,
                           s.n());
            }
            if (ramp.done(elapsed)) break;
            s.integrate();
        }
        last = cal.heats().size();
        const HeatCapacity c = cal.capacity_between(first, last);
        f << seed << "," << c.per_particle << "," << c.error << "\n";
    }
}

// A ramp as the page runs it, and what its calorimeter shows. The page sets the walls' T from
// the ramp before every step, and takes a point (walls' T, T_kin, the heat the gas kept: every
// entry of the ledger since the ramp began) once per sample, every STEPS_PER_SAMPLE steps
// faster than x1 (about as often at x1), the first where the ramp begins and the last where it
// arrives; its readout is C per particle over the points whose walls' T lie within the span
// the page reads over of the latest one's: the core's calorimeter_span for the ramp's rate, and
// no more than the ramp moves in all (as the page's calorimeter caps it).
constexpr int RAMP_EVERY = statphys::STEPS_PER_SAMPLE;

double readout_span(const TemperatureRamp& ramp) {
    double span = calorimeter_span(ramp.rate);
    if (ramp.to != ramp.from) span = std::min(span, std::abs(ramp.to - ramp.from));
    return span;
}

struct PageRamp {
    Calorimeter cal;
    double span = 0.0;                   // the walls' T the readout reads over
    std::vector<HeatCapacity> readouts;  // what the readout said after each point
    double end_kinetic = 0.0;            // T_kin where the ramp arrived
};

PageRamp page_ramp(System& s, const TemperatureRamp& ramp) {
    PageRamp r;
    r.span = readout_span(ramp);
    const double begin = s.ledger.total();
    const auto point = [&] {
        r.cal.sample(s.temp, mean_kinetic(s), s.ledger.total() - begin, s.n());
        r.readouts.push_back(r.cal.capacity(r.span));
    };
    s.temp = ramp.from;
    // As the page does: the step planned once for the ramp's span, not anew at every step.
    s.plan_temp_span = std::pair{std::min(ramp.from, ramp.to), std::max(ramp.from, ramp.to)};
    point();
    for (long step = 1;; ++step) {
        s.temp = ramp.at(static_cast<double>(step - 1) * s.dt);
        s.integrate();
        if (step % RAMP_EVERY != 0) continue;
        const double elapsed = static_cast<double>(step) * s.dt;
        s.temp = ramp.done(elapsed) ? ramp.to : ramp.at(elapsed);
        point();
        if (ramp.done(elapsed)) break;
    }
    s.plan_temp_span.reset();
    r.end_kinetic = mean_kinetic(s);
    return r;
}

// The readout when the walls' T first reached `at` (crossing it in the ramp's direction).
HeatCapacity readout_at(const PageRamp& r, double at) {
    const auto t = r.cal.wall_temps();
    const bool up = t.back() >= t.front();
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (up ? t[i] >= at : t[i] <= at) return r.readouts[i];
    }
    return {};
}

// The largest value the readout showed once its span was full (the walls at least the span
// from where the ramp began), and the walls' T then.
std::pair<HeatCapacity, double> readout_peak(const PageRamp& r) {
    const auto t = r.cal.wall_temps();
    HeatCapacity best;
    double where = 0.0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (std::abs(t[i] - t.front()) < r.span || !r.readouts[i].valid) continue;
        if (!best.valid || r.readouts[i].per_particle > best.per_particle) {
            best = r.readouts[i];
            where = t[i];
        }
    }
    return {best, where};
}

// The window of the walls' T of the given width whose C per particle is surely largest (the
// largest C less its error: a narrow window of the noisy vapour may read high by chance), and
// the middle of its walls' T.
std::pair<HeatCapacity, double> surest_window(const Calorimeter& cal, double width) {
    HeatCapacity best;
    double where = 0.0;
    const auto t = cal.wall_temps();
    for (std::size_t i = 0; i < t.size(); ++i) {
        std::size_t j = i;
        while (j < t.size() && std::abs(t[j] - t[i]) <= width) ++j;
        if (std::abs(t[j - 1] - t[i]) < 0.9 * width) break;  // the ramp's end: too narrow
        const HeatCapacity c = cal.capacity_between(i, j);
        if (c.valid && (!best.valid || c.per_particle - c.error > best.per_particle - best.error)) {
            best = c;
            where = 0.5 * (t[i] + t[j - 1]);
        }
    }
    return {best, where};
}

// The slow heating and cooling runs of the exercise on heat, as the page shows them.
//  - ramps_ideal.csv: the ideal gas (100 particles, no forces, no contacts, thermal walls),
//    settled at T = 1 for 300 units of time, then ramped to 5 at each of the page's rates, ten
//    gases each: the readout where the ramp arrived (over the span of its rate: the walls' T
//    from 4.5, 3 or 1 to 5), the points it read, and how far the dots of T_kin against Q/N
//    stray from the line of slope 1.
//  - ramps_lj.csv: the Lennard-Jones gas (100 particles, sigma = 15, epsilon = 10, no
//    contacts), held at T = 0.5 for 4000 units of time (a droplet forms and sheds most of its
//    heat), heated to 10 at 0.002 per unit of time and cooled back to 0.5 at the same rate,
//    eight gases: T_kin where each ramp began and ended, the heat per particle kept by its end,
//    the largest readout and the walls' T there, the readout over the walls' T from 1 to
//    1 + its span (heating when the walls reach 1 + span, cooling when they reach 1; at this
//    rate the span is 2.0, so both cover 1 to 3), and the readout where each ramp arrived.
//  - ramps_lj_slow.csv: the same Lennard-Jones gas as a vapour settled at T = 4.5 for 500
//    units of time, cooled to 2.5 at the slowest rate, 0.0002, across its condensation, and an
//    ideal gas ramped alike, eight gases each: the largest readout and the walls' T there, the
//    window of 1.5 of T whose C is surely largest and its middle, and T_kin where it arrived.
void run_ramps() {
    {
        std::ofstream f(g_out / "ramps_ideal.csv");
        f << "rate,seed,C,error,points,line_off\n";
        for (double rate : {0.02, 0.002, 0.0002}) {
            for (std::uint64_t seed = 81; seed < 91; ++seed) {
                System s = make_system("Прямоугольник", 100, 1.0, 0, false, seed);
                s.thermal_walls = true;
                s.thermal_rng.seed(seed + 1);
                for (int i = 0; i < 3000; ++i) s.integrate();
                const PageRamp r = page_ramp(s, {1.0, 5.0, rate});
                const HeatCapacity& c = r.readouts.back();
                // How far the plot's dots lie from the line T_kin = T_kin(0) + Q/N that an
                // energy all kinetic puts them on.
                const auto tk = r.cal.kinetic_temps();
                const auto q = r.cal.heats();
                double line_off = 0.0;
                for (std::size_t i = 0; i < q.size(); ++i)
                    line_off = std::max(line_off, std::abs(tk[i] - tk[0] - q[i]));
                f << rate << "," << seed << "," << (c.valid ? c.per_particle : NAN) << ","
                  << (c.valid ? c.error : NAN) << "," << c.points << "," << line_off << "\n";
            }
        }
    }
    std::ofstream f(g_out / "ramps_lj.csv");
    f << "seed,direction,start_T_kin,end_T_kin,end_Q,peak,peak_error,peak_at,cold,cold_error,"
         "end,end_error\n";
    for (std::uint64_t seed = 71; seed < 79; ++seed) {
        System s = make_system("Прямоугольник", 100, 0.5, 3, false, seed);
        s.params.sigma = 15.0;
        s.params.epsilon = 10.0;
        s.thermal_walls = true;
        s.thermal_rng.seed(seed + 1);
        for (int i = 0; i < 40000; ++i) s.integrate();
        for (const bool up : {true, false}) {
            const double start_kinetic = mean_kinetic(s);
            const PageRamp r = page_ramp(s, up ? TemperatureRamp{0.5, 10.0, 0.002}
                                                : TemperatureRamp{10.0, 0.5, 0.002});
            const auto [peak, at] = readout_peak(r);
            const HeatCapacity cold = readout_at(r, up ? 1.0 + r.span : 1.0);
            f << seed << "," << (up ? "heating" : "cooling") << "," << start_kinetic << ","
              << r.end_kinetic << "," << r.cal.heats().back() << "," << peak.per_particle << ","
              << peak.error << "," << at << "," << cold.per_particle << "," << cold.error << ","
              << r.readouts.back().per_particle << "," << r.readouts.back().error << "\n";
        }
    }
    std::ofstream slow(g_out / "ramps_lj_slow.csv");
    slow << "gas,seed,span,peak,peak_error,peak_at,wide,wide_error,wide_at,end_T_kin\n";
    for (const int potential : {3, 0}) {
        for (std::uint64_t seed = 71; seed < 79; ++seed) {
            System s = make_system("Прямоугольник", 100, 4.5, potential, false, seed);
            s.params.sigma = 15.0;
            s.params.epsilon = 10.0;
            s.thermal_walls = true;
            s.thermal_rng.seed(seed + 1);
            for (int i = 0; i < 5000; ++i) s.integrate();
            const PageRamp r = page_ramp(s, {4.5, 2.5, 0.0002});
            const auto [peak, at] = readout_peak(r);
            const auto [wide, wide_at] = surest_window(r.cal, 1.5);
            slow << (potential == 3 ? "lj" : "ideal") << "," << seed << "," << r.span << ","
                 << peak.per_particle << "," << peak.error << "," << at << ","
                 << wide.per_particle << "," << wide.error << "," << wide_at << ","
                 << r.end_kinetic << "\n";
        }
    }
}

// Temperature as the speed and temperature view follows it: T_kin every 60 steps (the view's
// rhythm when the simulation runs fast) and the speeds of the gas.
//  - thermal: 100 particles without forces and contacts placed at T = 20 in the rectangle,
//    then the walls made thermal at T = 5: T_kin over time, and the speeds once it has
//    settled, with the x of the particles (the walls must not make the gas uneven).
//  - cooling: the default gas (100 particles, T = 5, contacts on, damped walls): T_kin over
//    time and the program's own fit of Haff's law to it, with its standard error.
void run_thermal() {
    constexpr int EVERY = 60;
    {
        System s = make_system("Прямоугольник", 100, 20.0, 0, false, 61);
        s.temp = 5.0;  // the slider moved with the walls thermal: the walls, not a rescale
        s.thermal_walls = true;
        s.thermal_rng.seed(62);
        std::ofstream ts(g_out / "thermal_T.csv");
        ts << "t,T_kin\n" << 0 << "," << kinetic_temperature(*s.vel, s.mass) << "\n";
        FixedHist speeds(0.0, 10.0, 50), x_all(-97.0, 97.0, 36);
        double sum_T = 0, sum_T2 = 0;
        long n_T = 0;
        const long steps = 2000000, settle = 20000;
        for (long step = 1; step <= steps; ++step) {
            s.integrate();
            if (step % EVERY != 0) continue;
            const double T = kinetic_temperature(*s.vel, s.mass);
            if (step <= 12000) ts << step * s.dt << "," << T << "\n";
            if (step > settle) {
                sum_T += T;
                sum_T2 += T * T;
                ++n_T;
                for (int i = 0; i < s.n(); ++i) {
                    speeds.add(s.vel->row(i).norm());
                    x_all.add((*s.pos)(i, 0));
                }
            }
        }
        speeds.write("thermal_speeds.csv");
        x_all.write("thermal_x.csv");
        std::ofstream m(g_out / "thermal_mean.csv");
        const double mean = sum_T / static_cast<double>(n_T);
        m << "mean_T_kin,points,sd_T_kin\n"
          << mean << "," << n_T << ","
          << std::sqrt(sum_T2 / static_cast<double>(n_T) - mean * mean) << "\n";
    }
    {
        // With contacts the thermal walls drive a steady state below the wall's T.
        System s = make_system("Прямоугольник", 100, 5.0, 0, true, 63);
        s.thermal_walls = true;
        s.thermal_rng.seed(64);
        double sum_T = 0;
        long n_T = 0;
        for (long step = 1; step <= 100000; ++step) {
            s.integrate();
            if (step > 20000 && step % EVERY == 0) {
                sum_T += kinetic_temperature(*s.vel, s.mass);
                ++n_T;
            }
        }
        std::ofstream m(g_out / "thermal_contacts_mean.csv");
        m << "mean_T_kin,points\n" << sum_T / static_cast<double>(n_T) << "," << n_T << "\n";
    }
    {
        System s = make_system("Прямоугольник", 100, 5.0, 0, true, 65);
        std::vector<double> t{0.0}, T{kinetic_temperature(*s.vel, s.mass)};
        for (long step = 1; step <= 300 * EVERY; ++step) {
            s.integrate();
            if (step % EVERY == 0) {
                t.push_back(step * s.dt);
                T.push_back(kinetic_temperature(*s.vel, s.mass));
            }
        }
        std::ofstream ts(g_out / "cooling_T.csv");
        ts << "t,T_kin\n";
        for (std::size_t k = 0; k < t.size(); ++k) ts << t[k] << "," << T[k] << "\n";
        const HaffFit fit = fit_haff(t, T);
        std::ofstream f(g_out / "cooling_fit.csv");
        f << "fitted,t0,T0,tau,tau_error\n"
          << (fit.fitted() ? 1 : 0) << "," << fit.t0 << "," << fit.T0 << "," << fit.tau << ","
          << fit.tau_error << "\n";
    }
    run_cooling_share();
    run_cooling_seeds();
}

// The ideal-gas lines of the page and their readouts, computed as the page computes them with
// the lines on: the laws of the vessel shrunk by the contact radius (ideal_gas_laws), the
// page's binning of its bounded buffers over the law's whole support as well, the law's bin
// masses, and the readout: the TV, its noise level measured between the store's snapshots
// (snapshot_agreement) and the verdict (judge). Beside it the level that counting the values as
// independent would promise, to show how far off that is.
//  - rect: an ideal gas in the rectangle: 100 particles at T = 5 without forces and contacts,
//    the walls thermal at T = 5 (so that the gas neither slows down nor gathers anywhere);
//  - circle: the same gas in the circle with the damped walls (the damped circular billiard).
// Both run 62 000 steps (17 minutes of the page's clock at x1).
// At each mark the readouts of x and of the distances are written; at the last mark also the
// histograms with the law's mass in every bin.
void run_reference() {
    std::ofstream agr(g_out / "reference_agreement.csv");
    agr.precision(10);
    agr << "case,value,step,snapshots,n,batches,tv,noise,noise_values,levels,verdict,law_total\n";
    struct Case {
        std::string tag;
        const char* vessel;
        bool contacts;
        bool thermal;
        std::uint64_t seed;
        std::vector<long> marks;  // steps after the start
    };
    const std::vector<long> marks{620, 1240, 3100, 6200, 12400, 31000, 62000};
    const std::array<Case, 2> cases{{{"rect", "Прямоугольник", false, true, 71, marks},
                                     {"circle", "Круг", false, false, 72, marks}}};
    const auto verdict_name = [](Verdict v) {
        switch (v) {
            case Verdict::TooFewSnapshots: return "too_few";
            case Verdict::Consistent: return "consistent";
            case Verdict::Differs: return "differs";
        }
        return "?";
    };
    for (const Case& c : cases) {
        System s = make_system(c.vessel, 100, 5.0, 0, c.contacts, c.seed);
        s.thermal_walls = c.thermal;
        s.thermal_rng.seed(c.seed + 1);
        const IdealGasLaws laws = ideal_gas_laws(s.vessel, s.radius);
        if (!laws.ok()) {
            std::cerr << "reference: no laws for " << c.tag << ": " << no_law_text(laws.reason)
                      << "\n";
            std::exit(1);
        }
        HistogramStores st;
        std::mt19937_64 rng(c.seed + 100);
        sample_mode0(st, s, rng);  // the first tick after a rebuild refreshes at once
        for (long step = 1; step <= c.marks.back(); ++step) {
            s.integrate();
            if (step % STEPS_PER_SAMPLE == 0) sample_mode0(st, s, rng);
            if (std::find(c.marks.begin(), c.marks.end(), step) == c.marks.end()) continue;
            const bool last = step == c.marks.back();
            for (const auto& [value, key, store] :
                 {std::tuple{"x", "x", &st.accumulated_x},
                  std::tuple{"r", "distances", &st.accumulated_distances}}) {
                const std::vector<double> vs = to_vector(store->values());
                const BinnedLaw& law = *laws.by_key(key);
                const DensityHistogram h =
                    density_histogram(vs, BINS, std::pair{law.lo(), law.hi()});
                const auto a = snapshot_agreement(vs, store->snapshot_sizes(), law, h);
                const auto by_values = agreement(h, vs.size(), law);
                if (!a || !by_values) {
                    std::cerr << "reference: no agreement for " << c.tag << " " << value << "\n";
                    std::exit(1);
                }
                const Judgement j = judge(*a);
                agr << c.tag << "," << value << "," << step << "," << a->snapshots << ","
                    << a->values << "," << a->batches << "," << a->agreement.tv << ","
                    << a->agreement.noise_level << "," << by_values->noise_level << ","
                    << j.levels << "," << verdict_name(j.verdict) << "," << law.total() << "\n";
                if (!last) continue;
                const std::vector<double> q = bin_masses(law, h);
                std::ofstream f(g_out / ("reference_" + c.tag + "_" + value + ".csv"));
                f.precision(12);
                f << "# n=" << vs.size() << " bins=" << h.heights.size() << "\n";
                f << "lo,hi,height,count,law_mass\n";
                for (std::size_t k = 0; k < h.heights.size(); ++k) {
                    const double a0 = h.lo + static_cast<double>(k) * h.width;
                    const double count =
                        h.heights[k] * static_cast<double>(vs.size()) * h.width;
                    f << a0 << "," << a0 + h.width << "," << h.heights[k] << ","
                      << std::llround(count) << "," << q[k] << "\n";
                }
            }
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: theory_data OUTDIR [PART...]\n";
        return 2;
    }
    g_out = argv[1];
    fs::create_directories(g_out);
    // Every part by default; naming parts reruns only those (one figure's data, say).
    const std::vector<std::pair<std::string, void (*)()>> parts{
        {"forces", run_forces},
        {"energy", run_energy_checks},
        {"single", run_single_rect},
        {"seeding", run_seeding},
        {"speeds", run_speeds},
        {"uniform",
         [] {
             run_uniform(false);
             run_uniform(true);
         }},
        {"ideal",
         [] {
             run_ideal_rect(false);
             run_ideal_rect(true);
         }},
        {"interactions", run_interactions},
        {"billiard",
         [] {
             run_billiard(false);
             run_billiard(true);
         }},
        {"thermal", run_thermal},
        {"condense", run_condense},
        {"calorimeter", run_calorimeter},
        {"ramps", run_ramps},
        {"reference", run_reference},
    };
    const std::vector<std::string> wanted(argv + 2, argv + argc);
    for (const std::string& w : wanted) {
        if (std::none_of(parts.begin(), parts.end(), [&](const auto& p) { return p.first == w; })) {
            std::cerr << "theory_data: no part named " << w << "\n";
            return 2;
        }
    }
    for (const auto& [name, run] : parts) {
        if (!wanted.empty() && std::find(wanted.begin(), wanted.end(), name) == wanted.end())
            continue;
        run();
        std::cout << name << " done" << std::endl;
    }
    return 0;
}
