// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUndoStack>

#include <memory>

class EditCommand;
class SequenceEditor;

// The editing commands as the windows give them, each one an undo step.
// Moving a slider is not one: it drives the robot live. A command that
// changes nothing leaves no step; one that fails leaves a step only when it
// changed something before failing, and its failure is passed on. Saving is
// not a step and leaves the history as it is; the unsaved state follows
// undo and redo, since it compares the sequence with what was last saved.
class EditHistory {
public:
    explicit EditHistory(SequenceEditor& editor);
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    SequenceEditor& editor() { return m_editor; }
    // For views: undoText, redoText, canUndo, canRedo and their signals.
    const QUndoStack& stack() const { return m_stack; }

    void dodaj(); // "dodaj"
    void zapetl(); // "zapętl"
    void reset(); // "reset" in the main window
    void nowy(); // "Zbiór" -> "Nowy"
    void load(const QString& fileName); // "Otwórz" in the open dialog
    void importSteps(const QString& fileName); // "Zbiór" -> "Importuj…"
    void goToStep(int index); // a step chosen from a list of them

    void undo();
    void redo();

    // Performs a command and keeps it as an undo step if it changed anything.
    void execute(std::unique_ptr<EditCommand> command);

    // Steps kept before the oldest is dropped: enough to take back a whole
    // table recorded step by step (1024 "dodaj"). A "dodaj" keeps under 1 KiB,
    // so such a history holds under 1 MiB; the most a step can keep is a load
    // or an import of a full table that differs in every record, about 70 KiB.
    static constexpr int UndoLimit = 1024;

private:
    SequenceEditor& m_editor;
    QUndoStack m_stack;
};
