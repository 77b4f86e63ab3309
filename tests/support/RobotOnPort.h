// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RobotSimulator.h"
#include "support/PortEnvironment.h"

#include <QByteArray>

#include <atomic>
#include <memory>
#include <thread>

// Runs the event loop while gathering what the program sends: until at
// least atLeast bytes have come or the time is up, then a little longer to
// catch anything that should not follow.
QByteArray collectWhileRunning(RobotSimulator& robot, qsizetype atLeast, int timeoutMs = 5000);

// A device at one port while the program detects the robot: missing, present
// but silent, or greeting with one byte once the program has opened it. The
// greeting comes from another thread, so that the test may wait for the
// program's event loop meanwhile or not.
class DetectedDevice {
public:
    enum Kind { Missing, Silent, Greets };

    DetectedDevice(PortEnvironment& ports, int portNumber, Kind kind, char greeting = 'A');
    ~DetectedDevice();
    DetectedDevice(const DetectedDevice&) = delete;
    DetectedDevice& operator=(const DetectedDevice&) = delete;

    // True when the program opened the device and got the greeting.
    bool finish();

    std::unique_ptr<RobotSimulator> robot;

private:
    std::thread m_greeter;
    std::atomic<bool> m_stop { false };
    std::atomic<bool> m_greeted { false };
};
