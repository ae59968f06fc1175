// The numeric routines over particle arrays: pair forces and energies, contacts, the three walls
// and pair distances. They take plain numbers and arrays, visit particles and pairs in ascending
// index order, and change arrays in place or return a new one.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "utils/particle_array.h"

namespace statphys {

ParticleArray compute_forces_kernel(const ParticleArray& pos, int params_kind, double k,
                                    double epsilon, double sigma, double De, double a, double r0,
                                    double rcut_lr, double mass);

// One pair at distance r: the energy the forces conserve (zero far apart, continuous at the
// cutoff, a linear spring's below the shortest distance) and the force magnitude (> 0 pushes
// apart), as compute_forces_kernel uses it. Zeros for a kind without interaction.
struct PairValue {
    double energy = 0.0;
    double force = 0.0;
};
PairValue pair_value(int params_kind, double k, double epsilon, double sigma, double De, double a,
                     double r0, double rcut_lr, double r);
// The sum of pair_value's energy over every pair of `pos`.
double pair_energy_kernel(const ParticleArray& pos, int params_kind, double k, double epsilon,
                          double sigma, double De, double a, double r0, double rcut_lr);

// Inelastic contacts (restitution 0.9) between overlapping particles. All particles share
// one mass, which cancels from the velocity change; it is accepted for the call's shape.
void handle_particle_collisions(ParticleArray& pos, ParticleArray& vel, double radius, double mass);

// What a wall pass did: the velocity it gave the particles along the walls' inward normals,
// summed over its hits (times the mass, the momentum), and the hits, one per push of a particle
// back inside. The wall routines add to it only where they push, so booking costs nothing on
// the particles that no wall touched.
struct WallKicks {
    double impulse = 0.0;
    std::int64_t hits = 0;
};

// Damped walls (factor 0.95). A non-null `kicks` is added to.
void reflect_rectangular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double xmin,
                                double ymin, double xmax, double ymax, WallKicks* kicks = nullptr);
void reflect_circular_kernel(ParticleArray& pos, ParticleArray& vel, double radius, double cx,
                             double cy, double R, WallKicks* kicks = nullptr);
// A particle within `radius` of an edge is put back to `radius` from it on the inside and
// reflected when it moves outward. A centre found outside afterwards returns to its row of
// `before` (the positions at the start of the step) when that is inside, reflected about the
// edge its path crossed, or else to the nearest inside point. Every centre then passes the
// vessel's inside test. Outlines of fewer than three vertices have no wall.
void reflect_polygonal_kernel(ParticleArray& pos, ParticleArray& vel, double radius,
                              const ParticleArray& poly);
void reflect_polygonal_kernel(ParticleArray& pos, ParticleArray& vel, double radius,
                              const ParticleArray& poly, const ParticleArray* before,
                              WallKicks* kicks = nullptr);

// Every unordered pair's distance in the order (0,1), (0,2), …, (N−2,N−1) when there are at
// most max_pairs pairs; otherwise at most 2·max_pairs random draws keeping those with i < j.
std::vector<double> pairwise_distances_kernel(const ParticleArray& pos, int max_pairs,
                                              std::mt19937_64& rng);

}  // namespace statphys
