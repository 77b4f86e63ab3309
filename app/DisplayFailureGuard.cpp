// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/DisplayFailureGuard.h"

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace {

// Holds back Qt's messages while a guard exists, then either replays or drops them. The
// constructor puts holdOrExplain() in as the message handler, and it stores each non-fatal message
// in a list shared under one lock. A fatal message ends the wait: a display failure prints
// explanation() and exits, while another fatal one is passed on after those held. If none comes,
// the destructor restores the earlier handler and replays the list.
struct HeldMessage {
    QtMsgType type;
    QByteArray category;
    QString text;
};

std::mutex s_lock;
QtMessageHandler s_previousMessageHandler = nullptr;
QList<HeldMessage> s_held;

void pass(QtMessageHandler handler, QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (handler) {
        handler(type, context, text);
    } else {
        std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
    }
}

// Qt's last word when no platform plugin could be set up; any other fatal
// message is Qt's own to report.
bool isDisplayFailure(const QString& text)
{
    return text.contains(QLatin1String("platform plugin"));
}

void holdOrExplain(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    std::unique_lock lock(s_lock);
    if (type != QtFatalMsg) {
        s_held.append({ type, QByteArray(context.category), text });
        return;
    }
    if (isDisplayFailure(text)) {
        const QByteArray line = DisplayFailureGuard::explanation().toLocal8Bit();
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), stderr);
        std::fflush(stderr);
        // Nothing is made yet that would need closing; a settings folder
        // made meanwhile is left as a killed program's, which the next start
        // removes.
        std::_Exit(1);
    }
    // Said in order, then Qt aborts as it would have.
    for (const HeldMessage& held : std::as_const(s_held)) {
        const QMessageLogContext heldContext(nullptr, 0, nullptr, held.category.constData());
        pass(s_previousMessageHandler, held.type, heldContext, held.text);
    }
    s_held.clear();
    pass(s_previousMessageHandler, type, context, text);
}

} // namespace

DisplayFailureGuard::DisplayFailureGuard()
{
    const std::lock_guard lock(s_lock);
    s_held.clear();
    // Swapped under the lock, so a message from another thread waits in holdOrExplain() until the
    // previous handler is stored.
    s_previousMessageHandler = qInstallMessageHandler(holdOrExplain);
}

DisplayFailureGuard::~DisplayFailureGuard()
{
    QList<HeldMessage> held;
    QtMessageHandler previous = nullptr;
    {
        const std::lock_guard lock(s_lock);
        qInstallMessageHandler(s_previousMessageHandler);
        previous = s_previousMessageHandler;
        // Taken under the lock but replayed after its release, so a slow handler keeps no other
        // thread waiting.
        held.swap(s_held);
    }
    for (const HeldMessage& message : std::as_const(held)) {
        const QMessageLogContext context(nullptr, 0, nullptr, message.category.constData());
        pass(previous, message.type, context, message.text);
    }
}

QString DisplayFailureGuard::explanation()
{
    // An unset variable reads as empty. The first match wins: "eglfs" with DISPLAY=:0 blames the
    // platform, "xcb" with DISPLAY=:0 blames the display ":0".
    const QString display = qEnvironmentVariable("DISPLAY");
    const QString wayland = qEnvironmentVariable("WAYLAND_DISPLAY");
    const QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    QString reason;
    // A platform of its own ("vnc", "eglfs"); "xcb" and "wayland" (with
    // options after a colon) are the displays below.
    if (!platform.isEmpty() && !platform.startsWith(QLatin1String("xcb"))
        && !platform.startsWith(QLatin1String("wayland")))
        reason = QStringLiteral("the window system \"%1\" (QT_QPA_PLATFORM) cannot be reached").arg(platform);
    else if (!display.isEmpty())
        reason = QStringLiteral("the display \"%1\" (DISPLAY) cannot be opened").arg(display);
    else if (!wayland.isEmpty())
        reason = QStringLiteral("the Wayland display \"%1\" (WAYLAND_DISPLAY) cannot be opened").arg(wayland);
    else
        reason = QStringLiteral("there is no display to show the window on (DISPLAY is not set)");
    return QStringLiteral("kinetar: %1; start it in a desktop session, over ssh -X, or on a virtual display: "
                          "xvfb-run kinetar [FILE.seq]\n")
        .arg(reason);
}
