// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "playback/PlaybackState.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <utility>

// Where the engine's results go: the step label, the timer's switch and the
// command frame. The playback window's control gives real ones; a view that
// only wants the poses gives its own.
struct PlaybackOutputs {
    std::function<void(std::int32_t number)> showNumber; // the step label: a step or a tick count
    std::function<void()> showEnd; // the step label: the sequence has ended
    std::function<void(bool enabled)> setTimerEnabled;
    std::function<void(const ServoPositions& pose)> sendPose; // into the frame, with the trim
};

// Plays Steps[1..LastStep] tick by tick: a step whose Time is 1 is jumped to
// and held, any other is reached by moving every channel linearly. Each tick
// puts the pose into the command frame. Failures are thrown (RunError) with
// whatever was done before them left done.
class PlaybackEngine {
public:
    PlaybackEngine(const StepTable& table, PlaybackState& state, PlaybackOutputs outputs);

    // Prepares the move from step 0 to step 1. "START" passes false: nothing
    // is shown or sent. "reset" passes true: the label is written and a jump
    // into step 1 sends step 0's pose.
    void PlaybackSetup(bool fromReset);

    // One tick of the playback timer.
    void PlaybackTick();

    // The next tick as PlaybackTick() plays it when it is neither the last
    // tick of its step nor past the end, but with nothing shown or sent: it
    // moves PlayTick on and sets PlayPos, which is all such a tick changes.
    // For any other tick it does nothing and returns false. A run worked out
    // for its poses alone plays most of its ticks so.
    bool playWithinStep();

    // Plays at most `most` of the next ticks as playWithinStep() does, while
    // they are within the step (and their tick numbers count up without
    // wrapping), handing each one's pose to sink(const ServoPositions&).
    // Returns how many it played. What is the same for every tick of the
    // step is worked out once, so a long move takes a tight loop.
    template <typename Sink> std::int64_t playWithinStep(std::int64_t most, Sink&& sink)
    {
        const std::int64_t count = std::min(most, ticksWithinStep());
        if (count <= 0)
            return 0;
        const StepPoses poses = stepPoses(m_state.PlayTick + count);
        for (std::int64_t played = 0; played < count; ++played) {
            m_state.PlayTick += 1;
            poses.setPose(m_state.PlayTick, m_state.PlayPos);
            sink(std::as_const(m_state.PlayPos));
        }
        return count;
    }

    // Sends PlayPos (the frame adds the trim).
    void BuildPlaybackFrame();

    // Ticks per step time: the move into step 1 lasts Time seconds, a later
    // move Time half-seconds; a jump is held for 20 ticks when it is step 1
    // or follows a jump.
    static constexpr std::int32_t JumpTime = 1;
    static constexpr std::int32_t TicksOfJump = 20;
    static constexpr std::int32_t TicksPerTimeFirst = 20;
    static constexpr std::int32_t TicksPerTimeLater = 10;
    static constexpr int TickMs = 50;

private:
    // The poses of the current step's ticks within it: a jump's own pose, or
    // the previous step's pose moved by the increments times the tick. Up to
    // 2^24 ticks, truncatedTimes() multiplies without rounding and only
    // shifts; each channel's part of that is kept here.
    class StepPoses {
    public:
        void setPose(std::int32_t tick, ServoPositions& pose) const
        {
            if (m_wide) {
                for (std::size_t k = 0; k < pose.size(); ++k)
                    pose[k] = static_cast<std::uint16_t>(m_from[k] + m_increments[k].truncatedTimes(tick));
                return;
            }
            const auto ticks = static_cast<std::uint64_t>(tick);
            for (std::size_t k = 0; k < pose.size(); ++k) {
                const std::uint64_t whole = (m_significands[k] * ticks) >> m_shifts[k];
                pose[k] = static_cast<std::uint16_t>(m_from[k] + ((whole ^ m_signs[k]) - m_signs[k]));
            }
        }

    private:
        friend class PlaybackEngine;
        ServoPositions m_from {};
        std::array<std::uint64_t, ServoCount> m_significands {}; // zero where the product is below 1
        std::array<int, ServoCount> m_shifts {};
        std::array<std::uint64_t, ServoCount> m_signs {}; // all ones for a negative increment
        bool m_wide = false; // ticks of 2^24 and more: truncatedTimes() itself
        std::array<StepIncrement, ServoCount> m_increments {};
    };

    std::int64_t ticksWithinStep() const; // how many of the next ticks are within the step
    StepPoses stepPoses(std::int64_t lastTick) const; // for ticks up to lastTick
    const TStep& stepAt(std::int32_t index) const;
    void computeIncrements(std::int32_t step);
    void jumpTick();
    void moveTick();
    void setMovePose(); // PlayPos for PlayTick of a move before its last tick
    void setPoseOf(std::int32_t step);
    void sendPoseOf(std::int32_t step);
    bool advance(); // false once the sequence has ended

    const StepTable& m_table;
    PlaybackState& m_state;
    PlaybackOutputs m_outputs;
};
