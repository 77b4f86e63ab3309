#include "model/Session.h"
#include "ui/AppIcon.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QTimer>
#include <QWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kinetar"));
    QApplication::setWindowIcon(AppIcon::icon());
    // Ties the windows to the installed menu entry and its icon (Wayland's app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("io.github.kinetar.Kinetar"));

    // Only the main window shows; the others never end the program when they close.
    Session session;
    ProgramWindows windows(session);
    windows.Form1.show();
    // For checks of an installed copy: KINETAR_EXIT_WHEN_SHOWN ends the program
    // (exit code 0) as soon as the main window is on screen.
    if (qEnvironmentVariableIsSet("KINETAR_EXIT_WHEN_SHOWN")) {
        auto* poll = new QTimer(&app);
        QObject::connect(poll, &QTimer::timeout, [&windows] {
            if (windows.Form1.windowHandle()->isExposed())
                QApplication::quit();
        });
        poll->start(10);
    }
    return QApplication::exec();
}
