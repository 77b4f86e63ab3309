// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/Trajectory.h"

#include "model/RunError.h"

#include <algorithm>
#include <iterator>
#include <limits>

namespace {

// The longest a move can last with increments that are not its own: a jump
// is held at most 20 ticks and a move after a jump lasts exactly 20. Any
// longer move has PlayTicks of its own and increments worked out for it, so
// each channel goes one way, from the previous step's position towards the
// target, and its extremes over a stretch of ticks lie at the stretch's ends.
constexpr std::int64_t LongestBorrowedMove = PlaybackEngine::TicksOfJump;
static_assert(
    Trajectory::StrideAfterTicks > LongestBorrowedMove, "only moves with increments of their own are stepped over");

void widen(Trajectory::Extremes& range, const ServoPositions& pose)
{
    for (std::size_t k = 0; k < pose.size(); ++k) {
        range.lowest[k] = std::min(range.lowest[k], pose[k]);
        range.highest[k] = std::max(range.highest[k], pose[k]);
    }
}

void widen(Trajectory::Extremes& range, const Trajectory::Extremes& other)
{
    widen(range, other.lowest);
    widen(range, other.highest);
}

// A range that any pose widens.
Trajectory::Extremes emptyRange()
{
    Trajectory::Extremes range;
    range.lowest.fill(std::numeric_limits<std::uint16_t>::max());
    range.highest.fill(0);
    return range;
}

} // namespace

Trajectory::Trajectory(const StepTable& table)
    : m_table(table)
    , m_engine(table, m_state,
          PlaybackOutputs {
              [](std::int32_t) {},
              [] {},
              [this](bool enabled) { m_timerOff = m_timerOff || !enabled; },
              [this](const ServoPositions& pose) {
                  m_sent = pose;
                  m_didSend = true;
              },
          })
{
}

void Trajectory::stepsChanged(int first, int last)
{
    if (last < first)
        return;
    if (m_dirtyFirst > m_dirtyLast) {
        m_dirtyFirst = first;
        m_dirtyLast = last;
        return;
    }
    m_dirtyFirst = std::min(m_dirtyFirst, first);
    m_dirtyLast = std::max(m_dirtyLast, last);
}

std::optional<int> Trajectory::firstStaleStep() const
{
    if (!m_valid)
        return 0;
    std::optional<int> first;
    if (m_dirtyFirst <= m_dirtyLast)
        first = m_dirtyFirst;
    if (m_table.LastStep != m_lastStep) {
        const int end = std::min(m_lastStep, m_table.LastStep) + 1;
        first = first ? std::min(*first, end) : end;
    }
    return first;
}

// The kept moves from `fromMove` on now play steps `by` further on: their
// checkpoints and failures are renumbered, so that a rerun meets them again.
void Trajectory::renumber(std::size_t fromMove, std::int32_t by)
{
    for (std::size_t i = fromMove; i < m_moves.size(); ++i) {
        m_moves[i].before.PlayStep += by;
        for (RecordedFailure& failure : m_moves[i].failures)
            failure.step += by;
    }
}

void Trajectory::stepsInserted(int first, int count)
{
    if (count <= 0)
        return;
    if (m_valid) {
        // Move j plays into step j + 1: the moves into the rows from `first`
        // on are those from index first - 1. New moves into the new rows
        // are left empty; they lie in the stretch that reruns.
        const std::size_t at = static_cast<std::size_t>(std::clamp<std::int64_t>(first - 1, 0, std::ssize(m_moves)));
        renumber(at, count);
        m_moves.insert(m_moves.begin() + static_cast<std::ptrdiff_t>(at), static_cast<std::size_t>(count), Segment {});
        m_lastStep += count;
        if (m_dirtyFirst <= m_dirtyLast) {
            if (m_dirtyFirst >= first)
                m_dirtyFirst += count;
            if (m_dirtyLast >= first)
                m_dirtyLast += count;
        }
    }
    // The new rows, and the row after them, which now follows another step.
    stepsChanged(first, first + count);
}

void Trajectory::stepsRemoved(int first, int count)
{
    if (count <= 0)
        return;
    if (m_valid) {
        // The moves into the removed rows go; removed from step 0 on, the
        // move into the new step 0 goes too (it is the starting pose now).
        const auto begin = std::clamp<std::int64_t>(first - 1, 0, std::ssize(m_moves));
        const auto end = std::clamp<std::int64_t>(begin + count, 0, std::ssize(m_moves));
        m_moves.erase(m_moves.begin() + begin, m_moves.begin() + end);
        renumber(static_cast<std::size_t>(begin), -count);
        m_lastStep -= count;
        const auto shifted
            = [first, count](int step) { return step >= first + count ? step - count : std::min(step, first); };
        if (m_dirtyFirst <= m_dirtyLast) {
            m_dirtyFirst = shifted(m_dirtyFirst);
            m_dirtyLast = shifted(m_dirtyLast);
        }
    }
    // The row that now follows the step before the removed ones.
    stepsChanged(first, first);
}

void Trajectory::stepMoved(int from, int to)
{
    stepsChanged(std::min(from, to), std::max(from, to));
}

// One tick of the engine on m_state. False when it failed; the failure's
// text is handed back and whatever the tick did before it stays done.
bool Trajectory::tickOnce(std::string& failure)
{
    m_didSend = false;
    try {
        m_engine.PlaybackTick();
    } catch (const RunError& error) {
        failure = error.what();
        return false;
    }
    return true;
}

// Plays one move from the checkpoint in m_state, leaving m_state at the
// checkpoint of the next. False once the engine has ended the run.
bool Trajectory::runMove(Segment& segment)
{
    segment.before = m_state;
    segment.range = emptyRange();
    const std::int32_t step = m_state.PlayStep;
    m_timerOff = false;
    std::int64_t count = 0;
    for (;;) {
        std::string failure;
        const bool ok = tickOnce(failure);
        ++m_ticksRun;
        if (!m_didSend && m_timerOff)
            break; // the end test alone, before a tick: not part of the run
        ++count;
        widen(segment.range, m_sent);
        if (!ok)
            segment.failures.push_back({ count, m_state.PlayStep, failure });
        if (m_timerOff || m_state.PlayStep != step)
            break;
        // A move this long has its own increments (see LongestBorrowedMove):
        // the ticks up to the last two lie between the one just sent and the
        // last but one, so the engine is moved on to there at once. Nothing
        // is lost: a tick before a move's last can fail only at a step
        // outside the table, which the move's first tick would have met, and
        // it writes the whole pose from its tick number, not from the tick
        // before.
        const std::int64_t left = std::int64_t { m_state.PlayTicks } - m_state.PlayTick;
        if (count >= StrideAfterTicks && left > 2) {
            m_state.PlayTick = static_cast<std::int32_t>(m_state.PlayTick + (left - 2));
            count += left - 2;
        }
    }
    segment.ticks = count;
    return !m_timerOff;
}

void Trajectory::update()
{
    const bool lastStepChanged = m_table.LastStep != m_lastStep;
    const bool stepsDirty = m_dirtyFirst <= m_dirtyLast;
    if (m_valid && !lastStepChanged && !stepsDirty)
        return;
    m_ticksRun = 0;
    ++m_updatesRun;

    // The first move to play again; -1 for the whole run from the set-up.
    // A step's increments are worked out by the last tick of the move before
    // it, so an edit of step f reruns from the move into step f - 1 (index
    // f - 2). A new LastStep reruns the move into the lower of the two.
    std::int64_t restart = -1;
    if (m_valid) {
        restart = std::numeric_limits<int>::max();
        if (stepsDirty)
            restart = std::int64_t { m_dirtyFirst } - 2;
        if (lastStepChanged)
            restart = std::min<std::int64_t>(restart, std::int64_t { std::min(m_lastStep, m_table.LastStep) } - 1);
        restart = std::max<std::int64_t>(restart, -1);
    }
    // Move j reads steps j .. j + 2, so from the one after the last edited
    // step on, a state equal to the old checkpoint means the rest is the same.
    const std::int64_t meetFrom
        = (m_valid && !lastStepChanged) ? std::int64_t { m_dirtyLast } + 1 : std::numeric_limits<std::int64_t>::max();
    m_dirtyFirst = 0;
    m_dirtyLast = -1;
    m_lastStep = m_table.LastStep;
    const bool wasValid = m_valid;
    m_valid = true;

    if (wasValid && restart >= static_cast<std::int64_t>(m_moves.size())) {
        recountStarts();
        return; // only steps after the run changed
    }

    std::vector<Segment> old = std::move(m_moves);
    m_moves.clear();
    bool running = true;
    if (restart < 0) {
        m_setupFailure.reset();
        m_state = PlaybackState {};
        running = m_table.LastStep != 0; // "START" with LastStep 0 does nothing
        if (running) {
            try {
                m_engine.PlaybackSetup(false);
            } catch (const RunError& error) {
                m_setupFailure = Failure { 0, m_state.PlayStep, error.what() };
            }
        }
    } else {
        const auto kept = static_cast<std::ptrdiff_t>(restart);
        m_moves.assign(std::make_move_iterator(old.begin()), std::make_move_iterator(old.begin() + kept));
        m_state = old[static_cast<std::size_t>(restart)].before;
    }

    while (running) {
        const std::size_t index = m_moves.size();
        if (static_cast<std::int64_t>(index) >= meetFrom && index < old.size() && m_state == old[index].before) {
            m_moves.insert(m_moves.end(), std::make_move_iterator(old.begin() + static_cast<std::ptrdiff_t>(index)),
                std::make_move_iterator(old.end()));
            break;
        }
        Segment segment;
        running = runMove(segment);
        if (segment.ticks > 0)
            m_moves.push_back(std::move(segment));
    }
    recountStarts();
}

void Trajectory::recountStarts()
{
    m_starts.resize(m_moves.size());
    std::int64_t total = 0;
    for (std::size_t i = 0; i < m_moves.size(); ++i) {
        m_starts[i] = total;
        total += m_moves[i].ticks;
    }
    m_total = total;
}

std::int64_t Trajectory::tickCount()
{
    update();
    return m_total;
}

double Trajectory::seconds()
{
    return static_cast<double>(tickCount()) * SecondsPerTick;
}

int Trajectory::moveCount()
{
    update();
    return static_cast<int>(m_moves.size());
}

Trajectory::Move Trajectory::move(int index)
{
    update();
    const auto i = static_cast<std::size_t>(index);
    return { m_moves.at(i).before.PlayStep, m_starts.at(i), m_moves.at(i).ticks };
}

std::optional<Trajectory::Move> Trajectory::moveInto(std::int32_t step)
{
    update();
    // Moves go one step further each, from step 1: the move into step s is
    // move s - 1 when the run holds it.
    const std::int64_t index = std::int64_t { step } - 1;
    if (index < 0 || index >= static_cast<std::int64_t>(m_moves.size()))
        return std::nullopt;
    const Move found = move(static_cast<int>(index));
    if (found.step != step)
        return std::nullopt;
    return found;
}

int Trajectory::moveAt(std::int64_t tick)
{
    update();
    if (m_moves.empty())
        return -1;
    const std::int64_t clamped = clampTick(tick);
    const auto after = std::upper_bound(m_starts.begin(), m_starts.end(), clamped - 1);
    return static_cast<int>(std::distance(m_starts.begin(), after)) - 1;
}

std::vector<Trajectory::Failure> Trajectory::failures()
{
    update();
    std::vector<Failure> all;
    if (m_setupFailure)
        all.push_back(*m_setupFailure);
    for (std::size_t i = 0; i < m_moves.size(); ++i)
        for (const RecordedFailure& failure : m_moves[i].failures)
            all.push_back({ m_starts[i] + failure.offset, failure.step, failure.text });
    return all;
}

std::int64_t Trajectory::clampTick(std::int64_t tick) const
{
    return std::clamp<std::int64_t>(tick, 1, std::max<std::int64_t>(m_total, 1));
}

// Puts the engine before tick offset + 1 of a move.
void Trajectory::seek(int index, std::int64_t offset)
{
    const Segment& segment = m_moves[static_cast<std::size_t>(index)];
    m_state = segment.before;
    m_state.PlayTick = static_cast<std::int32_t>(segment.before.PlayTick + offset);
    m_timerOff = false;
}

ServoPositions Trajectory::poseAt(std::int64_t tick)
{
    ServoPositions pose {};
    forEachPose(tick, tick, [&pose](std::int64_t, const ServoPositions& sent) { pose = sent; });
    return pose;
}

void Trajectory::forEachPose(std::int64_t first, std::int64_t last, const PoseVisitor& visit)
{
    update();
    if (m_moves.empty())
        return;
    first = clampTick(first);
    last = clampTick(last);
    std::string failure;
    for (int index = moveAt(first); first <= last; ++index) {
        const std::int64_t start = m_starts[static_cast<std::size_t>(index)];
        const std::int64_t end = std::min(last, start + m_moves[static_cast<std::size_t>(index)].ticks);
        seek(index, first - start - 1);
        for (; first <= end; ++first) {
            tickOnce(failure); // recorded when the run was made
            visit(first, m_sent);
        }
    }
}

Trajectory::Extremes Trajectory::extremes(std::int64_t first, std::int64_t last)
{
    return extremesOf({ Stretch { first, last } }).front();
}

std::vector<Trajectory::Extremes> Trajectory::extremesOf(const std::vector<Stretch>& stretches)
{
    update();
    std::vector<Extremes> all;
    all.reserve(stretches.size());
    Played played;
    int index = 0; // the move the last stretch ended in: the next begins there or later
    for (Stretch stretch : stretches) {
        const std::int64_t first = clampTick(stretch.first);
        const std::int64_t last = clampTick(stretch.last);
        if (m_moves.empty() || last < first || stretch.last < stretch.first) {
            all.push_back({});
            continue;
        }
        const auto i0 = static_cast<std::size_t>(index);
        if (i0 >= m_moves.size() || m_starts[i0] >= first)
            index = moveAt(first);
        while (m_starts[static_cast<std::size_t>(index)] + m_moves[static_cast<std::size_t>(index)].ticks < first)
            ++index;
        Extremes range = emptyRange();
        for (int at = index; at < static_cast<int>(m_moves.size()); ++at) {
            const auto i = static_cast<std::size_t>(at);
            const std::int64_t moveFirst = m_starts[i] + 1;
            const std::int64_t moveLast = m_starts[i] + m_moves[i].ticks;
            if (moveFirst > last)
                break;
            index = at;
            const std::int64_t from = std::max(first, moveFirst);
            const std::int64_t to = std::min(last, moveLast);
            if (from == moveFirst && to == moveLast) {
                widen(range, m_moves[i].range);
            } else if (to - from < LongestBorrowedMove) {
                widenWithPoses(at, from, to, range, played);
            } else {
                widenWithPoses(at, from, from, range, played);
                widenWithPoses(at, to, to, range, played);
            }
        }
        all.push_back(range);
    }
    return all;
}

void Trajectory::widenWithPoses(int index, std::int64_t from, std::int64_t to, Extremes& range, Played& played)
{
    const std::int64_t start = m_starts[static_cast<std::size_t>(index)];
    // Within one move the engine's state before a tick is the checkpoint with
    // PlayTick moved on: playing on from the tick before is the same as seeking.
    if (played.index != index || played.tick != from - 1)
        seek(index, from - start - 1);
    std::string failure;
    for (std::int64_t tick = from; tick <= to; ++tick) {
        tickOnce(failure); // recorded when the run was made
        widen(range, m_sent);
    }
    played = { index, to };
}
