// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceEditor.h"
#include "editor/StepSequence.h"

#include <QString>
#include <QUndoCommand>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// One editing command on the undo stack, whatever it does. It runs once
// through the editor, the way the window's handler runs it, while the
// sequence writes each of its changes into the command's journal with what
// it replaced; besides that it keeps the small state of the editor on either
// side (the document only when the command changed it: a save made later is
// not undone with an earlier command). So a command keeps what it changed,
// never the table, and a new command needs no code of its own: undo takes
// the journal back, redo makes it again, and neither runs the command again.
class EditCommand : public QUndoCommand {
public:
    using Body = std::function<void()>;

    // `body` is the command itself: one of the editor's handlers.
    EditCommand(SequenceEditor& editor, const QString& text, Body body);
    ~EditCommand() override;
    EditCommand(const EditCommand&) = delete;
    EditCommand& operator=(const EditCommand&) = delete;

    // Runs the command. A failure is passed on once what was done before it
    // is noted, so that undo can take that back too.
    void perform();
    // False when the command (done or failed) left everything as it was.
    virtual bool changedAnything() const;
    // The records it keeps from before, for those who count what it keeps.
    int changedRecords() const { return m_changes.recordsBefore(); }
    // The heap it holds beyond its own object, for those who measure it.
    std::size_t heapBytes() const;

    void undo() override;
    void redo() override;

    // Commands that go on one after another on the same cells (a nudge key
    // held down, a drag) are one undo step: a command with a kind (any id but
    // -1) and its cells merges with the one before it when both are of that
    // kind on the same cells and neither changed the document. Merged back
    // to where it began, the step goes.
    void setMergeKey(int kind, std::vector<int> cells);
    int id() const override { return m_mergeKind; }
    bool mergeWith(const QUndoCommand* other) override;

protected:
    // For a command that runs more than a handler: it overrides run().
    EditCommand(SequenceEditor& editor, const QString& text);
    SequenceEditor& editor() const { return m_editor; }

private:
    virtual void run();
    void noteAfter();

    SequenceEditor& m_editor;
    Body m_body;
    SequenceJournal m_changes;
    SequenceEditor::Snapshot m_before;
    SequenceEditor::Snapshot m_after;
    bool m_pushed = false; // the stack's first redo finds the command done
    int m_mergeKind = -1;
    std::vector<int> m_mergeCells;
    // The document as the command found it: commands with a save between
    // them stay apart, so undo comes back to what was saved.
    std::optional<SequenceEditor::Document> m_documentFound;
    // The sequence's revision as the command found it and left it: anything
    // that changed it in between (undo, redo) keeps the commands apart.
    std::uint64_t m_revisionFound = 0;
    std::uint64_t m_revisionLeft = 0;
};
