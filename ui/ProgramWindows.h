// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ProgramCore.h"
#include "ui/about/Unit5.h"
#include "ui/filedialogs/Unit2.h"
#include "ui/filedialogs/Unit3.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/shared/WindowPlacement.h"

// The program's five windows over one core, created in their order (main
// window, open dialog, save-as dialog, playback window, About window), and
// after them the sequence view. Only the main window is built whole at once:
// the others are bare frames until first shown (or, for the four windows,
// until one of their controls is reached).
// Creating the main window runs its FormCreate, robot detection included;
// the main window reaches the others through this set once all exist. All
// are hidden until someone shows them.
struct ProgramWindows {
    explicit ProgramWindows(ProgramCore& core)
        : Form1(core, *this)
        , Form2(core.history, Form1)
        , Form3(core.editor, Form1)
        , Form4(core.playback, core.rehearsal)
        , sequenceView(core.editor, core.history, core.playback, core.rehearsal, core.run, core.transport)
    {
        // Undo, redo, F1, F3 and F10 work while the sequence view has the keys.
        sequenceView.shareActions(
            Form1.cofnij1, Form1.ponw1, { Form1.Koniec1, Form1.Przebiegsekwencji1, Form1.Oprogramie1 });
        sequenceView.keepProfile
            = [&core](const RobotProfile& profile) { core.keepProfile(profile, Config::configFolder()); };
        sequenceView.followProfile(core.profileInUse);
        sequenceView.followFrame(core.frame);
        sequenceView.followMusic(core.music);
        // The view comes up beside the main window, then where it was left.
        new WindowPlacement(sequenceView, Form1, QStringLiteral("sequenceView"));
    }
    ProgramWindows(const ProgramWindows&) = delete;
    ProgramWindows& operator=(const ProgramWindows&) = delete;

    TForm1 Form1;
    TForm2 Form2;
    TForm3 Form3;
    TForm4 Form4;
    TForm5 Form5;
    SequenceView sequenceView;
};
