// The program's command line: `statphys-lab [FILE]` opens the setup FILE at start;
// `statphys-lab --batch FILE --steps N --csv OUT` runs the setup without a window for N steps
// and writes its histograms as the export does; `--help` and `--version` print and exit;
// anything else is a usage error (exit status 2). It is read before the toolkit starts, so
// that help and version need no display.
#pragma once

#include <QString>
#include <QStringList>

namespace statphys {

struct CommandLine {
    enum class Action { Run, Batch, Help, Version, UsageError };
    Action action = Action::Run;
    QString setup_file;  // with Run: the setup to open at start, or empty; with Batch: the run's
    long steps = 0;      // with Batch: the steps to run, at least 1
    QString csv;         // with Batch: where the histograms go
    QString text;        // with Help and Version: what to print; with UsageError: the error
};

// `arguments` as the process got them, the program's name first.
CommandLine parse_command_line(const QStringList& arguments);
// The usage lines printed with --help and after a usage error.
QString command_line_usage();

inline constexpr int USAGE_EXIT_STATUS = 2;

}  // namespace statphys
