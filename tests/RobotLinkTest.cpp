// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCheck.h"
#include "editor/ProgramCore.h"
#include "link/PortLock.h"
#include "support/PlantedFifo.h"
#include "support/RobotOnPort.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// These are compared with the status bar word for word; DetectionTest picks one of the three by
// the robot's port number.
const QString FoundOnCom1 = QStringLiteral("Znaleziono kelMAR na com1");
const QString FoundOnCom2 = QStringLiteral("Znaleziono kelMAR na com2");
const QString NotFound = QStringLiteral("Nie znaleziono kelMARA");

// What the main window's creation does, without the window, and the event
// loop while detection looks at the ports.
void startUp(ProgramCore& core)
{
    core.FormCreate();
    // Detection goes on in the event loop after FormCreate() returns, so the loop is run here
    // until it ends, for at most 5 seconds.
    EXPECT_TRUE(QTest::qWaitFor([&core] { return !core.robot.detecting(); }, 5000));
}

// The control characters of software flow control: Xoff from the robot holds the program's output
// back, Xon lets it go on.
constexpr char Xon = 17;
constexpr char Xoff = 19;

// One arrangement of devices on the two ports and what detection must make of it. A greeting
// counts only with the kind Greets; the other rows give 0.
struct DetectionCase {
    const char* name;
    DetectedDevice::Kind com1;
    char greeting1;
    DetectedDevice::Kind com2;
    char greeting2;
    int robotPort; // 0: none
    const char* com1Found; // what the detection report says of each port; null: not tried
    const char* com2Found;
};

// Kept as UTF-8 bytes; reportLine() turns them into a QString.
const char* const RobotAnswered = "robot odpowiedział „A”";
const char* const NoDevice = "brak urządzenia";
const char* const Silent = "brak „A” w ciągu 200 ms";

// The expected codes follow from the greetings: 'B' is 0x42 and 'a' is 0x61. In the first row both
// ports would answer, so the null for COM2 requires that the search ends at COM1.
const DetectionCase detectionCases[] = {
    { "robot_on_com1", DetectedDevice::Greets, 'A', DetectedDevice::Greets, 'A', 1, RobotAnswered, nullptr },
    { "b_on_com1_robot_on_com2", DetectedDevice::Greets, 'B', DetectedDevice::Greets, 'A', 2,
        "odpowiedź 0x42 zamiast „A”", RobotAnswered },
    { "silent_com1_robot_on_com2", DetectedDevice::Silent, 0, DetectedDevice::Greets, 'A', 2, Silent, RobotAnswered },
    { "missing_com1_robot_on_com2", DetectedDevice::Missing, 0, DetectedDevice::Greets, 'A', 2, NoDevice,
        RobotAnswered },
    { "no_ports", DetectedDevice::Missing, 0, DetectedDevice::Missing, 0, 0, NoDevice, NoDevice },
    { "two_silent_ports", DetectedDevice::Silent, 0, DetectedDevice::Silent, 0, 0, Silent, Silent },
    { "lowercase_a_is_no_robot", DetectedDevice::Missing, 0, DetectedDevice::Greets, 'a', 0, NoDevice,
        "odpowiedź 0x61 zamiast „A”" },
};

// The report's line for a port: which port, its device, what was found.
QString reportLine(int portNumber, const char* found)
{
    // The device path comes from the environment, so this works only while the test's port
    // settings are in place. Path and finding go in through a single arg() call, so a percent sign
    // in one is not taken for a place marker.
    return QStringLiteral("COM%1 (%2): %3")
        .arg(portNumber)
        .arg(qEnvironmentVariable(("KINETAR_COM" + QByteArray::number(portNumber)).constData()),
            QString::fromUtf8(found));
}

// GoogleTest finds this by the argument's type, so it must stay in the same namespace as the
// struct. Without it a failure would print the raw bytes.
void PrintTo(const DetectionCase& c, std::ostream* out)
{
    *out << c.name;
}

class DetectionTest : public ::testing::TestWithParam<DetectionCase> { };

// Sets up both ports, runs the start-up, then compares the status, the report and the open port,
// and finally looks from the devices' side at what reached them.
TEST_P(DetectionTest, FindsTheRobotByItsA)
{
    const DetectionCase& c = GetParam();
    PortEnvironment ports;
    // The devices must be in place before startUp(), which looks for them. Being declared before
    // the core, they also outlive it.
    DetectedDevice com1(ports, 1, c.com1, c.greeting1);
    DetectedDevice com2(ports, 2, c.com2, c.greeting2);

    // With a frame already built, anything sent during detection would show.
    ProgramCore core;
    EncodeFrame(core.frame, { 1, 2, 3, 4, 5, 6, 7, 8 }, 0);
    startUp(core);
    com1.finish();
    const bool com2Greeted = com2.finish();

    // Indexed by robotPort, where 0 stands for no robot.
    const QString expected[] = { NotFound, FoundOnCom1, FoundOnCom2 };
    EXPECT_EQ(core.editor.text(EditorText::Status), expected[c.robotPort]);
    QStringList report;
    // Builds the expected report in port order, leaving out a port that must not have been tried.
    for (const auto& [port, found] : { std::pair { 1, c.com1Found }, std::pair { 2, c.com2Found } }) {
        if (found)
            report.append(reportLine(port, found));
    }
    EXPECT_EQ(core.robot.DetectionReport(), report.join(QLatin1Char('\n')));
    EXPECT_EQ(core.robot.CommPortDriver1.Connected(), c.robotPort != 0);
    if (c.robotPort != 0) {
        EXPECT_EQ(core.robot.CommPortDriver1.ComPort(), c.robotPort);
    }
    if (c.robotPort == 1) {
        EXPECT_FALSE(com2Greeted) << "COM2 is not tried once the robot is on COM1";
    }

    // Devices without the robot are let go; nothing was sent to any device.
    const DetectedDevice* devices[] = { &com1, &com2 };
    for (int port = 1; port <= 2; ++port) {
        // A missing device has no simulator, so there is nothing to ask.
        RobotSimulator* robot = devices[port - 1]->robot.get();
        if (!robot)
            continue;
        // This includes COM2 in the first row, which was never opened.
        if (port != c.robotPort) {
            EXPECT_TRUE(robot->waitForHangUp(5s)) << "COM" << port;
        }
        // The frame encoded above is ready to go, so an empty result means that detection itself
        // sent nothing.
        EXPECT_TRUE(robot->receive(100ms).isEmpty()) << "COM" << port;
    }
    // FormCreate goes on after detection.
    EXPECT_EQ(core.editor.ScrollBar1.Max(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ports, DetectionTest, ::testing::ValuesIn(detectionCases),
    [](const ::testing::TestParamInfo<DetectionCase>& info) { return std::string(info.param.name); });

// What another program (or another user) left at the robot's lock name.
struct LockElsewhere {
    // name also becomes part of the test's name, so it may hold only letters, digits and
    // underscores.
    const char* name;
    QByteArray content; // for a file
    bool fifo;
    QString found; // what the detection report says of the port
};

// The parent process is surely another one and still running, so its PID makes a believable owner.
// It is written ten characters wide with a newline: 4321 becomes six spaces, the four digits and
// the line end. Only this row expects a PID in the report.
const LockElsewhere locksElsewhere[] = {
    { "running_program", QByteArray::number(::getppid()).rightJustified(10, ' ') + "\n", false,
        QStringLiteral("zajęty przez inny program (PID %1)").arg(::getppid()) },
    { "garbage", "not a process id\n", false, QStringLiteral("zajęty przez inny program") },
    { "fifo", QByteArray(), true, QStringLiteral("zajęty przez inny program") },
};

void PrintTo(const LockElsewhere& lock, std::ostream* out)
{
    *out << lock.name;
}

class HeldElsewhere : public ::testing::TestWithParam<LockElsewhere> { };

// A robot that would answer stands behind COM2, so the lock alone can be the reason that it is not
// found.
TEST_P(HeldElsewhere, RobotBehindThePortIsNotFoundAndTheLockStays)
{
    const LockElsewhere& held = GetParam();
    PortEnvironment ports;
    // COM1 gets a path with no device, so its report line is known and no real port of the machine
    // is touched.
    ports.point(1, QStringLiteral("/nonexistent/kinetar-com1"));
    DetectedDevice com2(ports, 2, DetectedDevice::Greets, 'A');
    // The lock is named after the real device, so symbolic links are resolved first. A lock under
    // any other name would not stand for this port.
    const QString lockPath = PortLock().lockFilePath(QFileInfo(com2.robot->devicePath()).canonicalFilePath());
    std::optional<PlantedFifo> fifo;
    if (held.fifo) {
        fifo.emplace(lockPath);
        ASSERT_TRUE(fifo->created());
    } else {
        // The file is closed at the end of this block, so its content is on disk before the
        // program starts.
        QFile lock(lockPath);
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(held.content);
    }
    // Runs on every way out of the test, including a failed ASSERT, so no lock file stays behind
    // for later tests.
    const auto removeLock = qScopeGuard([&] {
        if (!held.fifo)
            QFile::remove(lockPath);
    });

    // Created only after the lock is planted, since start-up is when the port is tried.
    ProgramCore core;
    startUp(core);
    EXPECT_FALSE(com2.finish()) << "the port was opened although held elsewhere";
    EXPECT_EQ(core.editor.text(EditorText::Status), NotFound);
    EXPECT_FALSE(core.robot.CommPortDriver1.Connected());
    EXPECT_EQ(core.robot.DetectionReport(),
        reportLine(1, NoDevice) + QStringLiteral("\nCOM2 (%1): %2").arg(com2.robot->devicePath(), held.found));
    if (fifo) {
        // Opening a FIFO for reading normally blocks until a writer comes, so a plain read of the
        // lock could stop the start-up for good.
        EXPECT_FALSE(fifo->readerWasStuck()) << "start-up waited on the FIFO";
    }
    QFile lock(lockPath);
    EXPECT_TRUE(QFileInfo::exists(lockPath));
    // The FIFO is not read back, as opening it here could block the test in the same way; for it,
    // existence is enough.
    if (!held.fifo && lock.open(QIODevice::ReadOnly)) {
        EXPECT_EQ(lock.readAll(), held.content);
    }
}

INSTANTIATE_TEST_SUITE_P(Locks, HeldElsewhere, ::testing::ValuesIn(locksElsewhere),
    [](const ::testing::TestParamInfo<LockElsewhere>& info) { return std::string(info.param.name); });

// The robot asking on a thread of its own, as a busy robot does, whatever
// the program's threads are doing: a request, its reply (waited for up to
// 3 s), a pause of up to pauseMs, and so on until stopped. Each reply is kept
// with whether the window's thread was held up when its request went out and
// when the reply was in.
class AskingRobot {
public:
    struct Reply {
        QByteArray bytes;
        bool askedWhileHeld;
        bool answeredWhileHeld;
    };

    AskingRobot(RobotSimulator& robot, const std::atomic<bool>& held, int pauseMs)
        : m_thread([this, &robot, &held, pauseMs] {
            unsigned pause = 1;
            while (!m_stop) {
                const bool askedWhileHeld = held;
                robot.send("R");
                QByteArray bytes;
                QElapsedTimer clock;
                clock.start();
                while (bytes.size() < FrameLength && clock.elapsed() < 3000)
                    bytes += robot.readAvailable(100ms);
                const std::lock_guard<std::mutex> hold(m_lock);
                m_replies.push_back({ bytes, askedWhileHeld, held });
                pause = pause * 1103515245u + 12345u;
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs > 0 ? (pause >> 16) % (pauseMs + 1) : 0));
            }
        })
    {
    }
    ~AskingRobot() { stop(); }

    std::vector<Reply> stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        const std::lock_guard<std::mutex> hold(m_lock);
        return m_replies;
    }

private:
    std::mutex m_lock;
    std::vector<Reply> m_replies;
    std::atomic<bool> m_stop { false };
    std::thread m_thread; // last: it starts once everything above is ready
};

// The robot found on COM2 at start-up.
class RobotLinkTest : public ::testing::Test {
protected:
    RobotLinkTest()
        : com2(ports, 2, DetectedDevice::Greets, 'A')
    {
        ports.point(1, QStringLiteral("/nonexistent/kinetar-com1"));
        startUp(core);
        EXPECT_TRUE(com2.finish());
        EXPECT_EQ(editor.text(EditorText::Status), FoundOnCom2);
    }

    RobotSimulator& robot() { return *com2.robot; }

    // Sends request bytes and returns the pose of the one reply they get.
    ReplyCheck request(const QByteArray& requestBytes = "R")
    {
        robot().send(requestBytes);
        // The program answers from this thread's event loop, so the loop must run while the robot
        // collects. Merely waiting for the bytes would keep the reply from being sent.
        const QList<ReplyCheck> replies = CheckReply(collectWhileRunning(robot(), 21));
        EXPECT_EQ(replies.size(), 1);
        EXPECT_TRUE(replies.first().wellFormed) << DescribeReply(replies.first()).toStdString();
        return replies.first();
    }

    PortEnvironment ports;
    DetectedDevice com2;
    ProgramCore core;
    SequenceEditor& editor = core.editor;
    CommPortThread& port = core.robot.CommPortDriver1;
};

TEST_F(RobotLinkTest, NothingIsSentWhileThereIsNoFrame)
{
    ASSERT_TRUE(core.frame.OutFrame.isEmpty());
    robot().send("R");
    // Waits for even a single byte.
    EXPECT_TRUE(collectWhileRunning(robot(), 1, 400).isEmpty());

    // Moving a slider builds the first frame. request() expects exactly one reply, so the
    // unanswered request above must not bring a second one.
    editor.ScrollBar3.setPosition(1);
    EXPECT_EQ(request().positions[0], 1);
}

TEST_F(RobotLinkTest, ThreeRequestBytesWithinOnePollGetOneFrame)
{
    // ScrollBar3 is position 0, so ScrollBar5 is position 2 and ScrollBar10 is position 7.
    editor.ScrollBar5.setPosition(511);
    // One write: the three bytes arrive together, well within one poll period.
    const ReplyCheck reply = request("RRR");
    EXPECT_EQ(reply.bytes, core.frame.OutFrame);
    EXPECT_EQ(reply.positions[2], 511);
}

TEST_F(RobotLinkTest, EachReplyCarriesTheSlidersAsTheyStand)
{
    editor.ScrollBar10.setPosition(511);
    // ScrollBar11 is the trim, which may be negative and travels beside the eight positions.
    editor.ScrollBar11.setPosition(-5);
    ReplyCheck reply = request();
    EXPECT_EQ(reply.positions, (std::array<int, 8> { 0, 0, 0, 0, 0, 0, 0, 511 }));
    EXPECT_EQ(reply.trim, -5);

    // Moved just before the next request: the reply follows.
    editor.ScrollBar10.setPosition(510);
    // 256 does not fit into one byte, so this also checks that the upper part of a position
    // arrives.
    editor.ScrollBar4.setPosition(256);
    reply = request();
    EXPECT_EQ(reply.positions, (std::array<int, 8> { 0, 256, 0, 0, 0, 0, 0, 510 }));
    EXPECT_EQ(reply.trim, -5);
}

TEST_F(RobotLinkTest, ClosingTheMainWindowClosesThePort)
{
    core.FormClose();
    EXPECT_FALSE(port.Connected());
    // The driver's own flag is not enough; the robot's end must see the line closed too.
    EXPECT_TRUE(robot().waitForHangUp(5s));
}

// The port's thread is in the middle of a reply held by XOFF: closing waits
// for nothing of it, and the port and its lock are let go by the time the
// call returns.
TEST_F(RobotLinkTest, ClosingWhileAReplyIsHeldLetsThePortAndItsLockGoAtOnce)
{
    editor.ScrollBar3.setPosition(511);
    robot().send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return port.Sending(); }, 5000));
    const QString lock = PortLock().lockFilePath(QFileInfo(robot().devicePath()).canonicalFilePath());
    ASSERT_TRUE(QFileInfo::exists(lock));

    core.FormClose();
    EXPECT_FALSE(QFileInfo::exists(lock));
    EXPECT_FALSE(port.Sending());
    EXPECT_TRUE(robot().waitForHangUp(5s));
}

TEST_F(RobotLinkTest, XoffHoldsAReplyBackWithoutStoppingTheEventLoopAndTheNextRequestGetsAWholeNewFrame)
{
    editor.ScrollBar3.setPosition(511);
    // A timer keeps ticking while the reply is held: the event loop runs.
    int ticksWhileHeld = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Only ticks during the held send count, so time before or after it cannot make the check
    // below pass.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileHeld += port.Sending() ? 1 : 0; });
    ticker.start();
    // Xoff goes ahead of the request in the same write, so the line is already held when the reply
    // is due.
    robot().send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return port.Sending(); }, 5000));
    // The held reply is given up on; none of it comes out later.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !port.Sending(); }, 5000));
    // At 10 ms a tick, five ticks mean that the loop ran for some 50 ms of the hold.
    EXPECT_GE(ticksWhileHeld, 5) << "the event loop stood still while the reply was held";
    EXPECT_TRUE(collectWhileRunning(robot(), 1, 300).isEmpty());
    EXPECT_TRUE(port.Connected());

    editor.ScrollBar3.setPosition(0);
    // Xon frees the line before the new request. Had any bytes of the abandoned frame stayed
    // queued, they would come out now and spoil the single well-formed reply that request()
    // demands.
    const ReplyCheck reply = request(QByteArray(1, Xon) + "R");
    EXPECT_EQ(reply.positions[0], 0);
    EXPECT_EQ(reply.bytes, core.frame.OutFrame);
}

TEST_F(RobotLinkTest, RequestsWhileAReplyIsHeldGetOneWholeFrameAfterIt)
{
    editor.ScrollBar3.setPosition(511);
    robot().send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return port.Sending(); }, 5000));
    // Requests over more than one poll period, then the slider moves.
    robot().send("R");
    QTest::qWait(60);
    robot().send("RR");
    QTest::qWait(60);
    editor.ScrollBar3.setPosition(0);
    ASSERT_TRUE(port.Sending()) << "too slow: the held reply was given up before XON";
    EXPECT_EQ(port.replyCount(), 1);

    robot().send(QByteArray(1, Xon));
    const QList<ReplyCheck> replies = CheckReply(collectWhileRunning(robot(), 2 * FrameLength));
    ASSERT_EQ(replies.size(), 2);
    for (const ReplyCheck& reply : replies)
        EXPECT_TRUE(reply.wellFormed) << DescribeReply(reply).toStdString();
    EXPECT_EQ(replies[0].positions[0], 511) << "the held reply, as it was built";
    EXPECT_EQ(replies[1].positions[0], 0) << "the reply to the later requests, built once the line was free";
    EXPECT_EQ(port.replyCount(), 2);
}

TEST_F(RobotLinkTest, DeviceVanishingMidSessionLeavesTheEditorWorking)
{
    editor.ScrollBar3.setPosition(1);
    EXPECT_EQ(request().positions[0], 1);

    // The robot's end goes away while the port is open, as when the cable is pulled.
    robot().hangUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !port.Connected(); }, 5000));
    // No error box (the test main fails on one); the status says so.
    EXPECT_TRUE(QTest::qWaitFor([this] { return core.robot.state() == RobotLink::State::Unplugged; }, 5000));
    EXPECT_EQ(editor.text(EditorText::Status), QStringLiteral("kelMAR odłączony (COM2)"));
    editor.ScrollBar3.setPosition(2);
    // The slider still rebuilds the frame with no port open. The cast is needed because char may
    // be signed.
    EXPECT_EQ(static_cast<unsigned char>(core.frame.OutFrame.at(2)), 2);
    // Keeps the event loop running a little longer, so an error box that comes late would still be
    // noticed.
    QTest::qWait(200);
}

// The window's thread held up for 2 s inside a handler (as a clipboard owner
// that never answers holds it): the robot is answered all the while, each
// time with the frame built last, just before the hold.
TEST_F(RobotLinkTest, RequestsAreAnsweredWithTheLatestFrameWhileTheWindowsThreadIsHeldUp)
{
    editor.ScrollBar3.setPosition(1);
    EXPECT_EQ(request().positions[0], 1);

    std::atomic<bool> held { false };
    AskingRobot asking(robot(), held, 20);
    QTimer::singleShot(100, [&] {
        editor.ScrollBar3.setPosition(300);
        held = true;
        std::this_thread::sleep_for(2s);
        held = false;
    });
    QTest::qWait(2300);
    const std::vector<AskingRobot::Reply> replies = asking.stop();

    int answeredWithin = 0;
    for (const AskingRobot::Reply& reply : replies) {
        const ReplyCheck check = CheckFrame(reply.bytes);
        ASSERT_TRUE(check.wellFormed) << DescribeReply(check).toStdString();
        if (reply.askedWhileHeld) {
            EXPECT_EQ(check.positions[0], 300) << "an older frame than the latest";
            answeredWithin += reply.answeredWhileHeld ? 1 : 0;
        }
    }
    // Some 40 requests fit into the hold at one reply per poll.
    EXPECT_GE(answeredWithin, 10) << "requests made while the window's thread was held up waited for it";
}

// The port's thread goes on counting the requests while the window's thread
// is held up: the rate told after the hold is still per second, at most one
// request per 50 ms poll for a robot that waits for each reply.
TEST_F(RobotLinkTest, RequestRateToldAfterTheWindowsThreadWasHeldUpIsPerSecond)
{
    editor.ScrollBar3.setPosition(1);
    std::atomic<bool> held { false };
    AskingRobot asking(robot(), held, 0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return core.robot.state() == RobotLink::State::Polling; }, 5000));

    std::vector<int> toldAfterTheHold;
    QObject::connect(&core.robot, &RobotLink::rateChanged, [&](int rate) {
        if (!held)
            toldAfterTheHold.push_back(rate);
    });
    QTimer::singleShot(0, [&] {
        held = true;
        std::this_thread::sleep_for(3s);
        held = false;
    });
    QTest::qWait(100); // the hold
    QTest::qWait(300); // the count that was due during it
    asking.stop();
    for (const int rate : toldAfterTheHold)
        EXPECT_LE(rate, 25) << "the requests of the whole hold told as one second's";
    EXPECT_GE(core.robot.requestRate(), 5);
}

// Frames built as fast as the window's thread can while the robot asks all
// the time: every reply is one frame as it was built, never parts of two.
// Each frame built has all eight channels at one position and a trim that
// follows from it, so that a mix shows.
TEST_F(RobotLinkTest, FramesBuiltWhileRepliesGoOutReachTheRobotWhole)
{
    std::atomic<bool> held { false };
    AskingRobot asking(robot(), held, 0);
    QElapsedTimer clock;
    clock.start();
    int built = 0;
    while (clock.elapsed() < 1500) {
        const auto position = static_cast<std::uint16_t>(built % 512);
        ServoPositions positions;
        positions.fill(position);
        EncodeFrame(core.frame, positions, position % 11 - 5);
        ++built;
    }
    const std::vector<AskingRobot::Reply> replies = asking.stop();

    ASSERT_GE(replies.size(), 10u);
    for (const AskingRobot::Reply& reply : replies) {
        const ReplyCheck check = CheckFrame(reply.bytes);
        ASSERT_TRUE(check.wellFormed) << DescribeReply(check).toStdString();
        const int position = check.positions[0];
        EXPECT_EQ(check.positions,
            (std::array<int, 8> { position, position, position, position, position, position, position, position }))
            << DescribeReply(check).toStdString();
        EXPECT_EQ(check.trim, position % 11 - 5) << DescribeReply(check).toStdString();
    }
}

} // namespace
