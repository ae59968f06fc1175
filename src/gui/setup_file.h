// A setup: every setting of the simulation page as one plain record, written to and read from a
// small, readable JSON file (the schema is docs/setup-format.md). Reading checks the whole file
// before anything is applied, so that a bad file is refused whole, with the one problem that
// made it bad; the page applies a good one through its own handlers.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QString>
#include <optional>
#include <vector>

#include "config/strings.h"
#include "physics/vessels.h"

namespace statphys {

inline constexpr int SETUP_FORMAT_VERSION = 1;
// The format's name, written into every file so that another JSON file is not taken for one.
inline constexpr const char* SETUP_FORMAT_NAME = "statphys-lab-setup";
// The ending Save gives a setup file; the desktop's type for setup files is matched on it.
inline constexpr const char* SETUP_FILE_SUFFIX = ".statphys.json";
// A setup with a drawn outline of many points is a few hundred kilobytes at most; anything
// larger is not one of ours and is refused before it is parsed.
inline constexpr qint64 SETUP_MAX_BYTES = 1 << 20;
inline constexpr int SETUP_MAX_OUTLINE_POINTS = 5000;
// Seeds are whole numbers that a JSON number holds exactly.
inline constexpr qint64 SETUP_MAX_SEED = (qint64(1) << 53) - 1;

// The rates the walls' ramp list offers, in its order; the page's list is built from the same
// numbers (checked where it is).
inline constexpr double SETUP_RAMP_RATES[] = {0.0, 0.02, 0.002, 0.0002};

// The settings in the units the page shows. Values of the sliders are held as the sliders can
// show them (T in steps of 0.1, m of 0.001, a of 0.01 and the others of 0.1).
struct Setup {
    int N = 10;
    double T = 5.0;
    double m = 1.0;
    bool contacts = true;
    int interaction = 0;  // index in the interaction list: none, repulsion, attraction, LJ, Morse
    double epsilon = 10.0;
    double sigma = 15.0;
    double De = 20.0;
    double a = 0.5;
    double r0 = 2.5;
    int vessel = 0;               // 0 rectangle, 1 circle, 2 drawn polygon
    std::vector<QPointF> outline;  // the polygon's vertices; empty after Clear
    bool thermal_walls = false;
    int bins = 36;
    int display_mode = 0;  // 0 distance, 1 projections, 2 signed distance
    int speed = 1;         // steps per tick: 1, 10 or 100
    bool energy_view = false;
    bool reference_lines = false;
    // The speed and temperature view's own switches: speeds scaled by the thermal speed, and
    // E(t) in place of T_kin. Added after the first files were written: optional, off when
    // absent.
    bool speeds_scaled = false;
    bool energy_time = false;
    // The pair-correlation curve g(r) over the distance histogram, and the thermal walls' ramp
    // rate (T per unit time, one of SETUP_RAMP_RATES; 0 is "at once"). Optional, as above.
    bool gr = false;
    double ramp_rate = 0.0;
    // The start of the run: with a seed, the particles' places and velocities, the thermal
    // walls' draws and the page's random pair picks come from it, so that the same setup
    // gives the same run; without one, from the system's entropy.
    std::optional<qint64> seed;

    bool operator==(const Setup&) const = default;
};

enum class SetupProblem {
    None,
    Unreadable,  // the file could not be opened or read
    TooLarge,
    NotJson,     // not JSON, or cut short
    NotSetup,    // JSON, but no setup of this program
    Version,     // a version this program does not read
    Missing,     // a field is not there
    WrongType,   // a field of the wrong JSON type
    NotFinite,   // a number that is not finite
    OutOfRange,  // a value beyond what its control allows
    UnknownChoice,
    Outline,     // the drawn outline cannot be a vessel for N particles
};

struct SetupError {
    SetupProblem problem = SetupProblem::None;
    QString field;   // the JSON path of the field at fault ("interaction.epsilon")
    QString detail;  // the value, the version, the parser's position or the outline's problem
    double min = 0.0, max = 0.0;  // the allowed range, for OutOfRange
    PolygonProblem outline = PolygonProblem::None;
};

struct SetupRead {
    std::optional<Setup> setup;
    SetupError error;  // problem None exactly when `setup` holds a value
};

QByteArray setup_to_json(const Setup& setup);
SetupRead setup_from_json(const QByteArray& bytes);
// The file at `path` read and checked; its size is checked before it is read.
SetupRead read_setup_file(const QString& path);
// Writes `setup` to `path`; on failure returns false and the system's reason in `reason`.
bool write_setup_file(const QString& path, const Setup& setup, QString* reason);

// The message that names `error`, in `lang`.
QString setup_error_text(Lang lang, const SetupError& error);

}  // namespace statphys
