// Every default of the program, in one place.
#pragma once

#include <array>
#include <string_view>

namespace statphys {

inline constexpr double DEFAULT_RADIUS = 3.0;
inline constexpr double DEFAULT_TEMP = 5.0;
inline constexpr double DEFAULT_DT = 0.1;
inline constexpr double DEFAULT_MASS = 1.0;
inline constexpr int DEFAULT_N = 10;

// (xmin, ymin, xmax, ymax)
inline constexpr std::array<double, 4> VESSEL_RECT_BOUNDS{-100.0, -100.0, 100.0, 100.0};
// (cx, cy, R)
inline constexpr std::array<double, 3> VESSEL_CIRCLE_CENTER_AND_RADIUS{0.0, 0.0, 100.0};
// The triangle that a polygon vessel has until the user draws one.
inline constexpr std::array<std::array<double, 2>, 3> VESSEL_POLYGON_DEFAULT{
    {{-100.0, -100.0}, {100.0, -100.0}, {0.0, 100.0}}};

inline constexpr int MAX_ACCUMULATED_POINTS = 100000;
// Bins of each histogram until the user picks another count.
inline constexpr int DEFAULT_HISTOGRAM_BINS = 36;

inline constexpr std::string_view PARTICLE_COLOR = "#215a93";
inline constexpr std::string_view SELECTED_PARTICLE_COLOR = "#ff4444";

struct HistogramColors {
    std::string_view x;
    std::string_view y;
    std::string_view distance;
};
inline constexpr HistogramColors HISTOGRAM_COLORS{"#8bb7d7", "#f9ad6c", "#8dd38d"};

// Slider ranges in slider units; the physical value is the position times a fixed scale.
struct SliderRange {
    std::string_view key;
    int min;
    int max;
};
inline constexpr std::array<SliderRange, 8> SLIDER_RANGES{{
    {"N", 1, 100},
    {"T", 1, 500},
    {"m", 1, 10000},
    {"eps", 0, 1000},
    {"sigma", 10, 300},
    {"De", 0, 1000},
    {"a", 1, 500},
    {"r0", 10, 200},
}};

// The range of one slider key; an unknown key is a programming error caught at compile
// time where the key is a constant.
constexpr SliderRange slider_range(std::string_view key) {
    for (const auto& r : SLIDER_RANGES) {
        if (r.key == key) return r;
    }
    return {key, 0, 0};
}

// Fast-forward: the steps one running tick may take, as the speed list offers them; the
// simulated steps between two histogram samples when faster than ×1 (what ×1 gives in one
// second of 16 ms ticks); and the wall time a fast tick may spend stepping before it stops
// short, so that the clock keeps its 60 ticks per second.
inline constexpr std::array<int, 3> SPEED_FACTORS{1, 10, 100};
inline constexpr int STEPS_PER_SAMPLE = 60;
inline constexpr double FAST_TICK_BUDGET_S = 0.008;

}  // namespace statphys
