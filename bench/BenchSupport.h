// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RobotSimulator.h"
#include "editor/ProgramCore.h"
#include "ui/ProgramWindows.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

// The program's windows with our robot on COM1, found the way a real robot
// is: the robot says "A" once the port is open.
struct ProgramWithRobot {
    ProgramWithRobot()
    {
        using namespace std::chrono_literals;
        setenv("KINETAR_COM1", robot.devicePath().toLocal8Bit().constData(), 1);
        setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
        std::thread greeter([this] { robot.announce(10s); });
        windows = std::make_unique<ProgramWindows>(core);
        greeter.join();
        if (!core.robot.CommPortDriver1.Connected()) {
            std::fprintf(stderr, "robot not found: %s\n", qPrintable(core.editor.text(EditorText::Status)));
            std::exit(1);
        }
        form = &windows->Form1;
    }

    RobotSimulator robot;
    ProgramCore core;
    std::unique_ptr<ProgramWindows> windows;
    TForm1* form = nullptr;
};
