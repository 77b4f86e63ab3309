// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"
#include "editor/SequenceChange.h"
#include "editor/StepSequence.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// A field of a step as the step list edits it: a servo channel (0..7) or the time.
inline constexpr int TimeField = ServoCount;

// Rows of the step list to select after a command, and the one to focus.
struct StepSelection {
    std::vector<int> rows;
    int focus = 0;
    bool operator==(const StepSelection&) const = default;
};

// The sequence as a document, without a window: its steps (StepSequence,
// the only writer of the table), its name under "PROGRAM", the sequence as
// last loaded, saved or started anew, and whether it is unsaved. Its
// commands take everything they need as arguments (rows, a field, values,
// steps, and the range a value must keep, which the caller gives: the
// editor passes its sliders' ranges); none reads a control.
//
// Every change, whoever makes it, comes out of one notification, changed(),
// telling what changed (see SequenceChange): the step list, the curves, the
// rehearsal's run, the copy of unsaved work and the unsaved mark all follow
// it, so none of them can miss a change another hears of.
//
// Whether the sequence is unsaved is worked out after each change of its
// steps, or once at the end of a Batch, so that a command that writes a
// record many times compares the sequence once.
class SequenceDocument : public QObject {
    Q_OBJECT

public:
    explicit SequenceDocument(QObject* parent = nullptr);
    ~SequenceDocument() override;

    // What a document is known by: its name under "PROGRAM" and the sequence
    // as last loaded, saved or started anew. Only loading, importing, saving
    // and "Nowy" change it.
    struct State {
        QString programName;
        // Empty for an imported sequence: no .seq file holds it yet.
        std::optional<QByteArray> savedSequence;
        // Imported from a table: its .seq file is still to be named.
        bool imported = false;
        bool operator==(const State&) const = default;
    };

    // While one lives, the unsaved state waits for its end (they nest).
    class Batch {
    public:
        explicit Batch(SequenceDocument& document);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        SequenceDocument& m_document;
    };

    // ----- The steps.
    const StepTable& table() const { return m_sequence.table(); }
    std::int32_t CurrentStep() const { return m_sequence.CurrentStep(); }
    std::int32_t LastStep() const { return m_sequence.LastStep(); }
    // The rows: LastStep + 1, within 0..StepCapacity.
    int rowCount() const { return m_sequence.rowCount(); }
    // Any record of the table; "Range check error" outside it.
    const TStep& step(int index) const { return m_sequence.step(index); }
    // Equal before and after: nothing of the steps changed.
    std::uint64_t revision() const { return m_sequence.revision(); }

    // The writes the main window's handlers make, in their own order.
    void setStep(int index, const TStep& value);
    void setLastStep(std::int32_t last);
    void setCurrentStep(std::int32_t index);
    // Takes what a file brought: records 0..count-1 and LastStep count - 1.
    void take(std::span<const TStep> steps);

    // ----- The step list's commands. Rows are rows of the sequence, in any
    // order, each taken once; one that is no row is refused ("Range check
    // error"), as is anything that would make more than 1024 steps
    // (TableFullMessage) or remove every step (LastStepStaysMessage), and a
    // refused command changes nothing. Each returns the rows to select.

    // The rows asked for, each once, in order; any that is no row is refused.
    std::vector<int> rowsOf(std::vector<int> rows) const;
    // "Wstaw krok": `steps` before `row` (rowCount: after the last).
    StepSelection insertSteps(int row, std::span<const TStep> steps);
    // "Zapisz suwaki w kroku": `value` into that row alone.
    StepSelection replaceStep(int row, const TStep& value);
    // "Powiel": copies of the steps right after the last of them.
    StepSelection duplicateSteps(std::vector<int> rows);
    // "Usuń": the steps go; the later ones move up.
    StepSelection removeSteps(std::vector<int> rows);
    // "W górę" (by -1) and "W dół" (by +1): each run of adjacent rows moves
    // by one, past its neighbour. Nothing moves when a run is at the edge.
    StepSelection moveSteps(std::vector<int> rows, int by, int focus);
    // "Kopiuj": the steps as a steps table (model/StepsCsv.h) numbered as in
    // the sequence.
    QByteArray copySteps(std::vector<int> rows) const;
    // "Wklej": a steps table read as an import reads it, its step numbers
    // ignored, inserted before `row`. Text that is no steps table is refused
    // whole, naming the line and the field.
    StepSelection pasteSteps(int row, const QByteArray& text);

    // The values a field may take, as the caller allows them.
    struct ValueRange {
        int min = 0;
        int max = 0;
    };
    // A value typed into a cell: the same field of every row; a value
    // outside `range` is refused.
    StepSelection setStepValues(std::vector<int> rows, int field, int value, ValueRange range, int focus);
    // A nudge key: the same field of every row moved by `by`, each value
    // kept within `range`. A value beyond it (a file may bring one) moves
    // only back towards it.
    StepSelection nudgeStepValues(std::vector<int> rows, int field, int by, ValueRange range, int focus);
    // A drag: the field of each row takes its own value (values[i] for
    // rows[i]), as the caller has kept it within its limits; a position must
    // still be one a record holds (0..65535).
    StepSelection setStepFieldValues(
        const std::vector<int>& rows, int field, const std::vector<int>& values, int focus);
    // A move split where the run stands at some tick: a step holding `pose`
    // with `firstTime` goes in before `row` (1..LastStep), and the step at
    // `row` takes `secondTime`.
    StepSelection splitMove(int row, const ServoPositions& pose, int firstTime, int secondTime);

    // ----- The side commands, on the robot's mirror pairs (MirrorPairs:
    // which channel is left, how a value crosses to its partner); each is
    // refused (MirrorPairs::NoPairsMessage) when the profile has no pairs.
    // Channels outside the pairs and the times stay as they are.
    enum class Side { Left, Right };
    // "Odbij lewo↔prawo": in each row, each pair's values change sides.
    StepSelection mirrorSteps(std::vector<int> rows, const RobotProfile& profile, int focus);
    // "Kopiuj lewą stronę na prawą" (from Left), "Kopiuj prawą stronę na
    // lewą" (from Right): each channel of that side into its partner.
    StepSelection copySide(std::vector<int> rows, Side from, const RobotProfile& profile, int focus);
    // "Przesuń stronę o pół cyklu", for gaits: the right channels' values
    // rotate among the n rows (in their order, as a loop) by n/2, rounded
    // down for an odd n: the k-th row takes those the (k - n/2)-th held, so
    // the right side follows the left half a cycle behind.
    StepSelection shiftSideHalfCycle(std::vector<int> rows, const RobotProfile& profile, int focus);

    // ----- The profile's poses.
    // "Wstaw pozę": a step holding `pose` with `time` before `row` (rowCount: after the last).
    StepSelection insertPose(int row, const ServoPositions& pose, std::int32_t time);
    // "Nałóż pozę na grupę": the channels of `channels` (bit k for channel k)
    // take the pose's values in every row, within the profile's end stops;
    // the other channels and the times stay.
    StepSelection applyPose(
        std::vector<int> rows, const ServoPositions& pose, unsigned channels, const RobotProfile& profile, int focus);

    // ----- The document.
    State state() const { return m_state; }
    // Puts back a state taken earlier (undo of a load, a save's name).
    void setState(const State& state);
    QString programName() const { return m_state.programName; }
    void setProgramName(const QString& name);
    bool isImported() const { return m_state.imported; }
    // True when the sequence (Steps[0..LastStep]) differs from what was last
    // loaded, saved or started anew, or no .seq file holds it.
    bool isModified() const { return m_modified; }
    // The sequence as it stands is what a .seq file holds now.
    void markSaved();
    // No .seq file holds the sequence (an import, a recovered copy).
    void markUnsaved(bool imported);
    // The name "Zapisz" proposes: the program name, with ".seq" added unless
    // it holds it already; after an import, the table's name with its
    // extension replaced ("taniec.csv" gives "taniec.seq").
    QString proposedSaveName() const;

    // ----- Undo: changes of the steps from now on are written into
    // `journal` (null: none); a journal's changes taken back or made again.
    void recordChanges(SequenceJournal* journal) { m_sequence.setJournal(journal); }
    void takeBack(const SequenceJournal& journal);
    void makeAgain(const SequenceJournal& journal);

    static inline const QString TableFullMessage = StepSequence::TableFullMessage;
    static constexpr const char* LastStepStaysSource
        = QT_TRANSLATE_NOOP("SequenceDocument", "Sekwencja musi mieć co najmniej jeden krok");
    static inline const QString LastStepStaysMessage = QString::fromUtf8(LastStepStaysSource);

signals:
    void changed(const SequenceChange& change);

private:
    void follow(const SequenceChange& change);
    void refreshModified();
    void tellIfDocumentChanged(const State& before, bool modifiedBefore);
    QByteArray sequenceBytes() const;
    void setField(TStep& step, int field, std::int64_t value) const;

    StepSequence m_sequence;
    State m_state;
    bool m_modified = false;
    int m_batches = 0; // open batches
    bool m_refreshDue = false; // the steps changed inside a batch
};
