// SPDX-License-Identifier: GPL-3.0-or-later
// `kinetar play` against the simulated robot on a pseudo-terminal: every
// frame it answers with against the playback engine's, tick by tick.
#include "RobotSimulator.h"
#include "editor/Config.h"
#include "editor/RobotProfile.h"
#include "link/CommandFrame.h"
#include "link/SerialPortHandle.h"
#include "model/SequenceFile.h"
#include "playback/PlaybackEngine.h"
#include "playback/Trajectory.h"
#include "support/SequenceFixtures.h"

#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Frames = std::vector<QByteArray>;

// Jumps, moves, a move that wraps below 0 and moves of a single tick: 41
// ticks, most of them sending a pose of their own.
StepTable playedTable()
{
    return sequenceOf({
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 40, 511, 0, 0, 0, 0, 0, 0 }, -1 },
        { { 200, 300, 0, 0, 0, 0, 0, 0 }, 1 },
        { { 100, 300, 300, 0, 0, 0, 0, 0 }, -1 },
        { { 0, 0, 0, 0, 0, 0, 0, 70 }, 1 },
    });
}

// The same, then a step after a move whose time 0 stops the playback with an
// error on tick 61, and the move after it: 62 ticks.
StepTable playedTableWithAFailure()
{
    StepTable table = playedTable();
    table.Steps[5] = { { 50, 0, 0, 0, 0, 0, 0, 70 }, -1 };
    table.Steps[6] = { { 60, 0, 0, 0, 0, 0, 0, 70 }, 0 };
    table.LastStep = 6;
    return table;
}

// The frames "START" and "start" give the robot: the starting pose until the
// first tick, then each tick's, from the engine itself.
Frames engineFrames(const StepTable& table)
{
    CommandFrame frame;
    ServoPositions start {};
    std::copy(std::begin(table.Steps[0].Servo), std::end(table.Steps[0].Servo), start.begin());
    EncodeFrame(frame, start, 0);
    Frames frames { frame.OutFrame };
    PlaybackState state;
    bool running = true;
    PlaybackEngine engine(table, state,
        { [](std::int32_t) {}, [] {}, [&](bool enabled) { running = running && enabled; },
            [&](const ServoPositions& pose) { EncodeFrame(frame, pose, 0); } });
    engine.PlaybackSetup(false);
    while (running) {
        engine.PlaybackTick();
        if (running)
            frames.push_back(frame.OutFrame);
    }
    return frames;
}

// The frames without the repeats of one after another: what a robot that
// polls faster than the ticks can tell apart.
Frames distinct(const Frames& frames)
{
    Frames out;
    for (const QByteArray& frame : frames) {
        if (out.empty() || out.back() != frame)
            out.push_back(frame);
    }
    return out;
}

class PlayedSequence {
public:
    explicit PlayedSequence(const StepTable& table)
    {
        EXPECT_TRUE(m_dir.isValid());
        SequenceFile::save(file(), table);
    }
    QString file() const { return m_dir.filePath(QStringLiteral("taniec.seq")); }

private:
    QTemporaryDir m_dir;
};

// `kinetar play` in a child process, its robot polling it as fast as it answers.
class Player {
public:
    Player(RobotSimulator& robot, const QStringList& arguments, const QString& standardError = {})
        : m_robot(robot)
    {
        if (!standardError.isEmpty())
            m_process.setStandardErrorFile(standardError);
        m_process.start(QStringLiteral(KINETAR_PROGRAM),
            QStringList { QStringLiteral("play") } + arguments + QStringList { "--port", robot.devicePath() });
        EXPECT_TRUE(m_process.waitForStarted());
    }
    ~Player()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    bool ended() { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(0); }

    // One request and its reply; empty when none came within the time.
    QByteArray ask(std::chrono::milliseconds timeout = 500ms)
    {
        m_robot.send("R");
        QByteArray reply;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (reply.size() < FrameLength && std::chrono::steady_clock::now() < deadline) {
            reply += m_robot.readAvailable(
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()));
        }
        return reply;
    }

    // Polls until the program ends or `until` says enough.
    template <typename Until> Frames pollWhile(Until&& until)
    {
        Frames frames;
        while (!ended() && !until(frames)) {
            if (QByteArray reply = ask(100ms); !reply.isEmpty())
                frames.push_back(reply);
        }
        return frames;
    }

    QProcess& process() { return m_process; }

private:
    RobotSimulator& m_robot;
    QProcess m_process;
};

} // namespace

TEST(PlayCommand, AnswersWithTheEnginesFramesTickByTick)
{
    const StepTable table = playedTable();
    const PlayedSequence sequence(table);
    RobotSimulator robot;
    Player player(robot, { sequence.file(), "--speed", "50" });
    ASSERT_TRUE(robot.waitForProgram(5s));

    const Frames received = player.pollWhile([](const Frames&) { return false; });
    ASSERT_TRUE(player.ended());
    EXPECT_EQ(player.process().exitCode(), 0) << player.process().readAllStandardError().toStdString();
    for (const QByteArray& frame : received)
        ASSERT_EQ(frame.size(), FrameLength) << frame.toHex().toStdString();
    const Frames expected = distinct(engineFrames(table));
    ASSERT_GT(expected.size(), 20u);
    EXPECT_EQ(distinct(received), expected);
}

// The robot profile the window program keeps in use holds for the command
// line's playback too: no frame passes its end stops.
TEST(PlayCommand, KeepsWithinTheEndStopsOfTheProfileInUse)
{
    QTemporaryDir profiles;
    RobotProfile profile;
    profile.channels[0].maximum = 150;
    profile.channels[0].centre = 100;
    const QString profileFile = profiles.filePath(QStringLiteral("robot.ini"));
    profile.write(profileFile);
    const QString settingsFile = Config::configFolder() + QStringLiteral("/Kinetar/Kinetar.conf");
    const auto forget = qScopeGuard([&settingsFile] { QFile::remove(settingsFile); });
    {
        QSettings settings(settingsFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("robot/profile"), profileFile);
    }

    const StepTable table = playedTable();
    const PlayedSequence sequence(table);
    RobotSimulator robot;
    Player player(robot, { sequence.file() });
    ASSERT_TRUE(robot.waitForProgram(5s));
    const Frames received = player.pollWhile([](const Frames&) { return false; });
    ASSERT_TRUE(player.ended());
    EXPECT_EQ(player.process().exitCode(), 0) << player.process().readAllStandardError().toStdString();
    ASSERT_FALSE(received.empty());
    int highest = 0;
    for (const QByteArray& frame : received) {
        const std::optional<ServoPositions> positions = FramePositions(frame);
        ASSERT_TRUE(positions) << frame.toHex().toStdString();
        EXPECT_LE(positions->at(0), 150);
        highest = std::max<int>(highest, positions->at(0));
    }
    EXPECT_EQ(highest, 150) << "the sequence goes beyond the stop: the stop is what the robot gets";
}

// From a step, as the rehearsal plays: from the move into the next step on,
// round again with --loop, until Ctrl+C, after which the robot gets nothing.
TEST(PlayCommand, PlaysFromAStepInALoopUntilInterrupted)
{
    const StepTable table = playedTable();
    const PlayedSequence sequence(table);
    Trajectory run(table);
    const std::int64_t first = run.moveInto(3)->start + 1; // the move after step 2
    const Frames whole = engineFrames(table);
    const Frames fromStep(whole.begin() + first, whole.end()); // whole[t] is tick t's frame
    Frames twice = { whole[static_cast<std::size_t>(first - 1)] };
    twice.insert(twice.end(), fromStep.begin(), fromStep.end());
    twice.insert(twice.end(), fromStep.begin(), fromStep.end());
    twice = distinct(twice);

    RobotSimulator robot;
    Player player(robot, { sequence.file(), "--from", "2", "--loop", "--speed", "50" });
    ASSERT_TRUE(robot.waitForProgram(5s));
    const Frames received
        = player.pollWhile([&](const Frames& frames) { return distinct(frames).size() >= twice.size(); });
    ASSERT_FALSE(player.ended()) << "a loop goes on";
    EXPECT_EQ(distinct(received), twice);

    ::kill(static_cast<pid_t>(player.process().processId()), SIGINT);
    ASSERT_TRUE(player.process().waitForFinished(5000));
    EXPECT_EQ(player.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process().exitCode(), 128 + SIGINT);
    EXPECT_TRUE(player.ask(200ms).isEmpty()) << "no frame after the stop";
}

// On a terminal, standard error shows the step, the tick and the time left
// over itself, and the failures the playback's error box would show;
// elsewhere it holds only messages (the tests above and below).
TEST(PlayCommand, ShowsItsProgressAndFailuresOnATerminal)
{
    const PlayedSequence sequence(playedTableWithAFailure());
    RobotSimulator robot;
    RobotSimulator terminal; // a pseudo-terminal for standard error
    Player player(robot, { sequence.file(), "--from", "4" }, terminal.devicePath());
    ASSERT_TRUE(robot.waitForProgram(5s));
    player.pollWhile([](const Frames&) { return false; });
    ASSERT_TRUE(player.ended());
    EXPECT_EQ(player.process().exitCode(), 0);
    const QByteArray shown = terminal.receive(200ms);
    EXPECT_TRUE(shown.contains("\rstep 5, tick 42/62, 1.0 s left")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("\r\x1b[Kkinetar play: tick 61, step 6: Floating point division by zero"))
        << shown.toStdString();
    EXPECT_TRUE(shown.contains("\rstep 6, tick 62/62, 0.0 s left")) << shown.toStdString();
}

// A robot that never asks: reported after 2 s, status 1. Meanwhile the
// process has mapped Qt Core and no library of the window system.
TEST(PlayCommand, ReportsASilentRobotHavingLoadedNoWindowLibrary)
{
    const PlayedSequence sequence(playedTable());
    RobotSimulator robot;
    QProcess player;
    player.start(QStringLiteral(KINETAR_PROGRAM), { "play", sequence.file(), "--port", robot.devicePath() });
    ASSERT_TRUE(robot.waitForProgram(5s));

    QFile maps(QStringLiteral("/proc/%1/maps").arg(player.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    EXPECT_TRUE(mapped.contains("libQt6Core.so")) << "the maps were read from another program";
    for (const char* library : { "libQt6Gui", "libQt6Widgets", "libQt6DBus", "libQt6XcbQpa", "libxcb", "libX11",
             "libGL", "libEGL", "libwayland", "libfontconfig", "libfreetype" }) {
        EXPECT_FALSE(mapped.contains(library)) << library;
    }

    ASSERT_TRUE(player.waitForFinished(10'000));
    EXPECT_EQ(player.exitCode(), 1);
    EXPECT_EQ(player.readAllStandardError().toStdString(),
        "kinetar play: " + robot.devicePath().toStdString() + ": the robot sent no request for 2 s\n");
}

// A port another program holds (here: this test, with the program's own
// lock and exclusive open) is refused with its holder, and left alone.
TEST(PlayCommand, RefusesAHeldPort)
{
    const PlayedSequence sequence(playedTable());
    RobotSimulator robot;
    const SerialPortHandle held = SerialPortHandle::open(robot.devicePath());
    ASSERT_TRUE(held.isOpen());
    QProcess player;
    player.start(QStringLiteral(KINETAR_PROGRAM), { "play", sequence.file(), "--port", robot.devicePath() });
    ASSERT_TRUE(player.waitForFinished(10'000));
    EXPECT_EQ(player.exitCode(), 1);
    EXPECT_EQ(player.readAllStandardError().toStdString(),
        "kinetar play: " + robot.devicePath().toStdString() + ": held by another program (PID "
            + std::to_string(::getpid()) + ")\n");
}

// A robot that holds the line (XOFF) leaves the reply waiting for room;
// Ctrl+C still stops it there at once, as it does anywhere else.
TEST(PlayCommand, StopsOnCtrlCWhileTheRobotHoldsTheLine)
{
    const PlayedSequence sequence(playedTable());
    RobotSimulator robot;
    Player player(robot, { sequence.file(), "--loop" });
    ASSERT_TRUE(robot.waitForProgram(5s));
    ASSERT_EQ(player.ask().size(), FrameLength);
    robot.send("\x13"); // XOFF: our output stops until XON
    EXPECT_TRUE(player.ask(300ms).isEmpty()) << "the reply waits for room";

    ::kill(static_cast<pid_t>(player.process().processId()), SIGINT);
    ASSERT_TRUE(player.process().waitForFinished(5000));
    EXPECT_EQ(player.process().exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(player.process().exitCode(), 128 + SIGINT) << player.process().readAllStandardError().toStdString();
}
