// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// One change of the sequence document, as its one notification tells it
// (SequenceDocument::changed). Each comes once the change is complete, so a
// listener reads the document as it stands; a list model makes its
// begin/end pair of rows then, and Qt's views read nothing in between.
//
// - Records: records first..last of the table were written (they may lie
//   beyond the last row);
// - RowsInserted: rows first..first+count-1 are new, those that stood there
//   and after them moved down (a raised LastStep is rows at the end);
// - RowsRemoved: those rows are gone, the later ones moved up;
// - RowMoved: one row taken out at `from` and put back at `to`;
// - CurrentStep: the step the editor stands on moved; nothing of the
//   sequence's content changed;
// - Document: the name, the saved state or whether the sequence is
//   unsaved changed; read them from the document.
struct SequenceChange {
    enum class Kind : std::uint8_t { Records, RowsInserted, RowsRemoved, RowMoved, CurrentStep, Document };

    static SequenceChange records(int first, int last) { return { Kind::Records, first, last }; }
    static SequenceChange rowsInserted(int first, int count) { return { Kind::RowsInserted, first, count }; }
    static SequenceChange rowsRemoved(int first, int count) { return { Kind::RowsRemoved, first, count }; }
    static SequenceChange rowMoved(int from, int to) { return { Kind::RowMoved, from, to }; }
    static SequenceChange currentStep() { return { Kind::CurrentStep, 0, 0 }; }
    static SequenceChange document() { return { Kind::Document, 0, 0 }; }

    Kind kind = Kind::Records;
    int first = 0; // the first record or row; RowMoved: the row it came from
    int second = 0; // Records: the last record; rows: how many; RowMoved: where it went

    int last() const { return second; }
    int count() const { return second; }
    int from() const { return first; }
    int to() const { return second; }

    // True for a change of the steps themselves (records or rows), which
    // whatever keeps a copy or a run of them must follow.
    bool changesSteps() const { return kind <= Kind::RowMoved; }

    // Passes a change of the steps on to what keeps rows of its own (the
    // trajectory, a list of the steps): it has stepsChanged, stepsInserted,
    // stepsRemoved and stepMoved. Other changes pass nothing.
    template <typename Rows> void passRowsTo(Rows& rows) const
    {
        switch (kind) {
        case Kind::Records:
            rows.stepsChanged(first, last());
            break;
        case Kind::RowsInserted:
            rows.stepsInserted(first, count());
            break;
        case Kind::RowsRemoved:
            rows.stepsRemoved(first, count());
            break;
        case Kind::RowMoved:
            rows.stepMoved(from(), to());
            break;
        case Kind::CurrentStep:
        case Kind::Document:
            break;
        }
    }

    bool operator==(const SequenceChange&) const = default;
};
