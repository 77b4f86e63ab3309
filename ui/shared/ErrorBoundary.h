// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ErrorSink.h"

#include <QObject>
#include <QString>

#include <utility>

// Where Qt's widget events enter our handlers. Every click, key or menu
// command runs its handler inside ErrorSink::guard, whose sink the program
// points at the error box: a modal box with the stop icon, "OK", the caption
// "Kinetar" and the text followed by ".". Nothing of ours lets an exception
// cross Qt's own code.
namespace ErrorBoundary {

// Makes the error box the sink of every failure.
void installErrorBox();
void showErrorBox(const QString& text);

// Runs one handler inside the boundary.
template <typename Handler> void guard(Handler&& handler) noexcept
{
    ErrorSink::guard(std::forward<Handler>(handler));
}

// Connects a Qt signal to one of our handlers through the boundary; the
// signal's arguments are not passed on.
template <typename Sender, typename Signal, typename Handler>
QMetaObject::Connection connectGuarded(Sender* sender, Signal signal, QObject* context, Handler handler)
{
    return QObject::connect(sender, signal, context, [handler] { ErrorSink::guard(handler); });
}

} // namespace ErrorBoundary
