// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "playback/TickTimer.h"

#include <QObject>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

// The sequence's clock: where in the run the program stands (a tick of the
// run, counted from 1, and its time through the tick length) and whether it
// plays. Everything that shows or sends a moment of the run follows it: the
// sequence view's playhead, the rehearsal, scrubbing, later the music.
//
// Going to a time and playing from it are apart: seek(tick) only moves the
// position, and those that follow it bring their state to that tick (the
// playhead is drawn there, the robot gets that tick's pose); nothing plays.
// play(from, length) runs the clock, each of its ticks presenting the next
// tick of the run; stop() halts it where it stands.
//
// The clock has one player at a time. The rehearsal plays on the
// transport's own clock and decides each tick itself (a ramp of the servo
// guard spends ticks without moving on, a loop returns). The playback
// window keeps its own 50 ms timer, which the robot's timing rests on; the
// transport follows it (followOutsideClock, present), so the playhead still
// has one writer.
class Transport : public QObject {
    Q_OBJECT

public:
    using Tick = std::int64_t;
    using TickLength = std::chrono::microseconds;

    // The playback's tick: 50 ms.
    static constexpr TickLength LifeTick { 50'000 };
    // A tenth of a beat at a tempo: (60 / bpm) / 10 s, to the microsecond.
    static TickLength tickOfTempo(double beatsPerMinute);

    explicit Transport(QObject* parent = nullptr);
    Transport(const Transport&) = delete;
    Transport& operator=(const Transport&) = delete;

    // The tick presented or sought last; none before the first.
    std::optional<Tick> position() const { return m_position; }
    // The tick the clock presents next while playing.
    Tick next() const { return m_next; }
    TickLength tickLength() const { return m_tickLength; }
    // The time of the position from the run's start: tick t is sent t tick
    // lengths after the start; 0 with no position.
    double seconds() const;
    bool isPlaying() const { return m_playing; }
    // Played by another clock (the playback window's timer).
    bool followsOutsideClock() const { return m_outside; }

    // Goes to a tick: the position moves, nothing plays. A play under way
    // goes on from the tick after it.
    void seek(Tick tick);
    // Runs the own clock at `length` a tick: its next tick presents `from`.
    void play(Tick from, TickLength length);
    // The tick length of the clock, also while it plays (counted afresh).
    void setTickLength(TickLength length);
    // What the clock presents next (a loop's return); the position stays.
    void cue(Tick next);
    // Stops the clock; the position stays.
    void stop();
    // The clock ticks for its player at `length` without playing (the
    // servo guard's ramp to a sought pose); stop() or clock() ends it.
    void runClock(TickLength length);

    // One tick played: the position moves to `tick`, and the next is the
    // one after it. The player of the clock calls it for each tick it plays.
    void present(Tick tick);
    // The playback window plays (or stopped) on a timer of its own at
    // `length` a tick: the transport plays without its own clock, and the
    // window presents each tick.
    void followOutsideClock(bool playing, TickLength length);

    // The own clock. Tests and benchmarks tick it by hand (OnTimer()).
    TickTimer& clock() { return m_clock; }
    // Who plays to the clock handles its ticks (it presents the ticks it
    // plays); with none, each tick presents next(). Runs inside the error
    // boundary the player gives it.
    void setPlayer(std::function<void()> onTick);

signals:
    // The position moved: sought or played.
    void positionChanged(Tick tick);
    // A tick was played (presented while playing or by the outside clock).
    void ticked(Tick tick);
    void playingChanged(bool playing);
    void tickLengthChanged(TickLength length);

private:
    void setPlaying(bool playing);
    void onClock();

    TickTimer m_clock { 50 };
    std::function<void()> m_player;
    std::optional<Tick> m_position;
    Tick m_next = 1;
    TickLength m_tickLength = LifeTick;
    bool m_playing = false;
    bool m_outside = false;
};
