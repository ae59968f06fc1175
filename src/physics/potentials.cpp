#include "physics/potentials.h"

namespace statphys {

const std::array<std::pair<std::string_view, int>, 15> kind_mapping{{
    {"Нет", 0},
    {"None", 0},
    {"无", 0},
    {"Отталкивание", 1},
    {"Repulsion", 1},
    {"排斥", 1},
    {"Притяжение", 2},
    {"Attraction", 2},
    {"吸引", 2},
    {"Леннард-Джонс", 3},
    {"Lennard-Jones", 3},
    {"伦纳德-琼斯", 3},
    {"Морзе", 4},
    {"Morse", 4},
    {"莫尔斯", 4},
}};

int potential_code(std::string_view kind) {
    for (const auto& [name, code] : kind_mapping) {
        if (name == kind) return code;
    }
    return 0;
}

}  // namespace statphys
