// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditCommand.h"

#include <cstring>
#include <memory>

EditCommand::EditCommand(SequenceEditor& editor, const QString& text)
    : QUndoCommand(text)
    , m_editor(editor)
{
}

EditCommand::~EditCommand() = default;

void EditCommand::perform()
{
    // A full copy only while the command runs (20 KiB); what stays is the
    // records that differ afterwards.
    const auto tableBefore = std::make_unique<StepTable>(m_editor.table());
    m_before = m_editor.snapshot();
    try {
        run();
    } catch (...) {
        noteChanges(*tableBefore);
        throw;
    }
    noteChanges(*tableBefore);
}

void EditCommand::noteChanges(const StepTable& tableBefore)
{
    m_after = m_editor.snapshot();
    if (m_before.document == m_after.document) {
        m_before.document.reset();
        m_after.document.reset();
    }
    const StepTable& tableAfter = m_editor.table();
    for (int index = 0; index < StepCapacity; ++index) {
        const TStep& before = tableBefore.Steps[static_cast<std::size_t>(index)];
        const TStep& after = tableAfter.Steps[static_cast<std::size_t>(index)];
        if (std::memcmp(&before, &after, sizeof(TStep)) != 0) {
            m_recordsBefore.push_back({ index, before });
            m_recordsAfter.push_back({ index, after });
        }
    }
    m_recordsBefore.shrink_to_fit();
    m_recordsAfter.shrink_to_fit();
}

bool EditCommand::changedAnything() const
{
    return !m_recordsBefore.empty() || !(m_before == m_after);
}

void EditCommand::undo()
{
    m_editor.restore(m_before, m_recordsBefore);
}

void EditCommand::redo()
{
    if (!m_pushed) {
        m_pushed = true; // performed just before the push
        return;
    }
    m_editor.restore(m_after, m_recordsAfter);
}
