// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>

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
    // The longest gap since start(), in ms.
    double stop()
    {
        m_timer.stop();
        return std::chrono::duration<double, std::milli>(m_longest).count();
    }

private:
    QTimer m_timer;
    Clock::time_point m_last;
    Clock::duration m_longest {};
};
