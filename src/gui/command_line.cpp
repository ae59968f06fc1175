#include "gui/command_line.h"

#include <QCommandLineParser>

namespace statphys {

namespace {

struct Parser {
    QCommandLineParser parser;
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the program's version and exit.")};
    Parser() {
        parser.setApplicationDescription(QStringLiteral(
            "StatPhys Lab: particles in a two-dimensional vessel and the live distributions of "
            "their coordinates and separations."));
        parser.addOption(help);
        parser.addOption(version);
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
    const qsizetype options = text.indexOf(QLatin1String(" [options]"));
    if (options < 0) return text;
    return QStringLiteral("Usage: statphys-lab") + text.mid(options);
}

QString command_line_usage() {
    Parser p;
    return help_text(p.parser);
}

CommandLine parse_command_line(const QStringList& arguments) {
    Parser p;
    CommandLine out;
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
    if (files.size() > 1) {
        out.action = CommandLine::Action::UsageError;
        out.text = QStringLiteral("Only one setup file can be opened: %1").arg(files.join(u' '));
        return out;
    }
    if (!files.isEmpty()) out.setup_file = files.front();
    return out;
}

}  // namespace statphys
