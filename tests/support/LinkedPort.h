// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RobotSimulator.h"

#include <QString>
#include <QTemporaryDir>

// A port name of the test's own that leads, as a symbolic link, to whichever
// robot is plugged in now, or nowhere: an adapter's name in /dev/serial that
// comes and goes with it.
class LinkedPort {
public:
    LinkedPort();
    const QString& path() const { return m_path; }
    // Leads to this robot's device now, replacing the link in one step.
    bool plug(const RobotSimulator& robot);
    void unplug();

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Runs the event loop until the program has the robot's device open and set,
// then greets it with "A", as a robot switched on does.
bool greetWhenOpened(RobotSimulator& robot, int timeoutMs = 5000, char greeting = 'A');
