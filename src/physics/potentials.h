// The selected pair interaction and its parameters. A force magnitude f(r) > 0 pushes a pair
// apart; f(r) < 0 pulls it together.
//   1 repulsion      f =  k / r²                     (cut at rcut_lr)
//   2 attraction     f = -k / r²                     (cut at rcut_lr)
//   3 Lennard-Jones  f = 24 ε (2 (σ/r)¹² − (σ/r)⁶) / r  (cut at 3σ)
//   4 Morse          f = −2 De a e (1 − e), e = exp(−a (r − r0))  (cut at r0 + 5/a)
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

namespace statphys {

struct PotentialParams {
    std::string kind = "Нет";  // displayed name of the interaction, in any language
    double k = 100.0;
    double epsilon = 10.0;
    double sigma = 15.0;
    double De = 20.0;
    double a = 0.5;
    double r0 = 2.5;
    double rcut_lr = 80.0;

    bool operator==(const PotentialParams&) const = default;
};

// The fifteen displayed names (five interactions in three languages) and their codes 0–4.
extern const std::array<std::pair<std::string_view, int>, 15> kind_mapping;

// The code of a displayed name; any text outside the table gives 0 (no interaction).
int potential_code(std::string_view kind);

// The distance below which a pair's energy exceeds that of a far-apart pair by more than the
// thermal energy `temp`: the edge of the repulsive core, about σ for Lennard-Jones. Zero for
// interactions without such a core (none, the inverse squares) and for a vanishing well.
//   Lennard-Jones  4ε(s¹² − s⁶) = T          →  s⁶ = (1 + √(1 + T/ε)) / 2,  r = σ / s
//   Morse          De((1 − e)² − 1) = T      →  e = 1 + √(1 + T/De),  r = r0 − ln(e) / a
double thermal_core_distance(const PotentialParams& params, double temp);

}  // namespace statphys
