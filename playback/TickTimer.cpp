// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/TickTimer.h"

#include <chrono>

TickTimer::TickTimer(int intervalMs)
    : m_intervalNs(std::int64_t { intervalMs } * 1'000'000)
{
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { fire(); });
}

void TickTimer::setInterval(int intervalMs)
{
    setIntervalNs(std::int64_t { intervalMs } * 1'000'000);
}

void TickTimer::setIntervalNs(std::int64_t intervalNs)
{
    if (intervalNs == m_intervalNs)
        return;
    m_intervalNs = intervalNs;
    if (m_enabled)
        restart();
}

void TickTimer::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    if (m_enabled)
        restart();
    else
        m_timer.stop();
}

void TickTimer::restart()
{
    m_timer.stop();
    if (m_intervalNs <= 0)
        return; // a timer without an interval never ticks
    m_clock.start();
    m_deadlinesPassed = 0;
    armNext();
}

// Waits for the first deadline still ahead. The wait is rounded up to whole
// milliseconds, so a tick never comes early; since every deadline is counted
// from the start, the rounding never adds up.
void TickTimer::armNext()
{
    const std::int64_t intervalNs = m_intervalNs;
    const std::int64_t now = m_clock.nsecsElapsed();
    m_deadlinesPassed = std::max(m_deadlinesPassed + 1, now / intervalNs + 1);
    const std::int64_t wait = m_deadlinesPassed * intervalNs - now;
    m_timer.start(std::chrono::milliseconds((wait + 999'999) / 1'000'000));
}

void TickTimer::fire()
{
    if (!m_enabled)
        return;
    // The next tick is armed before this one runs: a handler that shows a
    // modal box must not hold the ticks up, and one that stops or re-times
    // the timer cancels what was armed here.
    armNext();
    if (OnTimer)
        OnTimer();
}
