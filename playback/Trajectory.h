// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackState.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The run the robot gets when "START" and then "start" play the sequence to
// "Koniec", worked out by the playback engine itself over the editor's table:
// a fresh PlaybackState, PlaybackSetup(false), then PlaybackTick until the
// engine switches its timer off. Tick t (counted from 1) comes t x 50 ms after
// "start" and sends the pose the frame holds after it. A failure of the set-up
// or of a tick is recorded (the set-up as tick 0) and the run goes on from the
// state the engine left, as the playback goes on after its error box. With
// LastStep 0 "START" does nothing, so the run is empty.
//
// The run is kept as its moves, one per step played: the engine state before
// the move's first tick (a checkpoint), how many ticks the engine took for
// it, the lowest and highest pose it sent and its failures. Poses themselves
// are not stored: a tick is played again from its move's checkpoint when it
// is asked for. Within one move the engine changes only PlayTick and PlayPos,
// and every tick writes the whole PlayPos, so the state before any tick of a
// move is its checkpoint with PlayTick moved on; one PlaybackTick from there
// sends that tick's pose.
//
// After an edit of steps first..last the engine runs again from the move
// before the one into `first` (that move's last tick works out the increments
// into `first`) and stops as soon as, at the start of a move that reads no
// edited step, its state equals the old checkpoint: from there on the old
// run is the new run. A change of LastStep reruns from the move into the
// lower of the two values, where the old and the new run part.
//
// Queries bring the run up to date first.
class Trajectory {
public:
    // A failure of the set-up (tick 0) or of a tick, with the step the engine
    // was moving into after it and the run time's text.
    struct Failure {
        std::int64_t tick = 0;
        std::int32_t step = 0;
        std::string text;
        friend bool operator==(const Failure&, const Failure&) = default;
    };

    // One move of the run: ticks start + 1 .. start + ticks.
    struct Move {
        std::int32_t step = 0; // the step moved or jumped into
        std::int64_t start = 0; // ticks of the run before this move
        std::int64_t ticks = 0;
        friend bool operator==(const Move&, const Move&) = default;
    };

    // The lowest and highest position of each channel over some ticks.
    struct Extremes {
        ServoPositions lowest {};
        ServoPositions highest {};
        friend bool operator==(const Extremes&, const Extremes&) = default;
    };

    using PoseVisitor = std::function<void(std::int64_t tick, const ServoPositions& pose)>;

    explicit Trajectory(const StepTable& table);
    // The table it plays.
    const StepTable& table() const { return m_table; }
    Trajectory(const Trajectory&) = delete;
    Trajectory& operator=(const Trajectory&) = delete;

    // What the table's owner reports; each only notes what changed (cheap,
    // whatever the table), and the next update() reruns from there.
    // Steps first..last of the table were written. LastStep is read again by
    // every update, so a change of it alone needs no call.
    void stepsChanged(int first, int last);
    // Rows first..first+count-1 were inserted (the later ones moved down,
    // LastStep grew by count) or removed (the later ones moved up). The moves
    // into the rows that moved are kept, renumbered: an insert or a removal
    // at step k reruns only the moves around k, until the run meets its old
    // course again.
    void stepsInserted(int first, int count);
    void stepsRemoved(int first, int count);
    // One row taken out at `from` and put back at `to`.
    void stepMoved(int from, int to);
    // The first step whose move is to be worked out again by the next
    // update(), if any: the run before it stands.
    std::optional<int> firstStaleStep() const;
    // Brings the run up to date with the table: reruns the engine from the
    // first stale step, keeping the moves before it.
    void update();

    std::int64_t tickCount();
    double seconds();
    int moveCount();
    Move move(int index);
    // The move into a step, if the run plays that step.
    std::optional<Move> moveInto(std::int32_t step);
    // The index of the move that holds a tick (1..tickCount()).
    int moveAt(std::int64_t tick);
    // Every failure of the run, in the order of their ticks.
    std::vector<Failure> failures();

    // The pose sent on a tick (1..tickCount(); others are clamped into it).
    // Every tick of the run sends one. An empty run sends nothing: all zero.
    ServoPositions poseAt(std::int64_t tick);
    // The poses of ticks first..last (clamped to the run), in order.
    void forEachPose(std::int64_t first, std::int64_t last, const PoseVisitor& visit);
    // The lowest and highest position of each channel over ticks first..last
    // (clamped to the run; all zero for an empty run or range).
    Extremes extremes(std::int64_t first, std::int64_t last);
    // Ticks first..last.
    struct Stretch {
        std::int64_t first = 0;
        std::int64_t last = -1;
    };
    // The extremes of each stretch, each as extremes() gives them, in one
    // pass over the run for stretches in the order of their ticks (the
    // columns of a chart): where a stretch begins on the tick after the one
    // the last ended on, within the same move, the engine plays on instead
    // of starting from the move's checkpoint again.
    std::vector<Extremes> extremesOf(const std::vector<Stretch>& stretches);

    // How many engine ticks the last update that found something to do ran
    // (for measuring; looking up poses is not counted).
    std::int64_t ticksRunByLastUpdate() const { return m_ticksRun; }
    // How many updates found something to do since the run was made.
    std::int64_t updatesRun() const { return m_updatesRun; }

    static constexpr double SecondsPerTick = PlaybackEngine::TickMs / 1000.0;
    // A move is run tick by tick up to this many ticks; the middle of a
    // longer one is stepped over (see Trajectory.cpp), so the whole run of a
    // full table is known after some 35,000 engine ticks instead of 2.6
    // million, quick enough for the window's thread. Above the
    // 20 ticks of a jump, so only moves with increments of their own stride.
    static constexpr std::int64_t StrideAfterTicks = 32;

private:
    struct RecordedFailure {
        std::int64_t offset; // the tick within its move, from 1
        std::int32_t step;
        std::string text;
    };
    struct Segment {
        PlaybackState before; // the checkpoint
        std::int64_t ticks = 0;
        Extremes range;
        std::vector<RecordedFailure> failures;
    };

    bool runMove(Segment& segment);
    void renumber(std::size_t fromMove, std::int32_t by);
    bool tickOnce(std::string& failure);
    void seek(int index, std::int64_t offset);
    // Where the engine stands after a stretch of poses was played: before
    // the tick after `tick` of move `index`.
    struct Played {
        int index = -1;
        std::int64_t tick = 0;
    };
    void widenWithPoses(int index, std::int64_t from, std::int64_t to, Extremes& range, Played& played);
    void recountStarts();
    std::int64_t clampTick(std::int64_t tick) const;

    const StepTable& m_table;
    PlaybackState m_state; // the engine's working state: a checkpoint being played from
    PlaybackEngine m_engine;
    ServoPositions m_sent {}; // what the last tick sent
    bool m_didSend = false;
    bool m_timerOff = false;

    std::vector<Segment> m_moves;
    std::vector<std::int64_t> m_starts; // ticks before each move
    std::int64_t m_total = 0;
    std::optional<Failure> m_setupFailure;

    bool m_valid = false; // false until the first update
    std::int32_t m_lastStep = 0; // LastStep of the run held
    int m_dirtyFirst = 0;
    int m_dirtyLast = -1;
    std::int64_t m_ticksRun = 0;
    std::int64_t m_updatesRun = 0;
};
