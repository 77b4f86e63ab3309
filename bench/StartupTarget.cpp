// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up benchmark target: builds the program's five windows exactly as the
// program entry does, shows the main window, writes one byte to stdout once
// the window has been painted for the first time, and exits at once (the
// teardown is not start-up). bench_startup times it from fork to that byte.
// Built twice more as references of the same size:
//   KINETAR_BENCH_LABEL    a bare window showing one label in a pixel-sized
//                          sans-serif font (the font machinery every text
//                          window pays for);
//   KINETAR_BENCH_MINIMAL  a bare QMainWindow with no text at all.
#ifdef KINETAR_BENCH_PROGRAM
#include "editor/ProgramCore.h"
#include "ui/AppIcon.h"
#include "ui/ErrorBoundary.h"
#include "ui/ExtensionIconStyle.h"
#include "ui/ProgramWindows.h"
#include "ui/QtTranslation.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>

#include <unistd.h>

namespace {

constexpr QSize WindowSize { 358, 433 };

void announceShownAndExit()
{
    const char shown = '!';
    _exit(write(STDOUT_FILENO, &shown, 1) == 1 ? 0 : 1);
}

// The window's first paint event: once it and its children's paints (sent
// in the same pass) are done and the picture is on its way to the screen,
// the queued call announces it.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget& window) { window.installEventFilter(this); }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && !m_seen) {
            m_seen = true;
            QTimer::singleShot(0, this, announceShownAndExit);
        }
        return false;
    }

private:
    bool m_seen = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
#if defined(KINETAR_BENCH_PROGRAM)
    QtTranslation::installPolish(app);
    ExtensionIconStyle::install();
    QApplication::setWindowIcon(AppIcon::icon());
    ErrorBoundary::installErrorBox();
    ProgramCore core;
    ProgramWindows windows(core);
    const FirstPaint painted(windows.Form1);
    windows.Form1.show();
#elif defined(KINETAR_BENCH_LABEL)
    QLabel window(QStringLiteral("Kinetar"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("Label"));
    window.resize(WindowSize);
    const FirstPaint painted(window);
    window.show();
#else
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
    window.resize(WindowSize);
    const FirstPaint painted(window);
    window.show();
#endif
    return QApplication::exec();
}
