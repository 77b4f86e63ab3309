// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/VirtualDisplay.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts Xvfb and, if wanted, openbox as child processes, and ends them again. The server comes
// first because its display number, read from a pipe, is what the window manager and the xprop
// probe connect to. A failed step leaves its reason in m_reason, which is what makes the display
// not ready.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& arguments, const QByteArray& display, int keepFd = -1)
{
    const pid_t child = ::fork();
    if (child != 0)
        return child;
    // From here on only the child runs, so DISPLAY changes for it and not for the test process.
    if (!display.isEmpty())
        ::setenv("DISPLAY", display.constData(), 1);
    const int devNull = ::open("/dev/null", O_RDWR);
    ::dup2(devNull, STDIN_FILENO);
    ::dup2(devNull, STDOUT_FILENO);
    ::dup2(devNull, STDERR_FILENO);
    // These pointers borrow from the caller's byte arrays, which live until execvp() replaces the
    // process.
    std::vector<char*> argv { const_cast<char*>(program.constData()) };
    for (const QByteArray& argument : arguments)
        argv.push_back(const_cast<char*>(argument.constData()));
    argv.push_back(nullptr);
    (void)keepFd;
    ::execvp(argv[0], argv.data());
    ::_exit(127);
}

void stop(pid_t& child)
{
    // Covers a child never started, a failed fork (-1) and one already stopped.
    if (child <= 0)
        return;
    ::kill(child, SIGTERM);
    // Up to 100 rounds of 20 ms, about two seconds, to end by itself. waitpid() also reaps the
    // child, so no zombie stays.
    for (int i = 0; i < 100 && ::waitpid(child, nullptr, WNOHANG) == 0; ++i)
        QThread::msleep(20);
    // Zero means still running; a child reaped above gives -1 here and is not killed.
    if (::waitpid(child, nullptr, WNOHANG) == 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
    child = -1;
}

} // namespace

VirtualDisplay::VirtualDisplay(Manager manager)
{
    for (const char* tool : { "Xvfb", "openbox", "xdotool", "xprop" }) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty()) {
            m_reason = QStringLiteral("%1 is not installed (Debian: xvfb, openbox, xdotool, x11-utils)").arg(tool);
            return;
        }
    }
    // Now and then, with several such displays starting and ending at once,
    // the window manager cannot open its display; a fresh display mends that.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A reason left by the previous attempt would make a good display look unready.
        m_reason.clear();
        // A server that fails to start ends the attempts at once, with its reason kept; only a
        // silent window manager leads to another round.
        if (!startServer() || manager == Manager::None || startWindowManager())
            return;
        stop(m_windowManager);
        stop(m_server);
    }
}

VirtualDisplay::~VirtualDisplay()
{
    stop(m_windowManager);
    stop(m_server);
}

bool VirtualDisplay::startServer()
{
    // The server picks a free display and writes its number to the pipe.
    int pipe[2];
    if (::pipe(pipe) != 0) {
        m_reason = QStringLiteral("no pipe for Xvfb");
        return false;
    }
    // A plain pipe stays open across exec, so the server can write to the descriptor number it is
    // given.
    m_server = spawn(
        "Xvfb", { "-displayfd", QByteArray::number(pipe[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp" }, {});
    ::close(pipe[1]);
    QByteArray number;
    pollfd wait { pipe[0], POLLIN, 0 };
    // With our copy of the write end closed, a server that dies early ends the pipe: poll() wakes,
    // read() returns 0 and the loop stops without waiting out the 30 seconds.
    while (!number.endsWith('\n') && ::poll(&wait, 1, 30'000) > 0) {
        char byte = 0;
        if (::read(pipe[0], &byte, 1) != 1)
            break;
        number.append(byte);
    }
    ::close(pipe[0]);
    if (number.trimmed().isEmpty()) {
        m_reason = QStringLiteral("Xvfb did not start");
        return false;
    }
    // "57\n" from the pipe becomes ":57".
    m_name = QLatin1Char(':') + QString::fromLatin1(number.trimmed());
    return true;
}

bool VirtualDisplay::startWindowManager()
{
    // openbox takes the display early in its start, but events that come
    // before it has finished starting (a window mapped meanwhile) wait
    // unhandled until some later event wakes it: a test's window could stay
    // unframed and unshown. So the display is ready only once openbox runs
    // the command it is given for the end of its start.
    QTemporaryDir signs;
    if (!signs.isValid()) {
        m_reason = QStringLiteral("no folder for openbox's sign of having started");
        return false;
    }
    const QString started = signs.filePath(QStringLiteral("started"));
    m_windowManager = spawn("openbox",
        { "--sm-disable", "--startup", QByteArrayLiteral("touch '") + QFile::encodeName(started) + '\'' },
        m_name.toLatin1());
    // A machine busy with a parallel test run can take seconds to start it.
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 15'000) {
        if (QFileInfo::exists(started))
            return true;
        // Ended already (it found no display to open): a fresh display, now.
        if (::waitpid(m_windowManager, nullptr, WNOHANG) == m_windowManager) {
            m_windowManager = -1;
            m_reason = QStringLiteral("openbox ended as it started");
            return false;
        }
        QThread::msleep(20);
    }
    m_reason = QStringLiteral("openbox did not start");
    return false;
}
