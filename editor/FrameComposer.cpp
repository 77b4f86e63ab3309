// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FrameComposer.h"

#include <algorithm>
#include <utility>

// Every pose passes through write() or rampTo(), which turn it away while another source holds the
// frame, clamp it to the end stops and keep it as the target in m_pose. Without a ramp, write()
// encodes it at once. With one, m_rampAt carries the robot's present place, and rampTick() moves
// it a step towards m_pose, encodes that step and keeps the timer running until the two are equal.
FrameComposer::FrameComposer(CommandFrame& frame)
    : m_frame(frame)
{
    // A tick comes from the event loop and throws nothing: the encoder does not.
    m_rampTimer.OnTimer = [this] { rampTick(); };
}

FrameComposer::~FrameComposer() = default;

void FrameComposer::setEndStops(const ServoLimits& limits)
{
    m_stops = limits;
    m_narrowed = 0;
    for (int k = 0; k < ServoCount; ++k) {
        const auto channel = static_cast<std::size_t>(k);
        // Stops of 100..400 on channel 2 set bit 2, so m_narrowed gains 4; a pose value of 450
        // there later becomes 400 and is reported with the same bit.
        if (m_stops.minimum[channel] > 0 || m_stops.maximum[channel] < ServoLimits::HighestPosition)
            m_narrowed |= 1u << k;
    }
}

ServoPositions FrameComposer::withinEndStops(const ServoPositions& pose, unsigned* clamped) const
{
    ServoPositions result = pose;
    unsigned moved = 0;
    if (m_narrowed != 0) {
        for (int k = 0; k < ServoCount; ++k) {
            if ((m_narrowed & (1u << k)) == 0)
                continue;
            const auto channel = static_cast<std::size_t>(k);
            const int value = std::clamp<int>(pose[channel], m_stops.minimum[channel], m_stops.maximum[channel]);
            if (value != pose[channel]) {
                moved |= 1u << k;
                result[channel] = static_cast<std::uint16_t>(value);
            }
        }
    }
    if (clamped)
        *clamped = moved;
    return result;
}

FrameComposer::Hold FrameComposer::hold(FrameSource source)
{
    m_heldBy = source;
    return Hold(this, ++m_holds);
}

std::optional<ServoPositions> FrameComposer::write(FrameSource source, const ServoPositions& pose, int trim)
{
    if (m_heldBy && *m_heldBy != source)
        return std::nullopt;
    unsigned clamped = 0;
    const ServoPositions within = withinEndStops(pose, &clamped);
    m_pose = within;
    m_trim = trim;
    if (m_rampAt && source == FrameSource::Playback)
        endRamp();
    // While the ramp's clock runs, a new pose only moves the target and the trim; the next tick
    // encodes them.
    if (m_rampAt) {
        if (!m_rampTimer.Enabled())
            rampTick(); // the first pose known: the robot gets the ramp's first step
    } else {
        encode(within, trim);
    }
    if (clamped != m_clamped) {
        m_clamped = clamped;
        if (onClampedChanged)
            onClampedChanged(clamped);
    }
    return m_rampAt.value_or(within);
}

void FrameComposer::encode(const ServoPositions& pose, int trim)
{
    // Has to be read before EncodeFrame() fills the frame.
    const bool first = m_frame.OutFrame.isEmpty();
    EncodeFrame(m_frame, pose, trim);
    if (first && onFirstFrame)
        onFirstFrame();
}

void FrameComposer::rampFrom(const ServoPositions& pose)
{
    endRamp();
    const ServoGuard guard(m_stops);
    // Where it stands is what it is; the ramp's own frames keep within the stops.
    const ServoPositions from = withinEndStops(pose);
    if (m_pose && guard.withinOneTick(from, *m_pose))
        return;
    m_rampAt = from;
    // With no pose known, only m_rampAt is set and the clock stays off; the first write() starts
    // it.
    if (m_pose)
        rampTick();
}

bool FrameComposer::rampTo(FrameSource source, const ServoPositions& pose, int trim)
{
    if (m_heldBy && *m_heldBy != source)
        return false;
    // During a ramp m_pose is only the target, so the place reached counts. It is copied because
    // endRamp() clears m_rampAt.
    const std::optional<ServoPositions> from = m_rampAt ? m_rampAt : m_pose;
    if (!from)
        return write(source, pose, trim).has_value();
    endRamp();
    m_pose = withinEndStops(pose);
    m_trim = trim;
    m_rampAt = from;
    rampTick();
    return true;
}

void FrameComposer::rampTick()
{
    if (!m_rampAt || !m_pose) {
        m_rampTimer.setEnabled(false);
        return;
    }
    const ServoGuard guard(m_stops);
    if (!m_rampTold) {
        m_rampTold = true;
        if (onRampChanged)
            onRampChanged(true);
    }
    m_rampAt = guard.rampStep(*m_rampAt, *m_pose);
    encode(*m_rampAt, m_trim);
    if (*m_rampAt == *m_pose)
        endRamp();
    else
        m_rampTimer.setEnabled(true);
}

void FrameComposer::endRamp()
{
    m_rampTimer.setEnabled(false);
    if (!m_rampAt)
        return;
    m_rampAt.reset();
    // The end is told only if the beginning was: a ramp that ends while still waiting for its
    // first pose stays silent.
    if (std::exchange(m_rampTold, false) && onRampChanged)
        onRampChanged(false);
}

// A hold stays in force through this.
void FrameComposer::clear()
{
    endRamp();
    m_pose.reset();
    m_frame.OutFrame.clear();
    m_frame.handedOver.put(m_frame.OutFrame);
}

FrameComposer::Hold::Hold(FrameComposer* composer, std::uint64_t number)
    : m_composer(composer)
    , m_number(number)
{
}

FrameComposer::Hold::Hold(Hold&& other) noexcept
    : m_composer(std::exchange(other.m_composer, nullptr))
    , m_number(other.m_number)
{
}

FrameComposer::Hold& FrameComposer::Hold::operator=(Hold&& other) noexcept
{
    if (this != &other) {
        // For a newer hold of the same composer this lets go of nothing, as m_holds has already
        // moved on.
        release();
        m_composer = std::exchange(other.m_composer, nullptr);
        m_number = other.m_number;
    }
    return *this;
}

FrameComposer::Hold::~Hold()
{
    release();
}

void FrameComposer::Hold::release()
{
    FrameComposer* composer = std::exchange(m_composer, nullptr);
    // With holds 1 and 2 given out, releasing 1 leaves the frame to 2; releasing 2 frees it, even
    // if 1 still lives.
    if (composer && composer->m_holds == m_number)
        composer->m_heldBy.reset();
}
