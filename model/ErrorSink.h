// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <exception>
#include <functional>

// The one place where failures of our handlers end. Qt delivers an event (a
// click, a key, a timer tick, a serial poll) to a callback of ours, which runs
// the handler inside guard(): an exception escaping the handler goes to the
// sink and the event loop goes on. The program's sink is the error box; tests
// put a recorder there.
namespace ErrorSink {

using Sink = std::function<void(const QString& text)>;

// Replaces the sink; an empty one writes the text to the standard error.
void setSink(Sink sink);
void report(const QString& text);

template <typename Handler> void guard(Handler&& handler) noexcept
{
    try {
        handler();
    } catch (const std::exception& error) {
        report(QString::fromStdString(error.what()));
    } catch (...) {
        report(QStringLiteral("Unknown error"));
    }
}

} // namespace ErrorSink
