// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Rehearsal.h"

#include "editor/PlaybackControl.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/ErrorSink.h"

#include <algorithm>
#include <cmath>
#include <iterator>

Rehearsal::Rehearsal(SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback, SequenceRun& run,
    Transport& transport, QObject* parent)
    : Rehearsal(editor, composer, playback, nullptr, nullptr, &run, &transport, parent)
{
}

Rehearsal::Rehearsal(SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback, QObject* parent)
    : Rehearsal(editor, composer, playback, std::make_unique<SequenceRun>(editor.document()),
        std::make_unique<Transport>(), nullptr, nullptr, parent)
{
}

Rehearsal::Rehearsal(SequenceEditor& editor, FrameComposer& composer, const PlaybackControl& playback,
    std::unique_ptr<SequenceRun> ownRun, std::unique_ptr<Transport> ownTransport, SequenceRun* run,
    Transport* transport, QObject* parent)
    : QObject(parent)
    , m_editor(editor)
    , m_composer(composer)
    , m_playback(playback)
    , m_ownRun(std::move(ownRun))
    , m_ownTransport(std::move(ownTransport))
    , m_run(run ? run : m_ownRun.get())
    , m_transport(transport ? transport : m_ownTransport.get())
{
    // A tick comes from the event loop: an error shows its box and the rehearsal stops.
    m_transport->setPlayer([this] {
        ErrorSink::guard([this] {
            try {
                onTick();
            } catch (...) {
                stop();
                throw;
            }
        });
    });
}

Rehearsal::~Rehearsal()
{
    // The transport may outlive the rehearsal (the program's): its clock
    // stops and forgets its player.
    if (m_mode == Mode::Playing)
        m_transport->stop();
    m_transport->clock().setEnabled(false);
    m_transport->setPlayer({});
    letGoOfFrame();
}

int Rehearsal::tickMs() const
{
    return static_cast<int>((tickNs() + 500'000) / 1'000'000);
}

std::int64_t Rehearsal::tickNs() const
{
    return m_tickNs * 100 / m_speed;
}

void Rehearsal::setTickSeconds(double seconds)
{
    if (!(seconds >= 0.001 && seconds <= 10.0))
        return;
    const auto ns = static_cast<std::int64_t>(std::llround(seconds * 1e9));
    if (ns == m_tickNs)
        return;
    m_tickNs = ns;
    if (m_mode == Mode::Playing)
        m_transport->setTickLength(tickLength());
}

Transport::TickLength Rehearsal::tickLength() const
{
    // The transport counts in microseconds: a beat's tenth at any tempo
    // within half a microsecond a tick.
    return Transport::TickLength { (tickNs() + 500) / 1000 };
}

void Rehearsal::setSpeed(int percent)
{
    if (std::find(Speeds.begin(), Speeds.end(), percent) == Speeds.end() || percent == m_speed)
        return;
    m_speed = percent;
    if (m_mode == Mode::Playing)
        m_transport->setTickLength(tickLength());
}

void Rehearsal::setLimits(const ServoLimits& limits)
{
    const bool changed = !(limits == m_guard.limits());
    m_guard = ServoGuard(limits);
    if (changed)
        emit limitsChanged();
}

bool Rehearsal::playFrom(int step)
{
    return startPlaying(step, -1, false);
}

bool Rehearsal::playLoop(int first, int last)
{
    // One step chosen: the loop runs from it to the end.
    if (last <= first)
        return startPlaying(first, -1, true);
    return startPlaying(first, last, true);
}

bool Rehearsal::startPlaying(int first, int last, bool loop)
{
    if (m_playback.isPlaying() || (m_composer.heldBy() && !m_hold))
        return false;
    const std::optional<Range> range = rangeOf(first, last);
    if (!range)
        return false;
    m_firstStep = first;
    m_lastStep = last;
    m_loop = loop;
    holdFrame();
    setMode(Mode::Playing);
    aimAt(run().poseAt(range->first));
    m_transport->play(range->first, tickLength());
    return true;
}

std::optional<Rehearsal::Range> Rehearsal::rangeOf(int first, int last)
{
    const std::optional<Trajectory::Move> from = run().moveInto(first + 1);
    if (!from)
        return std::nullopt;
    Range range { from->start + 1, run().tickCount() };
    if (last >= 0) {
        const std::optional<Trajectory::Move> to = run().moveInto(last);
        if (!to)
            return std::nullopt;
        range.last = to->start + to->ticks;
    }
    if (range.last < range.first)
        return std::nullopt;
    return range;
}

void Rehearsal::stop()
{
    m_dragging = false;
    // The transport plays the playback window's playback meanwhile: only a
    // play of the rehearsal's own is stopped.
    if (m_mode == Mode::Playing)
        m_transport->stop();
    m_transport->clock().setEnabled(false);
    m_rampTarget.reset();
    letGoOfFrame();
    setMode(Mode::Stopped);
}

void Rehearsal::onTick()
{
    if (m_rampTarget) {
        const ServoPositions current = m_composer.carried().value_or(*m_rampTarget);
        const ServoPositions next = m_guard.rampStep(current, *m_rampTarget);
        send(next);
        if (m_guard.withinOneTick(next, *m_rampTarget)) {
            m_rampTarget.reset();
            if (m_mode == Mode::Scrubbing && (m_draggedPose || playhead())) {
                // The ramp has arrived next to the pose under the playhead (or dragged).
                m_transport->clock().setEnabled(false);
                send(m_draggedPose ? *m_draggedPose : run().poseAt(*playhead()));
                settle();
            }
        }
        return;
    }
    if (m_mode != Mode::Playing) {
        m_transport->clock().setEnabled(false);
        return;
    }

    // The sequence may have been edited since the last tick: the range is
    // taken afresh from the steps.
    const std::optional<Range> range = rangeOf(m_firstStep, m_lastStep);
    if (!range) {
        stop();
        return;
    }
    const std::int64_t tick = std::clamp(m_transport->next(), range->first, range->last);
    send(run().poseAt(tick));
    m_transport->present(tick);
    emit playheadMoved();
    if (tick + 1 <= range->last)
        return;
    if (!m_loop) {
        stop();
        return;
    }
    m_transport->cue(range->first);
    aimAt(run().poseAt(range->first));
}

void Rehearsal::stepTicks(int delta)
{
    if (isRunning())
        return;
    const std::int64_t total = run().tickCount();
    if (total == 0)
        return;
    goToTick(std::clamp<std::int64_t>(playhead().value_or(0) + delta, 1, total));
}

void Rehearsal::stepMoves(int delta)
{
    if (isRunning())
        return;
    const int moves = run().moveCount();
    if (moves == 0 || delta == 0)
        return;
    // Each move has one tick that shows its step's pose (its key tick): a
    // step on lands on the next key tick after the playhead, a step back on
    // the one before it, so one key press shows one step's pose.
    int index = -1; // before the first move, when nothing was sent yet
    if (const std::optional<std::int64_t> at = playhead()) {
        index = run().moveAt(*at);
        const std::int64_t key = keyTickOf(index);
        if (delta > 0 && *at < key)
            --index; // the move's own key tick is the first one on
        else if (delta < 0 && *at > key)
            ++index; // past the move's key tick: that is the first one back
    }
    index = std::clamp(index + delta, 0, moves - 1);
    goToTick(keyTickOf(index));
}

// The first tick of a move that sends the pose of the step it moves into:
// the last tick of a move, the first of a jump (whose last tick already
// sends the next step's pose). A move that never sends it (a move after a
// jump carries increments left over) gives its last tick.
std::int64_t Rehearsal::keyTickOf(int index)
{
    const Trajectory::Move move = run().move(index);
    const std::int64_t last = move.start + move.ticks;
    if (move.step < 0 || move.step >= StepCapacity)
        return last;
    const TStep& step = m_editor.table().Steps[static_cast<std::size_t>(move.step)];
    ServoPositions pose {};
    std::copy(std::begin(step.Servo), std::end(step.Servo), pose.begin());
    if (move.ticks > Trajectory::StrideAfterTicks) {
        // A long move has increments of its own: it reaches its pose on its
        // last tick, or holds it from its first when it moves nothing. (A
        // file's step times can make a move of millions of ticks: none is
        // played through here.)
        return run().poseAt(move.start + 1) == pose ? move.start + 1 : last;
    }
    std::int64_t key = last;
    run().forEachPose(move.start + 1, last, [&](std::int64_t tick, const ServoPositions& sent) {
        if (sent == pose && tick < key)
            key = tick;
    });
    return key;
}

void Rehearsal::scrubTo(std::int64_t tick)
{
    if (m_mode == Mode::Playing)
        stop();
    const std::int64_t total = run().tickCount();
    if (total == 0)
        return;
    m_dragging = true;
    goToTick(std::clamp<std::int64_t>(tick, 1, total));
}

void Rehearsal::endScrub()
{
    m_dragging = false;
    m_draggedPose.reset();
    if (m_mode == Mode::Scrubbing)
        settle();
}

void Rehearsal::scrubToPose(const ServoPositions& pose)
{
    if (m_mode == Mode::Playing)
        stop();
    m_dragging = true;
    m_draggedPose = pose;
    holdFrame();
    setMode(Mode::Scrubbing);
    reachOrRamp(pose);
}

void Rehearsal::holdDuringDrag()
{
    if (m_mode == Mode::Playing)
        stop();
    m_dragging = true;
    holdFrame();
    setMode(Mode::Scrubbing);
}

void Rehearsal::settle()
{
    // A ramp under way goes on; the frame is let go when it has arrived.
    if (m_rampTarget || m_dragging)
        return;
    letGoOfFrame();
    setMode(Mode::Stopped);
}

void Rehearsal::goToTick(std::int64_t tick)
{
    // Going to a tick is the transport's seek: the playhead is drawn there
    // and the robot gets that tick's pose; nothing plays.
    if (playhead() != tick) {
        m_transport->seek(tick);
        emit playheadMoved();
    }
    m_draggedPose.reset();
    holdFrame();
    setMode(Mode::Scrubbing);
    if (reachOrRamp(run().poseAt(tick)))
        settle();
}

bool Rehearsal::reachOrRamp(const ServoPositions& pose)
{
    aimAt(pose);
    if (m_rampTarget) {
        // Ramp ticks at the speed of life, whatever the rehearsal's speed.
        m_transport->runClock(Transport::LifeTick);
        return false;
    }
    m_transport->clock().setEnabled(false);
    send(pose);
    return true;
}

std::optional<int> Rehearsal::stepAtPlayhead()
{
    const std::optional<std::int64_t> at = playhead();
    if (!at || run().tickCount() == 0)
        return std::nullopt;
    return run().move(run().moveAt(*at)).step;
}

void Rehearsal::aimAt(const ServoPositions& target)
{
    const ServoPositions guarded = m_guard.clamp(target);
    const std::optional<ServoPositions> current = m_composer.carried();
    if (current && !m_guard.withinOneTick(*current, guarded)) {
        m_rampTarget = guarded;
        m_editor.status().set(StatusSource::Guard, rampText(m_guard.limits().maxChange));
    } else {
        m_rampTarget.reset();
    }
}

void Rehearsal::send(const ServoPositions& pose)
{
    unsigned clamped = 0;
    const ServoPositions guarded = m_guard.clamp(pose, &clamped);
    const std::optional<ServoPositions> sent
        = m_composer.write(FrameSource::Rehearsal, guarded, m_editor.ScrollBar11.Position());
    if (clamped)
        m_editor.status().set(
            StatusSource::Guard, FrameComposer::clampText(ServoGuard::channelNames(clamped, m_channelNames)));
    emit poseSent(sent.value_or(guarded));
}

void Rehearsal::holdFrame()
{
    // The robot being parked is not taken over.
    if (!m_hold && !m_composer.heldBy())
        m_hold = m_composer.hold(FrameSource::Rehearsal);
}

void Rehearsal::letGoOfFrame()
{
    m_hold.release();
}

void Rehearsal::setMode(Mode mode)
{
    const bool wasRunning = isRunning();
    m_mode = mode;
    // Emitted only when playing begins or ends, after m_mode is set; going between stopped and
    // scrubbing is silent.
    if (isRunning() != wasRunning)
        emit runningChanged(isRunning());
}
