// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <cstdint>
#include <functional>

// A periodic timer with an Interval and an Enabled switch. Setting either to
// the value it already has changes nothing; a new interval while enabled
// starts the count afresh. Tick N falls N intervals after enabling, however
// long the ticks before it took; a tick that comes late is followed by the
// next one due, never by a burst of the ones missed.
//
// OnTimer is called from Qt's event loop and must not throw.
class TickTimer {
public:
    explicit TickTimer(int intervalMs = 1000);
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    int Interval() const { return m_interval; }
    bool Enabled() const { return m_enabled; }
    void setInterval(int intervalMs);
    void setEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void restart();
    void armNext();
    void fire();

    QTimer m_timer;
    QElapsedTimer m_clock; // started when the count starts
    std::int64_t m_deadlinesPassed = 0; // ticks due so far, late ones included
    int m_interval;
    bool m_enabled = false;
};
