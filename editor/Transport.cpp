// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Transport.h"

#include "model/ErrorSink.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// The tick after one, the last there is staying the last.
Transport::Tick after(Transport::Tick tick)
{
    return tick < std::numeric_limits<Transport::Tick>::max() ? tick + 1 : tick;
}

} // namespace

Transport::TickLength Transport::tickOfTempo(double beatsPerMinute)
{
    // Kept within a microsecond and an hour, whatever tempo a file claims;
    // one that is none (negative, not a number) leaves the playback's tick.
    constexpr double Longest = 3600e6;
    // At 120 beats a minute this is 60e6 / 120 / 10 = 50000 us, the same as LifeTick. A tempo of 0
    // divides to infinity and ends at the one-hour limit.
    const double us = 60e6 / beatsPerMinute / 10.0;
    if (!(us > 0.0))
        return LifeTick;
    if (us < 1.0)
        return TickLength { 1 };
    return TickLength { static_cast<TickLength::rep>(std::llround(std::min(us, Longest))) };
}

Transport::Transport(QObject* parent)
    : QObject(parent)
{
    m_clock.setIntervalUs(m_tickLength.count());
    m_clock.OnTimer = [this] { onClock(); };
}

// With a player set, nothing is presented here: the position moves only if the player calls
// present().
void Transport::onClock()
{
    if (m_player) {
        m_player(); // the player guards its own handler
        return;
    }
    ErrorSink::guard([this] { present(m_next); });
}

void Transport::setPlayer(std::function<void()> onTick)
{
    m_player = std::move(onTick);
}

double Transport::seconds() const
{
    if (!m_position)
        return 0.0;
    return static_cast<double>(*m_position) * std::chrono::duration<double>(m_tickLength).count();
}

void Transport::seek(Tick tick)
{
    const bool moved = m_position != tick;
    m_position = tick;
    // Set even when the position is unchanged, so seeking to the current tick still overrides an
    // earlier cue().
    m_next = after(tick);
    if (moved)
        emit positionChanged(tick);
}

void Transport::play(Tick from, TickLength length)
{
    m_outside = false;
    m_next = from;
    setTickLength(length);
    // Needed besides setTickLength(), which returns early for an unchanged length, while
    // runClock() may have left the timer at another interval.
    m_clock.setIntervalUs(m_tickLength.count());
    m_clock.setEnabled(true);
    setPlaying(true);
}

void Transport::setTickLength(TickLength length)
{
    if (length.count() <= 0 || length == m_tickLength)
        return;
    m_tickLength = length;
    if (m_playing && !m_outside)
        m_clock.setIntervalUs(length.count());
    emit tickLengthChanged(length);
}

// Leaves m_tickLength alone, so seconds() keeps its meaning during the ramp.
void Transport::runClock(TickLength length)
{
    if (length.count() > 0)
        m_clock.setIntervalUs(length.count());
    m_clock.setEnabled(true);
}

void Transport::cue(Tick next)
{
    m_next = next;
}

void Transport::stop()
{
    m_clock.setEnabled(false);
    m_outside = false;
    setPlaying(false);
}

void Transport::present(Tick tick)
{
    m_position = tick;
    // Set before the signals, so a listener or the player can still override it with cue().
    m_next = after(tick);
    emit positionChanged(tick);
    emit ticked(tick);
}

void Transport::followOutsideClock(bool playing, TickLength length)
{
    if (playing) {
        m_clock.setEnabled(false);
        setTickLength(length);
    }
    m_outside = playing;
    setPlaying(playing);
}

// Changing between the own and the outside clock during play emits nothing, as m_playing stays
// true.
void Transport::setPlaying(bool playing)
{
    if (playing == m_playing)
        return;
    m_playing = playing;
    emit playingChanged(playing);
}
