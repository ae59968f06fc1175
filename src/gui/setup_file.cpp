// Setup files: the record to JSON and back, with every check made before a value is used.
#include "gui/setup_file.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QJsonValue>
#include <QSaveFile>
#include <algorithm>
#include <array>
#include <cmath>
#include <iterator>
#include <string_view>

#include "config/constants.h"
#include "utils/particle_array.h"

namespace statphys {

namespace {

// The interaction, vessel and display mode as the file names them, in list order.
constexpr std::array<const char*, 5> INTERACTION_KEYS{"none", "repulsion", "attraction",
                                                      "lennard-jones", "morse"};
// A Setup holds the index and the file holds the word. The writer and the reader both test for
// index 2 to handle the outline, so "polygon" has to stay in third place.
constexpr std::array<const char*, 3> VESSEL_KEYS{"rectangle", "circle", "polygon"};
// Reordering leaves saved files readable but changes the number each word turns into:
// "projections" is read as 1 only while it stands second.
constexpr std::array<const char*, 3> DISPLAY_KEYS{"distance", "projections", "signed-distance"};

// How many steps of a slider make one unit of what it shows; the page divides its positions
// by the same numbers.
constexpr double slider_divisor(std::string_view key) {
    // Position 250 stands for 0.25 under "m", 2.5 under "a", 250 under "N" and 25 under the
    // fallback below.
    if (key == "m") return 1000.0;
    if (key == "a") return 100.0;
    if (key == "N") return 1.0;
    // T, eps, sigma, De and r0 end here, and so would a misspelt key, without any complaint.
    return 10.0;
}

// Reads the fields of one object, keeping the first problem met; later reads after a problem
// return defaults and change nothing, so that a caller reads on and looks at `error` once.
class FieldReader {
  public:
    // Set through fail(), which records problem, field and detail; the limits and the outline's
    // own problem are added by the caller right after it.
    SetupError error;

    bool ok() const { return error.problem == SetupProblem::None; }

    // The gate every typed reader passes through: after a problem it returns a null value without
    // looking at the object, so callers test ok() before they judge the type. `path` is a ready
    // prefix with its dot, so "interaction." and "kind" give the field name "interaction.kind". A
    // key that is present but null is not Missing; the typed reader reports it as WrongType.
    QJsonValue take(const QJsonObject& obj, const QString& path, const char* key) {
        if (!ok()) return {};
        const auto it = obj.find(QLatin1String(key));
        if (it == obj.end()) {
            fail(SetupProblem::Missing, path + QLatin1String(key));
            return {};
        }
        return *it;
    }

    QJsonObject object(const QJsonObject& obj, const QString& path, const char* key) {
        const QJsonValue v = take(obj, path, key);
        if (!ok()) return {};
        // For a value of another type toObject() gives an empty object. Its fields are then not
        // reported as missing, because the problem recorded here stops the later reads.
        if (!v.isObject()) fail(SetupProblem::WrongType, path + QLatin1String(key));
        return v.toObject();
    }

    // Nothing is converted: 1 or "true" in place of true is WrongType.
    bool boolean(const QJsonObject& obj, const QString& path, const char* key) {
        const QJsonValue v = take(obj, path, key);
        if (!ok()) return false;
        if (!v.isBool()) fail(SetupProblem::WrongType, path + QLatin1String(key));
        return v.toBool();
    }

    // A finite number within [min, max].
    double number(const QJsonObject& obj, const QString& path, const char* key, double min,
                  double max) {
        const QJsonValue v = take(obj, path, key);
        if (!ok()) return 0.0;
        const QString name = path + QLatin1String(key);
        if (!v.isDouble()) {
            fail(SetupProblem::WrongType, name);
            return 0.0;
        }
        const double x = v.toDouble();
        if (!std::isfinite(x)) {
            fail(SetupProblem::NotFinite, name);
            return 0.0;
        }
        // Both ends are allowed. A value outside them is still returned, so the caller has to ask
        // ok() before using it.
        if (x < min || x > max) {
            fail(SetupProblem::OutOfRange, name, QString::number(x));
            // fail() has no parameters for the limits. Writing them afterwards is right only
            // because ok() held up to this point, so the recorded error is this one and not an
            // earlier one.
            error.min = min;
            error.max = max;
        }
        return x;
    }

    // A whole number within [min, max]; 2.5 is of the wrong type.
    int integer(const QJsonObject& obj, const QString& path, const char* key, int min, int max) {
        // The wide limits let the whole-number test come before the real range: with a range of 5
        // to 100, 250.5 is reported as WrongType and 250 as OutOfRange with the limits 5 and 100.
        const double x = number(obj, path, key, -1e18, 1e18);
        if (!ok()) return 0;
        if (x != std::floor(x)) {
            fail(SetupProblem::WrongType, path + QLatin1String(key));
            return 0;
        }
        if (x < min || x > max) {
            fail(SetupProblem::OutOfRange, path + QLatin1String(key), QString::number(x));
            error.min = min;
            error.max = max;
        }
        return static_cast<int>(x);
    }

    // A slider's value: within its range, and held as the nearest value the slider can show.
    double slider(const QJsonObject& obj, const QString& path, const char* key,
                  std::string_view slider_key) {
        // The range is in slider positions and the file in shown units, so both ends are divided
        // before the comparison: positions 1 to 50 with a divisor of 10 admit 0.1 to 5.
        const SliderRange r = slider_range(slider_key);
        const double div = slider_divisor(slider_key);
        const double x = number(obj, path, key, r.min / div, r.max / div);
        if (!ok()) return 0.0;
        // With a divisor of 10, 1.234 becomes 12.34, then 12, then 1.2. The range was tested on
        // the unrounded number, so a value just past the end is refused and not pulled back in.
        return std::round(x * div) / div;
    }

    template <std::size_t K>
    int choice(const QJsonObject& obj, const QString& path, const char* key,
               const std::array<const char*, K>& names) {
        // Turns a word into its index in `names`, the reverse of the lookup in setup_to_json. The
        // 0 returned on failure is also a valid index, so only ok() tells the two apart.
        const QJsonValue v = take(obj, path, key);
        if (!ok()) return 0;
        if (!v.isString()) {
            fail(SetupProblem::WrongType, path + QLatin1String(key));
            return 0;
        }
        for (std::size_t i = 0; i < K; ++i) {
            // The match is exact, capitals included: "Circle" is an UnknownChoice.
            if (v.toString() == QLatin1String(names[i])) return static_cast<int>(i);
        }
        fail(SetupProblem::UnknownChoice, path + QLatin1String(key), v.toString());
        return 0;
    }

    void fail(SetupProblem problem, const QString& field, const QString& detail = {}) {
        // The first problem wins. Callers that add limits or an outline problem afterwards must
        // therefore have seen ok() true just before, or they would alter an earlier error.
        if (!ok()) return;
        error.problem = problem;
        error.field = field;
        error.detail = detail;
    }
};

// Writes [[x, y], ...], the shape setup_from_json takes apart point by point; an empty outline
// becomes an empty array.
QJsonArray outline_json(const std::vector<QPointF>& outline) {
    QJsonArray points;
    for (const QPointF& p : outline) points.append(QJsonArray{p.x(), p.y()});
    return points;
}

}  // namespace

// Writes all the interaction parameters whatever the kind, because the reader demands each of them
// even for "none". The at() lookups throw std::out_of_range for an index outside its table instead
// of reading past the end.
QByteArray setup_to_json(const Setup& s) {
    QJsonObject interaction{
        {QStringLiteral("kind"), QLatin1String(INTERACTION_KEYS.at(s.interaction))},
        {QStringLiteral("epsilon"), s.epsilon},
        {QStringLiteral("sigma"), s.sigma},
        {QStringLiteral("De"), s.De},
        {QStringLiteral("a"), s.a},
        {QStringLiteral("r0"), s.r0},
    };
    QJsonObject vessel{{QStringLiteral("kind"), QLatin1String(VESSEL_KEYS.at(s.vessel))}};
    // The reader requires this key for a polygon, even when the outline is empty, and does not
    // look at it for the other vessels.
    if (s.vessel == 2) vessel.insert(QStringLiteral("outline"), outline_json(s.outline));
    QJsonObject views{
        {QStringLiteral("display_mode"), QLatin1String(DISPLAY_KEYS.at(s.display_mode))},
        {QStringLiteral("energy_view"), s.energy_view},
        {QStringLiteral("reference_lines"), s.reference_lines},
        {QStringLiteral("speeds_scaled"), s.speeds_scaled},
        {QStringLiteral("energy_time"), s.energy_time},
        {QStringLiteral("gr"), s.gr},
    };
    QJsonObject root{
        {QStringLiteral("format"), QLatin1String(SETUP_FORMAT_NAME)},
        {QStringLiteral("version"), SETUP_FORMAT_VERSION},
        {QStringLiteral("N"), s.N},
        {QStringLiteral("T"), s.T},
        {QStringLiteral("m"), s.m},
        {QStringLiteral("contacts"), s.contacts},
        {QStringLiteral("thermal_walls"), s.thermal_walls},
        {QStringLiteral("ramp_rate"), s.ramp_rate},
        {QStringLiteral("interaction"), interaction},
        {QStringLiteral("vessel"), vessel},
        {QStringLiteral("bins"), s.bins},
        {QStringLiteral("speed"), s.speed},
        {QStringLiteral("views"), views},
    };
    // An unset seed is left out and not written as null: the reader takes any key that is present
    // as a number and would refuse null as WrongType.
    if (s.seed) root.insert(QStringLiteral("seed"), double(*s.seed));
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

// Goes from the coarse checks to the fine ones: size, JSON syntax, format name, version, then the
// fields. The setup is handed out only when all have passed, so a caller gets either a complete
// record or the first error, never a half-filled one.
SetupRead setup_from_json(const QByteArray& bytes) {
    SetupRead out;
    // Tested before parsing, so that the parser is not given an oversized text.
    if (bytes.size() > SETUP_MAX_BYTES) {
        out.error.problem = SetupProblem::TooLarge;
        out.error.detail = QString::number(bytes.size());
        return out;
    }
    QJsonParseError parse{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
    if (parse.error != QJsonParseError::NoError) {
        out.error.problem = SetupProblem::NotJson;
        out.error.detail = QString::number(parse.offset);
        return out;
    }
    // Tested apart from the field reader, so that an array or some other program's JSON is
    // reported as NotSetup and not as a setup with a missing field.
    if (!doc.isObject() ||
        doc.object().value(QStringLiteral("format")).toString() != QLatin1String(SETUP_FORMAT_NAME)) {
        out.error.problem = SetupProblem::NotSetup;
        return out;
    }
    const QJsonObject root = doc.object();
    FieldReader r;
    // Fields of the root object have no prefix, so their error names are the bare keys.
    const QString top;
    const QJsonValue version = r.take(root, top, "version");
    // Only the exact version number is accepted; the text form of the same number is refused too.
    // Testing it before the other fields lets a file of another version be named as such, not by
    // some key it lacks. The variant gives the message a text for a number and for a string alike.
    if (r.ok() && (!version.isDouble() || version.toDouble() != SETUP_FORMAT_VERSION)) {
        r.fail(SetupProblem::Version, QStringLiteral("version"),
               version.toVariant().toString());
    }

    Setup s;
    // Has to be read before the vessel, whose outline is tested against this number of particles.
    s.N = r.integer(root, top, "N", slider_range("N").min, slider_range("N").max);
    s.T = r.slider(root, top, "T", "T");
    s.m = r.slider(root, top, "m", "m");
    s.contacts = r.boolean(root, top, "contacts");
    s.thermal_walls = r.boolean(root, top, "thermal_walls");

    const QString ipath = QStringLiteral("interaction.");
    const QJsonObject interaction = r.object(root, top, "interaction");
    s.interaction = r.choice(interaction, ipath, "kind", INTERACTION_KEYS);
    // The file's key and the slider's key differ here: "epsilon" is looked up in the file, "eps"
    // in the slider table.
    s.epsilon = r.slider(interaction, ipath, "epsilon", "eps");
    s.sigma = r.slider(interaction, ipath, "sigma", "sigma");
    s.De = r.slider(interaction, ipath, "De", "De");
    s.a = r.slider(interaction, ipath, "a", "a");
    s.r0 = r.slider(interaction, ipath, "r0", "r0");

    const QString vpath = QStringLiteral("vessel.");
    const QJsonObject vessel = r.object(root, top, "vessel");
    s.vessel = r.choice(vessel, vpath, "kind", VESSEL_KEYS);
    // ok() is needed as well as the index, since a failed choice also returns a number. An outline
    // given for a rectangle or circle is ignored.
    if (r.ok() && s.vessel == 2) {
        const QString opath = QStringLiteral("vessel.outline");
        const QJsonValue outline = r.take(vessel, vpath, "outline");
        if (r.ok() && !outline.isArray()) r.fail(SetupProblem::WrongType, opath);
        const QJsonArray points = outline.toArray();
        // The count is limited before any point is read or the polygon test runs, which bounds the
        // work a file can ask for.
        if (r.ok() && points.size() > SETUP_MAX_OUTLINE_POINTS) {
            r.fail(SetupProblem::OutOfRange, opath, QString::number(points.size()));
            r.error.min = 0;
            r.error.max = SETUP_MAX_OUTLINE_POINTS;
        }
        // With a problem already recorded the loop does not start. Points are counted from 0, so
        // the fourth is reported as "vessel.outline[3]".
        for (qsizetype i = 0; r.ok() && i < points.size(); ++i) {
            const QString ppath = opath + QStringLiteral("[%1]").arg(i);
            const QJsonArray xy = points[i].toArray();
            // A value that is no array gives an empty `xy`, and the tests on its elements run only
            // once the size is known to be 2. [1, 2, 3] and ["1", 2] are both refused.
            if (!points[i].isArray() || xy.size() != 2 || !xy[0].isDouble() ||
                !xy[1].isDouble()) {
                r.fail(SetupProblem::WrongType, ppath);
                break;
            }
            const double x = xy[0].toDouble(), y = xy[1].toDouble();
            if (!std::isfinite(x) || !std::isfinite(y)) {
                r.fail(SetupProblem::NotFinite, ppath);
                break;
            }
            s.outline.emplace_back(x, y);
        }
        // An empty outline is the polygon cleared; any other must hold N particles, as a
        // drawn one must.
        if (r.ok() && !s.outline.empty()) {
            // One row per vertex, x in column 0 and y in column 1.
            ParticleArray vertices(static_cast<Eigen::Index>(s.outline.size()), 2);
            for (std::size_t i = 0; i < s.outline.size(); ++i) {
                vertices(static_cast<Eigen::Index>(i), 0) = s.outline[i].x();
                vertices(static_cast<Eigen::Index>(i), 1) = s.outline[i].y();
            }
            const PolygonProblem problem = polygon_problem(vertices, s.N, DEFAULT_RADIUS);
            if (problem != PolygonProblem::None) {
                r.fail(SetupProblem::Outline, opath);
                // Added after fail() so that setup_error_text can choose the matching explanation;
                // the detail is N, which the "too small" text quotes.
                r.error.outline = problem;
                r.error.detail = QString::number(s.N);
            }
        }
    }

    s.bins = r.integer(root, top, "bins", 5, 100);
    // The first and last factors serve as limits, which needs the list in ascending order. A
    // number outside them is OutOfRange; one between two entries passes here and is caught below:
    // were the list 1, 2, 5, a 3 would be an UnknownChoice.
    s.speed = r.integer(root, top, "speed", SPEED_FACTORS.front(), SPEED_FACTORS.back());
    if (r.ok() && std::find(SPEED_FACTORS.begin(), SPEED_FACTORS.end(), s.speed) ==
                      SPEED_FACTORS.end()) {
        r.fail(SetupProblem::UnknownChoice, QStringLiteral("speed"), QString::number(s.speed));
    }
    const QString wpath = QStringLiteral("views.");
    const QJsonObject views = r.object(root, top, "views");
    s.display_mode = r.choice(views, wpath, "display_mode", DISPLAY_KEYS);
    s.energy_view = r.boolean(views, wpath, "energy_view");
    s.reference_lines = r.boolean(views, wpath, "reference_lines");
    // Keys added later: a file without them is as old files are, with them off.
    if (r.ok() && views.contains(QStringLiteral("speeds_scaled")))
        s.speeds_scaled = r.boolean(views, wpath, "speeds_scaled");
    // Only absence is forgiven: a key that is present with something other than true or false
    // still fails the whole file.
    if (r.ok() && views.contains(QStringLiteral("energy_time")))
        s.energy_time = r.boolean(views, wpath, "energy_time");
    if (r.ok() && views.contains(QStringLiteral("gr"))) s.gr = r.boolean(views, wpath, "gr");
    // Without this key the rate stays at the value a fresh Setup has.
    if (r.ok() && root.contains(QStringLiteral("ramp_rate"))) {
        const double rate = r.number(root, top, "ramp_rate", 0.0, 1.0);
        // Only the list's own rates: the file names an entry of the list, not any rate.
        const auto listed = std::find_if(std::begin(SETUP_RAMP_RATES), std::end(SETUP_RAMP_RATES),
                                         [rate](double x) { return std::abs(x - rate) <= 1e-12; });
        if (r.ok() && listed == std::end(SETUP_RAMP_RATES))
            r.fail(SetupProblem::UnknownChoice, QStringLiteral("ramp_rate"), QString::number(rate));
        // Stores the list's entry, not the file's number, so a difference within 1e-12 does not
        // travel on and the rate equals a listed one exactly. The ok() test also keeps the end
        // iterator from being dereferenced.
        if (r.ok()) s.ramp_rate = *listed;
    }

    // The one optional key: a run without a seed starts from entropy.
    if (r.ok() && root.contains(QStringLiteral("seed"))) {
        // Read through number() because integer() returns an int, while the seed is held in 64
        // bits. The whole-number test is therefore repeated here: 12.5 is WrongType.
        const double seed = r.number(root, top, "seed", 0.0, double(SETUP_MAX_SEED));
        if (r.ok() && seed != std::floor(seed)) r.fail(SetupProblem::WrongType, QStringLiteral("seed"));
        if (r.ok()) s.seed = static_cast<qint64>(seed);
    }

    // Copied, not moved, because ok() on the next line still reads the reader's own error.
    out.error = r.error;
    if (r.ok()) out.setup = std::move(s);
    return out;
}

SetupRead read_setup_file(const QString& path) {
    SetupRead out;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error.problem = SetupProblem::Unreadable;
        out.error.detail = file.errorString();
        return out;
    }
    // Refuses a large file by its reported size, before any of it is loaded into memory.
    if (file.size() > SETUP_MAX_BYTES) {
        out.error.problem = SetupProblem::TooLarge;
        out.error.detail = QString::number(file.size());
        return out;
    }
    // One byte more than allowed: a file that grows while it is read is still caught.
    return setup_from_json(file.read(SETUP_MAX_BYTES + 1));
}

bool write_setup_file(const QString& path, const Setup& setup, QString* reason) {
    QSaveFile file(path);
    // QSaveFile writes to a temporary file and puts it in place of `path` only on commit(), so a
    // failed open or write leaves an earlier setup as it was. The steps run in this order and stop
    // at the first failure, which errorString() then describes.
    if (!file.open(QIODevice::WriteOnly) || file.write(setup_to_json(setup)) < 0 ||
        !file.commit()) {
        // `reason` may be null when the caller has no use for the text.
        if (reason) *reason = file.errorString();
        return false;
    }
    return true;
}

// Picks the template for the problem in the given language and fills in the fields that problem
// has set. For None it returns an empty text, without the closing sentence the others get.
QString setup_error_text(Lang lang, const SetupError& e) {
    auto text = [lang](const char* key) { return QString::fromUtf8(tr(lang, key)); };
    QString message;
    switch (e.problem) {
        case SetupProblem::None:
            return {};
        case SetupProblem::Unreadable:
            message = text("setup.error.unreadable").arg(e.detail);
            break;
        case SetupProblem::TooLarge:
            message = text("setup.error.too_large").arg(e.detail).arg(SETUP_MAX_BYTES);
            break;
        case SetupProblem::NotJson:
            message = text("setup.error.not_json").arg(e.detail);
            break;
        case SetupProblem::NotSetup:
            message = text("setup.error.not_setup");
            break;
        case SetupProblem::Version:
            message = text("setup.error.version").arg(e.detail).arg(SETUP_FORMAT_VERSION);
            break;
        case SetupProblem::Missing:
            message = text("setup.error.missing").arg(e.field);
            break;
        case SetupProblem::WrongType:
            message = text("setup.error.type").arg(e.field);
            break;
        case SetupProblem::NotFinite:
            message = text("setup.error.not_finite").arg(e.field);
            break;
        case SetupProblem::OutOfRange:
            message = text("setup.error.range")
                          .arg(e.field, e.detail, QString::number(e.min), QString::number(e.max));
            break;
        case SetupProblem::UnknownChoice:
            // Both texts go into one arg() call: the detail is a word taken from the file, and a
            // "%1" inside it would be replaced by a second, chained call.
            message = text("setup.error.choice").arg(e.field, e.detail);
            break;
        case SetupProblem::Outline: {
            // The default covers TooSmall; the two tests below replace it for the other named
            // causes.
            const char* key = "sim.poly.refused.too_small";
            if (e.outline == PolygonProblem::TooFewPoints) key = "sim.poly.refused.too_few";
            if (e.outline == PolygonProblem::Collinear) key = "sim.poly.refused.collinear";
            QString why = text(key);
            // Only this text is given the particle count; the other two explanations are used as
            // they stand.
            if (e.outline == PolygonProblem::TooSmall) why = why.arg(e.detail);
            message = text("setup.error.outline").arg(why);
            break;
        }
    }
    // Ends every refusal with the same closing sentence, set off by a blank line.
    return message + QStringLiteral("\n\n") + text("setup.error.kept");
}

}  // namespace statphys
