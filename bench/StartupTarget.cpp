// Start-up benchmark target: builds the program's main window exactly as the
// program entry does (or, with KINETAR_BENCH_MINIMAL, a bare QMainWindow of
// the same size), shows it, writes one byte to stdout once the window is
// exposed, and exits. bench_startup times it from fork to that byte.
#include "model/Session.h"
#include "ui/robot.h"

#include <QApplication>
#include <QMainWindow>
#include <QTimer>

#include <memory>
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
    Session session;
    std::unique_ptr<QMainWindow> window;
#ifdef KINETAR_BENCH_MINIMAL
    window = std::make_unique<QMainWindow>();
    window->setWindowTitle(QStringLiteral("Minimal"));
    window->resize(358, 433);
#else
    window = std::make_unique<TForm1>(session);
#endif
    window->show();
    // Queued behind the show: runs once the first paint has been processed.
    QTimer::singleShot(0, &app, announceShownAndQuit);
    return QApplication::exec();
}
