// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceDocument.h"

#include "editor/MirrorPairs.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <utility>

// Runs the edits of a step sequence as commands and keeps track of whether the result differs from
// its saved bytes. A command checks its rows and arguments, writes through m_sequence and returns
// the rows to select. The reports of m_sequence arrive in follow(), which passes them on as
// changed() and then has the unsaved state worked out, at once or when the outermost Batch ends.
// Name, saved bytes and import mark sit together in m_state; setState() replaces them in one go
// and tells listeners at most once.
SequenceDocument::SequenceDocument(QObject* parent)
    : QObject(parent)
    , m_state { QStringLiteral(" nowy "), {}, false }
{
    connect(&m_sequence, &StepSequence::changed, this, &SequenceDocument::follow);
    // m_modified starts false, so the saved bytes must be those of the starting sequence;
    // otherwise the first comparison would compare against nothing and report it as unsaved.
    m_state.savedSequence = sequenceBytes();
}

SequenceDocument::~SequenceDocument() = default;

SequenceDocument::Batch::Batch(SequenceDocument& document)
    : m_document(document)
{
    // A count, not a flag, because batches nest: SequenceEditor::asCommand holds one while
    // removeSteps opens its own, so the count goes 1, 2, 1, 0.
    ++m_document.m_batches;
}

SequenceDocument::Batch::~Batch()
{
    // Only the outermost end compares, and only if steps changed meanwhile. The refresh may emit
    // changed(), so listeners can run inside this destructor; an exception leaving it would end
    // the program.
    if (--m_document.m_batches == 0 && m_document.m_refreshDue)
        m_document.refreshModified();
}

// The sequence's own report becomes the document's, and the unsaved state
// follows the steps.
void SequenceDocument::follow(const SequenceChange& change)
{
    // The step change goes out before the unsaved state is worked out, so a listener that reads
    // isModified() here may still see the earlier answer; a Document change follows if it flips.
    emit changed(change);
    if (!change.changesSteps())
        return;
    if (m_batches > 0)
        m_refreshDue = true;
    else
        refreshModified();
}

QByteArray SequenceDocument::sequenceBytes() const
{
    return SequenceFile::encode(m_sequence.table(), m_sequence.rowCount());
}

void SequenceDocument::refreshModified()
{
    m_refreshDue = false;
    // With no saved bytes the sequence counts as unsaved whatever it holds, and the short circuit
    // keeps the empty optional from being read.
    const bool modified = !m_state.savedSequence || sequenceBytes() != *m_state.savedSequence;
    // Listeners hear only of a flip: ten edits to a sequence already unsaved send no further
    // Document change.
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit changed(SequenceChange::document());
}

// Call it after the members hold their new values, since listeners read them from the document.
// Any mix of differences gives a single notification.
void SequenceDocument::tellIfDocumentChanged(const State& before, bool modifiedBefore)
{
    if (!(before == m_state) || modifiedBefore != m_modified)
        emit changed(SequenceChange::document());
}

// Compares here instead of calling refreshModified(), so a new name and a flipped unsaved state
// come out as one notification. This also settles a refresh waiting in an open batch; a later step
// change in that batch asks for it again.
void SequenceDocument::setState(const State& state)
{
    const State before = m_state;
    const bool modifiedBefore = m_modified;
    m_state = state;
    m_modified = !m_state.savedSequence || sequenceBytes() != *m_state.savedSequence;
    m_refreshDue = false;
    tellIfDocumentChanged(before, modifiedBefore);
}

void SequenceDocument::setProgramName(const QString& name)
{
    if (name == m_state.programName)
        return;
    m_state.programName = name;
    emit changed(SequenceChange::document());
}

// Edits a copy and hands it to setState(), which needs the old m_state to tell whether something
// changed.
void SequenceDocument::markSaved()
{
    State state = m_state;
    state.savedSequence = sequenceBytes();
    state.imported = false;
    setState(state);
}

void SequenceDocument::markUnsaved(bool imported)
{
    State state = m_state;
    // Without saved bytes, undoing edits cannot make the sequence count as saved; that takes
    // markSaved() or a setState() that brings bytes.
    state.savedSequence.reset();
    state.imported = imported;
    setState(state);
}

QString SequenceDocument::proposedSaveName() const
{
    if (!m_state.imported)
        return SequenceFile::withSeqExtension(m_state.programName);
    // "taniec.csv" is saved as "taniec.seq", not "taniec.csv.seq"; a name
    // that is all extension (".csv") keeps it.
    QString base = m_state.programName;
    const qsizetype dot = base.lastIndexOf(u'.');
    // Only the last extension goes: "a.b.csv" becomes "a.b". A name without a dot gives -1 and
    // stays whole.
    if (dot > 0)
        base.truncate(dot);
    return SequenceFile::withSeqExtension(base);
}

void SequenceDocument::takeBack(const SequenceJournal& journal)
{
    // A journal may hold many writes; the batch makes their replay cost one comparison.
    const Batch batch(*this);
    journal.undo(m_sequence);
}

void SequenceDocument::makeAgain(const SequenceJournal& journal)
{
    const Batch batch(*this);
    journal.redo(m_sequence);
}

void SequenceDocument::setStep(int index, const TStep& value)
{
    m_sequence.setStep(index, value);
}

void SequenceDocument::setLastStep(std::int32_t last)
{
    m_sequence.setLastStep(last);
}

void SequenceDocument::setCurrentStep(std::int32_t index)
{
    m_sequence.setCurrentStep(index);
}

void SequenceDocument::take(std::span<const TStep> steps)
{
    const Batch batch(*this);
    m_sequence.take(steps);
}

std::vector<int> SequenceDocument::rowsOf(std::vector<int> rows) const
{
    // Sorting comes first because unique() drops only adjacent duplicates, and it lets the two
    // ends stand for the whole range check. {3, 1, 3} becomes {1, 3}, which is refused if there
    // are only 3 rows. An empty list passes, so callers handle it themselves.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (!rows.empty() && (rows.front() < 0 || rows.back() >= m_sequence.rowCount()))
        throw RunError("Range check error");
    return rows;
}

StepSelection SequenceDocument::insertSteps(int row, std::span<const TStep> steps)
{
    const Batch batch(*this);
    m_sequence.insertSteps(row, steps);
    StepSelection selection { {}, row };
    for (int k = 0; k < static_cast<int>(steps.size()); ++k)
        selection.rows.push_back(row + k);
    return selection;
}

StepSelection SequenceDocument::replaceStep(int row, const TStep& value)
{
    // Called for its check alone: setStep may write records beyond the last row, which this
    // command must not.
    rowsOf({ row });
    m_sequence.setStep(row, value);
    return StepSelection { { row }, row };
}

StepSelection SequenceDocument::duplicateSteps(std::vector<int> rows)
{
    rows = rowsOf(std::move(rows));
    // Must precede rows.back() below, which is undefined on an empty vector.
    if (rows.empty())
        return StepSelection { {}, CurrentStep() };
    std::vector<TStep> copies;
    copies.reserve(rows.size());
    for (const int row : rows)
        copies.push_back(step(row));
    // Rows {1, 3} are copied to rows 4 and 5. The copies were made by value beforehand, as the
    // insertion shifts records in the table.
    return insertSteps(rows.back() + 1, copies);
}

StepSelection SequenceDocument::removeSteps(std::vector<int> rows)
{
    rows = rowsOf(std::move(rows));
    if (rows.empty())
        return StepSelection { {}, CurrentStep() };
    // The rows are distinct here, so a count equal to rowCount means every row. Thrown before the
    // first removal, so nothing has changed.
    if (static_cast<int>(rows.size()) >= m_sequence.rowCount())
        throw RunError(QCoreApplication::translate("SequenceDocument", LastStepStaysSource).toStdString());
    const Batch batch(*this);
    // Runs of adjacent rows, the last first, so the rows before them keep their numbers.
    for (std::size_t end = rows.size(); end > 0;) {
        // Finds the start of the run that ends at end - 1. Rows {1, 2, 5} remove row 5 first, then
        // two rows from 1.
        std::size_t begin = end - 1;
        while (begin > 0 && rows[begin - 1] == rows[begin] - 1)
            --begin;
        m_sequence.removeSteps(rows[begin], static_cast<int>(end - begin));
        end = begin;
    }
    // The focus takes the place of the first removed row, where the next surviving step now
    // stands. Removing {1, 2, 5} of 6 rows leaves 3 and focuses row 1; removing only row 5 focuses
    // row 4.
    const int focus = std::min(rows.front(), m_sequence.rowCount() - 1);
    return StepSelection { { focus }, focus };
}

StepSelection SequenceDocument::moveSteps(std::vector<int> rows, int by, int focus)
{
    rows = rowsOf(std::move(rows));
    if (rows.empty() || (by != -1 && by != 1))
        return StepSelection { rows, focus };
    // One run at the edge holds back the others too: {0, 4} upwards moves neither row.
    if ((by < 0 && rows.front() == 0) || (by > 0 && rows.back() == m_sequence.rowCount() - 1))
        return StepSelection { rows, focus }; // a run at the edge: nothing moves
    const Batch batch(*this);
    // Looked up before the rows are shifted below; a focus outside the moved rows keeps its
    // number.
    const bool focusMoves = std::binary_search(rows.begin(), rows.end(), focus);
    // Each run of adjacent rows passes its neighbour: the neighbour goes
    // round it. Upwards the first run first, downwards the last first.
    const auto moveRun = [&](std::size_t begin, std::size_t end) {
        // Rows {2, 3} upwards call moveStep(1, 3): row 1 goes to 3 and the run slides to 1 and 2,
        // in one move however long the run is.
        if (by < 0)
            m_sequence.moveStep(rows[begin] - 1, rows[end - 1]);
        else
            m_sequence.moveStep(rows[end - 1] + 1, rows[begin]);
    };
    // Half-open pairs of indexes into rows, not row numbers: {2, 3, 6} gives (0, 2) and (2, 3).
    std::vector<std::pair<std::size_t, std::size_t>> runs;
    for (std::size_t begin = 0; begin < rows.size();) {
        std::size_t end = begin + 1;
        while (end < rows.size() && rows[end] == rows[end - 1] + 1)
            ++end;
        runs.emplace_back(begin, end);
        begin = end;
    }
    if (by < 0)
        for (const auto& [begin, end] : runs)
            moveRun(begin, end);
    else
        for (auto run = runs.rbegin(); run != runs.rend(); ++run)
            moveRun(run->first, run->second);
    for (int& row : rows)
        row += by;
    return StepSelection { rows, focusMoves ? focus + by : focus };
}

QByteArray SequenceDocument::copySteps(std::vector<int> rows) const
{
    return StepsCsv::encodeRows(m_sequence.table(), rowsOf(std::move(rows)));
}

StepSelection SequenceDocument::pasteSteps(int row, const QByteArray& text)
{
    // Read and checked whole before anything changes.
    const std::vector<TStep> steps = StepsCsv::decode(text, StepsCsv::StepNumbers::Ignored);
    return insertSteps(row, steps);
}

// Checks nothing: field must be 0..TimeField and the value must already fit, as the cast to 16
// bits would turn 65536 into 0.
void SequenceDocument::setField(TStep& step, int field, std::int64_t value) const
{
    if (field == TimeField)
        step.Time = static_cast<std::int32_t>(value);
    else
        step.Servo[field] = static_cast<std::uint16_t>(value);
}

StepSelection SequenceDocument::setStepValues(std::vector<int> rows, int field, int value, ValueRange range, int focus)
{
    rows = rowsOf(std::move(rows));
    if (field < 0 || field > TimeField || value < range.min || value > range.max)
        throw RunError("Range check error");
    const Batch batch(*this);
    for (const int row : rows) {
        TStep changed = step(row);
        setField(changed, field, value);
        m_sequence.setStep(row, changed);
    }
    return StepSelection { rows, focus };
}

StepSelection SequenceDocument::nudgeStepValues(std::vector<int> rows, int field, int by, ValueRange range, int focus)
{
    rows = rowsOf(std::move(rows));
    if (field < 0 || field > TimeField)
        throw RunError("Range check error");
    const Batch batch(*this);
    for (const int row : rows) {
        TStep changed = step(row);
        // Held in 64 bits so that adding `by` to a large time cannot overflow.
        const std::int64_t old = field == TimeField ? std::int64_t { changed.Time } : changed.Servo[field];
        std::int64_t value = std::clamp<std::int64_t>(old + by, range.min, range.max);
        // With a range of 1..100, 50 nudged by 60 stops at 100. A value of 120 nudged by 5 would
        // be clamped down to 100, against the nudge, so it stays 120; nudged by -5 it comes to
        // 100.
        if ((by > 0 && value < old) || (by < 0 && value > old))
            value = old; // beyond the range already: a nudge never jumps across it
        setField(changed, field, value);
        m_sequence.setStep(row, changed);
    }
    return StepSelection { rows, focus };
}

StepSelection SequenceDocument::setStepFieldValues(
    const std::vector<int>& rows, int field, const std::vector<int>& values, int focus)
{
    if (field < 0 || field > TimeField || rows.size() != values.size())
        throw RunError("Range check error");
    // The sorted result is dropped on purpose: rows[i] must stay paired with values[i].
    rowsOf(rows); // every one a row
    if (field != TimeField
        && std::any_of(values.begin(), values.end(), [](int value) { return value < 0 || value > 0xFFFF; }))
        throw RunError("Range check error");
    const Batch batch(*this);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        TStep changed = step(rows[i]);
        setField(changed, field, values[i]);
        m_sequence.setStep(rows[i], changed);
    }
    std::vector<int> selected = rows;
    std::sort(selected.begin(), selected.end());
    return StepSelection { selected, focus };
}

StepSelection SequenceDocument::splitMove(int row, const ServoPositions& pose, int firstTime, int secondTime)
{
    rowsOf({ row });
    if (row < 1)
        throw RunError("Range check error"); // nothing moves into step 0
    const Batch batch(*this);
    TStep added {};
    std::copy(pose.begin(), pose.end(), std::begin(added.Servo));
    added.Time = firstTime;
    m_sequence.insertSteps(row, std::span<const TStep>(&added, 1));
    // The insertion moved the old step at `row` to row + 1, so it is read only now. Splitting at 3
    // puts the new step at 3 and gives secondTime to step 4.
    TStep after = step(row + 1);
    after.Time = secondTime;
    m_sequence.setStep(row + 1, after);
    return StepSelection { { row }, row };
}

namespace {

// Called for its throw, before rows are looked at or a step is written.
const MirrorPairs& withPairs(const MirrorPairs& pairs)
{
    if (pairs.isEmpty())
        throw RunError(QCoreApplication::translate("MirrorPairs", MirrorPairs::NoPairsSource).toStdString());
    return pairs;
}

std::uint16_t position(int value)
{
    return static_cast<std::uint16_t>(value);
}

} // namespace

StepSelection SequenceDocument::mirrorSteps(std::vector<int> rows, const RobotProfile& profile, int focus)
{
    const MirrorPairs pairs(profile);
    withPairs(pairs);
    rows = rowsOf(std::move(rows));
    const Batch batch(*this);
    for (const int row : rows) {
        TStep changed = step(row);
        for (const auto& [left, right] : pairs.pairs()) {
            // Both values are read before either is written; otherwise the second carry would
            // start from a value already replaced.
            const std::int64_t leftValue = changed.Servo[left];
            const std::int64_t rightValue = changed.Servo[right];
            changed.Servo[left] = position(pairs.carry(right, left, rightValue));
            changed.Servo[right] = position(pairs.carry(left, right, leftValue));
        }
        m_sequence.setStep(row, changed);
    }
    return StepSelection { rows, focus };
}

StepSelection SequenceDocument::copySide(std::vector<int> rows, Side from, const RobotProfile& profile, int focus)
{
    const MirrorPairs pairs(profile);
    withPairs(pairs);
    rows = rowsOf(std::move(rows));
    const Batch batch(*this);
    for (const int row : rows) {
        TStep changed = step(row);
        // Taken by value, so the swap turns only this local pair round and leaves the list of
        // pairs alone.
        for (auto [source, target] : pairs.pairs()) {
            if (from == Side::Right)
                std::swap(source, target);
            changed.Servo[target] = position(pairs.carry(source, target, changed.Servo[source]));
        }
        m_sequence.setStep(row, changed);
    }
    return StepSelection { rows, focus };
}

StepSelection SequenceDocument::shiftSideHalfCycle(std::vector<int> rows, const RobotProfile& profile, int focus)
{
    const MirrorPairs pairs(profile);
    withPairs(pairs);
    rows = rowsOf(std::move(rows));
    const std::size_t count = rows.size();
    const std::size_t by = count / 2;
    // With no row or a single one, half a cycle is zero rows, so nothing is written.
    if (by == 0)
        return StepSelection { rows, focus };
    // The old steps are kept aside because the loop overwrites rows that later turns still take
    // values from.
    std::vector<TStep> before;
    before.reserve(count);
    for (const int row : rows)
        before.push_back(step(row));
    const Batch batch(*this);
    for (std::size_t k = 0; k < count; ++k) {
        // Adding count before subtracting keeps the unsigned index from wrapping below zero. With
        // 5 rows, by is 2: row 0 takes from 3, row 1 from 4, row 2 from 0.
        const TStep& source = before[(k + count - by) % count];
        TStep changed = before[k];
        for (const auto& pair : pairs.pairs())
            changed.Servo[pair.second] = source.Servo[pair.second];
        m_sequence.setStep(rows[k], changed);
    }
    return StepSelection { rows, focus };
}

StepSelection SequenceDocument::insertPose(int row, const ServoPositions& pose, std::int32_t time)
{
    TStep added {};
    std::copy(pose.begin(), pose.end(), std::begin(added.Servo));
    added.Time = time;
    return insertSteps(row, std::span<const TStep>(&added, 1));
}

StepSelection SequenceDocument::applyPose(
    std::vector<int> rows, const ServoPositions& pose, unsigned channels, const RobotProfile& profile, int focus)
{
    rows = rowsOf(std::move(rows));
    const Batch batch(*this);
    for (const int row : rows) {
        TStep changed = step(row);
        for (std::size_t k = 0; k < ServoCount; ++k) {
            // A mask of 5 (binary 101) writes channels 0 and 2; bits from ServoCount up are
            // ignored. Clamping comes before the cast to 16 bits.
            if (channels & (1u << k))
                changed.Servo[k]
                    = position(std::clamp<int>(pose[k], profile.channels[k].minimum, profile.channels[k].maximum));
        }
        m_sequence.setStep(row, changed);
    }
    return StepSelection { rows, focus };
}
