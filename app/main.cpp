#include "model/Session.h"
#include "ui/AppIcon.h"
#include "ui/ProgramWindows.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    QApplication::setWindowIcon(AppIcon::icon());

    // Only the main window shows; the others never end the program when they close.
    Session session;
    ProgramWindows windows(session);
    windows.Form1.show();
    return QApplication::exec();
}
