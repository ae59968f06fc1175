/*
 * Turns the process's arguments into one CommandLine value that says what to do and with which
 * data. The toolkit's own options are dropped first, the rest goes through a QCommandLineParser,
 * and the outcome is then checked in a fixed order: parse failure, help, version, batch, plain
 * run. Nothing is printed and no file is opened here; errors and help come back as text for the
 * caller. Each call builds its own Parser, so calls share no parsing state.
 */
#include "gui/command_line.h"

#include <QCommandLineParser>

namespace statphys {

namespace {

// The options are members because the code that reads the result asks isSet() and value() with the
// same objects that the constructor registered.
struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version and exit.")};
    QCommandLineOption batch{QStringLiteral("batch"),
                             QStringLiteral("Run the setup FILE without a window."),
                             QStringLiteral("FILE")};
    QCommandLineOption steps{QStringLiteral("steps"),
                             QStringLiteral("With --batch: the number of steps to run."),
                             QStringLiteral("N")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("With --batch: the CSV file the histograms are "
                                          "written to (T(t) beside it)."),
                           QStringLiteral("OUT")};
    Parser() {
        parser.setApplicationDescription(QStringLiteral(
            "StatPhys Lab: particles in a two-dimensional vessel and the live distributions of "
            "their coordinates and separations."));
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(batch);
        parser.addOption(steps);
        parser.addOption(csv);
        // This only feeds the help text: QCommandLineParser doesn't limit the number of positional
        // arguments, so parse_command_line counts them itself.
        parser.addPositionalArgument(QStringLiteral("FILE"),
                                     QStringLiteral("A setup file (JSON) to open at start."),
                                     QStringLiteral("[FILE]"));
    }
};

}  // namespace

// The parser's help names the program by the path it was started from, or by a placeholder
// before the application object exists (as when the command line is read): it is named as
// the user types it instead.
QString help_text(const QCommandLineParser& parser) {
    const QString text = parser.helpText();
    // Everything before this marker is replaced: "Usage: ./bin/app [options] [FILE]" becomes
    // "Usage: statphys-lab [options] [FILE]". Without the marker the text is returned unchanged.
    const qsizetype options = text.indexOf(QLatin1String(" [options]"));
    if (options < 0) return text;
    return QStringLiteral("Usage: statphys-lab") + text.mid(options);
}

QString command_line_usage() {
    Parser p;
    return help_text(p.parser);
}

namespace {

// The toolkit's own standard options, which the toolkit takes off the command line itself
// when it starts: passed over here, with their values.
QStringList without_toolkit_options(const QStringList& arguments) {
    // Names stand without dashes, as they are compared after the dashes are stripped. An option
    // belongs here only if it takes a value; a flag listed here would swallow the argument after
    // it.
    static const QStringList with_value{
        QStringLiteral("platform"),  QStringLiteral("platformpluginpath"),
        QStringLiteral("platformtheme"), QStringLiteral("plugin"),
        QStringLiteral("qwindowgeometry"), QStringLiteral("qwindowicon"),
        QStringLiteral("qwindowtitle"), QStringLiteral("style"),
        QStringLiteral("stylesheet"), QStringLiteral("session"),
        QStringLiteral("display"),   QStringLiteral("geometry")};
    static const QStringList flags{QStringLiteral("reverse"), QStringLiteral("nograb"),
                                   QStringLiteral("dograb"), QStringLiteral("sync"),
                                   QStringLiteral("widgetcount")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& a = arguments[i];
        QString name = a;
        // Index 0 is the program's name and is kept whatever it looks like, since the parser skips
        // the first argument.
        if (i > 0 && name.startsWith(u'-')) {
            name.remove(0, name.startsWith(QLatin1String("--")) ? 2 : 1);
            const QString bare = name.section(u'=', 0, 0);
            if (flags.contains(bare)) continue;
            if (with_value.contains(bare)) {
                // "-style fusion" drops two arguments, "-style=fusion" only one. When the value is
                // missing at the end, the index just runs past the list and the loop stops.
                if (!name.contains(u'=')) ++i;  // the value is the next argument
                continue;
            }
        }
        kept << a;
    }
    return kept;
}

}  // namespace

CommandLine parse_command_line(const QStringList& all_arguments) {
    Parser p;
    CommandLine out;
    const QStringList arguments = without_toolkit_options(all_arguments);
    // parse() reports failure by its return value, whereas process() would print and exit by
    // itself. An unknown option fails here even beside --help.
    if (!p.parser.parse(arguments)) {
        out.action = CommandLine::Action::UsageError;
        out.text = p.parser.errorText();
        return out;
    }
    if (p.parser.isSet(p.help)) {
        out.action = CommandLine::Action::Help;
        out.text = help_text(p.parser);
        return out;
    }
    if (p.parser.isSet(p.version)) {
        out.action = CommandLine::Action::Version;
        out.text = QStringLiteral("statphys-lab " STATPHYS_VERSION "\n");
        return out;
    }
    const QStringList files = p.parser.positionalArguments();
    auto usage_error = [&out](const QString& text) {
        out.action = CommandLine::Action::UsageError;
        out.text = text;
        return out;
    };
    // FILE is the value of --batch, so in "--batch a.json b.json" only b.json is positional, and
    // it is refused.
    if (p.parser.isSet(p.batch)) {
        if (!files.isEmpty())
            return usage_error(QStringLiteral("--batch takes its setup as its own value: %1")
                                   .arg(files.join(u' ')));
        if (!p.parser.isSet(p.steps) || !p.parser.isSet(p.csv))
            return usage_error(QStringLiteral("--batch needs --steps N and --csv OUT"));
        bool ok = false;
        const long steps = p.parser.value(p.steps).toLong(&ok);
        // "ten", "1.5" and a number too large for long clear ok; "0" and "-3" convert but fail the
        // second test.
        if (!ok || steps < 1)
            return usage_error(QStringLiteral("--steps needs a whole number of at least 1: %1")
                                   .arg(p.parser.value(p.steps)));
        out.action = CommandLine::Action::Batch;
        out.setup_file = p.parser.value(p.batch);
        out.steps = steps;
        out.csv = p.parser.value(p.csv);
        return out;
    }
    if (p.parser.isSet(p.steps) || p.parser.isSet(p.csv))
        return usage_error(QStringLiteral("--steps and --csv go with --batch"));
    if (files.size() > 1) {
        out.action = CommandLine::Action::UsageError;
        out.text = QStringLiteral("Only one setup file can be opened: %1").arg(files.join(u' '));
        return out;
    }
    // The action is still its default, Run; without a file, setup_file stays empty.
    if (!files.isEmpty()) out.setup_file = files.front();
    return out;
}

}  // namespace statphys
