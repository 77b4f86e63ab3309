// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/FrameComposer.h"
#include "editor/SequenceRun.h"
#include "editor/ServoGuard.h"
#include "editor/Transport.h"
#include "playback/TickTimer.h"
#include "playback/Trajectory.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

class PlaybackControl;
class SequenceEditor;

// Rehearsing a sequence with the robot following: playing from a step to the
// end, looping a range of steps, slower than life, stepping tick by tick and
// scrubbing. The poses are the whole run's own (the run "START" plays, as the
// sequence view draws it), looked up by their tick in it, so a rehearsal from
// step k sends exactly what the whole playback sends from the move into step
// k + 1 on.
//
// Every pose passes the servo guard: it is clamped into the channels' limits,
// and where the first pose of a play, a loop's return or a scrub lies further
// from what the frame carries than the largest change, a ramp at that change
// per tick leads there first. While it plays, ramps or scrubs the rehearsal
// holds the frame (a hold of the frame's composer, whose end stops every pose
// passes too); stopped, it lets go and the pose stays until the sliders or
// the playback write again.
//
// The run is the program's one (SequenceRun) and the rehearsal plays on the
// program's transport: its playhead is the transport's position, a scrub or
// a step is a seek, and playing is the transport's clock, whose ticks the
// rehearsal decides (a ramp spends them, a loop returns).
class Rehearsal : public QObject {
    Q_OBJECT

public:
    Rehearsal(SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback, SequenceRun& run,
        Transport& transport, QObject* parent = nullptr);
    // With a run and a transport of its own.
    Rehearsal(
        SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback, QObject* parent = nullptr);
    ~Rehearsal() override;

    // The whole run the poses come from, following the editor's sequence.
    Trajectory& run() { return m_run->trajectory(); }
    SequenceRun& sequenceRun() { return *m_run; }
    Transport& transport() { return *m_transport; }

    // Speed in per cent of life: each tick is held tickSeconds() x 100 / percent.
    static constexpr std::array<int, 4> Speeds { 100, 50, 25, 10 };
    void setSpeed(int percent);
    int speed() const { return m_speed; }
    int tickMs() const;
    Transport::TickLength tickLength() const;
    std::int64_t tickNs() const;
    // A tick's length at 100 %: 50 ms, as the playback's, or the song's
    // beat (or half beat) over ten when the steps are timed in beats, so
    // that a step time of n plays n beats. Lengths outside 1 ms .. 10 s are
    // not taken.
    void setTickSeconds(double seconds);
    double tickSeconds() const { return static_cast<double>(m_tickNs) / 1e9; }

    void setLimits(const ServoLimits& limits);
    const ServoLimits& limits() const { return m_guard.limits(); }
    // The channels' names the guard's message gives (the robot's profile).
    void setChannelNames(const std::array<QString, ServoCount>& names) { m_channelNames = names; }

    // Plays from the first tick of the move into step `step` + 1 to the end
    // of the run. False (nothing done) when no move follows the step or the
    // playback window's playback is running.
    bool playFrom(int step);
    // Plays the moves into first + 1 .. last again and again until stopped.
    bool playLoop(int first, int last);
    // Stops where it stands; the robot holds the pose it got last.
    void stop();
    bool isRunning() const { return m_mode == Mode::Playing; }
    bool isLooping() const { return m_loop; }

    // While stopped: the pose of the tick `delta` ticks from the playhead, or
    // of the tick `delta` steps on where that step's pose is reached, goes
    // to the robot.
    void stepTicks(int delta);
    void stepMoves(int delta);
    // The playhead dragged over the curves: the robot gets the pose of that
    // tick (clamped into the run) with its next reply.
    void scrubTo(std::int64_t tick);
    // The drag let go: the frame is the sliders' and the playback's again.
    void endScrub();
    // A step's value dragged in the sequence view: the robot gets `pose`
    // as a scrubbed one (guarded, ramped where it lies far) until endScrub.
    void scrubToPose(const ServoPositions& pose);
    // The same drag with the robot left out: the frame is held as it is,
    // so that nothing new reaches the robot until endScrub.
    void holdDuringDrag();

    // The rehearsal's clock, the transport's: ticks are held tickMs() while
    // playing and 50 ms while a ramp leads to a scrubbed pose. Tests and
    // benchmarks tick it by hand.
    TickTimer& timer() { return m_transport->clock(); }

    // The tick of the whole run whose pose was sent last (1..), if any: the
    // transport's position.
    std::optional<std::int64_t> playhead() const { return m_transport->position(); }
    // The step the playhead's move leads into.
    std::optional<int> stepAtPlayhead();

    static constexpr const char* RampSource
        = QT_TRANSLATE_NOOP("Rehearsal", "Ochrona serw: dojazd do pozycji po %1 na takt");
    static inline const QString RampText = QString::fromUtf8(RampSource);
    static TextRecipe rampText(int maxChange) { return { "Rehearsal", RampSource, { QString::number(maxChange) } }; }
    static inline const QString& ClampText = FrameComposer::ClampText;

signals:
    void runningChanged(bool running);
    void playheadMoved();
    // Every pose the rehearsal put into the frame, in order.
    void poseSent(const ServoPositions& pose);
    // The guard's limits were set anew.
    void limitsChanged();

private:
    enum class Mode { Stopped, Playing, Scrubbing };
    struct Range {
        std::int64_t first = 0;
        std::int64_t last = -1;
    };

    Rehearsal(SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback,
        std::unique_ptr<SequenceRun> ownRun, std::unique_ptr<Transport> ownTransport, SequenceRun* run,
        Transport* transport, QObject* parent);
    void onTick();
    bool startPlaying(int first, int last, bool loop);
    std::optional<Range> rangeOf(int first, int last);
    void goToTick(std::int64_t tick);
    std::int64_t keyTickOf(int moveIndex);
    void aimAt(const ServoPositions& target);
    // Sends the pose at once, or starts a ramp to it where the guard calls
    // for one; true when it was sent.
    bool reachOrRamp(const ServoPositions& pose);
    void send(const ServoPositions& pose);
    void holdFrame();
    void letGoOfFrame();
    void setMode(Mode mode);
    void settle();

    SequenceEditor& m_editor;
    FrameComposer& m_composer;
    FrameComposer::Hold m_hold; // while it plays, ramps or scrubs
    const PlaybackControl& m_playback;
    std::unique_ptr<SequenceRun> m_ownRun; // without the program's
    std::unique_ptr<Transport> m_ownTransport;
    SequenceRun* m_run;
    Transport* m_transport;
    ServoGuard m_guard;
    std::array<QString, ServoCount> m_channelNames;
    int m_speed = 100;
    std::int64_t m_tickNs = std::int64_t { PlaybackEngine::TickMs } * 1'000'000; // at 100 %

    Mode m_mode = Mode::Stopped;
    bool m_loop = false;
    int m_firstStep = 0; // the steps played: moves into m_firstStep + 1 .. m_lastStep
    int m_lastStep = 0; // -1: to the end of the run
    std::optional<ServoPositions> m_rampTarget; // a ramp under way leads here
    bool m_dragging = false; // the playhead (or a step's value) is being dragged
    std::optional<ServoPositions> m_draggedPose; // a step's pose dragged, not the playhead's
};
