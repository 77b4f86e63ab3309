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
// next one due, never by a burst of the ones missed. The interval may be
// finer than a millisecond (a tick of a tempo: 46.875 ms at 128 beats a
// minute); the deadlines keep it exactly over the ticks.
//
// OnTimer is called from Qt's event loop and must not throw.
class TickTimer {
public:
    explicit TickTimer(int intervalMs = 1000);
    TickTimer(const TickTimer&) = delete;
    TickTimer& operator=(const TickTimer&) = delete;

    // The interval in whole milliseconds, rounded to the nearest.
    int Interval() const { return static_cast<int>((m_intervalUs + 500) / 1000); }
    std::int64_t IntervalUs() const { return m_intervalUs; }
    bool Enabled() const { return m_enabled; }
    void setInterval(int intervalMs);
    void setIntervalUs(std::int64_t intervalUs);
    void setEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void restart();
    void armNext();
    void fire();

    QTimer m_timer;
    QElapsedTimer m_clock; // started when the count starts
    std::int64_t m_deadlinesPassed = 0; // ticks due so far, late ones included
    std::int64_t m_intervalUs;
    bool m_enabled = false;
};
