// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceEditor.h"

#include <QString>
#include <QUndoCommand>

#include <vector>

// One editing command on the undo stack. It runs once through the editor,
// the way the main window's handler runs it, and keeps what that changed:
// the records of the table that differ, before and after, and the small
// state of the editor on either side (the document only when the command
// changed it: a save made later is not undone with an earlier command).
// Undo and redo put one side back; neither runs the command again.
class EditCommand : public QUndoCommand {
public:
    ~EditCommand() override;
    EditCommand(const EditCommand&) = delete;
    EditCommand& operator=(const EditCommand&) = delete;

    // Runs the command. A failure is passed on once what was done before it
    // is noted, so that undo can take that back too.
    void perform();
    // False when the command (done or failed) left everything as it was.
    bool changedAnything() const;
    // The records it changed, for those who count what it keeps.
    int changedRecords() const { return static_cast<int>(m_recordsBefore.size()); }

    void undo() override;
    void redo() override;

protected:
    EditCommand(SequenceEditor& editor, const QString& text);
    SequenceEditor& editor() const { return m_editor; }

private:
    // The command itself: one of the editor's handlers.
    virtual void run() = 0;
    void noteChanges(const StepTable& tableBefore);

    SequenceEditor& m_editor;
    SequenceEditor::Snapshot m_before;
    SequenceEditor::Snapshot m_after;
    std::vector<StepRecord> m_recordsBefore;
    std::vector<StepRecord> m_recordsAfter;
    bool m_pushed = false; // the stack's first redo finds the command done
};
