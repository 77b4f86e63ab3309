// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandStreams.h"
#include "editor/ServoGuard.h"

#include <QString>

#include <chrono>
#include <optional>

// `kinetar play`: the sequence played to the robot as "START" and "start"
// play it (from a step, as the rehearsal does), each of the robot's requests
// answered with the frame the program would send. Nothing else is done, so
// it waits on the port and answers at once instead of looking every 50 ms.
namespace PlayCommand {

struct Request {
    QString file;
    QString port; // the device
    std::optional<int> from; // play from the move after this step
    bool loop = false;
    int speed = 100; // per cent of life
    // The robot profile's end stops (the largest change is not used: the
    // playback plays exactly). The default keeps every pose as it is.
    ServoLimits endStops;
};

bool isSpeed(int percent);

// A robot that sends no request for this long is reported (exit status 1).
inline constexpr std::chrono::milliseconds RobotSilence { 2000 };

// Returns the exit status: 0 played, 1 a file or port refused or a silent
// robot, 128 + the signal when stopped by SIGINT, SIGTERM or SIGHUP.
int play(const Request& request, const CommandStreams& streams);

} // namespace PlayCommand
