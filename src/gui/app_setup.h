// Process-wide start-up settings: the interface font and the plotting defaults.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class QApplication;

namespace statphys {

// The interface font families, most wanted first, and the size the chosen one is used at.
QStringList interface_font_families();
inline constexpr int INTERFACE_FONT_POINT_SIZE = 11;

// Whether the font system has a family exactly (QFont's exact-match test).
bool font_family_matches_exactly(const QString& family);

// The first family of interface_font_families() that `exact_match` accepts, if any.
std::optional<QString> choose_interface_family(
    const std::function<bool(const QString&)>& exact_match = font_family_matches_exactly);

// Makes the chosen family the application font at 11 points; with no family chosen the
// toolkit's default font (family and size) stays. Returns the family chosen.
std::optional<QString> apply_interface_font(
    QApplication& app,
    const std::function<bool(const QString&)>& exact_match = font_family_matches_exactly);

// The logging filter: the plotting facility's debug and info output off, font lookup silent.
QString plotting_log_rules();

// Installs the plotting defaults process-wide: the logging filter, and for every plot widget
// created from now on an axis number format with the ASCII hyphen-minus and no digit group
// separators (applied when the widget is first polished, before it is first shown). Plots draw
// only into their own widgets inside the pages; none opens a window of its own.
void install_plot_defaults(QApplication& app);

// All of start-up's process-wide settings, in order: interface font, plotting defaults.
void setup_application(QApplication& app);

}  // namespace statphys
