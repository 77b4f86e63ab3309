#include "app/TerminationSignals.h"
#include "editor/ProgramCore.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBoundary.h"
#include "ui/ProgramWindows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBoundary::installErrorBox();

    // Made before the windows, as detection already holds a port.
    TerminationSignals termination;
    // Only the main window shows; the others never end the program when they close.
    ProgramCore core;
    ProgramWindows windows(core);
    // Asked to end: the way the main window closes (the port and its lock go), then out.
    QObject::connect(&termination, &TerminationSignals::arrived, &app, [&windows] {
        windows.Form1.close();
        QApplication::quit();
    });
    windows.Form1.show();
    return QApplication::exec();
}
