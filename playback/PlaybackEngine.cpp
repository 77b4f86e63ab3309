// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/PlaybackEngine.h"

#include "model/RunError.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace {

// Step times and tick counters are signed 32-bit numbers that wrap: computed
// wide, then cut to 32 bits.
std::int32_t wrap32(std::int64_t value)
{
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value)));
}

std::uint16_t wrap16(std::int64_t value)
{
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(value) & 0xFFFFu);
}

bool insideTable(std::int32_t index)
{
    return index >= 0 && index <= LastStepIndex;
}

} // namespace

PlaybackEngine::PlaybackEngine(const StepTable& table, PlaybackState& state, PlaybackOutputs outputs)
    : m_table(table)
    , m_state(state)
    , m_outputs(std::move(outputs))
{
}

const TStep& PlaybackEngine::stepAt(std::int32_t index) const
{
    if (!insideTable(index))
        throw RunError("Range check error");
    return m_table.Steps[static_cast<std::size_t>(index)];
}

void PlaybackEngine::BuildPlaybackFrame()
{
    m_outputs.sendPose(m_state.PlayPos);
}

// The eight divisions share one divisor, so only channel A's can fail, and
// when it does no increment has been replaced.
void PlaybackEngine::computeIncrements(std::int32_t step)
{
    const TStep& to = stepAt(step);
    const TStep& from = stepAt(step - 1);
    for (std::size_t k = 0; k < m_state.PlayInc.size(); ++k) {
        const std::int32_t difference = std::int32_t { to.Servo[k] } - std::int32_t { from.Servo[k] };
        m_state.PlayInc[k] = StepIncrement::quotient(difference, m_state.PlayTicks);
    }
}

void PlaybackEngine::PlaybackSetup(bool fromReset)
{
    m_state.PlayStep = 1;
    m_state.PlayTick = 0;
    const TStep& first = stepAt(1);
    if (first.Time == JumpTime) {
        m_state.PlayTicks = TicksOfJump;
        std::copy(std::begin(stepAt(0).Servo), std::end(stepAt(0).Servo), m_state.PlayPos.begin());
        if (fromReset)
            BuildPlaybackFrame();
    } else {
        m_state.PlayTicks = wrap32(std::int64_t { first.Time } * TicksPerTimeFirst);
        if (fromReset)
            m_outputs.showNumber(m_state.PlayTicks);
        computeIncrements(1);
    }
    if (fromReset)
        m_outputs.showNumber(m_state.PlayStep);
}

void PlaybackEngine::PlaybackTick()
{
    // Past the end, each "start" reads one step further; the table ends at
    // 1023, and a tick that would read beyond it only stops the timer.
    if (m_state.PlayStep < 1 || m_state.PlayStep > LastStepIndex) {
        m_outputs.setTimerEnabled(false);
        return;
    }
    m_state.PlayTick = wrap32(std::int64_t { m_state.PlayTick } + 1);
    m_outputs.showNumber(m_state.PlayStep);
    if (stepAt(m_state.PlayStep).Time == JumpTime)
        jumpTick();
    else
        moveTick();
}

bool PlaybackEngine::playWithinStep()
{
    if (m_state.PlayStep < 1 || m_state.PlayStep > LastStepIndex)
        return false;
    const std::int32_t tick = wrap32(std::int64_t { m_state.PlayTick } + 1);
    if (tick >= m_state.PlayTicks)
        return false;
    m_state.PlayTick = tick;
    if (stepAt(m_state.PlayStep).Time == JumpTime)
        setPoseOf(m_state.PlayStep);
    else
        setMovePose();
    return true;
}

std::int64_t PlaybackEngine::ticksWithinStep() const
{
    if (m_state.PlayStep < 1 || m_state.PlayStep > LastStepIndex)
        return 0;
    return std::max<std::int64_t>(0, std::int64_t { m_state.PlayTicks } - 1 - m_state.PlayTick);
}

PlaybackEngine::StepPoses PlaybackEngine::stepPoses(std::int64_t lastTick) const
{
    constexpr std::int64_t ShortTicks = std::int64_t { 1 } << 24;
    StepPoses poses;
    const TStep& step = stepAt(m_state.PlayStep);
    if (step.Time == JumpTime) { // no increments: the step's own pose
        std::copy(std::begin(step.Servo), std::end(step.Servo), poses.m_from.begin());
        return poses;
    }
    const TStep& from = stepAt(m_state.PlayStep - 1);
    std::copy(std::begin(from.Servo), std::end(from.Servo), poses.m_from.begin());
    poses.m_increments = m_state.PlayInc;
    poses.m_wide = m_state.PlayTick < 0 || lastTick >= ShortTicks;
    for (std::size_t k = 0; k < poses.m_from.size(); ++k) {
        const StepIncrement& increment = m_state.PlayInc[k];
        if (increment.significand() == 0 || increment.exponent() <= -64)
            continue; // every product is below 1
        if (increment.exponent() >= 0) // not from a quotient of positions
            poses.m_wide = true;
        poses.m_significands[k] = increment.significand();
        poses.m_shifts[k] = -increment.exponent();
        poses.m_signs[k] = increment.negative() ? ~std::uint64_t { 0 } : 0;
    }
    return poses;
}

void PlaybackEngine::setPoseOf(std::int32_t step)
{
    const TStep& target = stepAt(step);
    std::copy(std::begin(target.Servo), std::end(target.Servo), m_state.PlayPos.begin());
}

void PlaybackEngine::sendPoseOf(std::int32_t step)
{
    setPoseOf(step);
    BuildPlaybackFrame();
}

bool PlaybackEngine::advance()
{
    m_state.PlayStep += 1; // at most 1024: the tick checked the index
    if (m_state.PlayStep > m_table.LastStep) {
        m_outputs.setTimerEnabled(false);
        m_outputs.showEnd();
        return false;
    }
    return true;
}

void PlaybackEngine::setMovePose()
{
    const TStep& from = stepAt(m_state.PlayStep - 1);
    const std::int32_t tick = m_state.PlayTick;
    for (std::size_t k = 0; k < m_state.PlayPos.size(); ++k) {
        const std::int64_t offset = m_state.PlayInc[k].truncatedTimes(tick);
        m_state.PlayPos[k] = wrap16(std::int64_t { from.Servo[k] } + offset);
    }
}

// A jump step sends its pose on every tick of its step. The step after it
// lasts 20 ticks and starts from its own pose at once; the increments stay
// those computed last.
void PlaybackEngine::jumpTick()
{
    sendPoseOf(m_state.PlayStep);
    if (m_state.PlayTick < m_state.PlayTicks)
        return;
    if (!advance())
        return;
    m_state.PlayTick = 0;
    m_state.PlayTicks = TicksOfJump;
    sendPoseOf(m_state.PlayStep);
}

// A moved step adds the increments to the previous step's pose and sends its
// own pose on its last tick; the move after it is set up without sending.
void PlaybackEngine::moveTick()
{
    if (m_state.PlayTick < m_state.PlayTicks) {
        setMovePose();
        BuildPlaybackFrame();
        return;
    }
    sendPoseOf(m_state.PlayStep);
    if (!advance())
        return;
    m_state.PlayTick = 0;
    m_state.PlayTicks = wrap32(std::int64_t { stepAt(m_state.PlayStep).Time } * TicksPerTimeLater);
    computeIncrements(m_state.PlayStep);
}
