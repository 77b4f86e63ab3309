#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>

// The one place where failures of our handlers end. Qt delivers an event (a
// click, a key, a timer tick, a serial poll) to a lambda of ours, which runs
// the handler inside guard(): an exception escaping the handler is shown in
// the error box and the event loop goes on. Nothing of ours lets an exception
// cross Qt's own code.
namespace ErrorBoundary {

// Shows a message: by default a modal box with the stop icon, "OK" and the
// caption "Kinetar", the text followed by ".". Tests put a recorder here.
using Reporter = std::function<void(const QString& text)>;

void setReporter(Reporter reporter); // an empty one restores the box
void report(const QString& text);

template <typename Handler> void guard(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        report(QString::fromStdString(error.what()));
    }
}

// Connects a Qt signal to one of our handlers through the boundary; the
// signal's arguments are not passed on.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler] { guard(handler); });
}

} // namespace ErrorBoundary
