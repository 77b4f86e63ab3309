// SPDX-License-Identifier: GPL-3.0-or-later
// The robot link after start-up: devices that appear, go and come back,
// robots that fall silent, ports that another program holds, the user's
// choice of port and "Rozłącz". On pseudo-terminals with the robot simulator.
#include "FrameCheck.h"
#include "editor/Config.h"
#include "editor/ProgramCore.h"
#include "link/PortLock.h"
#include "link/RememberedPorts.h"
#include "support/LinkedPort.h"
#include "support/RobotOnPort.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;
using State = RobotLink::State;

// The lock is named after the device's canonical path, so a robot reached through a link such as
// com1.path() and the same robot by its own device path give one lock file.
QString lockOf(const RobotSimulator& robot)
{
    return PortLock().lockFilePath(QFileInfo(robot.devicePath()).canonicalFilePath());
}

// Whether a lock file names this process. Once a robot's terminal has hung
// up its number, and with it the lock's name, may go to another program's
// terminal at once (tests running beside this one): only a lock of ours
// outliving the port is a fault.
bool lockedByUs(const QString& lockPath)
{
    QFile lock(lockPath);
    return lock.open(QIODevice::ReadOnly | QIODevice::Unbuffered)
        && lock.read(64).trimmed().toLongLong() == QCoreApplication::applicationPid();
}

// Other programs' terminals opened and closed every few milliseconds (a
// build's many shells, a terminal emulator's tabs): /dev/pts, where the
// robot's own pseudo-terminal lies, changes all the time while this lives.
class OtherTerminals {
public:
    OtherTerminals()
        : m_churn([this] {
            while (!m_stop) {
                const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
                if (master >= 0) {
                    ::grantpt(master);
                    ::unlockpt(master);
                    if (const char* name = ::ptsname(master)) {
                        if (const int slave = ::open(name, O_RDWR | O_NOCTTY); slave >= 0)
                            ::close(slave);
                    }
                    ::close(master);
                }
                std::this_thread::sleep_for(3ms);
            }
        })
    {
    }
    ~OtherTerminals()
    {
        m_stop = true;
        m_churn.join();
    }
    OtherTerminals(const OtherTerminals&) = delete;
    OtherTerminals& operator=(const OtherTerminals&) = delete;

private:
    std::atomic<bool> m_stop { false };
    std::thread m_churn;
};

// COM1 is a link of the test's own, COM2 leads nowhere; the program has
// started and found nothing.
class RobotComesAndGoes : public ::testing::Test {
protected:
    // Both names are pointed before FormCreate(), which looks for the robot. Neither leads to a
    // device yet, so NotFound and NoPort are expected at once, without running the event loop.
    RobotComesAndGoes()
    {
        ports.point(1, com1.path());
        ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
        core.FormCreate();
        EXPECT_EQ(editor.text(EditorText::Status), RobotLink::NotFound);
        EXPECT_EQ(core.robot.state(), State::NoPort);
    }

    // Plugs a fresh robot in at COM1 and waits until the program has found it.
    RobotSimulator& plugIn()
    {
        // Held by pointer, so the references returned for earlier robots stay valid when the
        // vector grows; one test keeps three at a time.
        robots.push_back(std::make_unique<RobotSimulator>());
        RobotSimulator& robot = *robots.back();
        // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a
        // function returning a reference cannot do. After a failure here the test goes on with the
        // robot.
        EXPECT_TRUE(com1.plug(robot));
        EXPECT_TRUE(greetWhenOpened(robot));
        // Connecting goes on in this thread, so the wait has to run the event loop; a plain sleep
        // would hold the program up too.
        EXPECT_TRUE(QTest::qWaitFor([this] { return core.robot.CommPortDriver1.Connected(); }, 5000));
        return robot;
    }

    // Asks once and returns the program's answer, checked by CheckReply(). Exactly one reply must
    // come, so replies left unread from earlier requests would make it fail.
    ReplyCheck request(RobotSimulator& robot)
    {
        robot.send("R");
        const QList<ReplyCheck> replies = CheckReply(collectWhileRunning(robot, 21));
        EXPECT_EQ(replies.size(), 1);
        // value(0) gives a default-constructed ReplyCheck when the list is empty; the test then
        // fails on its checks instead of reading out of range.
        return replies.value(0);
    }

    // Runs the event loop until the link reaches the state; false when the time runs out, so the
    // caller decides whether to stop the test.
    bool waitForState(State state, int timeoutMs = 5000)
    {
        return QTest::qWaitFor([&] { return core.robot.state() == state; }, timeoutMs);
    }

    // The order matters: core is built after the ports it is to find and destroyed before them,
    // and editor refers into core, so it must follow it.
    PortEnvironment ports;
    LinkedPort com1;
    std::vector<std::unique_ptr<RobotSimulator>> robots;
    ProgramCore core;
    SequenceEditor& editor = core.editor;
};

// Sliders are moved while there is no port at all. The first reply must carry them: 300 from
// ScrollBar3 as positions[0] and 2 from ScrollBar11 as the trim.
TEST_F(RobotComesAndGoes, RobotSwitchedOnAfterStartIsFoundAndAnswered)
{
    editor.ScrollBar3.setPosition(300);
    editor.ScrollBar11.setPosition(2);
    RobotSimulator& robot = plugIn();
    EXPECT_EQ(editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    EXPECT_TRUE(QFileInfo::exists(lockOf(robot)));
    // The current frame, sliders and trim as they stood.
    const ReplyCheck reply = request(robot);
    EXPECT_EQ(reply.positions[0], 300);
    EXPECT_EQ(reply.trim, 2);
    // It was the request that made the link Polling; the report below names the port by its link
    // path, not by the simulator's own device path.
    EXPECT_EQ(core.robot.state(), State::Polling);
    EXPECT_TRUE(
        core.robot.DetectionReport().startsWith(QStringLiteral("COM1 (%1): robot odpowiedział „A”").arg(com1.path())))
        << core.robot.DetectionReport().toStdString();
}

// The unplugged robot's port leads into /dev/pts, which is watched now.
TEST_F(RobotComesAndGoes, RobotPluggedBackWhileOtherTerminalsComeAndGoIsTakenBack)
{
    plugIn().hangUp();
    ASSERT_TRUE(waitForState(State::Unplugged));
    const OtherTerminals busy;
    QTest::qWait(200);
    RobotSimulator& robot = plugIn();
    EXPECT_EQ(editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    EXPECT_TRUE(QFileInfo::exists(lockOf(robot)));
}

TEST_F(RobotComesAndGoes, UnpluggedRobotIsToldAndTakenBackAtTheSamePath)
{
    RobotSimulator& first = plugIn();
    const QString firstLock = lockOf(first);
    editor.ScrollBar4.setPosition(111);

    first.hangUp();
    ASSERT_TRUE(waitForState(State::Unplugged));
    EXPECT_FALSE(core.robot.CommPortDriver1.Connected());
    EXPECT_FALSE(lockedByUs(firstLock)) << "the lock outlived the port";
    EXPECT_EQ(editor.text(EditorText::Status), QStringLiteral("kelMAR odłączony (COM1)"));
    EXPECT_EQ(core.robot.stateText(), QStringLiteral("COM1: odłączony"));
    EXPECT_TRUE(core.robot.DetectionReport().contains(QStringLiteral("urządzenie odłączone")))
        << core.robot.DetectionReport().toStdString();

    // Meanwhile the user works on; the robot comes back to the same name.
    editor.ScrollBar4.setPosition(222);
    RobotSimulator& second = plugIn();
    EXPECT_EQ(editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    EXPECT_TRUE(QFileInfo::exists(lockOf(second)));
    EXPECT_EQ(request(second).positions[1], 222);
    EXPECT_EQ(editor.ScrollBar4.Position(), 222);

    // And once more: each time the lock comes and goes with the port.
    const QString secondLock = lockOf(second);
    second.hangUp();
    ASSERT_TRUE(waitForState(State::Unplugged));
    EXPECT_FALSE(lockedByUs(secondLock));
    RobotSimulator& third = plugIn();
    EXPECT_TRUE(QFileInfo::exists(lockOf(third)));
    EXPECT_EQ(request(third).positions[1], 222);
}

// Goes from Polling to Silent and back on one open port. Unlike Unplugged, Silent keeps the port
// connected, so a new request is enough and no greeting is needed.
TEST_F(RobotComesAndGoes, RobotThatStopsPollingAndStartsAgainIsAnsweredAtOnce)
{
    RobotSimulator& robot = plugIn();
    editor.ScrollBar3.setPosition(7);
    // About 20 requests a second for a while.
    for (int i = 0; i < 30; ++i) {
        // Thirty rounds of at least 50 ms make about 1.5 s at just under 20 requests a second; the
        // bounds of 10 and 30 below leave room for a slow or uneven machine.
        robot.send("R");
        QTest::qWait(50);
        // Takes the replies off as they come, so that request() at the end finds just its own.
        robot.readAvailable(0ms);
    }
    EXPECT_EQ(core.robot.state(), State::Polling);
    EXPECT_GE(core.robot.requestRate(), 10);
    EXPECT_LE(core.robot.requestRate(), 30);
    EXPECT_TRUE(core.robot.stateText().startsWith(QStringLiteral("COM1: "))) << core.robot.stateText().toStdString();
    EXPECT_TRUE(core.robot.stateText().endsWith(QStringLiteral("/s"))) << core.robot.stateText().toStdString();

    // Switched off, the adapter still plugged: the port stays open.
    ASSERT_TRUE(waitForState(State::Silent, 3000));
    EXPECT_EQ(core.robot.stateText(), QStringLiteral("COM1: robot milczy"));
    EXPECT_TRUE(core.robot.CommPortDriver1.Connected());

    editor.ScrollBar3.setPosition(8);
    // The slider went from 7 to 8 during the silence; 8 shows the reply is made from the present
    // position, not from the last one sent.
    EXPECT_EQ(request(robot).positions[0], 8);
    EXPECT_EQ(core.robot.state(), State::Polling);
}

// With a robot profile in use, a robot found again stands where it got its
// last frame: it is led from there to the sliders' pose by a ramp of the
// largest change per tick, and the next start knows where it stood.
TEST_F(RobotComesAndGoes, WithAProfileARobotFoundAgainIsLedFromWhereItStood)
{
    RobotProfile profile;
    profile.robotName = QStringLiteral("kelMAR");
    core.useProfile(profile, {});
    const int change = core.composer.endStops().maxChange;
    editor.ScrollBar3.setPosition(500);
    RobotSimulator& first = plugIn();
    EXPECT_EQ(request(first).positions[0], 500);
    first.hangUp();
    ASSERT_TRUE(waitForState(State::Unplugged));

    editor.ScrollBar3.setPosition(0); // far from where the robot stands
    RobotSimulator& second = plugIn();
    std::vector<int> replies;
    for (int i = 0; i < 100 && (replies.empty() || replies.back() != 0); ++i)
        replies.push_back(request(second).positions[0]);
    ASSERT_GE(replies.size(), 2u);
    EXPECT_GT(replies.front(), 0) << "no jump to the sliders' pose";
    EXPECT_LT(replies.front(), 500);
    for (std::size_t i = 0; i < replies.size(); ++i) {
        EXPECT_TRUE(replies[i] == 0 || (500 - replies[i]) % change == 0) << replies[i] << " is no step of the ramp";
        if (i > 0) {
            EXPECT_LE(replies[i], replies[i - 1]);
        }
    }
    EXPECT_EQ(replies.back(), 0);
    EXPECT_EQ(editor.text(EditorText::Status), Rehearsal::RampText.arg(change));

    // While it is answered, where it stands reaches the disk soon after it
    // changes (a program killed loses little of it).
    editor.ScrollBar3.setPosition(33);
    request(second);
    EXPECT_TRUE(QTest::qWaitFor(
        [this] {
            return LastRobotPoses(core.lastPoses.file().section(QLatin1Char('/'), 0, -2))
                       .pose(QStringLiteral("port:") + com1.path())
                == ServoPositions { 33, 0, 0, 0, 0, 0, 0, 0 };
        },
        10000));

    // Where it stood when the program ended is found at the next start.
    editor.ScrollBar3.setPosition(77);
    request(second);
    core.FormClose();
    ASSERT_TRUE(core.lastPoses.waitForWrites(5000));
    const ProgramCore next;
    EXPECT_EQ(next.lastPoses.pose(QStringLiteral("port:") + com1.path()), (ServoPositions { 77, 0, 0, 0, 0, 0, 0, 0 }));
}

// With a robot profile in use, a robot whose pose is not known yet (none
// kept for it, no frame built) is told of until its first pose goes; with
// the default profile the status bar says what it always did.
TEST_F(RobotComesAndGoes, WithAProfileAnUnknownPoseIsToldUntilTheFirstPose)
{
    RobotProfile profile;
    profile.robotName = QStringLiteral("kelMAR");
    core.useProfile(profile, {});
    RobotSimulator& robot = plugIn();
    EXPECT_EQ(editor.text(EditorText::Status), ProgramCore::PoseUnknownText.arg(RobotLink::FoundOnCom1));
    editor.ScrollBar3.setPosition(5);
    EXPECT_EQ(editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    EXPECT_EQ(request(robot).positions[0], 5);
}

// "Rozłącz" with a parking pose chosen: the robot is led there by a ramp,
// gets it, and only then is its port let go; what the sliders do meanwhile
// waits. Without one the port goes at once.
TEST_F(RobotComesAndGoes, RozlaczLeadsTheRobotToTheParkingPoseFirst)
{
    const auto forget = qScopeGuard([] { Config::instance().reset(Config::ParkingPose); });
    RobotProfile profile;
    profile.poses.append({ QStringLiteral("spoczynek"), { 100, 200, 0, 0, 0, 0, 0, 0 } });
    core.useProfile(profile, {});
    editor.ScrollBar3.setPosition(500);
    RobotSimulator& robot = plugIn();
    EXPECT_EQ(request(robot).positions[0], 500);
    EXPECT_FALSE(core.parkingPose());
    Config::instance().set(Config::ParkingPose, QStringLiteral("spoczynek"));
    ASSERT_EQ(core.parkingPose(), (ServoPositions { 100, 200, 0, 0, 0, 0, 0, 0 }));

    core.disconnectRobot();
    EXPECT_TRUE(core.parking());
    editor.ScrollBar3.setPosition(511); // waits
    std::vector<ReplyCheck> replies;
    while (replies.size() < 100 && core.robot.CommPortDriver1.Connected()) {
        robot.send("R");
        for (const ReplyCheck& reply : CheckReply(collectWhileRunning(robot, 21, 500))) {
            if (reply.wellFormed) // not what a hang-up cut short
                replies.push_back(reply);
        }
    }
    EXPECT_TRUE(robot.waitForHangUp(5s));
    EXPECT_EQ(core.robot.state(), State::NoPort);
    EXPECT_FALSE(core.parking());
    ASSERT_GE(replies.size(), 2u);
    const int change = core.composer.endStops().maxChange;
    int previousA = 500;
    for (const ReplyCheck& reply : replies) {
        EXPECT_LE(reply.positions[0], previousA);
        EXPECT_TRUE(reply.positions[0] == 100 || (500 - reply.positions[0]) % change == 0) << reply.positions[0];
        previousA = reply.positions[0];
    }
    EXPECT_EQ(replies.back().positions[0], 100) << "the parking pose reached before the port went";
    EXPECT_EQ(replies.back().positions[1], 200);

    // Found again, it stays parked until a pose of the sliders comes; with
    // no parking pose "Rozłącz" lets go at once.
    Config::instance().reset(Config::ParkingPose);
    std::atomic<bool> greeted { false };
    std::thread greeter([&] { greeted = robot.announce(5s); });
    core.robot.DetectRobot();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
    greeter.join();
    ASSERT_TRUE(greeted);
    EXPECT_EQ(request(robot).positions[0], 100);
    editor.ScrollBar3.setPosition(510);
    EXPECT_EQ(request(robot).positions[0], 510);
    core.disconnectRobot();
    EXPECT_FALSE(core.parking());
    EXPECT_EQ(core.robot.state(), State::NoPort);
}

// The program's end parks the robot as "Rozłącz" does, its requests
// answered meanwhile, before the port goes.
TEST_F(RobotComesAndGoes, TheEndParksTheRobotBeforeThePortGoes)
{
    const auto forget = qScopeGuard([] { Config::instance().reset(Config::ParkingPose); });
    RobotProfile profile;
    profile.poses.append({ QStringLiteral("spoczynek"), { 100, 200, 0, 0, 0, 0, 0, 0 } });
    core.useProfile(profile, {});
    Config::instance().set(Config::ParkingPose, QStringLiteral("spoczynek"));
    editor.ScrollBar3.setPosition(300);
    RobotSimulator& robot = plugIn();
    EXPECT_EQ(request(robot).positions[0], 300);

    // The robot polls on its own while the window's thread ends the program.
    std::atomic<bool> stop { false };
    QByteArray received;
    std::thread poller([&] {
        while (!stop) {
            robot.send("R");
            received += robot.readAvailable(20ms);
        }
    });
    core.FormClose();
    stop = true;
    poller.join();
    EXPECT_TRUE(robot.waitForHangUp(5s));
    QList<ReplyCheck> replies = CheckReply(received);
    replies.removeIf([](const ReplyCheck& reply) { return !reply.wellFormed; });
    ASSERT_FALSE(replies.isEmpty());
    EXPECT_EQ(replies.last().positions[0], 100);
    EXPECT_EQ(replies.last().positions[1], 200);
}

TEST_F(RobotComesAndGoes, RozlaczLetsThePortGoAndSzukajRobotaFindsItAgain)
{
    RobotSimulator& robot = plugIn();
    core.robot.disconnectPort();
    EXPECT_EQ(core.robot.state(), State::NoPort);
    EXPECT_FALSE(QFileInfo::exists(lockOf(robot)));
    EXPECT_TRUE(robot.waitForHangUp(5s));
    // Let go means let go: nothing reopens it on its own.
    QTest::qWait(300);
    // The 300 ms wait above ran the event loop, so a retry timer due in that time would have fired
    // and attached the program.
    EXPECT_FALSE(robot.programAttached());

    std::atomic<bool> greeted { false };
    // announce() waits in a thread of its own because this one must run the event loop for
    // detection. It starts before DetectRobot() so that the greeting is ready when the port opens.
    std::thread greeter([&] { greeted = robot.announce(5s); });
    core.robot.DetectRobot();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
    // Joined before greeted is read, so the thread has stored its result by then.
    greeter.join();
    EXPECT_TRUE(greeted);
    EXPECT_EQ(editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    EXPECT_TRUE(core.robot.CommPortDriver1.Connected());
}

// How another program holding COM1 lets go of it.
struct Release {
    const char* name;
    bool holderEnds; // else it removes its lock
    bool otherTerminals; // meanwhile, other terminals come and go
};

// Not built on RobotComesAndGoes: that one has already called FormCreate() in its constructor,
// while here the lock must be in place before the program starts.
class HeldPort : public ::testing::TestWithParam<Release> { };

TEST_P(HeldPort, IsTakenWhenTheOtherProgramLetsGo)
{
    PortEnvironment ports;
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    RobotSimulator robot;
    ports.point(1, robot.devicePath());
    QProcess other;
    other.start(QStringLiteral("sleep"), { QStringLiteral("60") });
    ASSERT_TRUE(other.waitForStarted());
    const QString lock = lockOf(robot);
    {
        QFile file(lock);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(other.processId()).rightJustified(10, ' ') + "\n");
    }
    const auto cleanUp = qScopeGuard([&] {
        other.kill();
        other.waitForFinished();
        QFile::remove(lock);
    });

    ProgramCore core;
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::NotFound);
    EXPECT_TRUE(core.robot.DetectionReport().contains(
        QStringLiteral("zajęty przez inny program (PID %1)").arg(other.processId())))
        << core.robot.DetectionReport().toStdString();
    QTest::qWait(100);
    EXPECT_FALSE(robot.programAttached());

    std::optional<OtherTerminals> busy;
    if (GetParam().otherTerminals) {
        busy.emplace();
        QTest::qWait(200);
    }
    if (GetParam().holderEnds) {
        // Ended without removing its lock, which is stale now.
        other.kill();
        other.waitForFinished();
    } else {
        QFile::remove(lock);
    }
    EXPECT_TRUE(greetWhenOpened(robot, 1500)) << "not retried when the other program let go";
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.robot.CommPortDriver1.Connected(); }, 5000));
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::FoundOnCom1);
    QFile ours(lock);
    ASSERT_TRUE(ours.open(QIODevice::ReadOnly));
    EXPECT_EQ(ours.readAll().trimmed().toLongLong(), QCoreApplication::applicationPid());
}

INSTANTIATE_TEST_SUITE_P(Release, HeldPort,
    ::testing::Values(Release { "lock_removed", false, false }, Release { "holder_ends", true, false },
        Release { "lock_removed_among_other_terminals", false, true },
        Release { "holder_ends_among_other_terminals", true, true }),
    [](const ::testing::TestParamInfo<Release>& info) { return std::string(info.param.name); });

// The user's choice of port: looked at, listened to while silent, remembered.
TEST(ChosenPort, IsListenedToUntilTheRobotGreetsAndTriedAtTheNextStart)
{
    // COM1 and COM2 lead nowhere, so whatever is found in this test was found through the chosen
    // port.
    PortEnvironment ports;
    ports.point(1, QStringLiteral("/nonexistent/kinetar-com1"));
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    LinkedPort chosen;
    RobotSimulator robot;
    ASSERT_TRUE(chosen.plug(robot));
    // The choice is kept in QSettings, beyond the life of core. Cleared on every way out, or later
    // tests would start with this port remembered.
    const auto forget = qScopeGuard([] { QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).clear(); });
    {
        ProgramCore core;
        core.FormCreate();
        core.robot.choosePort(chosen.path());
        // Switched off: after detection's 200 ms the port stays open.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
        EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::NotFound + QStringLiteral(" na ") + chosen.path());
        EXPECT_EQ(core.robot.state(), State::Silent);
        // portInUse() gives the device the link leads to, while the status texts name the path the
        // user chose.
        EXPECT_EQ(core.robot.portInUse(), QFileInfo(robot.devicePath()).canonicalFilePath());
        EXPECT_TRUE(QFileInfo::exists(lockOf(robot)));
        // Well past the 200 ms of detection, so the "A" below meets a port that is being listened
        // to, not a detection still under way.
        QTest::qWait(500);
        // Switched on: its first "A" is enough.
        robot.send("A");
        ASSERT_TRUE(QTest::qWaitFor([&] { return core.robot.CommPortDriver1.Connected(); }, 1000));
        EXPECT_EQ(core.editor.text(EditorText::Status), QStringLiteral("Znaleziono kelMAR na ") + chosen.path());
        core.FormClose();
        // Checked before core is destroyed: FormClose() itself must give up the lock, which also
        // leaves the port free for the second core.
        EXPECT_FALSE(QFileInfo::exists(lockOf(robot)));
    }
    // The next start: COM1, COM2, then the chosen port.
    ProgramCore core;
    std::thread greeter([&] { robot.announce(5s); });
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    greeter.join();
    EXPECT_EQ(core.editor.text(EditorText::Status), QStringLiteral("Znaleziono kelMAR na ") + chosen.path());
    const QStringList report = core.robot.DetectionReport().split(QLatin1Char('\n'));
    // ASSERT, since the lines are indexed below. The report has one line for each port tried, in
    // the order they were tried; the remembered one is labelled "robot".
    ASSERT_EQ(report.size(), 3) << core.robot.DetectionReport().toStdString();
    EXPECT_TRUE(report[0].startsWith(QStringLiteral("COM1 ")));
    EXPECT_TRUE(report[1].startsWith(QStringLiteral("COM2 ")));
    EXPECT_EQ(report[2], QStringLiteral("robot (%1): robot odpowiedział „A”").arg(chosen.path()));
}

// The console is never opened, whatever the user names.
TEST(ConsolePort, IsNeverOpened)
{
    PortEnvironment ports;
    // A machine may or may not have this device, so the expected report below depends on whether
    // it exists: refused as the console, or missing. The status is NotFound either way.
    ports.point(1, QStringLiteral("/dev/ttyS0"));
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    ProgramCore core;
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::NotFound);
    EXPECT_TRUE(core.robot.DetectionReport().startsWith(QStringLiteral("COM1 (/dev/ttyS0): ")
        + (QFileInfo::exists(QStringLiteral("/dev/ttyS0")) ? QStringLiteral("port konsoli systemu, nie jest otwierany")
                                                           : QStringLiteral("brak urządzenia"))))
        << core.robot.DetectionReport().toStdString();
}

// Pseudo-terminals made until one gets this number, the lowest free one,
// unless another process took it meanwhile; false then.
bool takeNumber(const QString& number, std::vector<std::unique_ptr<RobotSimulator>>& made)
{
    for (int tries = 0; tries < 8; ++tries) {
        made.push_back(std::make_unique<RobotSimulator>());
        if (made.back()->devicePath() == number)
            return true;
    }
    return false;
}

// COM1 named by a pseudo-terminal's own name: once the robot's terminal has
// gone, the system gives its number to whichever terminal opens next (a
// shell's before it has made it its own, another program's, a test's), and
// that one is never opened by the name. COM2's robot, plugged in afterwards,
// shows that the link looked at its ports again meanwhile.
TEST(PseudoTerminalName, TerminalGivenTheRobotsNumberAfterItWentIsNotOpened)
{
    PortEnvironment ports;
    LinkedPort com2;
    auto robot = std::make_unique<RobotSimulator>();
    const QString number = robot->devicePath();
    ports.point(1, number);
    ports.point(2, com2.path());
    ProgramCore core;
    std::thread greeter([&] { robot->announce(5s); });
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    greeter.join();
    ASSERT_TRUE(core.robot.CommPortDriver1.Connected());

    robot->hangUp();
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.robot.state() == State::Unplugged; }, 5000));
    robot.reset();
    std::vector<std::unique_ptr<RobotSimulator>> others;
    if (!takeNumber(number, others))
        GTEST_SKIP() << "another process holds " << number.toStdString() << " now";
    const RobotSimulator& stranger = *others.back();
    ASSERT_GE(stranger.opensSeen(), 0) << "opens cannot be seen here";

    RobotSimulator witness;
    ASSERT_TRUE(com2.plug(witness));
    ASSERT_TRUE(greetWhenOpened(witness));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.robot.CommPortDriver1.Connected(); }, 5000))
        << core.robot.DetectionReport().toStdString();
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::FoundOnCom2);
    EXPECT_EQ(stranger.opensSeen(), 0) << "the terminal that got the robot's number was opened";
    EXPECT_TRUE(core.robot.DetectionReport().contains(QStringLiteral("pseudoterminal zamknięty")))
        << core.robot.DetectionReport().toStdString();

    // Searching again is the user's say: the name is looked at once more.
    core.robot.DetectRobot();
    ASSERT_TRUE(QTest::qWaitFor([&] { return stranger.opensSeen() > 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    core.FormClose();
}

// COM1's pseudo-terminal held by another program, then gone and its number
// given to another terminal before the link could look: the name leads to
// another terminal than the one it named, which is not opened.
TEST(PseudoTerminalName, TerminalThatGotTheNumberUnseenIsNotOpened)
{
    PortEnvironment ports;
    auto held = std::make_unique<RobotSimulator>();
    const QString number = held->devicePath();
    ports.point(1, number);
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    PortLock otherProgram;
    ASSERT_TRUE(otherProgram.acquire(number));
    ProgramCore core;
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    ASSERT_TRUE(core.robot.DetectionReport().contains(QStringLiteral("zajęty przez inny program")))
        << core.robot.DetectionReport().toStdString();

    // Closed and its number taken again while the event loop does not run.
    held.reset();
    std::vector<std::unique_ptr<RobotSimulator>> others;
    if (!takeNumber(number, others))
        GTEST_SKIP() << "another process holds " << number.toStdString() << " now";
    const RobotSimulator& stranger = *others.back();
    ASSERT_GE(stranger.opensSeen(), 0) << "opens cannot be seen here";
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return core.robot.DetectionReport().contains(QStringLiteral("pseudoterminal zamknięty")); }, 5000))
        << core.robot.DetectionReport().toStdString();
    EXPECT_EQ(stranger.opensSeen(), 0) << "the terminal that got the held one's number was opened";
    core.FormClose();
}

// A link left leading to the robot's pseudo-terminal after that has gone (its
// simulator killed): the terminal that gets the number next is not opened
// through it; the link made again is followed at once.
TEST_F(RobotComesAndGoes, LinkLeftToAGoneTerminalsNumberIsNotFollowedToTheNextOne)
{
    auto first = std::make_unique<RobotSimulator>();
    ASSERT_TRUE(com1.plug(*first));
    ASSERT_TRUE(greetWhenOpened(*first));
    ASSERT_TRUE(QTest::qWaitFor([this] { return core.robot.CommPortDriver1.Connected(); }, 5000));
    const QString number = first->devicePath();
    first.reset();
    ASSERT_TRUE(waitForState(State::Unplugged));
    std::vector<std::unique_ptr<RobotSimulator>> others;
    if (!takeNumber(number, others))
        GTEST_SKIP() << "another process holds " << number.toStdString() << " now";
    RobotSimulator& stranger = *others.back();
    ASSERT_GE(stranger.opensSeen(), 0) << "opens cannot be seen here";
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return core.robot.DetectionReport().contains(QStringLiteral("dowiązanie prowadzi do innego")); },
        5000))
        << core.robot.DetectionReport().toStdString();
    EXPECT_EQ(stranger.opensSeen(), 0) << "the terminal that got the robot's number was opened through the link";

    ASSERT_TRUE(com1.plug(stranger));
    ASSERT_TRUE(greetWhenOpened(stranger));
    EXPECT_TRUE(QTest::qWaitFor([this] { return core.robot.CommPortDriver1.Connected(); }, 5000))
        << core.robot.DetectionReport().toStdString();
}

// What the next start knows of the ports chosen: the last five, newest
// first, but never a pseudo-terminal's own name, which the system gives to
// whichever terminal opens next.
TEST(RememberedPorts, KeepTheLastFiveButNoPseudoTerminalsOwnName)
{
    QSettings stored(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"));
    const auto forget = qScopeGuard([&stored] { stored.clear(); });
    // Left by an older version: a terminal's number, remembered.
    stored.setValue(QStringLiteral("robot/port"), QStringLiteral("/dev/pts/5"));
    stored.setValue(QStringLiteral("robot/recentPorts"), QStringList { "/dev/pts/5", "/dev/serial/by-id/usb-old" });
    stored.sync();
    {
        const RememberedPorts remembered = Config::instance().rememberedPorts();
        EXPECT_EQ(remembered.last(), QString());
        EXPECT_EQ(remembered.recent(), QStringList { "/dev/serial/by-id/usb-old" });
    }

    RobotSimulator robot;
    LinkedPort linked;
    ASSERT_TRUE(linked.plug(robot));
    {
        RememberedPorts remembered = Config::instance().rememberedPorts();
        for (int i = 1; i <= 5; ++i)
            remembered.remember(
                QStringLiteral("/dev/serial/by-id/usb-adapter-%1").arg(i), QStringLiteral("A%1").arg(i));
        remembered.remember(linked.path(), QString());
        remembered.remember(QStringLiteral("/dev/serial/by-id/usb-adapter-1"), QStringLiteral("A1"));
        remembered.remember(robot.devicePath(), QString());
        // This run lists it like any other.
        EXPECT_EQ(remembered.recent().value(0), robot.devicePath());
        EXPECT_EQ(remembered.recent().size(), RememberedPorts::MaxRecent);
    }
    const RememberedPorts nextStart = Config::instance().rememberedPorts();
    EXPECT_EQ(nextStart.last(), QString()) << "a terminal's number would be opened at the next start";
    EXPECT_EQ(nextStart.recent(),
        (QStringList { "/dev/serial/by-id/usb-adapter-1", linked.path(), "/dev/serial/by-id/usb-adapter-5",
            "/dev/serial/by-id/usb-adapter-4" }));
    stored.sync();
    EXPECT_FALSE(stored.contains(QStringLiteral("robot/port")));

    // An adapter chosen last is tried at the next start, found by its serial number too.
    {
        RememberedPorts remembered = Config::instance().rememberedPorts();
        remembered.remember(QStringLiteral("/dev/serial/by-id/usb-adapter-4"), QStringLiteral("A4"));
    }
    const RememberedPorts afterThat = Config::instance().rememberedPorts();
    EXPECT_EQ(afterThat.last(), QStringLiteral("/dev/serial/by-id/usb-adapter-4"));
    EXPECT_EQ(afterThat.lastSerialNumber(), QStringLiteral("A4"));
}

// A port refused when chosen (no terminal, here) is not remembered, and the
// link goes back to the robot it had.
TEST(ChosenPort, RefusedIsToldAndTheLinkGoesBackToItsRobot)
{
    PortEnvironment ports;
    RobotSimulator robot;
    ports.point(1, robot.devicePath());
    ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
    const auto forget = qScopeGuard([] { QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).clear(); });
    ProgramCore core;
    std::thread greeter([&] { robot.announce(5s); });
    core.FormCreate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !core.robot.detecting(); }, 5000));
    greeter.join();
    ASSERT_TRUE(core.robot.CommPortDriver1.Connected());

    QSignalSpy refused(&core.robot, &RobotLink::choiceRefused);
    QSignalSpy accepted(&core.robot, &RobotLink::choiceAccepted);
    core.robot.choosePort(QStringLiteral("/dev/zero"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !refused.isEmpty(); }, 5000));
    EXPECT_EQ(refused.first().value(0).toString(), QStringLiteral("/dev/zero"));
    EXPECT_EQ(refused.first().value(1).toString(), QStringLiteral("to nie jest port szeregowy"));
    EXPECT_TRUE(accepted.isEmpty());
    EXPECT_EQ(core.robot.chosenPort(), QString());
    EXPECT_TRUE(core.robot.recentPorts().isEmpty());

    ASSERT_TRUE(greetWhenOpened(robot));
    ASSERT_TRUE(QTest::qWaitFor([&] { return core.robot.CommPortDriver1.Connected(); }, 5000))
        << core.robot.DetectionReport().toStdString();
    EXPECT_EQ(core.editor.text(EditorText::Status), RobotLink::FoundOnCom1);
}

} // namespace
