#pragma once

#include "RobotSimulator.h"
#include "model/Session.h"
#include "ui/StatusBar.h"
#include "ui/robot.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

// The program's main window with our robot on COM1, found the way a real
// robot is: the robot says "A" once the port is open.
struct ProgramWithRobot {
    ProgramWithRobot()
    {
        using namespace std::chrono_literals;
        setenv("KINETAR_COM1", robot.devicePath().toLocal8Bit().constData(), 1);
        setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
        std::thread greeter([this] { robot.announce(10s); });
        form = std::make_unique<TForm1>(session);
        greeter.join();
        if (!form->CommPortDriver1.Connected()) {
            std::fprintf(stderr, "robot not found: %s\n", qPrintable(form->StatusBar1->SimpleText()));
            std::exit(1);
        }
    }

    RobotSimulator robot;
    Session session;
    std::unique_ptr<TForm1> form;
};
