// The energy of the gas over simulated time since an experiment began: kinetic, pair and
// total energy per particle, and the ledger's entries (what the walls, the contacts, the
// friction and the force cap gave the gas since then), per particle. The ledger closes: the
// total's change since the start equals the sum of the entries within the step's own error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "physics/particle_system.h"

namespace statphys {

inline constexpr std::size_t ENERGY_HISTORY_POINTS = 600;

struct EnergyPoint {
    double time = 0.0;
    // Per particle.
    double kinetic = 0.0;
    double pair = 0.0;
    double total() const { return kinetic + pair; }
    // Per particle, since the experiment began.
    double walls = 0.0;
    double contacts = 0.0;
    double friction = 0.0;
    double cap = 0.0;
    double booked() const { return walls + contacts + friction + cap; }
};

class EnergySeries {
  public:
    explicit EnergySeries(std::size_t max_points = ENERGY_HISTORY_POINTS);

    // Empties the series; the next sample is its start, the origin of the ledger's entries.
    void restart();

    // The system's energies and ledger at simulated time `time` (since the restart). A sample
    // at the time of the last one (a paused simulation) replaces it. Once the store is full
    // every second point is dropped (the first and the latest always stay), so the whole run
    // stays in view at an even stride. A system without particles adds nothing.
    void sample(const System& s, double time);

    std::span<const EnergyPoint> points() const { return points_; }
    // The change of the total energy per particle since the start less what the ledger
    // booked: the ledger's error, what no entry explains; 0 before two samples.
    double unexplained() const;

  private:
    std::size_t max_points_;
    std::vector<EnergyPoint> points_;
    System::EnergyLedger origin_;
    std::vector<std::uint64_t> ordinals_;  // each kept point's sample number
    std::uint64_t stride_ = 1;
    std::uint64_t taken_ = 0;
    bool last_is_extra_ = false;
};

}  // namespace statphys
