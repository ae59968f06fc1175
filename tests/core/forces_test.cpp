/*
 * Checks the pair forces against closed formulas, against a plain double loop and against
 * themselves on different instruction sets. Positions go in as an N×2 array, and most checks reach
 * the kernel through forces(), which pair_force() narrows to one signed number for two particles
 * on the x axis. A few tests go through System instead, where the potential is chosen by name and
 * turned into a code. lj() and morse() supply the expected values both for the table of single
 * distances and for the reference loop. The last test changes the process-wide cap on the packed
 * path and has to put it back.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "physics/particle_system.h"
#include "physics/potentials.h"
#include "test_support.h"
#include "utils/kernels.h"
#include "utils/packed_math.h"

using namespace statphys;
using statphys::test::rows;

namespace {

// Names are matched exactly. A different case, a space for the hyphen, a trailing space or an
// extra sign all fall to 0, the same code as no interaction, so a misspelt name gives zero forces
// and no error.
TEST(KindMapping, FifteenNamesInThreeLanguages) {
    const std::pair<const char*, int> names[] = {
        {"Нет", 0},           {"None", 0},          {"无", 0},
        {"Отталкивание", 1},  {"Repulsion", 1},     {"排斥", 1},
        {"Притяжение", 2},    {"Attraction", 2},    {"吸引", 2},
        {"Леннард-Джонс", 3}, {"Lennard-Jones", 3}, {"伦纳德-琼斯", 3},
        {"Морзе", 4},         {"Morse", 4},         {"莫尔斯", 4},
    };
    // The count catches a name added to the map but not to the table above, which the loop alone
    // would miss.
    EXPECT_EQ(kind_mapping.size(), 15u);
    for (const auto& [name, code] : names) EXPECT_EQ(potential_code(name), code) << name;
    for (const char* other : {"", "morse", "Lennard Jones", "Morse ", "Отталкивание!"}) {
        EXPECT_EQ(potential_code(other), 0) << other;
    }
}

PotentialParams defaults() {
    return PotentialParams{};
}

// Spreads the parameters into the kernel's positional arguments. Their order has to follow the
// kernel's signature, since two swapped numbers would still compile.
ParticleArray forces(const ParticleArray& pos, int kind, const PotentialParams& p = defaults(),
                     double mass = 1.0) {
    return compute_forces_kernel(pos, kind, p.k, p.epsilon, p.sigma, p.De, p.a, p.r0, p.rcut_lr,
                                 mass);
}

// Force on particle 1 along +x when particle 0 sits at the origin and particle 1 at (r, 0);
// positive means pushed apart.
double pair_force(int kind, double r, const PotentialParams& p = defaults()) {
    const ParticleArray F = forces(rows({{0.0, 0.0}, {r, 0.0}}), kind, p);
    // These comparisons are exact: both ends must get the same magnitude to the last bit, and with
    // dy = 0 nothing may leak into y. Past the cutoff they still hold, because -0.0 equals 0.0.
    EXPECT_EQ(F(0, 0), -F(1, 0));
    EXPECT_EQ(F(0, 1), 0.0);
    EXPECT_EQ(F(1, 1), 0.0);
    return F(1, 0);
}

TEST(Forces, EmptyAndSingleSystems) {
    for (int kind = 0; kind <= 4; ++kind) {
        // No particles must give an array of no rows rather than a failure, for kind 0 as well as
        // for the four potentials.
        EXPECT_EQ(forces(ParticleArray(0, 2), kind).rows(), 0);
        const ParticleArray one = forces(rows({{3.0, 4.0}}), kind);
        ASSERT_EQ(one.rows(), 1);
        EXPECT_EQ(one(0, 0), 0.0);
        EXPECT_EQ(one(0, 1), 0.0);
    }
}

TEST(Forces, NoInteractionAndUnknownCodesGiveZeros) {
    const ParticleArray pos = rows({{0, 0}, {1, 0}, {0, 1}, {40, 40}});
    // Codes on both sides of the valid range 0 to 4 behave as 0 does. The zero tolerance in isZero
    // demands true zeros, not small numbers.
    for (int kind : {0, -1, 5, 99}) {
        EXPECT_TRUE(forces(pos, kind).isZero(0.0)) << kind;
    }
    // The same rule by way of the name: a word that is no potential, or an empty one, ends at code
    // 0.
    System s;
    s.pos = pos;
    for (const char* name : {"Нет", "None", "无", "Rectangle", ""}) {
        s.params.kind = name;
        EXPECT_TRUE(s.compute_forces().isZero(0.0)) << name;
    }
}

struct MagnitudeCase {
    const char* what;
    int kind;
    PotentialParams params;
    double r;
    double expected;  // force on the second particle along the line of centres
};

// Takes a pointer to the field, so that a case in the table can change one parameter of the
// defaults within a single expression.
PotentialParams with(double PotentialParams::*field, double value) {
    PotentialParams p;
    p.*field = value;
    return p;
}

// At r = 2 the exponent is 5·(20 − 2) = 90, and the force grows as its square, about 200·e^180 ≈
// 3e80. That is still far inside the range of a double, so the kernel's exponential has to stay
// accurate there.
PotentialParams stiff_deep_morse() {
    PotentialParams p;
    p.a = 5.0;
    p.r0 = 20.0;
    return p;
}

// The small a stretches the cutoff r0 + 5/a to 2.5 + 500 = 502.5, which leaves a pair 300 apart
// inside it.
PotentialParams soft_morse() {
    PotentialParams p;
    p.a = 0.01;
    return p;
}

class PairMagnitude : public testing::TestWithParam<MagnitudeCase> {};

TEST_P(PairMagnitude, FollowsTheFormula) {
    const MagnitudeCase& c = GetParam();
    const double f = pair_force(c.kind, c.r, c.params);
    // The tolerance is relative for forces above 1 and absolute below, so neither the 3e80 case
    // nor the zeros past a cutoff need one of their own.
    EXPECT_NEAR(f, c.expected, 1e-12 * std::max(1.0, std::abs(c.expected))) << c.what;
}

// Positive pushes apart. Both powers are even, so a negative sigma gives the same force as its
// absolute value.
double lj(double eps, double sigma, double r) {
    const double s = sigma / r;
    return 24 * eps * (2 * std::pow(s, 12) - std::pow(s, 6)) / r;
}
// The sign comes from 1 − e: inside r0 the exponential exceeds 1 and the force is positive. With
// De = 20, a = 0.5, r0 = 2.5 and r = 2, e ≈ 1.284 and the force is −20·1.284·(−0.284) ≈ 7.29.
double morse(double De, double a, double r0, double r) {
    const double e = std::exp(-a * (r - r0));
    return -2 * De * a * e * (1 - e);
}

// Cutoffs are tested in pairs, at the distance and just past it, because a pair exactly at the
// cutoff still acts. With the defaults they are 80 for repulsion and attraction, 3·15 = 45 for
// Lennard-Jones and 2.5 + 5/0.5 = 12.5 for Morse. Below rmin the magnitude is taken at rmin while
// the direction is d/rmin, shorter than a unit vector: 0.0005 apart with rmin 0.001 halves the
// force.
INSTANTIATE_TEST_SUITE_P(
    Forces, PairMagnitude,
    testing::Values(
        MagnitudeCase{"repulsion k=100 at 10", 1, defaults(), 10.0, 1.0},
        MagnitudeCase{"attraction k=100 at 10", 2, defaults(), 10.0, -1.0},
        MagnitudeCase{"repulsion exactly at the cutoff", 1, defaults(), 80.0, 100.0 / 6400.0},
        MagnitudeCase{"repulsion just past the cutoff", 1, defaults(), 80.000001, 0.0},
        MagnitudeCase{"own cutoff distance", 2, with(&PotentialParams::rcut_lr, 20.0), 20.5, 0.0},
        MagnitudeCase{"Lennard-Jones repels close", 3, defaults(), 12.0, lj(10, 15, 12)},
        MagnitudeCase{"Lennard-Jones attracts far", 3, defaults(), 30.0, lj(10, 15, 30)},
        MagnitudeCase{"Lennard-Jones at 3σ still acts", 3, defaults(), 45.0, lj(10, 15, 45)},
        MagnitudeCase{"Lennard-Jones past 3σ", 3, defaults(), 45.0001, 0.0},
        MagnitudeCase{"Morse inside r0 repels", 4, defaults(), 2.0, morse(20, 0.5, 2.5, 2.0)},
        MagnitudeCase{"Morse beyond r0 attracts", 4, defaults(), 6.0, morse(20, 0.5, 2.5, 6.0)},
        MagnitudeCase{"Morse at r0 + 5/a still acts", 4, defaults(), 12.5,
                      morse(20, 0.5, 2.5, 12.5)},
        MagnitudeCase{"Morse past r0 + 5/a", 4, defaults(), 12.5001, 0.0},
        MagnitudeCase{"Morse with a large exponent", 4, stiff_deep_morse(), 2.0,
                      morse(20, 5.0, 20.0, 2.0)},
        MagnitudeCase{"Morse far out on a soft well", 4, soft_morse(), 300.0,
                      morse(20, 0.01, 2.5, 300.0)},
        // rmin = max(0.1σ, 0.001) = 1.5 applies to Morse too: evaluated at 1.5, along d/1.5.
        MagnitudeCase{"Morse below rmin", 4, defaults(), 1.0, morse(20, 0.5, 2.5, 1.5) / 1.5},
        // σ = 1: rmin 0.1; 0.01 apart gives k/0.1² along a vector of length 0.1.
        MagnitudeCase{"repulsion below rmin", 1, with(&PotentialParams::sigma, 1.0), 0.01,
                      10000.0 * 0.1},
        // σ ≤ 0: no cutoff, rmin 0.001; far pairs still feel the tail.
        MagnitudeCase{"Lennard-Jones with negative σ has no cutoff", 3,
                      with(&PotentialParams::sigma, -1.0), 100.0, lj(10, -1, 100)},
        MagnitudeCase{"Lennard-Jones with negative σ: rmin 0.001", 3,
                      with(&PotentialParams::sigma, -1.0), 0.0005, lj(10, -1, 0.001) / 2}),
    test::NamedByWhat{});

// Looks at both sides of each zero, since a force with its sign reversed would still vanish at the
// equilibrium itself.
TEST(Forces, SignsAroundTheEquilibria) {
    // Morse: zero at r0, apart inside, together beyond.
    EXPECT_NEAR(pair_force(4, 2.5), 0.0, 1e-15);
    EXPECT_GT(pair_force(4, 2.4), 0.0);
    EXPECT_LT(pair_force(4, 2.6), 0.0);
    // Lennard-Jones: zero at 2^(1/6)σ.
    const double r_eq = std::pow(2.0, 1.0 / 6.0) * 15.0;
    // The rounded 2^(1/6) is not the exact root, so a small remainder is allowed here.
    EXPECT_NEAR(pair_force(3, r_eq), 0.0, 1e-12);
    EXPECT_GT(pair_force(3, r_eq * 0.99), 0.0);
    EXPECT_LT(pair_force(3, r_eq * 1.01), 0.0);
}

TEST(Forces, CoincidentParticlesExertNothing) {
    for (int kind = 1; kind <= 4; ++kind) {
        // For the coincident pair the distance is floored, so the magnitude stays finite, and the
        // zero difference vector then makes the force zero instead of NaN.
        const ParticleArray F = forces(rows({{5.0, 5.0}, {5.0, 5.0}, {50.0, 5.0}}), kind);
        // Exact equality is fair here: the two equal contributions only double a number, which
        // does not round.
        EXPECT_EQ(F(0, 0) + F(1, 0), -F(2, 0)) << kind;
        EXPECT_EQ(F(0, 0), F(1, 0)) << kind;  // each feels only particle 2
    }
}

TEST(Forces, MassHasNoEffect) {
    const ParticleArray pos = rows({{0, 0}, {7, 1}, {-3, 9}});
    for (int kind = 1; kind <= 4; ++kind) {
        // Compared bit for bit, so the mass may not enter even as a factor that is divided out
        // again, which could change the rounding.
        EXPECT_EQ(forces(pos, kind, defaults(), 1.0), forces(pos, kind, defaults(), 1000.0));
    }
}

TEST(Forces, MorseNamesInEveryLanguageAgree) {
    System s;
    std::mt19937_64 rng(5);
    s.N = 30;
    s.seed(&rng);
    s.params.kind = "Morse";
    // The cutoff becomes 2.5 + 5/0.05 = 102.5 instead of 12.5.
    s.params.a = 0.05;  // long reach, so many pairs act
    const ParticleArray expected = s.compute_forces();
    // Without this guard, names that all fell to code 0 would agree on zeros and the test would
    // prove nothing.
    EXPECT_FALSE(expected.isZero(0.0));
    for (const char* name : {"Морзе", "莫尔斯"}) {
        s.params.kind = name;
        EXPECT_EQ(s.compute_forces(), expected) << name;
    }
}

TEST(Forces, SystemWithoutPositionsHasNoForces) {
    System s;
    s.params.kind = "Repulsion";
    const ParticleArray F = s.compute_forces();
    EXPECT_EQ(F.rows(), 0);
    // An empty result keeps its two columns, so code that takes a column of it still works.
    EXPECT_EQ(F.cols(), 2);
}

// The straightforward pair loop, with the force's divisions as written, and the sum of the
// absolute contributions to each entry (the scale of its rounding).
struct Reference {
    ParticleArray F;
    // Large contributions can cancel to a small sum, while the rounding error follows their size:
    // 1000 and −999.999 leave 0.001, but with the error of numbers near 1000. The tolerance is
    // therefore taken from here and not from F.
    ParticleArray scale;
};

// Visits each pair once, i < j, and gives the two ends opposite shares.
Reference reference_forces(const ParticleArray& pos, int kind, const PotentialParams& p) {
    const Eigen::Index n = pos.rows();
    Reference ref{ParticleArray::Zero(n, 2), ParticleArray::Zero(n, 2)};
    const double rcut = kind == 3 ? 3 * p.sigma : kind == 4 ? p.r0 + 5 / p.a : p.rcut_lr;
    // A cutoff of zero or less means none at all; 1e20 as a squared distance stands for 1e10,
    // beyond the positions used here.
    const double rcut2 = rcut > 0 ? rcut * rcut : 1e20;
    const double rmin = std::max(0.1 * p.sigma, 0.001);
    for (Eigen::Index i = 0; i < n; ++i) {
        for (Eigen::Index j = i + 1; j < n; ++j) {
            const double dx = pos(j, 0) - pos(i, 0), dy = pos(j, 1) - pos(i, 1);
            double r2 = dx * dx + dy * dy;
            // Strictly greater, so a pair exactly at the cutoff is kept, as the table of
            // magnitudes expects.
            if (r2 > rcut2) continue;
            r2 = std::max(r2, 1e-14);
            const double r = std::max(std::sqrt(r2), rmin);
            double f = 0;
            if (kind == 1) f = p.k / (r * r);
            if (kind == 2) f = -p.k / (r * r);
            if (kind == 3) f = lj(p.epsilon, p.sigma, r);
            if (kind == 4) f = morse(p.De, p.a, p.r0, r);
            // Divides by the floored r and not by the true distance. With rmin = 0.4 and dx = 1e-9
            // the factor is 2.5e-9, so the force fades to zero as two particles meet.
            const double fx = f * (dx / r), fy = f * (dy / r);
            ref.F(i, 0) -= fx;
            ref.F(i, 1) -= fy;
            ref.F(j, 0) += fx;
            ref.F(j, 1) += fy;
            for (Eigen::Index row : {i, j}) {
                ref.scale(row, 0) += std::abs(fx);
                ref.scale(row, 1) += std::abs(fy);
            }
        }
    }
    return ref;
}

// Needs at least four points, because rows 0 to 3 are used for the close pairs.
ParticleArray scattered(int n, double half_width, std::uint64_t seed) {
    ParticleArray pos = statphys::test::uniform_points(n, half_width, seed);
    // A few exact coincidences and near-coincidences, below rmin and below 1e-7.
    pos.row(1) = pos.row(0);
    pos(3, 0) = pos(2, 0) + 1e-9;
    pos(3, 1) = pos(2, 1);
    return pos;
}

struct ReferenceCase {
    const char* what;
    int n;
    double half_width;
};

class AgainstReference : public testing::TestWithParam<ReferenceCase> {};

// Every kind, sizes on either side of the wide-vector limit and of odd lengths, against the
// plain loop: equal up to the rounding of each entry's own sum.
TEST_P(AgainstReference, EqualsThePlainPairLoop) {
    const ReferenceCase& c = GetParam();
    const ParticleArray pos = scattered(c.n, c.half_width, 41 + c.n);
    // Sigma 4 gives Lennard-Jones a cutoff of 12 and rmin 0.4, and Morse reaches 6 + 5/0.2 = 31.
    PotentialParams p;
    p.sigma = 4.0;
    p.a = 0.2;
    p.r0 = 6.0;
    for (int kind = 1; kind <= 4; ++kind) {
        const Reference ref = reference_forces(pos, kind, p);
        const ParticleArray F = forces(pos, kind, p);
        ASSERT_EQ(F.rows(), c.n);
        for (Eigen::Index i = 0; i < F.rows(); ++i) {
            for (int col = 0; col < 2; ++col) {
                // The last term keeps the bound above zero for an entry whose partners are all
                // past the cutoff.
                ASSERT_NEAR(F(i, col), ref.F(i, col), 1e-12 * ref.scale(i, col) + 1e-300)
                    << c.what << " kind " << kind << " row " << i;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Forces, AgainstReference,
                         testing::Values(ReferenceCase{"N = 5", 5, 10.0},
                                         ReferenceCase{"N = 100", 100, 94.0},
                                         ReferenceCase{"N = 101, crowded", 101, 20.0},
                                         ReferenceCase{"N = 1030", 1030, 94.0}),
                         test::NamedByWhat{});

TEST(Forces, SumToZeroAndPairsAreEqualAndOpposite) {
    const ParticleArray pos = scattered(100, 60.0, 7);
    PotentialParams p;
    p.a = 0.05;
    for (int kind = 1; kind <= 4; ++kind) {
        const ParticleArray F = forces(pos, kind, p);
        const double largest = F.cwiseAbs().maxCoeff();
        // Zero forces would satisfy all the checks below, so some pair has to act.
        ASSERT_GT(largest, 0.0);
        EXPECT_NEAR(F.col(0).sum(), 0.0, 1e-11 * largest * pos.rows()) << kind;
        EXPECT_NEAR(F.col(1).sum(), 0.0, 1e-11 * largest * pos.rows()) << kind;
        // Any two particles alone: exactly opposite forces along the line of centres.
        for (auto [i, j] : {std::pair{0, 5}, std::pair{10, 99}, std::pair{42, 43}}) {
            ParticleArray two(2, 2);
            two.row(0) = pos.row(i);
            two.row(1) = pos.row(j);
            const ParticleArray G = forces(two, kind, p);
            EXPECT_EQ(G(0, 0), -G(1, 0));
            EXPECT_EQ(G(0, 1), -G(1, 1));
            // The cross product of the force and the line of centres, zero when they are parallel.
            // Its tolerance grows with the force, as the rounding of the two products does.
            const double cross =
                G(1, 0) * (two(1, 1) - two(0, 1)) - G(1, 1) * (two(1, 0) - two(0, 0));
            EXPECT_NEAR(cross, 0.0, 1e-9 * (std::abs(G(1, 0)) + std::abs(G(1, 1))) * 200);
        }
    }
}

// The routines pick the one-value loops or the packed loops on the best instruction set the
// processor has (one, two, four or eight lanes); all of them must give the same bits, so a run
// does not depend on the machine it runs on. Every size up to past two vectors of eight
// exercises each way a row can end (a group of four, a few pairs left, none), for both ways of
// summing a row.
TEST(Forces, EveryVectorWidthGivesTheSameBits) {
    // The cap outlives this test, and a failed ASSERT leaves the function at once. A destructor
    // runs on that way out too, so later tests do not stay on a narrower path.
    struct RestoreBest {
        ~RestoreBest() { cap_packed_path(packed_targets().front()); }
    } restore;
    PotentialParams mixed;  // cutoffs that leave near and far partners in every row
    mixed.sigma = 4.0;
    mixed.a = 0.2;
    mixed.r0 = 6.0;
    mixed.rcut_lr = 30.0;
    std::vector<int> sizes;
    for (int n = 2; n <= 26; ++n) sizes.push_back(n);
    sizes.insert(sizes.end(), {37, 100, 257, 1024});
    for (const PotentialParams& p : {defaults(), mixed}) {
        for (int n : sizes) {
            for (double half_width : {20.0, 94.0}) {
                // scattered() writes to rows 1 and 3, so two or three particles are placed without
                // its close pairs.
                const ParticleArray pos =
                    n >= 4 ? scattered(n, half_width, 1000 + n)
                           : statphys::test::uniform_points(n, half_width, 1000 + n);
                for (int kind = 1; kind <= 4; ++kind) {
                    // The cap has to be set before the call it is meant for. The plain result is
                    // computed once per kind and serves as the standard for each target below.
                    cap_packed_path(ONE_VALUE_PATH);
                    const ParticleArray plain = forces(pos, kind, p);
                    for (PackedPath target : packed_targets()) {
                        cap_packed_path(target);
                        const ParticleArray packed = forces(pos, kind, p);
                        for (Eigen::Index i = 0; i < n; ++i) {
                            for (int col = 0; col < 2; ++col) {
                                ASSERT_EQ(packed(i, col), plain(i, col))
                                    << packed_path_name(target) << " kind " << kind << " n " << n
                                    << " row " << i << " col " << col;
                            }
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
