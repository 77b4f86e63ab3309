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

    int Interval() const { return static_cast<int>((m_intervalNs + 500'000) / 1'000'000); }
    bool Enabled() const { return m_enabled; }
    void setInterval(int intervalMs);
    // The same to the nanosecond: a beat's tenth (46.875 ms at 128 BPM) is
    // no whole number of milliseconds, and a rounded one would drift from
    // the song by a beat in a few minutes.
    void setIntervalNs(std::int64_t intervalNs);
    std::int64_t IntervalNs() const { return m_intervalNs; }
    // In microseconds, as the transport counts its ticks.
    std::int64_t IntervalUs() const { return m_intervalNs / 1000; }
    void setIntervalUs(std::int64_t intervalUs) { setIntervalNs(intervalUs * 1000); }
    void setEnabled(bool enabled);

    std::function<void()> OnTimer;

private:
    void restart();
    void armNext();
    void fire();

    QTimer m_timer;
    QElapsedTimer m_clock; // started when the count starts
    std::int64_t m_deadlinesPassed = 0; // ticks due so far, late ones included
    std::int64_t m_intervalNs;
    bool m_enabled = false;
};
