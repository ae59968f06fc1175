// The ready lessons: setups shipped with the program under lessons/ in the resource root, each
// with a name and a one-line goal in every language.
#pragma once

#include <QString>
#include <array>

namespace statphys {

struct Lesson {
    const char* file;  // under lessons/ of the resource root
    const char* key;   // its texts are lesson.<key>.name and lesson.<key>.goal
};

inline constexpr std::array<Lesson, 6> LESSONS{{
    {"ideal_gas.statphys.json", "ideal_gas"},
    {"thermal_walls_maxwell.statphys.json", "maxwell"},
    {"granular_cooling_haff.statphys.json", "haff"},
    {"lennard_jones_condensation.statphys.json", "condensation"},
    {"pressure_ideal_gas.statphys.json", "pressure"},
    {"drawn_vessel.statphys.json", "drawn_vessel"},
}};

// The lesson's file in the resource root.
QString lesson_path(const Lesson& lesson);

}  // namespace statphys
