// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

#include "model/RunError.h"

#include <QDir>

ProgramCore::ProgramCore()
{
    // What the robot link finds goes to the status bar as it happens.
    QObject::connect(&robot, &RobotLink::message, &editor, &SequenceEditor::setStatusText);
    useProfile(m_profile, m_profilePath);
}

void ProgramCore::useProfile(const RobotProfile& profile, const QString& path)
{
    m_profile = profile;
    m_profilePath = path;
    rehearsal.setLimits(m_profile.limits(Config::instance().get(Config::MaxChange)));
}

void ProgramCore::useProfileFile(const QString& path)
{
    useProfile(RobotProfile::read(path), path);
}

void ProgramCore::setServoLimits(const ServoLimits& limits, const QString& configFolder)
{
    Config::instance().set(Config::MaxChange, limits.maxChange);
    RobotProfile changed = m_profile;
    changed.setEndStops(limits);
    const bool endStopsChanged = changed != m_profile;
    useProfile(changed, m_profilePath);
    if (!endStopsChanged)
        return;
    if (m_profilePath.isEmpty()) {
        const QString folder = RobotProfile::folder(configFolder);
        if (!QDir().mkpath(folder))
            throw InOutError(5);
        m_profilePath = RobotProfile::unusedPath(folder);
        Config::instance().set(Config::ProfileFile, m_profilePath);
    }
    m_profile.write(m_profilePath);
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
