/*
 * Turns vessel names into internal keys and decides which particles are picked and stay selected.
 * The functions share no state: the selection belongs to the caller, which passes it in each time.
 * A click can go through pick_particle to an index, or -1 for a miss, and an index through
 * toggle_in_selection; sanitize_selection then fits the list to the present particle count.
 */
#include "gui/widgets/sim_rules.h"

#include <QStringList>
#include <algorithm>
#include <cmath>
#include <limits>

namespace statphys {

namespace {

QString table_text(Lang lang, const char* key) {
    return QString::fromUtf8(tr_or(lang, key, ""));
}

// The comparison is exact, so `names` must be written in lower case to match the folded text.
bool is_one_of(const QString& lower, std::initializer_list<const char*> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](const char* n) { return lower == QString::fromUtf8(n); });
}

bool contains_any(const QString& lower, std::initializer_list<const char*> parts) {
    return std::any_of(parts.begin(), parts.end(),
                       [&](const char* p) { return lower.contains(QString::fromUtf8(p)); });
}

}  // namespace

QString vessel_display_to_key(const QString& text, Lang lang) {
    // QString::toLower folds by Unicode rules, so Cyrillic capitals match their small forms.
    const QString lower = text.toLower();
    // An empty table text must not match an empty list text: an empty list names no vessel.
    auto equals_table = [&](const char* key) {
        const QString t = table_text(lang, key);
        return !t.isEmpty() && text == t;
    };
    if (equals_table("vessel.rect") || is_one_of(lower, {"прямоугольник", "rectangle", "rect"}))
        return QStringLiteral("rect");
    if (equals_table("vessel.circle") || is_one_of(lower, {"круг", "circle", "circ"}))
        return QStringLiteral("circle");
    if (equals_table("vessel.poly") ||
        is_one_of(lower, {"многоугольник", "polygon", "poly", "多边形"}))
        return QStringLiteral("poly");
    // Fragments come after the whole names and catch longer wordings: "Circle (large)" equals no
    // listed name but contains "circ".
    if (contains_any(lower, {"rect", "прям"})) return QStringLiteral("rect");
    if (contains_any(lower, {"circ", "круг"})) return QStringLiteral("circle");
    if (contains_any(lower, {"poly", "много", "多"})) return QStringLiteral("poly");
    // Unrecognised text goes back unchanged, in its original case, so the result is not always one
    // of the three keys.
    return text;
}

bool vessel_in_force(const Vessel& vessel) {
    if (is_rect_kind(vessel.kind) || is_circle_kind(vessel.kind)) return true;
    // The pointer is tested before its rows are read; fewer than three vertices enclose no area.
    return is_poly_kind(vessel.kind) && vessel.poly && vessel.poly->rows() >= 3;
}

int pick_particle(const ParticleArray& pos, double x, double y, double visual_radius) {
    int best = -1;
    double best_d = std::numeric_limits<double>::infinity();
    for (Eigen::Index i = 0; i < pos.rows(); ++i) {
        const double d = std::hypot(pos(i, 0) - x, pos(i, 1) - y);
        // Strictly smaller, so the lowest index wins a tie.
        if (d < best_d) {
            best_d = d;
            best = static_cast<int>(i);
        }
    }
    // With a radius of 5, a click 14.9 away picks the particle and one exactly 15 away does not.
    // The negated test also rejects a NaN radius.
    if (best < 0 || !(best_d < 3.0 * visual_radius)) return -1;
    return best;
}

// Returns whether the selection changed: with {4, 7}, toggling 4 leaves {7}, while toggling 9 is
// refused.
bool toggle_in_selection(std::vector<int>& selected, int index) {
    auto it = std::find(selected.begin(), selected.end(), index);
    if (it != selected.end()) {
        selected.erase(it);
        return true;
    }
    if (selected.size() < 2) {
        selected.push_back(index);
        return true;
    }
    return false;
}

SanitizedSelection sanitize_selection(const std::vector<int>& selected, bool selection_mode,
                                      bool has_positions, int n) {
    SanitizedSelection out;
    out.selection_mode = selection_mode;
    if (!has_positions) return out;  // selection emptied, mode left as it was
    if (n < 2 && selection_mode) {
        out.selection_mode = false;
        out.mode_ended = true;
        return out;
    }
    for (int i : selected) {
        if (i >= 0 && i < n) out.selected.push_back(i);
    }
    if (out.selection_mode && out.selected.size() > 2) {
        // Keeps the two latest entries: {1, 5, 8} becomes {5, 8}.
        out.selected.erase(out.selected.begin(), out.selected.end() - 2);
    }
    return out;
}

}  // namespace statphys
