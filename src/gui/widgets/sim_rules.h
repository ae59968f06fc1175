// The simulation page's rules that need no widget: canonical vessel keys, picking a particle
// from a click, and keeping a particle selection valid for a system.
#pragma once

#include <QString>
#include <vector>

#include "config/strings.h"
#include "utils/particle_array.h"
#include "physics/vessels.h"

namespace statphys {

// "rect", "circle" or "poly" for a displayed vessel name in any language, or for a vessel
// kind text; any other text comes back unchanged. The names of the current language `lang`
// match whole; Russian, English and the Chinese polygon name match in every language.
QString vessel_display_to_key(const QString& text, Lang lang);

// Whether `vessel` has walls that hold the gas: a rectangle or a circle always, a polygon
// only while it has at least three vertices (Clear takes them away), any other kind never.
bool vessel_in_force(const Vessel& vessel);

// The particle nearest to (x, y) (the lower index on a tie) when it is closer than
// 3 × visual_radius; -1 when there is none within reach or no particle at all.
int pick_particle(const ParticleArray& pos, double x, double y, double visual_radius);

// A click on particle `index`: a selected particle is dropped, an unselected one appended
// while fewer than two are selected; with two selected nothing changes. Returns whether the
// selection changed.
bool toggle_in_selection(std::vector<int>& selected, int index);

struct SanitizedSelection {
    std::vector<int> selected;
    bool selection_mode = false;
    bool mode_ended = false;  // selection mode was on and had to end (fewer than 2 particles)
};

// The selection made valid for a system with `n` particles (`has_positions` false: no
// particle arrays at all): indices outside 0 … n−1 dropped in order, at most the last two
// kept in selection mode, selection mode ended when n < 2.
SanitizedSelection sanitize_selection(const std::vector<int>& selected, bool selection_mode,
                                      bool has_positions, int n);

}  // namespace statphys
