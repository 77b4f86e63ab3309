// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/StepListView.h"

#include <QKeyEvent>

// Fits a table view's keyboard handling to a list of steps. A key press comes to keyPressEvent
// first, which takes the nudge keys and a plain Enter and passes the rest to QTableView. The base
// class then asks moveCursor where a navigation key leads and selectionCommand what to select
// there, so the two overrides have to treat Home and End alike.
StepListView::StepListView(QWidget* parent)
    : QTableView(parent)
{
}

QModelIndex StepListView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Without a model or rows the base class answers; the last row would otherwise come out as -1.
    if ((action == MoveHome || action == MoveEnd) && model() && model()->rowCount() > 0) {
        const int column = currentIndex().isValid() ? currentIndex().column() : 0;
        return model()->index(action == MoveHome ? 0 : model()->rowCount() - 1, column);
    }
    return QTableView::moveCursor(action, modifiers);
}

QItemSelectionModel::SelectionFlags StepListView::selectionCommand(const QModelIndex& index, const QEvent* event) const
{
    // An extended selection only moves the focus on Ctrl and a key; Ctrl+Home
    // and Ctrl+End choose the step they go to, like Home and End.
    if (event && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<const QKeyEvent*>(event);
        // With Shift held the base class decides, so Shift+Home and Shift+End can still extend a
        // selection.
        if ((key->key() == Qt::Key_Home || key->key() == Qt::Key_End) && !(key->modifiers() & Qt::ShiftModifier))
            return QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows;
    }
    return QTableView::selectionCommand(index, event);
}

int StepListView::nudgeOf(const QKeyEvent& event)
{
    // Shift+] comes as } on most layouts, and as ] with Shift on some.
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    // Ctrl, Alt or Meta makes it another shortcut, not a nudge.
    if (modifiers != Qt::NoModifier)
        return 0;
    const bool shift = event.modifiers() & Qt::ShiftModifier;
    switch (event.key()) {
    case Qt::Key_BracketRight:
        return shift ? 10 : 1;
    case Qt::Key_BracketLeft:
        return shift ? -10 : -1;
    case Qt::Key_BraceRight:
        return 10;
    case Qt::Key_BraceLeft:
        return -10;
    default:
        return 0;
    }
}

void StepListView::keyPressEvent(QKeyEvent* event)
{
    // While a cell is edited, or with no nudge set, the key goes on to the table.
    if (const int by = nudgeOf(*event); by != 0 && nudge && state() != EditingState) {
        nudge(by);
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // The keypad's Enter carries KeypadModifier, which `plain` leaves out of account.
    if (enter && plain && state() != EditingState && currentIndex().isValid()
        && (model()->flags(currentIndex()) & Qt::ItemIsEditable)) {
        edit(currentIndex(), EditKeyPressed, event);
        event->accept();
        return;
    }
    QTableView::keyPressEvent(event);
}
