// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditCommand.h"

#include <QScopeGuard>

#include <utility>

// Runs an edit once and keeps what is needed to reverse it without running it again. perform()
// takes a snapshot of the editor, lets the sequence journal its changes while run() works, then
// takes a second snapshot. It must come before the push, since the first redo() does nothing.
// Later calls of undo() and redo() hand the journal and one of the snapshots to the editor.
// mergeWith() joins a following edit to this one, whose starting snapshot stays.
EditCommand::EditCommand(SequenceEditor& editor, const QString& text, Body body)
    : QUndoCommand(text)
    , m_editor(editor)
    , m_body(std::move(body))
{
}

EditCommand::EditCommand(SequenceEditor& editor, const QString& text)
    : EditCommand(editor, text, {})
{
}

EditCommand::~EditCommand() = default;

void EditCommand::run()
{
    if (m_body)
        m_body();
}

void EditCommand::perform()
{
    m_before = m_editor.snapshot();
    // noteAfter() drops the snapshots' document when the command left it unchanged, so a mergeable
    // command keeps this copy for mergeWith() to compare.
    if (m_mergeKind != -1)
        m_documentFound = m_before.document;
    m_revisionFound = m_editor.document().revision();
    m_editor.recordChanges(&m_changes);
    // Whatever the command did before a failure is noted all the same.
    const auto noted = qScopeGuard([this] {
        m_editor.recordChanges(nullptr);
        m_changes.shrinkToFit();
        noteAfter();
        m_body = nullptr; // it runs once: undo and redo replay the journal
    });
    run();
}

void EditCommand::noteAfter()
{
    m_after = m_editor.snapshot();
    m_revisionLeft = m_editor.document().revision();
    if (m_before.document == m_after.document) {
        m_before.document.reset();
        m_after.document.reset();
    }
}

bool EditCommand::changedAnything() const
{
    return !m_changes.isEmpty() || !(m_before == m_after);
}

std::size_t EditCommand::heapBytes() const
{
    return m_changes.bytes();
}

void EditCommand::undo()
{
    m_editor.restore(m_before, m_changes, SequenceEditor::Replay::TakeBack);
}

void EditCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true; // performed just before the push
        return;
    }
    m_editor.restore(m_after, m_changes, SequenceEditor::Replay::MakeAgain);
}

void EditCommand::setMergeKey(int kind, std::vector<int> cells)
{
    m_mergeKind = kind;
    m_mergeCells = std::move(cells);
}

bool EditCommand::mergeWith(const QUndoCommand* other)
{
    const auto* later = dynamic_cast<const EditCommand*>(other);
    if (!later || later->m_mergeKind != m_mergeKind || later->m_mergeCells != m_mergeCells)
        return false;
    // A load or a save between them is no part of an edit of cells.
    if (m_before.document || later->m_before.document || later->m_documentFound != m_documentFound)
        return false;
    // If this command left revision 8, the next must have found 8; finding 9 means another change
    // came between.
    if (later->m_revisionFound != m_revisionLeft)
        return false;
    m_changes.append(later->m_changes);
    m_after = later->m_after;
    m_revisionLeft = later->m_revisionLeft;
    setText(later->text());
    // QUndoStack deletes a merged command marked obsolete, so nudges of +1 and -1 that cancel out
    // leave no step.
    if (m_changes.changesNothing() && m_before == m_after)
        setObsolete(true);
    return true;
}
