// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/RobotOnPort.h"

#include <QElapsedTimer>
#include <QTest>

using namespace std::chrono_literals;

// Gathers what the program sends while the Qt event loop keeps turning, and stages what detection
// finds at a port. The port is pointed at a path first; a greeting device then answers from its
// own thread, which finish() stops and joins, as does the destructor.
QByteArray collectWhileRunning(RobotSimulator& robot, qsizetype atLeast, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (bytes.size() < atLeast && clock.elapsed() < timeoutMs) {
        QTest::qWait(5);
        bytes += robot.readAvailable(0ms);
    }
    // The extra 150 ms count from here, whether the bytes came early or the time ran out.
    const qint64 settled = clock.elapsed();
    while (clock.elapsed() < settled + 150) {
        QTest::qWait(5);
        bytes += robot.readAvailable(0ms);
    }
    return bytes;
}

DetectedDevice::DetectedDevice(PortEnvironment& ports, int portNumber, Kind kind, char greeting)
{
    if (kind == Missing) {
        ports.point(portNumber, QStringLiteral("/nonexistent/kinetar-com%1").arg(portNumber));
        return;
    }
    robot = std::make_unique<RobotSimulator>();
    ports.point(portNumber, robot->devicePath());
    if (kind == Greets)
        m_greeter = std::thread([this, greeting] {
            // announce() gives up after 20 ms without a program, so a stop request is noticed
            // soon.
            while (!m_stop && !(m_greeted = robot->announce(20ms, greeting))) { }
        });
}

DetectedDevice::~DetectedDevice()
{
    finish();
}

bool DetectedDevice::finish()
{
    m_stop = true;
    if (m_greeter.joinable())
        m_greeter.join();
    return m_greeted;
}
