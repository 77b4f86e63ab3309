// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ErrorSink.h"

#include <cstdio>

namespace ErrorSink {
namespace {

Sink& current()
{
    static Sink sink;
    return sink;
}

} // namespace

void setSink(Sink sink)
{
    current() = std::move(sink);
}

void report(const QString& text)
{
    // A sink that fails itself must not take the event loop down with it.
    try {
        if (current()) {
            current()(text);
            return;
        }
    } catch (...) {
    }
    std::fprintf(stderr, "kinetar: %s.\n", text.toLocal8Bit().constData());
}

} // namespace ErrorSink
