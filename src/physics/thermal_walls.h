// Thermal walls: a wall at temperature T that absorbs whatever hits it and sends the particle
// back with a velocity drawn afresh from the wall's outgoing flux at T. They hold the gas at T
// where the damped walls (and the inelastic contacts) would let it cool down for good.
//
// The pass does not know the shapes of the walls: it runs the vessel's own wall routine, which
// decides who touched a wall and puts them back inside, and reads each push as the wall's
// inward normal at the point of contact.
#pragma once

#include <random>

#include "utils/kernels.h"
#include "utils/particle_array.h"

namespace statphys {

// Replaces the velocity of every particle whose position differs between `before` and `pos`
// by a draw from the flux of a wall at temperature `temp`, in the frame of that push: the
// component along the push √(T/m)·√(−2 ln u), u uniform in (0, 1] (the normal speeds of the
// particles that leave a wall, weighted by how fast they leave), the component across it
// normal with variance T/m. Particles are visited in ascending order and draw from `rng` in
// that order, so a seeded generator gives the same result every time. A non-null `kicks` books
// the change of each replaced velocity along its push (the wall routine booked its own).
void thermalize_pushed(const ParticleArray& before, const ParticleArray& pos, ParticleArray& vel,
                       double temp, double mass, std::mt19937_64& rng, WallKicks* kicks = nullptr);

// A reusable copy of the positions before the walls act, so that a step allocates nothing.
ParticleArray& thermal_walls_scratch();

// The wall routine `walls(pos, vel)` made thermal at `temp`; `kicks` as thermalize_pushed's.
template <class Walls>
void thermal_wall_pass(ParticleArray& pos, ParticleArray& vel, double temp, double mass,
                       std::mt19937_64& rng, Walls&& walls, WallKicks* kicks = nullptr) {
    ParticleArray& before = thermal_walls_scratch();
    before = pos;
    walls(pos, vel);
    thermalize_pushed(before, pos, vel, temp, mass, rng, kicks);
}

}  // namespace statphys
