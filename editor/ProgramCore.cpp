// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

ProgramCore::ProgramCore()
{
    // What the robot link finds goes to the status bar as it happens.
    QObject::connect(&robot, &RobotLink::message, &editor, &SequenceEditor::setStatusText);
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
