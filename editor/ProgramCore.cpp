// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

ProgramCore::ProgramCore()
{
    // What the robot link finds goes to the status bar as it happens.
    QObject::connect(
        &robot, &RobotLink::message, &status, [this](const QString& text) { status.set(StatusSource::Link, text); });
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
