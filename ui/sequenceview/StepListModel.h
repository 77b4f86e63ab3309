// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class EditHistory;
class SequenceEditor;
class Trajectory;
struct StepSelection;

// The steps of the sequence, 0 to LastStep, one row each: the eight
// positions and the time as the table holds them, and the move into the
// step as the playback engine plays it (its ticks, its length and when it
// starts, in seconds). The row of CurrentStep is marked; so are values the
// sliders can only show clamped and moves whose step made the engine fail.
// Rows are read from the editor and the trajectory when drawn, so a full
// table costs nothing until it is looked at. The sequence's row reports
// become the model's own (inserted, removed, moved rows), so a view keeps
// its selection and scroll place across an edit. The positions and the time
// are editable: a value set on a cell (setData, as an item delegate sets it)
// goes through the history as one undoable command, so the model is the one
// road from a typed value to the document.
class StepListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Column {
        StepColumn,
        FirstServoColumn,
        TimeColumn = FirstServoColumn + ServoCount,
        TicksColumn,
        LengthColumn,
        StartColumn,
        ChangeColumn, // the largest change of any channel in the move into the step
        PerTickColumn, // and the largest from one tick to the next
        ColumnCount
    };

    StepListModel(const SequenceEditor& editor, Trajectory& trajectory, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A typed value (Qt::EditRole, an integer) for the cell's field of the
    // rows `rowsEdited` names for its row, through the history ("Zmień
    // wartość"); false, and nothing changed, for anything else or a refusal
    // (its text goes to the error box).
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

    // Where typed values go. `rowsEdited(row)`: the rows an edit of `row`
    // reaches (by default that row alone); `edited`: told the rows to select
    // once the command is done.
    using RowsEdited = std::function<std::vector<int>(int row)>;
    using Edited = std::function<void(const StepSelection& selection)>;
    void setHistory(EditHistory* history, RowsEdited rowsEdited = {}, Edited edited = {});

    // What the sequence reports (see StepSequence).
    void stepsChanged(int first, int last);
    void stepsInserted(int first, int count);
    void stepsRemoved(int first, int count);
    void stepMoved(int from, int to);
    void cursorsChanged();
    // The step a rehearsal is playing, marked in its own colour; none: no mark.
    void setPlayedStep(int step);
    // The servo guard's largest change a tick, read when a row is drawn: a
    // move that changes more in a tick is marked in GuardColour.
    void setLargestChange(std::function<int()> largestChange) { m_largestChange = std::move(largestChange); }
    // The guard's largest change is another now: the marks are drawn again.
    void largestChangeChanged();
    // A channel's name from the robot's profile, read when a heading is
    // drawn: "A · lewe ramię" for a channel with a name, the letter alone
    // without one.
    void setChannelName(std::function<QString(int channel)> name) { m_channelName = std::move(name); }
    // The profile's names are others now: the headings are drawn again.
    // The language is another now: the headings, the lengths and the notes
    // are drawn again.
    void retranslate();
    void channelNamesChanged() { emit headerDataChanged(Qt::Horizontal, FirstServoColumn, TimeColumn - 1); }

    // The step field (a channel 0..7 or TimeField) a column shows, or -1.
    static int fieldOf(int column);

    // Seconds as the list and the window show them: "12,35".
    static QString secondsText(std::int64_t ticks, double secondsPerTick = 0.05);
    // Steps timed in a song's beats: a tick lasts `secondsPerTick` and a
    // beat `ticksPerBeat` ticks (0: half seconds, as "START" plays them).
    // The lengths and starts then show beats and seconds: "2 ud. · 1,20 s".
    void setTiming(double secondsPerTick, int ticksPerBeat);
    QString lengthText(std::int64_t ticks) const;
    double secondsPerTick() const { return m_secondsPerTick; }

    static inline const QColor CurrentRowColour { 255, 236, 140 };
    static inline const QColor ClampedColour { 190, 0, 0 };
    static inline const QColor FailedColour { 255, 190, 190 };
    static inline const QColor PlayedRowColour { 160, 215, 255 };
    static inline const QColor GuardColour { 255, 200, 120 };

private:
    int rowsWanted() const;
    double m_secondsPerTick = 0.05; // as "START" plays a tick
    int m_ticksPerBeat = 0;
    std::optional<int> largestChangeInto(int row) const;
    std::optional<int> largestChangePerTick(int row) const;
    QVariant display(int row, int column) const;
    QString clampedNote(int row, int column) const;
    const QHash<std::int32_t, QString>& failuresByStep() const;
    void timingsChanged(int firstRow);
    void checkRows();
    void markCurrentRow();

    const SequenceEditor& m_editor;
    Trajectory& m_trajectory;
    EditHistory* m_history = nullptr;
    RowsEdited m_rowsEdited;
    Edited m_edited;
    int m_rows = 0;
    int m_markedRow = -1;
    int m_playedRow = -1;
    mutable QHash<std::int32_t, QString> m_failures; // step -> the engine's text
    mutable bool m_failuresKnown = false;
    // The largest change a tick of the moves into rows 0.. as far as worked
    // out (-1: no move into that row); the rows from an edited one on are
    // worked out again when drawn.
    mutable std::vector<int> m_perTick;
    std::function<int()> m_largestChange;
    std::function<QString(int)> m_channelName;
};
