// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTableView>

#include <functional>

// The sequence view's table of steps with the keys users of step lists
// expect: Home and End go to the first and the last step like Ctrl+Home and
// Ctrl+End (a table's own Home and End stay in the row) and choose that step
// alone, as in a spreadsheet, and Enter edits the focused cell as F2 and a
// double click do. The nudge keys move the focused cell's field of the
// selected steps: ] by +1, [ by -1, with Shift by 10.
class StepListView : public QTableView {
public:
    explicit StepListView(QWidget* parent = nullptr);

    // Takes a nudge by so much; unset, the keys do what a table does with them.
    std::function<void(int by)> nudge;
    // The step a nudge key asks for, or 0 when the key is none.
    static int nudgeOf(const QKeyEvent& event);

    // A cell's spin box is open: the keys are its own.
    bool isEditing() const { return state() == EditingState; }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index, const QEvent* event) const override;
    void keyPressEvent(QKeyEvent* event) override;
};
