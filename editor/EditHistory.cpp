// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditHistory.h"

#include "editor/EditCommands.h"

#include <exception>
#include <memory>

EditHistory::EditHistory(SequenceEditor& editor)
    : m_editor(editor)
{
    m_stack.setUndoLimit(UndoLimit);
}

void EditHistory::execute(std::unique_ptr<EditCommand> command)
{
    std::exception_ptr failure;
    try {
        command->perform();
    } catch (...) {
        failure = std::current_exception();
    }
    if (command->changedAnything())
        m_stack.push(command.release());
    if (failure)
        std::rethrow_exception(failure);
}

void EditHistory::dodaj()
{
    execute(std::make_unique<DodajCommand>(m_editor));
}

void EditHistory::zapetl()
{
    execute(std::make_unique<ZapetlCommand>(m_editor));
}

void EditHistory::reset()
{
    execute(std::make_unique<ResetCommand>(m_editor));
}

void EditHistory::nowy()
{
    execute(std::make_unique<NowyCommand>(m_editor));
}

void EditHistory::load(const QString& fileName)
{
    execute(std::make_unique<LoadCommand>(m_editor, fileName));
}

void EditHistory::importSteps(const QString& fileName)
{
    execute(std::make_unique<ImportCommand>(m_editor, fileName));
}

void EditHistory::goToStep(int index)
{
    execute(std::make_unique<GoToStepCommand>(m_editor, index));
}

void EditHistory::undo()
{
    m_stack.undo();
}

void EditHistory::redo()
{
    m_stack.redo();
}
