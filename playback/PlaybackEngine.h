#pragma once

#include "model/Session.h"

#include <QString>

#include <cstdint>
#include <functional>

// What the engine drives and reads outside the core: the playback window's
// step label and timer, and the main window's trim slider.
struct PlaybackOutputs {
    std::function<void(const QString& text)> showStep;
    std::function<void(bool enabled)> setTimerEnabled;
    std::function<int()> trim;
};

// Plays Steps[1..LastStep] tick by tick: a step whose Time is 1 is jumped to
// and held, any other is reached by moving every channel linearly. Each tick
// puts the pose into the command frame. Failures are thrown (RunError) with
// whatever was done before them left done.
class PlaybackEngine {
public:
    PlaybackEngine(Session& session, PlaybackOutputs outputs);

    // Prepares the move from step 0 to step 1. "START" passes false: nothing
    // is shown or sent. "reset" passes true: the label is written and a jump
    // into step 1 sends step 0's pose.
    void PlaybackSetup(bool fromReset);

    // One tick of the playback timer.
    void PlaybackTick();

    // The frame of PlayPos and the main window's trim.
    void BuildPlaybackFrame();

    // The label's text at the end of a sequence.
    static inline const QString EndText = QStringLiteral("Koniec");

private:
    static constexpr std::int32_t JumpTime = 1;
    static constexpr std::int32_t TicksOfJump = 20;
    static constexpr std::int32_t TicksPerTimeFirst = 20; // step 1 moves Time seconds
    static constexpr std::int32_t TicksPerTimeLater = 10; // later moves, Time half-seconds

    const TStep& stepAt(std::int32_t index) const;
    void computeIncrements(std::int32_t step);
    void jumpTick();
    void moveTick();
    void sendPoseOf(std::int32_t step);
    bool advance(); // false once the sequence has ended
    void showNumber(std::int32_t value);

    StepTable& m_table;
    PlaybackState& m_state;
    CommandFrame& m_frame;
    PlaybackOutputs m_outputs;
};
