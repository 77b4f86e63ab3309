// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "RobotSimulator.h"
#include "editor/ProgramCore.h"
#include "ui/ProgramWindows.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <utility>
#include <vector>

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
        // Detection runs from the event loop.
        while (core.robot.detecting())
            QApplication::processEvents(QEventLoop::AllEvents, 10);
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

// Runs the program's event loop for a while, as the window's own thread would.
inline void runEventsFor(std::chrono::milliseconds spell)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < spell.count())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The robot's side of the line, asking all the time as a busy robot does: a
// request after a random pause of up to 10 ms, then its 21-byte reply. Each
// request is kept from the moment it went out to the last byte of its reply.
class PollingRobot {
public:
    using Clock = std::chrono::steady_clock;
    struct Request {
        Clock::time_point sent, answered;
    };

    explicit PollingRobot(RobotSimulator& robot)
        : m_thread([this, &robot] { poll(robot); })
    {
    }
    ~PollingRobot() { stop(); }

    // The robot's last request still gets its answer: the event loop runs
    // until the robot has stopped asking.
    void stop()
    {
        if (!m_thread.joinable())
            return;
        m_stop = true;
        runEventsFor(std::chrono::milliseconds(200));
        m_thread.join();
    }

    // The longest wait of the requests that `counts`, in ms, and how many there were.
    template <typename Counts> std::pair<double, int> longestWait(Counts counts) const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        Clock::duration longest {};
        int count = 0;
        for (const Request& request : m_requests) {
            if (counts(request)) {
                longest = std::max(longest, request.answered - request.sent);
                ++count;
            }
        }
        return { std::chrono::duration<double, std::milli>(longest).count(), count };
    }

    // A stretch of the bench's time: a quiet spell, a dialog's opening.
    struct Span {
        Clock::time_point from, to;
        bool overlaps(const Span& other) const { return from < other.to && other.from < to; }
    };

    // The waits of the requests sent and answered within one of `spans`, in ms, shortest first.
    std::vector<double> waitsWithin(const std::vector<Span>& spans) const
    {
        return waits([&spans](const Request& request) {
            return std::any_of(spans.begin(), spans.end(),
                [&](const Span& span) { return request.sent >= span.from && request.answered <= span.to; });
        });
    }

    // The waits of the requests that `counts`, in ms, shortest first.
    template <typename Counts> std::vector<double> waits(Counts counts) const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        std::vector<double> found;
        for (const Request& request : m_requests) {
            if (counts(request))
                found.push_back(std::chrono::duration<double, std::milli>(request.answered - request.sent).count());
        }
        std::sort(found.begin(), found.end());
        return found;
    }

    int badReplies() const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_badReplies;
    }

private:
    void poll(RobotSimulator& robot)
    {
        using namespace std::chrono_literals;
        std::mt19937 random(12345);
        std::uniform_int_distribution<int> pause(0, 10);
        while (!m_stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
            const auto sent = Clock::now();
            robot.send("R");
            QByteArray reply;
            while (reply.size() < 21 && Clock::now() - sent < 600s)
                reply += robot.readAvailable(100ms);
            const std::lock_guard<std::mutex> hold(m_lock);
            m_requests.push_back({ sent, Clock::now() });
            m_badReplies += reply.size() != 21;
        }
    }

    mutable std::mutex m_lock;
    std::vector<Request> m_requests;
    int m_badReplies = 0;
    std::atomic<bool> m_stop { false };
    std::thread m_thread; // last: it starts once everything above is ready
};
