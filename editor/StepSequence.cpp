// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/StepSequence.h"

#include "model/RunError.h"

#include <QCoreApplication>
#include <QScopedValueRollback>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// Compares the raw bytes of the records. The sizes are compared first, so memcmp reads only memory
// that both spans hold.
bool sameBytes(std::span<const TStep> a, std::span<const TStep> b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size_bytes()) == 0;
}

} // namespace

// LastStep is stored as given and may lie outside the table, so the count is clamped here: a
// LastStep of -1 or less gives 0 rows, and one past the end gives StepCapacity.
int StepSequence::rowCount() const
{
    return std::clamp(m_table.LastStep + 1, 0, StepCapacity);
}

const TStep& StepSequence::step(int index) const
{
    // The cast only borrows the range check of at(), which changes nothing; the record goes out as
    // const.
    return *const_cast<StepSequence*>(this)->at(index);
}

TStep* StepSequence::at(int index)
{
    // Nothing reads or writes outside the table, whatever a caller asks.
    if (index < 0 || index > LastStepIndex)
        throw RunError("Range check error");
    return &m_table.Steps[static_cast<std::size_t>(index)];
}

// The upper bound is inclusive. An insert passes the row count, so that a row equal to it appends;
// a move passes the count less one, so both its ends must be existing rows, and an empty table
// refuses every move.
void StepSequence::checkRow(int row, int rowsAfter) const
{
    if (row < 0 || row > rowsAfter)
        throw RunError("Range check error");
}

void StepSequence::setStep(int index, const TStep& value)
{
    setSteps(index, std::span<const TStep>(&value, 1));
}

void StepSequence::setSteps(int first, std::span<const TStep> values)
{
    if (values.empty())
        return;
    const auto count = static_cast<std::int64_t>(values.size());
    // The sum is taken in 64 bits, so a huge count cannot wrap around and pass the check. It comes
    // before the first write: a refused call leaves table, journal and revision untouched.
    if (first < 0 || first + count > StepCapacity)
        throw RunError("Range check error");
    TStep* target = at(first);
    // Old and new bytes must be saved before the copy below overwrites them. A write of identical
    // bytes gets no journal entry, yet still raises the revision and is reported.
    if (m_journal && !sameBytes({ target, values.size() }, values))
        m_journal->add({ SequenceJournal::Kind::Set, first, 0, { target, target + values.size() },
            { values.begin(), values.end() } });
    std::copy(values.begin(), values.end(), target);
    ++m_revision;
    emit changed(SequenceChange::records(first, first + static_cast<int>(count) - 1));
}

void StepSequence::insertSteps(int row, std::span<const TStep> values)
{
    if (values.empty())
        return;
    const int rows = rowCount();
    checkRow(row, rows);
    if (static_cast<std::int64_t>(rows) + static_cast<std::int64_t>(values.size()) > StepCapacity)
        throw RunError(QCoreApplication::translate("StepSequence", TableFullSource).toStdString());
    const int count = static_cast<int>(values.size());
    TStep* steps = m_table.Steps.data();
    // Growing by `count` rows overwrites as many records past the end, and these are what `before`
    // keeps. With 5 rows and 2 inserted at row 1, rows 1..4 move to 3..6, so records 5 and 6 are
    // saved.
    if (m_journal)
        m_journal->add({ SequenceJournal::Kind::Insert, row, 0, { steps + rows, steps + rows + count },
            { values.begin(), values.end() } });
    // Copied from the back because the two ranges overlap: going forward would overwrite rows
    // before they had been moved.
    std::copy_backward(steps + row, steps + rows, steps + rows + count);
    std::copy(values.begin(), values.end(), steps + row);
    m_table.LastStep = rows + count - 1;
    ++m_revision;
    emit changed(SequenceChange::rowsInserted(row, count));
}

void StepSequence::removeSteps(int row, int count)
{
    if (count <= 0)
        return;
    const int rows = rowCount();
    checkRow(row, rows);
    // checkRow lets `row` equal the row count, but as `count` is at least 1 here, this refuses it,
    // along with any run reaching past the last row.
    if (static_cast<std::int64_t>(row) + count > rows)
        throw RunError("Range check error");
    TStep* steps = m_table.Steps.data();
    if (m_journal)
        m_journal->add({ SequenceJournal::Kind::Remove, row, 0, { steps + row, steps + row + count }, {} });
    // The records after the new end keep what they held: undo puts the
    // rows back over them byte for byte.
    std::copy(steps + row + count, steps + rows, steps + row);
    m_table.LastStep = rows - count - 1;
    ++m_revision;
    emit changed(SequenceChange::rowsRemoved(row, count));
}

// `to` is the row's index once the move is done: moving 1 to 3 turns A B C D into A C D B.
// Swapping the two arguments therefore reverses a move exactly, which is how the journal undoes
// it.
void StepSequence::moveStep(int from, int to)
{
    const int rows = rowCount();
    checkRow(from, rows - 1);
    checkRow(to, rows - 1);
    if (from == to)
        return;
    if (m_journal)
        m_journal->add({ SequenceJournal::Kind::Move, from, to, {}, {} });
    TStep* steps = m_table.Steps.data();
    if (from < to)
        std::rotate(steps + from, steps + from + 1, steps + to + 1);
    else
        std::rotate(steps + to, steps + from, steps + from + 1);
    ++m_revision;
    emit changed(SequenceChange::rowMoved(from, to));
}

void StepSequence::setLastStep(std::int32_t last)
{
    if (last == m_table.LastStep)
        return;
    if (m_journal)
        m_journal->add({ SequenceJournal::Kind::LastStep, m_table.LastStep, last, {}, {} });
    // Taken before LastStep changes, since rowCount() is derived from it. When both values clamp
    // to the same count, as -1 and -5 do, the revision rises but no row change is reported.
    const int rowsBefore = rowCount();
    m_table.LastStep = last;
    ++m_revision;
    const int rowsAfter = rowCount();
    if (rowsAfter > rowsBefore)
        emit changed(SequenceChange::rowsInserted(rowsBefore, rowsAfter - rowsBefore));
    else if (rowsAfter < rowsBefore)
        emit changed(SequenceChange::rowsRemoved(rowsAfter, rowsBefore - rowsAfter));
}

// Stores the index unchecked, with no journal entry and no new revision, so undo never moves the
// cursor back.
void StepSequence::setCurrentStep(std::int32_t index)
{
    if (index == m_table.CurrentStep)
        return;
    m_table.CurrentStep = index;
    emit changed(SequenceChange::currentStep());
}

// The records go first, so the rows are already filled when the new LastStep shows them. Too many
// values throw in setSteps before anything is written; none at all leave the records alone and
// just empty the sequence.
void StepSequence::take(std::span<const TStep> values)
{
    setSteps(0, values);
    setLastStep(static_cast<std::int32_t>(values.size()) - 1);
}

void SequenceJournal::add(Entry entry)
{
    // A command that writes the rows of a selection one after another writes
    // a run of records: one entry holds the run, so its size follows the
    // records, not their number, and merging a held key stays cheap.
    if (entry.kind == Kind::Set && !m_entries.empty()) {
        Entry& last = m_entries.back();
        // Only a write starting exactly where the last entry ends joins it: writes at 4, 5 and 6
        // become one entry with `first` 4 and three records. As it is the newest entry, no other
        // change can lie between the two.
        if (last.kind == Kind::Set
            && static_cast<std::int64_t>(last.first) + static_cast<std::int64_t>(last.after.size()) == entry.first) {
            last.before.insert(last.before.end(), entry.before.begin(), entry.before.end());
            last.after.insert(last.after.end(), entry.after.begin(), entry.after.end());
            return;
        }
    }
    m_entries.push_back(std::move(entry));
}

void SequenceJournal::shrinkToFit()
{
    m_entries.shrink_to_fit();
    for (Entry& entry : m_entries) {
        entry.before.shrink_to_fit();
        entry.after.shrink_to_fit();
    }
}

// An insert counts as 0: its `before` holds records from past the end, not rows.
int SequenceJournal::recordsBefore() const
{
    std::size_t records = 0;
    for (const Entry& entry : m_entries)
        records += entry.kind == Kind::Insert ? 0 : entry.before.size();
    return static_cast<int>(records);
}

// Counts capacity rather than size, so spare room is included until shrinkToFit() gives it back.
std::size_t SequenceJournal::bytes() const
{
    std::size_t total = m_entries.capacity() * sizeof(Entry);
    for (const Entry& entry : m_entries)
        total += (entry.before.capacity() + entry.after.capacity()) * sizeof(TStep);
    return total;
}

void SequenceJournal::undo(StepSequence& sequence) const
{
    // Detaches the journal while the operations run, or they would be recorded as new changes,
    // even into the entries being walked here. The rollback attaches it again also when an
    // operation throws.
    const QScopedValueRollback<SequenceJournal*> quiet(sequence.m_journal, nullptr);
    // Backwards, because each entry's indexes hold only for the table as it stood when that change
    // was made.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        switch (entry->kind) {
        case Kind::Set:
            sequence.setSteps(entry->first, entry->before);
            break;
        case Kind::Insert: {
            sequence.removeSteps(entry->first, static_cast<int>(entry->after.size()));
            // The records beyond the end it wrote over: no row shows them.
            TStep* beyond = sequence.m_table.Steps.data() + sequence.rowCount();
            std::copy(entry->before.begin(), entry->before.end(), beyond);
            break;
        }
        case Kind::Remove:
            sequence.insertSteps(entry->first, entry->before);
            break;
        case Kind::Move:
            sequence.moveStep(entry->second, entry->first);
            break;
        case Kind::LastStep:
            sequence.setLastStep(entry->first);
            break;
        }
    }
}

// Goes forward from the state undo() left. An insert overwrites the same records past the end
// again, so the entries serve any number of undo and redo rounds.
void SequenceJournal::redo(StepSequence& sequence) const
{
    const QScopedValueRollback<SequenceJournal*> quiet(sequence.m_journal, nullptr);
    for (const Entry& entry : m_entries) {
        switch (entry.kind) {
        case Kind::Set:
            sequence.setSteps(entry.first, entry.after);
            break;
        case Kind::Insert:
            sequence.insertSteps(entry.first, entry.after);
            break;
        case Kind::Remove:
            sequence.removeSteps(entry.first, static_cast<int>(entry.before.size()));
            break;
        case Kind::Move:
            sequence.moveStep(entry.first, entry.second);
            break;
        case Kind::LastStep:
            sequence.setLastStep(entry.second);
            break;
        }
    }
}

void SequenceJournal::append(const SequenceJournal& later)
{
    const auto overlaps = [](const Entry& a, const Entry& b) {
        if (a.kind != Kind::Set || b.kind != Kind::Set)
            return true; // rows moved or resized: nothing may pass it
        // The ends are exclusive: writes of 4..6 and 6..7 share record 6 and overlap, while 4..6
        // and 7..8 do not.
        const auto aEnd = a.first + static_cast<std::int64_t>(a.after.size());
        const auto bEnd = b.first + static_cast<std::int64_t>(b.after.size());
        return a.first < bEnd && b.first < aEnd;
    };
    for (const Entry& entry : later.m_entries) {
        // Folded into an earlier write that holds all of its records only
        // when no other entry touches them: the order of the rest stays as
        // it was. (A held key on rows some of which stop at the range's end
        // writes fewer of them each time.)
        Entry* same = nullptr;
        int touching = 0;
        for (Entry& mine : m_entries)
            if (overlaps(mine, entry)) {
                ++touching;
                same = &mine;
            }
        const auto covers = [](const Entry& outer, const Entry& inner) {
            return outer.first <= inner.first
                && static_cast<std::int64_t>(inner.first) + static_cast<std::int64_t>(inner.after.size())
                <= static_cast<std::int64_t>(outer.first) + static_cast<std::int64_t>(outer.after.size());
        };
        // Just `after` is replaced, so the entry keeps its first old bytes. With records 4..6 held
        // and 5..6 written again, the copy starts at offset 1. A count of exactly 1 also
        // guarantees that `same` is set.
        if (touching == 1 && entry.kind == Kind::Set && same->kind == Kind::Set && covers(*same, entry))
            std::copy(entry.after.begin(), entry.after.end(),
                same->after.begin() + static_cast<std::ptrdiff_t>(entry.first - same->first));
        else
            add(entry);
    }
}

// An empty journal gives true. One insert, removal, move or LastStep entry gives false, even where
// a later entry cancels it.
bool SequenceJournal::changesNothing() const
{
    return std::all_of(m_entries.begin(), m_entries.end(),
        [](const Entry& entry) { return entry.kind == Kind::Set && sameBytes(entry.before, entry.after); });
}
