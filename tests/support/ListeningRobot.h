// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RobotSimulator.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

// The robot asking for its next frame the moment it has the last one (or
// after a pause of up to `pauseMs`, so that its requests fall anywhere in
// the program's poll), from a thread of its own, noting when each frame came
// on the steady clock and the position of channel A it carried: when each
// pose reached the robot.
class ListeningRobot {
public:
    using Clock = std::chrono::steady_clock;
    struct Frame {
        Clock::time_point came;
        Clock::duration waited; // from the request to the frame's last byte
        int channelA = -1; // -1: not a frame
    };

    explicit ListeningRobot(RobotSimulator& robot, int pauseMs = 0);
    ~ListeningRobot();
    ListeningRobot(const ListeningRobot&) = delete;
    ListeningRobot& operator=(const ListeningRobot&) = delete;

    // Stops asking; the frames that came, in order.
    std::vector<Frame> stop();
    // The frames so far.
    std::vector<Frame> frames() const;

private:
    mutable std::mutex m_lock;
    std::vector<Frame> m_frames;
    std::atomic<bool> m_stop { false };
    std::thread m_thread; // last: it starts once everything above is ready
};
