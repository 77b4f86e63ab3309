// SPDX-License-Identifier: GPL-3.0-or-later
// The program killed outright while it holds the robot's port, and the
// simulator as a user runs it, with a fixed name for its terminal.
#include "RobotSimulator.h"
#include "editor/ProgramCore.h"
#include "link/PortLock.h"
#include "support/LinkedPort.h"
#include "support/PortEnvironment.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>

namespace {

using namespace std::chrono_literals;

TEST(KilledProgram, ItsExclusiveFlagIsToldThenClearedAndTheRobotTakenBack)
{
    RobotSimulator robot;
    const QString lockPath = PortLock().lockFilePath(robot.devicePath());
    const QTemporaryDir home; // the program's own folders, none of the user's
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("KINETAR_COM1"), robot.devicePath());
    environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_STATE_HOME"), home.filePath(QStringLiteral("state")));
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(QStringLiteral(KINETAR_PROGRAM), {});
    ASSERT_TRUE(program.waitForStarted(10000)) << program.errorString().toStdString();
    const auto cleanUp = qScopeGuard([&] {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    });
    ASSERT_TRUE(robot.announce(10s));
    ASSERT_TRUE(QFileInfo::exists(lockPath));

    // kill -9: no close, no lock removed, the exclusive flag left set.
    ASSERT_EQ(::kill(static_cast<pid_t>(program.processId()), SIGKILL), 0);
    ASSERT_TRUE(program.waitForFinished(10000));

    // Looked at before the simulator has noticed: refused for the flag
    // alone (the lock names a process that no longer runs), and told so.
    PortEnvironment ports;
    ports.point(1, robot.devicePath());
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    ProgramCore core;
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    EXPECT_FALSE(core.robot.CommPortDriver1.Connected());
    EXPECT_TRUE(core.robot.DetectionReport().contains(QStringLiteral("flagę wyłączności (TIOCEXCL)")))
        << core.robot.DetectionReport().toStdString();
    EXPECT_TRUE(core.robot.DetectionReport().contains(QStringLiteral("kill -9")));

    // The simulator sees the killed side gone and clears the flag; the
    // robot is taken back by the same running program.
    ASSERT_TRUE(robot.waitForHangUp(5s));
    EXPECT_EQ(robot.exclusiveFlagsCleared(), 1);
    ASSERT_TRUE(greetWhenOpened(robot, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return core.robot.CommPortDriver1.Connected(); }, 5000))
        << core.robot.DetectionReport().toStdString();
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    core.FormClose();
}

// What kinetar-robosim prints first, up to and including the line that says
// how to start the program with its link: the last of its opening lines, so
// that none of them is still on its way.
QString readUntilLinked(QProcess& simulator)
{
    QString output;
    (void)QTest::qWaitFor(
        [&] {
            output += QString::fromLocal8Bit(simulator.readAllStandardOutput());
            return output.contains(QStringLiteral("in its environment"));
        },
        10000);
    return output;
}

TEST(RobotSimulatorLink, LeadsToItsTerminalUntilItEnds)
{
    const QTemporaryDir folder;
    const QString link = folder.filePath(QStringLiteral("robot"));
    for (const int signal : { SIGTERM, SIGINT }) {
        QProcess simulator;
        simulator.start(QStringLiteral(KINETAR_ROBOSIM), { QStringLiteral("--link"), link });
        ASSERT_TRUE(simulator.waitForStarted(10000));
        const QString output = readUntilLinked(simulator);
        const QString device
            = output.section(QStringLiteral("Robot simulator on "), 1).section(QLatin1Char('\n'), 0, 0);
        ASSERT_TRUE(device.startsWith(QStringLiteral("/dev/pts/"))) << output.toStdString();
        EXPECT_EQ(QFile::symLinkTarget(link), device);
        EXPECT_TRUE(output.contains(QStringLiteral("KINETAR_COM1=") + link)) << output.toStdString();

        ::kill(static_cast<pid_t>(simulator.processId()), signal);
        ASSERT_TRUE(simulator.waitForFinished(10000));
        EXPECT_FALSE(QFileInfo(link).isSymLink()) << "the link outlived the simulator, signal " << signal;
    }

    // A file of the user's under that name is never replaced.
    {
        QFile file(link);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("notes");
    }
    QProcess refused;
    refused.start(QStringLiteral(KINETAR_ROBOSIM), { QStringLiteral("--link"), link });
    ASSERT_TRUE(refused.waitForFinished(10000));
    EXPECT_EQ(refused.exitCode(), 1);
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), "notes");
}

} // namespace
