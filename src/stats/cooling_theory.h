// The cooling time that kinetic theory gives for a gas that nothing feeds, from the settings
// alone, to compare with the one fitted to the measured T_kin.
//
// Both losses take energy at a rate that goes as T^(3/2): dT/dt = −a T^(3/2), with a the sum of
// the two rates below, and so T(t) = T₀ / (1 + t/τ)² with τ = 2 / (a √T₀) (Haff's law).
//  - Inelastic contacts of discs of diameter σ = 2·radius, restitution e, number density n in
//    two dimensions: a collision of relative velocity g along the line of centres loses
//    (1 − e²)(m/4)(g·n̂)²; averaged over the Maxwell distribution of g with the rate n σ χ |g·n̂|
//    of such collisions this gives a_c = (1 − e²) n σ χ √(π/m), where χ is the Enskog factor,
//    the pair density at contact over its value far apart.
//  - Damped walls that keep a share e_w of the normal velocity: the particles that reach a
//    length of wall per unit time carry (m/2) v_⊥² each, of which (1 − e_w²) is lost; the flux
//    of a Maxwell gas gives a_w = (P/A)(1 − e_w²) / √(2π m), P the length of wall and A the area.
// A and P are those of the region that the particles' centres can reach (the vessel shrunk by
// the radius), where the gas's density and the walls' contact lines are.
#pragma once

#include <optional>

#include "physics/vessels.h"

namespace statphys {

// The restitution of the contacts, and the share of the normal velocity that the walls keep:
// the values the contact and wall routines apply.
inline constexpr double CONTACT_RESTITUTION = 0.9;
inline constexpr double RECT_WALL_RESTITUTION = 0.95;
inline constexpr double CURVED_WALL_RESTITUTION = 0.9;  // the circle and the polygons

// The Enskog factor of hard discs at packing fraction φ: (1 − 7φ/16) / (1 − φ)².
double enskog_factor_2d(double packing);

struct CoolingGeometry {
    double area = 0.0;       // reached by the centres
    double perimeter = 0.0;  // of that region: the walls' contact lines
    double wall_restitution = 1.0;
};

// The region of `vessel` that centres of particles of `radius` reach; for a drawn polygon the
// outline's area less its perimeter times the radius (exact for the straight stretches, off
// by a fraction of r² at each corner). None if nothing is left.
std::optional<CoolingGeometry> cooling_geometry(const Vessel& vessel, double radius);

// The coefficients a of dT/dt = −a T^(3/2).
double contact_cooling_rate(int n_particles, double radius, double mass, const CoolingGeometry& g,
                            double restitution = CONTACT_RESTITUTION);
double wall_cooling_rate(double mass, const CoolingGeometry& g);

// τ = 2 / (a √T₀); 0 when there is no loss or no temperature.
double haff_tau(double rate, double T0);

}  // namespace statphys
