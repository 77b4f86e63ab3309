// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up benchmark target: the window program's own start (WindowMain),
// which writes one byte to stdout once the main window is mapped and another
// once it has been painted for the first time, and exits at once (the
// teardown is not start-up). bench_startup times it from fork to each byte.
// Built twice more as references of the same size:
//   KINETAR_BENCH_LABEL    a bare window showing one label in a pixel-sized
//                          sans-serif font (the font machinery every text
//                          window pays for);
//   KINETAR_BENCH_MINIMAL  a bare QMainWindow with no text at all.
#ifdef KINETAR_BENCH_PROGRAM
#include "app/WindowMain.h"
#endif

#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QMainWindow>
#include <QTimer>
#include <QWindow>

#include <unistd.h>

namespace {

constexpr QSize WindowSize { 358, 433 };

void announce(char what)
{
    if (write(STDOUT_FILENO, &what, 1) != 1)
        _exit(1);
}

// The window's first map, told by the window system's first expose of it
// (offscreen: when it is shown), is announced at once; then its first paint
// event: once it and its children's paints (sent in the same pass) are done
// and the picture is on its way to the screen, the queued call announces it
// and ends the program.
class FirstMapAndPaint : public QObject {
public:
    explicit FirstMapAndPaint(QWidget& window)
        : QObject(&window)
        , m_window(window)
    {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &m_window && event->type() == QEvent::Show && !m_watching) {
            m_watching = true; // the native window exists by now
            m_window.windowHandle()->installEventFilter(this);
        } else if (event->type() == QEvent::Expose && !m_mapped && m_window.windowHandle()->isExposed()) {
            m_mapped = true;
            announce('M');
        } else if (watched == &m_window && event->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, this, [] {
                announce('P');
                _exit(0);
            });
        }
        return false;
    }

private:
    QWidget& m_window;
    bool m_watching = false;
    bool m_mapped = false;
    bool m_painted = false;
};

} // namespace

int main(int argc, char* argv[])
{
#if defined(KINETAR_BENCH_PROGRAM)
    return WindowMain::run(argc, argv, [](QWidget& mainWindow) { new FirstMapAndPaint(mainWindow); });
#else
    QApplication app(argc, argv);
#if defined(KINETAR_BENCH_LABEL)
    QLabel window(QStringLiteral("Kinetar"));
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(14);
    window.setFont(font);
    window.setWindowTitle(QStringLiteral("Label"));
#else
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Minimal"));
#endif
    window.resize(WindowSize);
    const FirstMapAndPaint shown(window);
    window.show();
    return QApplication::exec();
#endif
}
