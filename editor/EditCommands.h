// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditCommand.h"

#include <QString>

// The editing commands, one class each, named on the undo stack as the
// user knows them ("Cofnij: dodaj").

// "dodaj": the sliders stored as the current step, then on to a copy of it.
class DodajCommand : public EditCommand {
public:
    explicit DodajCommand(SequenceEditor& editor);

private:
    void run() override;
};

// "zapętl": step 0 copied into the current step.
class ZapetlCommand : public EditCommand {
public:
    explicit ZapetlCommand(SequenceEditor& editor);

private:
    void run() override;
};

// "reset": back to step 0 with a sequence of one move.
class ResetCommand : public EditCommand {
public:
    explicit ResetCommand(SequenceEditor& editor);

private:
    void run() override;
};

// "Nowy": a new sequence from a zero starting pose.
class NowyCommand : public EditCommand {
public:
    explicit NowyCommand(SequenceEditor& editor);

private:
    void run() override;
};

// "Otwórz" in the open dialog, named after the file: "wczytanie taniec.seq".
class LoadCommand : public EditCommand {
public:
    LoadCommand(SequenceEditor& editor, const QString& fileName);

private:
    void run() override;
    QString m_fileName;
};

// "Importuj", named after the file: "import taniec.csv".
class ImportCommand : public EditCommand {
public:
    ImportCommand(SequenceEditor& editor, const QString& fileName);

private:
    void run() override;
    QString m_fileName;
};

// A step chosen from a list of them: "przejście do kroku 5".
class GoToStepCommand : public EditCommand {
public:
    GoToStepCommand(SequenceEditor& editor, int index);

private:
    void run() override;
    int m_index;
};
