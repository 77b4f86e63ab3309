// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/Config.h"
#include "editor/EditHistory.h"
#include "editor/FrameComposer.h"
#include "editor/LanguageWatch.h"
#include "editor/LastRobotPoses.h"
#include "editor/MusicPlayback.h"
#include "editor/MusicTrack.h"
#include "editor/PlaybackControl.h"
#include "editor/ProfileInUse.h"
#include "editor/Rehearsal.h"
#include "editor/RobotProfile.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "editor/SequenceRun.h"
#include "editor/StatusLine.h"
#include "editor/Transport.h"
#include "link/CommandFrame.h"
#include "link/RobotLink.h"

#include <QElapsedTimer>
#include <QTimer>

#include <optional>

// Everything the program holds apart from its windows: the latest command
// frame, the status line, the sequence document, the editor (the main
// window's model) that works on it with the history of its editing commands,
// the playback and the robot link.
// The program entry makes one and hands it to the windows; a test makes a
// fresh one, with or without windows.
class ProgramCore {
public:
    // The robots' last poses are kept in stateFolder (the program's state
    // folder when none is given).
    explicit ProgramCore(const QString& stateFolder = {});
    ProgramCore(const ProgramCore&) = delete;
    ProgramCore& operator=(const ProgramCore&) = delete;

    // Read by the reply to the robot; written by the composer alone.
    CommandFrame frame;
    // Whose pose goes into the frame: the editor's sliders and the playback
    // (the last writer wins) and a rehearsal, which holds it while it runs,
    // all within the end stops of the profile in use.
    FrameComposer composer { frame };
    // The main window's status field: the editor, the rehearsal's servo
    // guard, the exports, the robot link and the views speak there.
    StatusLine status;
    // The sequence, its name and saved state; everything that follows the
    // sequence follows its one notification.
    SequenceDocument document;
    SequenceEditor editor { composer, document, status };
    // The windows give their editing commands here, so that each can be undone.
    EditHistory history { editor };
    PlaybackControl playback { editor, composer };
    // The run of the sequence, worked out once after each change, that the
    // sequence view, the rehearsal and the export read. Made before them, so
    // that it hears of each change first.
    SequenceRun run { document };
    // The clock the playhead, the rehearsal and scrubbing follow; the
    // playback window's timer plays it while it plays.
    Transport transport;
    // Rehearsals from the sequence view: they take the frame while they run.
    Rehearsal rehearsal { editor, composer, playback, run, transport };
    // The pose each robot got last, kept in the state folder: with a robot
    // profile in use, a robot found again is led from there to the frame's
    // pose by a ramp (the default profile sends as it always has).
    LastRobotPoses lastPoses;
    // The sequence's song, its beat grid and the unit of its step times,
    // kept in the companion file beside the sequence; the rehearsal's tick
    // follows the unit.
    MusicTrack music { status };
    // The song heard in step with the rehearsal, following the transport.
    MusicPlayback musicPlayback { transport, music };
    RobotLink robot { frame, Config::instance().rememberedPorts() };
    // A change of language: the status line, the step label and the link's
    // state are made again in it; views that show the core's texts
    // themselves (the undo menu) follow it too.
    LanguageWatch language;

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
    // The main window's close: the robot is parked where the user chose
    // so (waiting a few seconds at most), then the port is let go.
    void FormClose();
    // Asked to end by the system: the port goes at once, without parking,
    // so that the unsaved work is written without waiting.
    void closeAtOnce();

    // The parking pose chosen ("Robot → Pozycja parkowania"), as the profile
    // in use holds it; none where none is chosen or the profile has no such pose.
    std::optional<ServoPositions> parkingPose() const;
    // "Rozłącz": the robot is led to the parking pose first, where one is
    // chosen and it answers, then the port goes (parked() comes then).
    void disconnectRobot();
    bool parking() const { return m_parkingHold.operator bool(); }
    // Once the robot has had the parking pose, the longest a parking waits.
    static constexpr int ParkedAfterMs = 150;
    static constexpr int LongestParkingMs = 5000;
    // While a robot is answered its pose is kept this often where it
    // changed, so that a program killed or a power cut loses little of it.
    static constexpr int PoseKeptEveryMs = 2000;

    static constexpr const char* PoseUnknownSource
        = QT_TRANSLATE_NOOP("ProgramCore", "%1; pozycja robota nieznana do pierwszej pozy");
    static inline const QString PoseUnknownText = QString::fromUtf8(PoseUnknownSource);
    static TextRecipe poseUnknownText(const TextRecipe& found)
    {
        return { "ProgramCore", PoseUnknownSource, { found } };
    }

private:
    void robotFound(const QString& key);
    bool startParking();
    void parkingTick();

    void keepRobotPose();

    QTimer m_poseKeeper;
    std::optional<ServoPositions> m_keptPose; // as last kept for the robot answered now
    TextRecipe m_foundWithPoseUnknown; // the found text, while the robot's pose is unknown
    FrameComposer::Hold m_parkingHold;
    QTimer m_parkingClock;
    QElapsedTimer m_parkingFor;
    qint64 m_arrivedAt = -1;
};
