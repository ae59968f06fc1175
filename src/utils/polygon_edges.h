// A uniform grid over a drawn polygon that answers the two questions of the polygon wall
// without visiting every edge: which edges can lie within the contact radius of a point, and
// whether the point is inside. Built once for one polygon and one radius; the wall keeps the
// last one and rebuilds it only when either changes.
#pragma once

#include <cstdint>
#include <vector>

#include "utils/particle_array.h"

namespace statphys {

class PolygonEdges {
  public:
    // True when this grid was built for exactly these vertices and this radius.
    bool matches(const ParticleArray& poly, double radius) const;
    void build(const ParticleArray& poly, double radius);

    // The same answer as point_in_polygon (even-odd rule, the same arithmetic per edge) for
    // every point: only edges that can change the crossing count are visited, and the
    // parity of the edges that cross every ray from the cell is counted once when building.
    bool inside(double x, double y) const;

    // Indices a of the edges (vertex a to vertex a+1) that can come within the radius of a
    // point at (x, y), in ascending order; empty when the point is off the grid, where no
    // edge is that near.
    struct Span {
        const std::int32_t* begin;
        const std::int32_t* end;
    };
    Span near_edges(double x, double y) const;

    const ParticleArray& vertices() const { return poly_; }

    // A point inside the polygon, found when building; false when the inside is empty.
    bool anchor(double& x, double& y) const;

  private:
    // Cell index of a point, or −1 off the grid.
    std::int64_t cell_of(double x, double y) const;

    ParticleArray poly_;
    double radius_ = -1.0;
    double ox_ = 0.0, oy_ = 0.0, h_ = 1.0;
    std::int64_t nx_ = 0, ny_ = 0;
    // Per cell: [near_start[c], near_start[c+1]) in near_, [cross_start[c], …) in cross_.
    std::vector<std::int32_t> near_start_, near_;
    std::vector<std::int32_t> cross_start_, cross_;
    std::vector<std::uint8_t> base_parity_;
    double anchor_x_ = 0.0, anchor_y_ = 0.0;
    bool has_anchor_ = false;
};

}  // namespace statphys
