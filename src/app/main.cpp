// StatPhys Lab: particles in a two-dimensional vessel and the live distributions of their
// coordinates and separations, for teaching statistical physics.
#include <QApplication>

#include "gui/app_setup.h"
#include "gui/main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(QStringLiteral("statphys-lab"));
    statphys::setup_application(app);

    statphys::MainWindow window;
    window.show();
    return app.exec();
}
