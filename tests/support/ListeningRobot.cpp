// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ListeningRobot.h"

#include "FrameCheck.h"

#include <algorithm>
#include <random>

using namespace std::chrono_literals;

// Asks for frames in a loop on its own thread: it pauses, sends "R", gathers the reply, checks it
// and stores a Frame under m_lock. frames() copies the list under that lock, while stop() joins
// the thread first, so its list is final. The simulator is held by reference and must outlive the
// thread.
ListeningRobot::ListeningRobot(RobotSimulator& robot, int pauseMs)
    : m_thread([this, &robot, pauseMs] {
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, std::max(0, pauseMs));
        while (!m_stop) {
            if (pauseMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const Clock::time_point asked = Clock::now();
            robot.send("R");
            QByteArray reply;
            // A reply cut short by the 2 s limit is still recorded, with -1 unless it is well
            // formed.
            while (reply.size() < 21 && !m_stop && Clock::now() - asked < 2s)
                reply += robot.readAvailable(20ms);
            if (reply.isEmpty())
                continue;
            const Clock::time_point came = Clock::now();
            const ReplyCheck check = CheckFrame(reply);
            const std::lock_guard<std::mutex> hold(m_lock);
            m_frames.push_back({ came, came - asked, check.wellFormed ? check.positions[0] : -1 });
        }
    })
{
}

ListeningRobot::~ListeningRobot()
{
    stop();
}

std::vector<ListeningRobot::Frame> ListeningRobot::stop()
{
    m_stop = true;
    // The destructor may come after an explicit stop().
    if (m_thread.joinable())
        m_thread.join();
    return frames();
}

std::vector<ListeningRobot::Frame> ListeningRobot::frames() const
{
    const std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}
