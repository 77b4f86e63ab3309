// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

#include "model/RunError.h"

#include <QDir>
#include <QFileInfo>

ProgramCore::ProgramCore()
{
    // What the robot link finds goes to the status bar as it happens.
    QObject::connect(
        &robot, &RobotLink::message, &status, [this](const QString& text) { status.set(StatusSource::Link, text); });
    useProfile(profile(), profilePath());
    QObject::connect(&editor, &SequenceEditor::sequenceSaved, &music, &MusicTrack::saveBeside);
    QObject::connect(&editor, &SequenceEditor::sequenceLoaded, &music, &MusicTrack::openBeside);
    QObject::connect(
        &music, &MusicTrack::changed, &rehearsal, [this] { rehearsal.setTickSeconds(music.tickSeconds()); });
}

void ProgramCore::useProfile(const RobotProfile& profile, const QString& path)
{
    rehearsal.setLimits(profile.limits(Config::instance().get(Config::MaxChange)));
    profileInUse.set(profile, path);
}

void ProgramCore::useProfileFile(const QString& path)
{
    useProfile(RobotProfile::read(path), path);
}

void ProgramCore::setServoLimits(const ServoLimits& limits, const QString& configFolder)
{
    Config::instance().set(Config::MaxChange, limits.maxChange);
    RobotProfile changed = profile();
    changed.setEndStops(limits);
    if (changed == profile())
        useProfile(profile(), profilePath()); // the largest change alone
    else
        keepProfile(changed, configFolder);
}

void ProgramCore::keepProfile(const RobotProfile& profile, const QString& configFolder, const QString& importedFrom)
{
    // In use at once; the file it came from (if any) stays the one kept
    // until the new one is written.
    useProfile(profile, profilePath());
    QString path = profilePath();
    if (path.isEmpty() || !importedFrom.isEmpty()) {
        const QString folder = RobotProfile::folder(configFolder);
        path = importedFrom.isEmpty() ? RobotProfile::unusedPath(folder)
                                      : RobotProfile::unusedPath(folder, QFileInfo(importedFrom).completeBaseName());
        if (!QDir().mkpath(folder))
            throw InOutError(5);
    }
    profile.write(path);
    useProfile(profile, path);
    Config::instance().set(Config::ProfileFile, path);
}

void ProgramCore::FormCreate()
{
    robot.DetectRobot();
    editor.FormCreate();
}

void ProgramCore::FormClose()
{
    robot.ClosePort();
}
