// StatPhys Lab: particles in a two-dimensional vessel and the live distributions of their
// coordinates and separations, for teaching statistical physics.
#include <QApplication>
#include <QTimer>
#include <cstdio>

#include "gui/app_setup.h"
#include "gui/command_line.h"
#include "gui/main_window.h"
#include "gui/setup_file.h"
#include "gui/widgets/simulation.h"

int main(int argc, char** argv) {
    // The command line first: help, version and a usage error need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    const statphys::CommandLine command = statphys::parse_command_line(arguments);
    switch (command.action) {
        case statphys::CommandLine::Action::Help:
        case statphys::CommandLine::Action::Version:
            std::fputs(command.text.toLocal8Bit().constData(), stdout);
            return 0;
        case statphys::CommandLine::Action::UsageError:
            std::fprintf(stderr, "statphys-lab: %s\n\n%s", command.text.toLocal8Bit().constData(),
                         statphys::command_line_usage().toLocal8Bit().constData());
            return statphys::USAGE_EXIT_STATUS;
        case statphys::CommandLine::Action::Batch:
        case statphys::CommandLine::Action::Run:
            break;
    }

    if (command.action == statphys::CommandLine::Action::Batch) {
        // No window: the page is built off screen and stepped without its clock.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QApplication app(argc, argv);
        statphys::setup_application(app);
        const statphys::SetupRead read = statphys::read_setup_file(command.setup_file);
        if (!read.setup) {
            std::fprintf(stderr, "statphys-lab: %s: %s\n",
                         command.setup_file.toLocal8Bit().constData(),
                         statphys::setup_error_text(statphys::Lang::EN, read.error)
                             .toLocal8Bit()
                             .constData());
            return 1;
        }
        statphys::SimulationWidget page(nullptr, {}, [] { return statphys::Lang::EN; });
        page.timer->stop();
        page.apply_setup(*read.setup);
        // The histograms are what a batch writes: the view that would cover them stays off.
        if (page.energy_view) page._toggle_energy_view();
        page.run_steps(command.steps);
        const QString error = page.export_data(command.csv);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "statphys-lab: %s\n", error.toLocal8Bit().constData());
            return 1;
        }
        return 0;
    }

    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("statphys-lab"));
    statphys::setup_application(app);

    statphys::MainWindow window;
    window.show();
    // A setup given on the command line (a teacher's shortcut, a double click on the file):
    // the simulation page with it opened; a bad file is reported there, the page as it starts.
    if (!command.setup_file.isEmpty()) {
        window.show_sim();
        window.sim->open_setup(command.setup_file);
    }
    return app.exec();
}
