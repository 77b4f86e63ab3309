// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ProgramCore.h"

ProgramCore::ProgramCore() = default;

void ProgramCore::FormCreate()
{
    editor.setStatusText(robot.DetectRobot());
    editor.FormCreate();
}

void ProgramCore::FormClose()
{
    robot.ClosePort();
}
