// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Config.h"
#include "editor/EditHistory.h"
#include "editor/MusicTrack.h"
#include "editor/PlaybackControl.h"
#include "editor/ProfileInUse.h"
#include "editor/Rehearsal.h"
#include "editor/RobotProfile.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "editor/StatusLine.h"
#include "link/CommandFrame.h"
#include "link/RobotLink.h"

// Everything the program holds apart from its windows: the latest command
// frame, the status line, the sequence document, the editor (the main
// window's model) that works on it with the history of its editing commands,
// the playback and the robot link.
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
    // The main window's status field: the editor, the rehearsal's servo
    // guard, the exports, the robot link and the views speak there.
    StatusLine status;
    // The sequence, its name and saved state; everything that follows the
    // sequence follows its one notification.
    SequenceDocument document;
    SequenceEditor editor { frame, document, status };
    // The windows give their editing commands here, so that each can be undone.
    EditHistory history { editor };
    PlaybackControl playback { editor, frame };
    // Rehearsals from the sequence view: they take the frame while they run.
    Rehearsal rehearsal { editor, frame, playback };
    // The sequence's song, its beat grid and the unit of its step times,
    // kept in the companion file beside the sequence; the rehearsal's tick
    // follows the unit.
    MusicTrack music { status };
    RobotLink robot { frame, Config::instance().rememberedPorts() };

    // The robot's profile in use and its file (empty for the default
    // profile, which no file holds). The guard keeps the servos within its
    // end stops, with the largest change from the settings.
    ProfileInUse profileInUse;
    const RobotProfile& profile() const { return profileInUse.profile(); }
    const QString& profilePath() const { return profileInUse.path(); }
    void useProfile(const RobotProfile& profile, const QString& path);
    // The profile in the file, put in use; a RunError (the file unread or
    // refused, the key named) leaves the one in use as it was.
    void useProfileFile(const QString& path);
    // The guard's limits as the user sets them: the end stops go into the
    // profile in use and its file (a new one in the profiles' folder under
    // configFolder for the default profile, which then becomes the one in
    // use), the largest change into the settings. Throws InOutError when
    // the file cannot be written; the limits apply all the same.
    void setServoLimits(const ServoLimits& limits, const QString& configFolder);
    // The profile as the user edited it, put in use and kept: in the file
    // in use, or in a new file of the profiles' folder under configFolder
    // for the default profile and for one imported from importedFrom (named
    // after that file), which is then remembered as the one in use. Throws
    // InOutError when it cannot be written; it is in use all the same.
    void keepProfile(const RobotProfile& profile, const QString& configFolder, const QString& importedFrom = {});

    // The main window's creation: robot detection starts (its result comes
    // to the status line when it is in), then the editor stands at step 0
    // with the step slider fixed there.
    void FormCreate();
    // The main window's close: the port is let go.
    void FormClose();
};
