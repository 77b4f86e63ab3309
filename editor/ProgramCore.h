// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/EditHistory.h"
#include "editor/PlaybackControl.h"
#include "editor/Rehearsal.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "link/CommandFrame.h"
#include "link/RobotLink.h"

// Everything the program holds apart from its windows: the latest command
// frame, the sequence document, the editor (the main window's model) that
// works on it with the history of its editing commands, the playback and
// the robot link.
// The program entry makes one and hands it to the windows; a test makes a
// fresh one, with or without windows.
class ProgramCore {
public:
    ProgramCore();
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    // Written by the editor's sliders and by the playback (the last writer
    // wins) and by a rehearsal, which holds it while it runs; read by the
    // reply to the robot.
    CommandFrame frame;
    // The sequence, its name and saved state; everything that follows the
    // sequence follows its one notification.
    SequenceDocument document;
    SequenceEditor editor { frame, document };
    // The windows give their editing commands here, so that each can be undone.
    EditHistory history { editor };
    PlaybackControl playback { editor, frame };
    // Rehearsals from the sequence view: they take the frame while they run.
    Rehearsal rehearsal { editor, frame, playback };
    RobotLink robot { frame };

    // The main window's creation: robot detection starts (its result comes
    // to the status text when it is in), then the editor stands at step 0
    // with the step slider fixed there.
    void FormCreate();
    // The main window's close: the port is let go.
    void FormClose();
};
