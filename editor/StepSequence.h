// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceChange.h"
#include "model/StepTable.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <span>
#include <vector>

class SequenceJournal;

// The sequence itself: the step table with its two cursors, and the only
// code that writes them. Rows are the steps 0..LastStep; the records after
// LastStep keep what they held (a later "dodaj" or a raised LastStep may
// bring them back), so every operation leaves them as the seed's commands
// expect.
//
// Every change is reported as it is made, as one SequenceChange (records
// written, rows inserted, removed or moved, the current step moved), so that
// a list can map it onto its own rows and the trajectory can rerun only from
// where it changed. Each comes once the change is complete, so listeners
// read the table as it stands. Only the document (SequenceDocument) listens
// here; everyone else follows the document's one notification.
//
// While a journal is attached, each change is written into it with what it
// replaced; the journal can then take the changes back or make them again
// (see SequenceJournal). Refused operations throw RunError and change nothing.
class StepSequence : public QObject {
    Q_OBJECT

public:
    StepSequence() = default;

    const StepTable& table() const { return m_table; }
    std::int32_t CurrentStep() const { return m_table.CurrentStep; }
    std::int32_t LastStep() const { return m_table.LastStep; }
    // The rows: LastStep + 1, within 0..StepCapacity.
    int rowCount() const;
    // Any record of the table; "Range check error" outside it.
    const TStep& step(int index) const;

    // Writes records of the table, rows or not.
    void setStep(int index, const TStep& value);
    void setSteps(int first, std::span<const TStep> values);
    // New rows before `row` (0..rowCount()). More rows than the table holds
    // are refused with TableFullMessage.
    void insertSteps(int row, std::span<const TStep> values);
    void removeSteps(int row, int count);
    void moveStep(int from, int to);
    // Rows appear or go at the end; the records keep what they hold.
    void setLastStep(std::int32_t last);
    // Only the editor moves it; it is no part of the sequence's content.
    void setCurrentStep(std::int32_t index);

    // Takes what a file brought: records 0..count-1 and LastStep count - 1,
    // one report each.
    void take(std::span<const TStep> values);

    // Counts the changes of the table and of LastStep: equal before and
    // after, nothing of the sequence changed.
    std::uint64_t revision() const { return m_revision; }

    // Changes made from now on are written into `journal` (null: none).
    void setJournal(SequenceJournal* journal) { m_journal = journal; }

    static constexpr const char* TableFullSource
        = QT_TRANSLATE_NOOP("StepSequence", "Tablica kroków pełna (1024 kroki)");
    static inline const QString TableFullMessage = QString::fromUtf8(TableFullSource);

signals:
    void changed(const SequenceChange& change);

private:
    friend class SequenceJournal;
    void checkRow(int row, int rowsAfter) const;
    TStep* at(int index);

    StepTable m_table;
    SequenceJournal* m_journal = nullptr;
    std::uint64_t m_revision = 0;
};

// The changes a command made to the sequence, in order, each with what it
// replaced: a written record keeps its old and new bytes, an insert the rows
// it added (and the records beyond LastStep it wrote over), a removal the
// rows it took. So the memory follows the size of the change, never the
// size of the table.
class SequenceJournal {
public:
    bool isEmpty() const { return m_entries.empty(); }
    // Records kept from before the changes: what undo writes back.
    int recordsBefore() const;
    // The heap the journal holds.
    std::size_t bytes() const;

    // Takes the changes back, last first, or makes them again in order,
    // through the sequence's own operations (so every listener hears of them).
    void undo(StepSequence& sequence) const;
    void redo(StepSequence& sequence) const;

    // Takes the changes of a later journal in after its own, as if they had
    // been written here. A record written again keeps one entry, its first
    // old bytes and its last new ones, so repeated edits of the same records
    // keep their size however often they come.
    void append(const SequenceJournal& later);
    // True when the changes, taken together, leave every record as it was.
    bool changesNothing() const;
    // Gives back the room kept for more changes, once no more come.
    void shrinkToFit();

private:
    friend class StepSequence;
    enum class Kind : std::uint8_t { Set, Insert, Remove, Move, LastStep };
    struct Entry {
        Kind kind;
        std::int32_t first; // the record, row or old LastStep
        std::int32_t second; // Move: the row it went to; LastStep: the new value
        std::vector<TStep> before; // Set: old records; Insert: records written over; Remove: rows taken
        std::vector<TStep> after; // Set: new records; Insert: rows added
    };
    void add(Entry entry);
    std::vector<Entry> m_entries;
};
