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

    // Only the main window shows; the others never end the program when they close.
    ProgramCore core;
    ProgramWindows windows(core);
    windows.Form1.show();
    return QApplication::exec();
}
