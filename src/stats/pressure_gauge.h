// The pressure of the gas, read at the walls: the momentum the walls give the particles per
// unit length of the line their centres reach and per unit time. The wall routines' impulses
// are booked by the System as they happen (System::WallBook); the gauge turns the changes of
// that book into a pressure over a sliding window of simulated time, with an error from how
// much the window's batches scatter, and the compressibility factor Z = P·A_c/(N·T_kin), 1 for
// an ideal gas.
//
// The length and the area are those of the region the centres reach (the vessel shrunk by the
// contact radius), not of the vessel: a centre never comes nearer a wall than the radius, so
// the particles' density, and the line along which the walls push, are those of that region.
// With the vessel's own area an ideal gas would read several per cent high.
//
// Errors come from the batches, not from the count of hits: successive hits are not
// independent (the temperature of a small gas wanders, and relaxes only as fast as the
// particles visit the walls), so the scatter of the window's batch means is what says how sure
// the reading is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <span>
#include <vector>

#include "physics/particle_system.h"
#include "physics/vessels.h"

namespace statphys {

// The sliding window, in units of simulated time, and the batches it is cut into. A default
// gas (10 particles in the 200 × 200 box at T = 5) meets the walls about once per five and a
// half time units, so a batch holds some 18 hits and the full window some 180.
inline constexpr double PRESSURE_WINDOW_TIME = 1000.0;
inline constexpr std::size_t PRESSURE_BATCHES = 10;
// Batches needed before the gauge states a value: fewer say nothing about their scatter.
inline constexpr std::size_t PRESSURE_MIN_BATCHES = 3;
// Points of P over time kept over one experiment; when full, neighbours are merged in pairs,
// so the whole experiment stays at half the resolution.
inline constexpr std::size_t PRESSURE_HISTORY_POINTS = 400;

enum class PressureStatus {
    Ok,
    NoVessel,     // no region the centres can reach, or no walls
    TooIntricate,  // a drawn outline crossing itself more than MAX_OUTLINE_CROSSINGS times
    NoParticles,  // an empty vessel
    Measuring,    // fewer than PRESSURE_MIN_BATCHES batches since the restart
    Frozen,       // T_kin = 0 over the window: no Z (P is what the walls gave, 0 if nothing)
    NoHits,       // the window saw no wall hit: P = 0 with nothing to judge its error by
};

struct PressureReading {
    PressureStatus status = PressureStatus::NoVessel;
    double P = 0.0, P_err = 0.0;  // per unit length and time
    double Z = 0.0, Z_err = 0.0;  // P·A_c / (N·T_kin); only with status Ok
    double T_kin = 0.0;           // its mean over the window, weighted by time
    double ideal = 0.0;           // N·T_kin / A_c: what an ideal gas would press
    std::int64_t hits = 0;        // wall hits in the window
    double span = 0.0;            // simulated time the window covers
    std::size_t batches = 0;
    bool has_value() const { return status == PressureStatus::Ok || status == PressureStatus::Frozen; }
};

// The estimate Σy / Σx over batches and its standard error from the residuals y_b − R·x_b, the
// usual error of a ratio of sums; none for fewer than two batches or Σx = 0.
struct RatioEstimate {
    double value = 0.0;
    double error = 0.0;
};
std::optional<RatioEstimate> ratio_of_sums(std::span<const double> y, std::span<const double> x);

// Length of the boundary of the region (every ring, holes too) and its area. It erodes a drawn
// outline of any number of crossings; the gauge declines those that the ideal-gas lines decline
// (their erosion can take minutes, and the gauge runs on the page's thread).
struct RegionSize {
    double area = 0.0;
    double perimeter = 0.0;
};
std::optional<RegionSize> reachable_size(const Vessel& vessel, double radius);

class PressureGauge {
  public:
    explicit PressureGauge(double window = PRESSURE_WINDOW_TIME,
                           std::size_t batches = PRESSURE_BATCHES);

    // Empties the window and the history; the next sample is the new start.
    void restart();
    // The vessel whose walls are read; its reachable region is found again only when the
    // vessel or the radius changes.
    void set_vessel(const Vessel& vessel, double radius);
    // The book of the system now, its N and its T_kin now. The first sample after a restart
    // (or after the book went back: a new system) is only a start; a sample at the same time
    // as the last (a paused gas) adds nothing.
    void sample(const System::WallBook& book, int n, double T_kin);

    PressureReading reading() const;
    std::optional<RegionSize> region() const { return region_; }

    // P over simulated time since the restart, one point per batch (later merged), with the
    // ideal law N·T_kin/A_c at the same batches' T_kin.
    std::span<const double> times() const { return times_; }
    std::span<const double> pressures() const { return pressures_; }
    std::span<const double> ideal() const { return ideals_; }

  private:
    struct Batch {
        double impulse = 0.0;
        std::int64_t hits = 0;
        double time = 0.0;
        double temp_time = 0.0;  // ∫ T_kin dt
    };
    void close_batch();
    void rebuild_history();

    double window_;
    std::size_t batch_count_;
    std::optional<RegionSize> region_;
    Vessel vessel_;
    double radius_ = -1.0;
    bool have_vessel_ = false;
    bool intricate_ = false;

    bool started_ = false;
    System::WallBook last_;
    double last_T_ = 0.0;
    int n_ = 0;
    double elapsed_ = 0.0;  // simulated time since the restart
    Batch open_;
    std::deque<Batch> batches_;
    std::vector<Batch> history_;
    std::vector<double> ends_;  // each history batch's end time
    std::vector<double> times_, pressures_, ideals_;
};

}  // namespace statphys
