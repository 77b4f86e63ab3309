// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/SequenceEditor.h"

#include <QByteArray>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <memory>
#include <vector>

class EditCommand;
class MusicTrack;

// The editing commands as the windows give them, each one an undo step named
// as the user knows it ("Cofnij: dodaj", "Cofnij: Usuń"). Moving a slider is
// not one: it drives the robot live; nor is choosing a step in a list: it
// changes no step. A command that changes nothing leaves no step; one that
// fails leaves a step only when it changed something before failing, and
// its failure is passed on. Saving is not a step and leaves the history as
// it is; the unsaved state follows undo and redo, since it compares the
// sequence with what was last saved.
class EditHistory {
public:
    explicit EditHistory(SequenceEditor& editor);
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    SequenceEditor& editor() { return m_editor; }
    // The commands that change the sequence whole ("Nowy", an open, an
    // import) keep the song's state on either side from now on, so that
    // their undo and redo put it back with the sequence.
    void followMusic(MusicTrack& music) { m_music = &music; }
    // For views: undoText, redoText, canUndo, canRedo and their signals.
    const QUndoStack& stack() const { return m_stack; }

    void dodaj(); // "dodaj"
    void zapetl(); // "zapętl"
    void reset(); // "reset" in the main window
    void nowy(); // "Zbiór" -> "Nowy"
    void load(const QString& fileName); // "Otwórz" in the open dialog
    void importSteps(const QString& fileName); // "Zbiór" -> "Importuj…"

    // Any command of the step list: `body` on the document (see
    // SequenceEditor::listCommand), one undo step named `text` as the menu
    // names it. The commands below are made so.
    StepSelection listCommand(const QString& text, const std::function<StepSelection(SequenceDocument&)>& body);

    // The step list's commands (see SequenceDocument), under their menu names.
    StepSelection insertStep(int row); // "Wstaw krok"
    StepSelection insertStep(int row, const TStep& step); // "Wstaw krok" of a given step
    StepSelection storeSliders(int row); // "Zapisz suwaki w kroku"
    StepSelection duplicateSteps(const std::vector<int>& rows); // "Powiel"
    StepSelection removeSteps(const std::vector<int>& rows); // "Usuń"
    StepSelection moveSteps(const std::vector<int>& rows, int by, int focus); // "W górę", "W dół"
    StepSelection cutSteps(const std::vector<int>& rows); // "Wytnij": the copy is the caller's
    StepSelection pasteSteps(int row, const QByteArray& text); // "Wklej": before `row`
    StepSelection pasteStepsAfter(int row, const QByteArray& text); // "Wklej za": after `row`
    StepSelection setStepValues(const std::vector<int>& rows, int field, int value, int focus); // a cell edited
    // A nudge key on a field of the rows; nudges one after another on the
    // same rows and field are one undo step.
    StepSelection nudgeStepValues(const std::vector<int>& rows, int field, int by, int focus);
    // One motion of drag number `drag` on the curves ("przeciągnij"): the
    // motions of one drag are one undo step, and one that brings everything
    // back to where the drag began leaves none.
    StepSelection dragStepValues(
        const std::vector<int>& rows, int field, const std::vector<int>& values, int focus, int drag);

    // A double click on a curve: "Podziel ruch" (see SequenceDocument::splitMove).
    StepSelection splitMove(int row, const ServoPositions& pose, int firstTime, int secondTime);

    // The side commands on the rows (see SequenceDocument), under their menu names.
    StepSelection mirrorSteps(const std::vector<int>& rows, const RobotProfile& profile, int focus);
    StepSelection copySide(
        const std::vector<int>& rows, SequenceDocument::Side from, const RobotProfile& profile, int focus);
    StepSelection shiftSideHalfCycle(const std::vector<int>& rows, const RobotProfile& profile, int focus);
    // The profile's poses: "Wstaw pozę" before `row` with the time of the
    // step it goes before (the last's after the last), "Nałóż pozę na grupę".
    StepSelection insertPose(int row, const ServoPositions& pose);
    StepSelection applyPose(const std::vector<int>& rows, const ServoPositions& pose, unsigned channels,
        const RobotProfile& profile, int focus);

    void undo();
    void redo();

    // A command's name (the stack's undoText or redoText) as a menu shows it,
    // in the language chosen now; a file's name in it stays as it is.
    static QString shownName(const QString& command);
    // The names of a file's commands, the file's shown name in place of %1.
    static constexpr const char* FileLoadSource = QT_TRANSLATE_NOOP("EditHistory", "wczytanie %1");
    static constexpr const char* FileImportSource = QT_TRANSLATE_NOOP("EditHistory", "import %1");

    // Performs a command and keeps it as an undo step if it changed anything.
    void execute(std::unique_ptr<EditCommand> command);

    // Steps kept before the oldest is dropped: enough to take back a whole
    // table recorded step by step (1024 "dodaj"). A step keeps the records
    // it changed and under 1 KiB besides (1,000 cell edits: about 0.9 MiB),
    // so such a history holds about 1 MiB; the most a step can keep is a
    // load or an import of a full table that differs in every record, about
    // 61 KiB (the records before and after, and the file as it was saved).
    static constexpr int UndoLimit = 1024;

    // The kinds of commands that merge with the one before them (see EditCommand::setMergeKey).
    enum MergeKind { NudgeMerge = 1, DragMerge };

private:
    void run(const QString& text, std::function<void()> body);

    void runWhole(const QString& text, std::function<void()> body);

    SequenceEditor& m_editor;
    MusicTrack* m_music = nullptr;
    QUndoStack m_stack;
};
