// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/LinkedPort.h"

#include <QFile>
#include <QTest>

#include <cstdio>
#include <unistd.h>

using namespace std::chrono_literals;

// Keeps a symbolic link in a temporary directory that stands for a port and can be moved between
// simulated robots, and greets a program once it has opened one. The link does not exist until the
// first plug().
LinkedPort::LinkedPort()
    : m_path(m_dir.filePath(QStringLiteral("robot")))
{
}

bool LinkedPort::plug(const RobotSimulator& robot)
{
    // symlink() fails on an existing name, so the new link is made beside the old one, after
    // clearing any leftover, and rename() then replaces the old in one step.
    const QByteArray next = QFile::encodeName(m_dir.filePath(QStringLiteral("robot.next")));
    ::unlink(next.constData());
    return ::symlink(QFile::encodeName(robot.devicePath()).constData(), next.constData()) == 0
        && std::rename(next.constData(), QFile::encodeName(m_path).constData()) == 0;
}

void LinkedPort::unplug()
{
    ::unlink(QFile::encodeName(m_path).constData());
}

bool greetWhenOpened(RobotSimulator& robot, int timeoutMs, char greeting)
{
    // On a timeout nothing is sent.
    if (!QTest::qWaitFor([&robot] { return robot.waitForProgram(0ms); }, timeoutMs))
        return false;
    // Well clear of the discard on open, as RobotSimulator::announce waits.
    QTest::qWait(50);
    robot.send(QByteArray(1, greeting));
    return true;
}
