// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <vector>

// Measures several benchmarks share.

// A full table of slow moves (time 255), every channel on a wave of its own.
inline StepTable fullWaveTable()
{
    StepTable table;
    for (int index = 0; index < StepCapacity; ++index) {
        TStep& step = table.Steps[static_cast<std::size_t>(index)];
        for (int k = 0; k < ServoCount; ++k)
            step.Servo[k] = static_cast<std::uint16_t>(255.5 + 255 * std::sin(index * (0.05 + 0.03 * k) + k));
        step.Time = 255;
    }
    table.LastStep = LastStepIndex;
    return table;
}

// How long some work takes, in ms.
inline double millisOf(const std::function<void()>& work)
{
    QElapsedTimer clock;
    clock.start();
    work();
    return static_cast<double>(clock.nsecsElapsed()) / 1e6;
}

// The value below which `share` (0..1) of the sorted values lie: the p99 of
// waits is percentile(waits, 0.99).
inline double percentile(const std::vector<double>& sorted, double share)
{
    if (sorted.empty())
        return 0;
    const auto rank = static_cast<std::size_t>(std::ceil(share * static_cast<double>(sorted.size())));
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

// The window's event loop as the program runs it, asleep while there is
// nothing to do (a loop that never sleeps is the first to lose the processor
// on a busy machine).
inline void runLoopFor(std::chrono::milliseconds spell)
{
    QEventLoop loop;
    QTimer::singleShot(spell, &loop, &QEventLoop::quit);
    loop.exec();
}

// The longest gap between two turns of the event loop over a stretch: a
// timer that wants to run every millisecond notes when it does.
class LoopGaps {
public:
    using Clock = std::chrono::steady_clock;

    LoopGaps()
    {
        m_timer.setInterval(1);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const auto now = Clock::now();
            m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_longest = {};
        m_last = Clock::now();
        m_timer.start();
    }
    // The longest gap since start(), in ms, the one up to now included.
    double stop()
    {
        m_timer.stop();
        m_longest = std::max(m_longest, Clock::now() - m_last);
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest {};
};
