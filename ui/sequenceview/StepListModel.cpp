// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepListModel.h"

#include "editor/EditHistory.h"
#include "editor/SequenceEditor.h"
#include "playback/Trajectory.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/NumberLocale.h"

#include <QFont>
#include <QLocale>

#include <algorithm>

namespace {

// Answers a table view's questions about the steps by reading the editor and the trajectory afresh
// for each cell. Two results are costly enough to keep, the engine's failures and the largest
// change per tick; both are filled on demand in const methods and dropped by timingsChanged(). The
// row count is a copy, m_rows, which moves on as the sequence reports an edit, so those reports
// must come after the edit itself. Typed values leave through setData() to the history, and the
// redraw is left to the reports.
QString servoTitle(int channel)
{
    return QString(QChar(u'A' + channel));
}

} // namespace

// rowsWanted() reads m_editor, so m_editor has to stay declared ahead of m_rows in the class.
StepListModel::StepListModel(const SequenceEditor& editor, Trajectory& trajectory, QObject* parent)
    : QAbstractTableModel(parent)
    , m_editor(editor)
    , m_trajectory(trajectory)
    , m_rows(rowsWanted())
    , m_markedRow(editor.CurrentStep())
{
}

int StepListModel::rowsWanted() const
{
    // Step 0 has a row too: a LastStep of 9 makes 10 rows, and -1 makes none.
    return std::clamp(m_editor.LastStep() + 1, 0, StepCapacity);
}

// Gives the count the views have been told of, which may differ from rowsWanted() for a moment
// during an edit. A valid parent has no rows, as a table's cells have no children.
int StepListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_rows;
}

int StepListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString StepListModel::secondsText(std::int64_t ticks, double secondsPerTick)
{
    return NumberLocale::current().toString(static_cast<double>(ticks) * secondsPerTick, 'f', 2);
}

void StepListModel::retranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // An empty table has no last row to name as the corner of the range.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1), { Qt::DisplayRole, Qt::ToolTipRole });
}

void StepListModel::setTiming(double secondsPerTick, int ticksPerBeat)
{
    if (secondsPerTick == m_secondsPerTick && ticksPerBeat == m_ticksPerBeat)
        return;
    m_secondsPerTick = secondsPerTick;
    m_ticksPerBeat = ticksPerBeat;
    // The headings change as well, since they name beats as a unit when ticksPerBeat is above
    // zero.
    emit headerDataChanged(Qt::Horizontal, LengthColumn, StartColumn);
    if (rowCount() > 0)
        emit dataChanged(index(0, LengthColumn), index(rowCount() - 1, StartColumn), { Qt::DisplayRole });
}

// With 12 ticks to a beat and 0.05 s to a tick, 24 ticks give 2 beats and 1.20 s, and 18 ticks
// give 1.50 beats and 0.90 s. Without beats the seconds stand alone, which also keeps the division
// below from meeting a zero.
QString StepListModel::lengthText(std::int64_t ticks) const
{
    if (m_ticksPerBeat <= 0)
        return secondsText(ticks, m_secondsPerTick);
    const QLocale numbers = NumberLocale::current();
    const double beats = static_cast<double>(ticks) / m_ticksPerBeat;
    // Whole beats without decimals, a tick's tenth with one or two.
    const int decimals = ticks % m_ticksPerBeat == 0 ? 0 : 2;
    return tr("%1 ud. · %2 s")
        .arg(numbers.toString(beats, 'f', decimals),
            numbers.toString(static_cast<double>(ticks) * m_secondsPerTick, 'f', 2));
}

QVariant StepListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::ToolTipRole) {
        switch (section) {
        case TimeColumn:
            return tr("Czas kroku, jak zapisany w sekwencji");
        case TicksColumn:
            return tr("Takty po 50 ms, które trwa ruch do kroku");
        case LengthColumn:
            return tr("Ile sekund trwa ruch do kroku");
        case StartColumn:
            return tr("Kiedy zaczyna się ruch do kroku, licząc od „start”");
        case ChangeColumn:
            return tr("Największa zmiana pozycji któregoś kanału w ruchu do kroku");
        case PerTickColumn:
            return tr("Największa zmiana pozycji któregoś kanału z taktu na takt w ruchu do kroku");
        default:
            return {};
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    // Section 3 is channel 2, headed "C", followed by its name if the callback is set and returns
    // one.
    if (section >= FirstServoColumn && section < TimeColumn) {
        const int channel = section - FirstServoColumn;
        const QString name = m_channelName ? m_channelName(channel) : QString();
        return name.isEmpty() ? servoTitle(channel) : servoTitle(channel) + QStringLiteral(" · ") + name;
    }
    switch (section) {
    case StepColumn:
        return tr("Krok");
    case TimeColumn:
        return tr("Czas");
    case TicksColumn:
        return tr("Takty");
    case LengthColumn:
        return m_ticksPerBeat > 0 ? tr("Długość [ud. · s]") : tr("Długość [s]");
    case StartColumn:
        return m_ticksPerBeat > 0 ? tr("Początek [ud. · s]") : tr("Początek [s]");
    case ChangeColumn:
        return tr("Zmiana");
    case PerTickColumn:
        return tr("Na takt");
    default:
        return {};
    }
}

// From the pose of the step before to the step's own, as the table holds them.
std::optional<int> StepListModel::largestChangeInto(int row) const
{
    // Row 0 has no row before it to compare with.
    if (row < 1 || !m_trajectory.moveInto(row))
        return std::nullopt;
    const TStep& from = m_editor.step(row - 1);
    const TStep& to = m_editor.step(row);
    int largest = 0;
    // Falls count like rises: one channel going from 10 to 40 and another from 90 to 20 give 70.
    for (int k = 0; k < ServoCount; ++k)
        largest = std::max(largest, std::abs(int { to.Servo[k] } - int { from.Servo[k] }));
    return largest;
}

// As the robot gets it: every tick of the move against the one before (the
// first move's first against the starting pose). Worked out for the rows
// drawn only, and kept until an edit reaches them.
std::optional<int> StepListModel::largestChangePerTick(int row) const
{
    if (row < 0 || row >= m_rows)
        return std::nullopt;
    // Rows passed over on the way are filled with -2, "not worked out yet": drawing row 40 first
    // leaves 0 to 39 waiting for their own turn.
    if (static_cast<std::size_t>(row) >= m_perTick.size())
        m_perTick.resize(static_cast<std::size_t>(row) + 1, -2);
    int& known = m_perTick[static_cast<std::size_t>(row)];
    if (known == -2) {
        // Set before the trajectory is asked, so a row without a move, or with one of no ticks,
        // keeps -1 and is not tried again at every draw.
        known = -1;
        if (const std::optional<Trajectory::Move> move = m_trajectory.moveInto(row); move && move->ticks > 0) {
            ServoPositions before {};
            // The first move is compared with the pose stored in step 0, later ones with the pose
            // played at the tick where they start.
            if (move->start == 0) {
                const TStep& start = m_editor.step(0);
                std::copy(std::begin(start.Servo), std::end(start.Servo), before.begin());
            } else {
                before = m_trajectory.poseAt(move->start);
            }
            int largest = 0;
            // Begins one tick after the start, as the start's pose is already in `before`. A
            // channel at 10, 12 and then 17 gives 5, where largestChangeInto() would see the two
            // ends alone.
            m_trajectory.forEachPose(
                move->start + 1, move->start + move->ticks, [&](std::int64_t, const ServoPositions& pose) {
                    for (std::size_t k = 0; k < pose.size(); ++k)
                        largest = std::max(largest, std::abs(int { pose[k] } - int { before[k] }));
                    before = pose;
                });
            known = largest;
        }
    }
    // Zero is a real result, a move in which nothing changes, and is kept apart from no move at
    // all.
    return known >= 0 ? std::optional(known) : std::nullopt;
}

// Expects a row below m_rows, which data() has checked. The columns are tested in their enum
// order, so below TimeColumn only the servo columns are left.
QVariant StepListModel::display(int row, int column) const
{
    const TStep& step = m_editor.step(row);
    if (column == StepColumn)
        return row;
    if (column < TimeColumn)
        return int { step.Servo[column - FirstServoColumn] };
    if (column == TimeColumn)
        return step.Time;
    // Step 0 is the starting pose: nothing moves into it.
    const std::optional<Trajectory::Move> move = m_trajectory.moveInto(row);
    if (!move)
        return {};
    switch (column) {
    case TicksColumn:
        return QString::number(move->ticks);
    case LengthColumn:
        return lengthText(move->ticks);
    case StartColumn:
        return lengthText(move->start);
    case ChangeColumn:
        if (const std::optional<int> change = largestChangeInto(row))
            return *change;
        return {};
    case PerTickColumn:
        if (const std::optional<int> change = largestChangePerTick(row))
            return *change;
        return {};
    default:
        return {};
    }
}

// Values a file may hold that the step's sliders show clamped.
QString StepListModel::clampedNote(int row, int column) const
{
    const TStep& step = m_editor.step(row);
    const SliderValue* slider = nullptr;
    int value = 0;
    if (column >= FirstServoColumn && column < TimeColumn) {
        slider = &m_editor.ScrollBar3; // every servo slider has the same range
        value = step.Servo[column - FirstServoColumn];
    } else if (column == TimeColumn) {
        slider = &m_editor.ScrollBar2;
        value = step.Time;
    }
    // Other columns leave the slider null and get no note. The limits themselves count as in
    // range: with a slider of 0 to 100, 100 passes and 130 is noted as shown at 100. data() also
    // takes an empty note to mean the normal text colour.
    if (!slider || (value >= slider->Min() && value <= slider->Max()))
        return {};
    const int shown = std::clamp(value, slider->Min(), slider->Max());
    return tr("Zapisane %1, poza zakresem suwaka (%2…%3): suwak pokazuje %4")
        .arg(value)
        .arg(slider->Min())
        .arg(slider->Max())
        .arg(shown);
}

const QHash<std::int32_t, QString>& StepListModel::failuresByStep() const
{
    if (!m_failuresKnown) {
        m_failures.clear();
        // Should a step have several failures, the last one's text is kept, as insert() replaces
        // the value of a key already there.
        for (const Trajectory::Failure& failure : m_trajectory.failures())
            m_failures.insert(failure.step, QString::fromStdString(failure.text));
        // Set after the loop, so an exception while reading the failures leaves the table to be
        // rebuilt at the next call.
        m_failuresKnown = true;
    }
    return m_failures;
}

QVariant StepListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows)
        return {};
    const int row = index.row();
    const int column = index.column();
    const bool failed = column == TicksColumn && failuresByStep().contains(row);
    // The limit is asked for at each call, so a new one applies without clearing anything here. A
    // change equal to the limit is not marked.
    const auto beyondGuard = [&] {
        if (column != PerTickColumn || !m_largestChange)
            return false;
        const std::optional<int> change = largestChangePerTick(row);
        return change && *change > m_largestChange();
    };
    switch (role) {
    case Qt::DisplayRole:
        return display(row, column);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
    case Qt::ForegroundRole:
        if (!clampedNote(row, column).isEmpty())
            return ClampedColour;
        return {};
    // The first match wins: a failure or guard mark in its own cell covers the played row's
    // colour, which in turn covers the current row's.
    case Qt::BackgroundRole:
        if (failed)
            return FailedColour;
        if (beyondGuard())
            return GuardColour;
        if (row == m_playedRow)
            return PlayedRowColour;
        if (row == m_editor.CurrentStep())
            return CurrentRowColour;
        return {};
    case Qt::FontRole:
        // Bold still shows the current row where another colour has taken its background.
        if (row == m_editor.CurrentStep()) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    // The three notes belong to different columns, so one never hides another.
    case Qt::ToolTipRole:
        if (failed)
            return failuresByStep().value(row);
        if (beyondGuard())
            return tr("Ponad %1 na takt: więcej, niż strażnik serw pozwala w próbie").arg(m_largestChange());
        if (const QString note = clampedNote(row, column); !note.isEmpty())
            return note;
        return {};
    default:
        return {};
    }
}

// Everything from firstRow on is dropped, because a longer or shorter move shifts the start of
// those after it. With firstRow 5 the per-tick values of rows 0 to 4 are kept; the failures are
// read again as a whole.
void StepListModel::timingsChanged(int firstRow)
{
    m_failuresKnown = false;
    firstRow = std::max(firstRow, 0);
    if (static_cast<std::size_t>(firstRow) < m_perTick.size())
        m_perTick.resize(static_cast<std::size_t>(firstRow));
    if (firstRow < m_rows)
        emit dataChanged(index(firstRow, TicksColumn), index(m_rows - 1, PerTickColumn));
}

Qt::ItemFlags StepListModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags flags = QAbstractTableModel::flags(index);
    if (index.isValid() && fieldOf(index.column()) >= 0)
        flags |= Qt::ItemIsEditable;
    return flags;
}

// The history is held as a plain pointer and has to outlive its use here. While it is null,
// setData() refuses every value.
void StepListModel::setHistory(EditHistory* history, RowsEdited rowsEdited, Edited edited)
{
    m_history = history;
    m_rowsEdited = std::move(rowsEdited);
    m_edited = std::move(edited);
}

bool StepListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int field = index.isValid() ? fieldOf(index.column()) : -1;
    bool isNumber = false;
    const int typed = value.toInt(&isNumber);
    // Everything is checked before the history is touched, so text that is no integer or a column
    // without a field changes nothing.
    if (role != Qt::EditRole || field < 0 || index.row() >= m_rows || !isNumber || !m_history)
        return false;
    bool done = false;
    // Called from Qt's own code (a delegate closing its editor): a refusal
    // goes to the error box, never through Qt.
    ErrorBoundary::guard([&] {
        const std::vector<int> rows = m_rowsEdited ? m_rowsEdited(index.row()) : std::vector<int> { index.row() };
        const StepSelection selection = m_history->setStepValues(rows, field, typed, index.row());
        // Set as soon as the command has gone through: if m_edited then throws, the value still
        // counts as set.
        done = true;
        if (m_edited)
            m_edited(selection);
    });
    return done;
}

// Servo columns 1 to 8 give fields 0 to 7 and the time column gives 8.
int StepListModel::fieldOf(int column)
{
    if (column >= FirstServoColumn && column <= TimeColumn)
        return column - FirstServoColumn; // TimeColumn gives TimeField
    return -1;
}

void StepListModel::stepsChanged(int first, int last)
{
    // Trimmed to the rows the views know. After a removal at the end nothing is left to redraw
    // here, but the timings are still refreshed.
    const int lastShown = std::min(last, m_rows - 1);
    if (first <= lastShown)
        emit dataChanged(index(std::max(first, 0), 0), index(lastShown, ColumnCount - 1));
    // A step's time and pose decide its own move and the ones after it.
    timingsChanged(first);
}

void StepListModel::stepsInserted(int first, int count)
{
    // A first equal to m_rows appends. Three steps inserted at 5 are rows 5 to 7. Qt needs m_rows
    // to change between the begin and end calls, as views may ask for the count in either.
    if (count > 0 && first >= 0 && first <= m_rows) {
        beginInsertRows({}, first, first + count - 1);
        m_rows += count;
        endInsertRows();
    }
    checkRows();
    // The rows after them have new numbers and start later.
    stepsChanged(first, m_rows - 1);
    // The move before the new rows may end differently now that other steps follow it, so its kept
    // values go too.
    timingsChanged(std::max(first - 1, 0));
    markCurrentRow();
}

void StepListModel::stepsRemoved(int first, int count)
{
    if (count > 0 && first >= 0 && first + count <= m_rows) {
        beginRemoveRows({}, first, first + count - 1);
        m_rows -= count;
        endRemoveRows();
    }
    checkRows();
    stepsChanged(first, m_rows - 1);
    // The end of the sequence decides how the last move ends.
    timingsChanged(std::max(first - 1, 0));
    markCurrentRow();
}

void StepListModel::stepMoved(int from, int to)
{
    // Moving 2 to 5 names row 6, moving 5 to 2 names row 2. Equal rows are left out because Qt
    // refuses a move onto the same place, and endMoveRows() must not follow a refusal.
    if (from >= 0 && to >= 0 && from < m_rows && to < m_rows && from != to) {
        // Qt names the row before which the moved one lands.
        beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
        endMoveRows();
    }
    stepsChanged(std::min(from, to), std::max(from, to));
    markCurrentRow();
}

// The rows the model has told of always match the sequence's; should they
// ever not, the views are told to read everything again.
void StepListModel::checkRows()
{
    // A reset costs the views their selection and scroll place, so it is kept for a real mismatch.
    if (m_rows == rowsWanted())
        return;
    beginResetModel();
    m_rows = rowsWanted();
    endResetModel();
}

// Rows come and go with the sequence's own reports alone (a raised LastStep
// is rows inserted at the end): the editor may tell of a new LastStep before
// the list has heard of the rows, so this only moves the mark.
void StepListModel::cursorsChanged()
{
    markCurrentRow();
}

// data() colours the row by the editor's CurrentStep, so m_markedRow serves just to remember which
// row must be redrawn without its mark.
void StepListModel::markCurrentRow()
{
    const int marked = m_editor.CurrentStep();
    if (marked == m_markedRow)
        return;
    // Either row may lie outside the table, for instance when the editor's cursor is ahead of the
    // row reports.
    for (const int row : { m_markedRow, marked })
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1));
    m_markedRow = marked;
}

// The per-tick values do not depend on the limit, so they stay; just the colour and the tooltip
// are asked for again.
void StepListModel::largestChangeChanged()
{
    if (m_rows > 0)
        emit dataChanged(
            index(0, PerTickColumn), index(m_rows - 1, PerTickColumn), { Qt::BackgroundRole, Qt::ToolTipRole });
}

void StepListModel::setPlayedStep(int step)
{
    if (step == m_playedRow)
        return;
    // The old row loses the colour and the new one gains it. A step of -1 falls out here, which
    // leaves no row marked.
    for (const int row : { m_playedRow, step })
        if (row >= 0 && row < m_rows)
            emit dataChanged(index(row, 0), index(row, ColumnCount - 1), { Qt::BackgroundRole });
    m_playedRow = step;
}
