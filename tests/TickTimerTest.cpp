// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/TickTimer.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr int IntervalMs = 40;
constexpr int WaitMs = 20'000; // generous: the machine may be busy

// Tick times in milliseconds, on a clock started just before the timer was
// enabled (so never earlier than the timer's own count).
struct TickLog {
    QElapsedTimer clock;
    std::vector<double> times;
    void record() { times.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6); }
};

TEST(TickTimer, StartsDisabledAndIgnoresRepeatedSettings)
{
    TickTimer timer(100);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100);
    timer.setInterval(50);
    timer.setEnabled(true);
    timer.setEnabled(true);
    timer.setInterval(50);
    EXPECT_TRUE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 50);
    timer.setEnabled(false);
    EXPECT_FALSE(timer.Enabled());
}

// Tick N is due N intervals after enabling: enabling twice or setting the
// same interval again neither restarts the count nor adds ticks.
TEST(TickTimer, NeverTicksBeforeItsDeadlines)
{
    TickTimer timer(IntervalMs);
    TickLog log;
    timer.OnTimer = [&] {
        log.record();
        timer.setEnabled(true);
        timer.setInterval(IntervalMs);
    };
    log.clock.start();
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times.size() >= 6; }, WaitMs));
    timer.setEnabled(false);
    for (std::size_t i = 0; i < log.times.size(); ++i)
        EXPECT_GE(log.times[i], static_cast<double>((i + 1) * IntervalMs)) << "tick " << i + 1;
}

// A tick that runs long is followed by one late tick, then by the next
// deadline still ahead: the missed ones are skipped, not caught up in a burst.
TEST(TickTimer, SkipsDeadlinesMissedDuringALongTick)
{
    TickTimer timer(IntervalMs);
    TickLog log;
    timer.OnTimer = [&] {
        log.record();
        if (log.times.size() == 1)
            QThread::msleep(3 * IntervalMs + 10); // past deadlines 2, 3 and 4
    };
    log.clock.start();
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return log.times.size() >= 5; }, WaitMs));
    timer.setEnabled(false);
    // Tick 2 comes after the long tick, in slot 4 or later; every tick
    // after it has a slot of its own, so tick i cannot come before slot i + 2.
    for (std::size_t i = 1; i < log.times.size(); ++i)
        EXPECT_GE(log.times[i], static_cast<double>((i + 3) * IntervalMs)) << "tick " << i + 1;
}

TEST(TickTimer, StopsWhenItsHandlerDisablesIt)
{
    TickTimer timer(10);
    int ticks = 0;
    timer.OnTimer = [&] {
        if (++ticks == 3)
            timer.setEnabled(false);
    };
    timer.setEnabled(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticks >= 3; }, WaitMs));
    QTest::qWait(100);
    EXPECT_EQ(ticks, 3);
    EXPECT_FALSE(timer.Enabled());
}

} // namespace
