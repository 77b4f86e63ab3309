// Start-up benchmark target: builds the program's five windows exactly as the
// program entry does (or, with KINETAR_BENCH_MINIMAL, a bare QMainWindow of
// the same size), shows it, writes one byte to stdout once the window is
// exposed, and exits. bench_startup times it from fork to that byte.
#include "editor/ProgramCore.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBoundary.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <unistd.h>

namespace {

void announceShownAndQuit()
{
    const char shown = '!';
    if (write(STDOUT_FILENO, &shown, 1) != 1)
        _exit(1);
    QApplication::quit();
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
#ifdef KINETAR_BENCH_MINIMAL
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(358, 433);
    window.show();
#else
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBoundary::installErrorBox();
    ProgramCore core;
    ProgramWindows windows(core);
    windows.Form1.show();
#endif
    // Queued behind the show: runs once the first paint has been processed.
    QTimer::singleShot(0, &app, announceShownAndQuit);
    return QApplication::exec();
}
