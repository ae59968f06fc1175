// Long runs at the corners of the settings' ranges: nothing may blow up, and every vessel must
// hold every particle after every step.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "physics/particle_system.h"
#include "test_support.h"

using namespace statphys;
using statphys::test::vessel_of;

namespace {

struct Interaction {
    const char* kind;
    double epsilon = 10.0, sigma = 15.0, De = 20.0, a = 0.5, r0 = 2.5;
};

struct Corner {
    const char* vessel;
    Interaction interaction;
    double mass;
    double temp;
    bool contacts;
};

// Each interaction at both ends of each of its parameters' ranges (ε 0–100, σ 1–30, De 0–100,
// a 0.01–5, r0 1–20), in every vessel; mass (0.001, 10), temperature (0.1, 50) and contacts
// rotate through their eight combinations, shifted per vessel, so every vessel meets every
// combination and every interaction meets several.
std::vector<Corner> corners() {
    std::vector<Interaction> interactions = {{"None"}, {"Repulsion"}, {"Attraction"}};
    for (double eps : {0.0, 100.0}) {
        for (double sigma : {1.0, 30.0}) {
            Interaction lj{"Lennard-Jones"};
            lj.epsilon = eps;
            lj.sigma = sigma;
            interactions.push_back(lj);
        }
    }
    for (double De : {0.0, 100.0}) {
        for (double a : {0.01, 5.0}) {
            for (double r0 : {1.0, 20.0}) {
                Interaction morse{"Morse"};
                morse.De = De;
                morse.a = a;
                morse.r0 = r0;
                interactions.push_back(morse);
            }
        }
    }
    std::vector<Corner> out;
    const char* vessels[] = {"rect", "circle", "poly"};
    for (int v = 0; v < 3; ++v) {
        for (std::size_t k = 0; k < interactions.size(); ++k) {
            const std::size_t combo = (k + 3 * v) % 8;
            out.push_back({vessels[v], interactions[k], (combo & 1) ? 10.0 : 0.001,
                           (combo & 2) ? 50.0 : 0.1, (combo & 4) != 0});
        }
    }
    return out;
}

std::string corner_name(const testing::TestParamInfo<Corner>& info) {
    const Corner& c = info.param;
    std::string name = std::to_string(info.index) + "_" + c.vessel + "_" + c.interaction.kind;
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

class Stability : public testing::TestWithParam<Corner> {};

// The corners of the ranges cut a step into up to MAX_SUBSTEPS parts, which makes twenty
// thousand steps a minute's work in the sanitizers' build; there a tenth of the run looks for
// memory and arithmetic faults, and the long run is the optimised build's.
#if defined(__SANITIZE_ADDRESS__)
constexpr int STEPS = 2000;
#else
constexpr int STEPS = 20000;
#endif

TEST_P(Stability, TwentyThousandStepsStayFiniteAndContained) {
    const Corner& c = GetParam();
    System s;
    s.vessel = vessel_of(c.vessel);
    s.N = 100;
    s.mass = c.mass;
    s.temp = c.temp;
    s.enable_collisions = c.contacts;
    s.params.kind = c.interaction.kind;
    s.params.epsilon = c.interaction.epsilon;
    s.params.sigma = c.interaction.sigma;
    s.params.De = c.interaction.De;
    s.params.a = c.interaction.a;
    s.params.r0 = c.interaction.r0;
    std::mt19937_64 rng(2024);
    s.seed(&rng);

    const bool rect = is_rect_kind(s.vessel.kind);
    const bool circle = is_circle_kind(s.vessel.kind);
    const auto [xmin, ymin, xmax, ymax] = s.vessel.rect;
    const auto [cx, cy, R] = s.vessel.circle;
    for (int step = 1; step <= STEPS; ++step) {
        s.integrate();
        if (!s.pos->allFinite() || !s.vel->allFinite()) {
            FAIL() << "non-finite state after step " << step;
        }
        for (Eigen::Index i = 0; i < s.pos->rows(); ++i) {
            const double x = (*s.pos)(i, 0), y = (*s.pos)(i, 1);
            if (rect && !(xmin <= x && x <= xmax && ymin <= y && y <= ymax)) {
                FAIL() << "particle " << i << " left the rectangle at step " << step << ": (" << x
                       << ", " << y << ")";
            }
            if (circle && !(std::hypot(x - cx, y - cy) <= R * (1 + 1e-12))) {
                FAIL() << "particle " << i << " left the circle at step " << step << ": (" << x
                       << ", " << y << ")";
            }
            if (!rect && !circle && !s.vessel.contains(x, y)) {
                FAIL() << "particle " << i << " left the polygon at step " << step << ": (" << x
                       << ", " << y << ")";
            }
        }
    }
    EXPECT_EQ(s.step, STEPS);
}

INSTANTIATE_TEST_SUITE_P(Corners, Stability, testing::ValuesIn(corners()), corner_name);

}  // namespace
