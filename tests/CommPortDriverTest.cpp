// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommPortDriver.h"
#include "RobotSimulator.h"
#include "link/PortLock.h"
#include "link/PortNames.h"
#include "support/PortEnvironment.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// Runs the port driver against a pseudo-terminal with a RobotSimulator on its other end, so that
// settings, reads, polled events, writes, flow control and locks can be checked from both sides.
// The fixture leads COM1 to the simulator and gathers every received batch in `events`. A test
// opens the port first; those on flow control then send XOFF with an ordinary byte behind it, and
// the event for that byte shows that the XOFF has been taken in. The last tests need no simulator
// and check refused devices, lock names and device paths.
constexpr char Xon = 17;
constexpr char Xoff = 19;

// A frame's worth of bytes with the awkward values in it: nothing is escaped.
const QByteArray SomeFrame = QByteArray::fromHex("5061116213630064006500660067006800690a6af7");

// What the robot receives within the window, the event loop running meanwhile.
QByteArray receiveWhileRunning(RobotSimulator& robot, int windowMs)
{
    QByteArray bytes;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < windowMs) {
        // The wait runs the event loop, so the driver can go on sending by itself; the read below
        // takes what is there without holding the loop up.
        QTest::qWait(5);
        bytes += robot.readAvailable(0ms);
    }
    return bytes;
}

// A driver on COM1, which leads to a fresh pseudo-terminal with our robot on the other end.
class DriverTest : public ::testing::Test {
protected:
    DriverTest()
    {
        ports.point(1, robot.devicePath());
        // COM2 leads to a path that does not exist, so a driver that went to the wrong port would
        // fail to open instead of reaching a real device.
        ports.point(2, QStringLiteral("/nonexistent/kinetar-com2"));
        driver.OnReceiveData = [this](const QByteArray& data) { events.append(data); };
    }

    // What the robot sent before this is discarded by the opening. A failed ASSERT leaves only
    // this helper, not the test that called it.
    void openPort()
    {
        ASSERT_TRUE(driver.OpenPort());
        ASSERT_TRUE(robot.waitForProgram(5s));
    }

    // The lock is named after the device file itself, so links are resolved first. A device at
    // /dev/pts/3 gives a file called LCK..pts_3.
    QString lockFile() const { return PortLock().lockFilePath(QFileInfo(robot.devicePath()).canonicalFilePath()); }

    // Declared before the driver and so destroyed after it: the robot's end of the line outlives
    // the driver. The constructor also needs its device path.
    RobotSimulator robot;
    PortEnvironment ports;
    CommPortDriver driver;
    QList<QByteArray> events;
};

TEST_F(DriverTest, OpensWithTheRobotsLineSettings)
{
    // A pseudo-terminal refuses DTR and RTS; the port opens all the same.
    openPort();
    EXPECT_TRUE(driver.Connected());

    termios settings {};
    ASSERT_TRUE(robot.deviceSettings(settings));
    EXPECT_EQ(cfgetospeed(&settings), B19200);
    EXPECT_EQ(cfgetispeed(&settings), B19200);
    // CSIZE masks a field, not a single flag. The masked value is compared as a whole, since a
    // test for non-zero would let other character sizes pass.
    EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_TRUE(settings.c_cflag & CSTOPB);
    EXPECT_FALSE(settings.c_cflag & PARENB);
    EXPECT_FALSE(settings.c_cflag & CRTSCTS);
    EXPECT_TRUE(settings.c_cflag & CLOCAL);
    EXPECT_TRUE(settings.c_iflag & IXON);
    EXPECT_TRUE(settings.c_iflag & IXOFF);
    EXPECT_FALSE(settings.c_iflag & IXANY) << "any byte would restart output held by XOFF";
    EXPECT_EQ(settings.c_cc[VSTART], Xon);
    EXPECT_EQ(settings.c_cc[VSTOP], Xoff);
    // Raw: no echo, no line editing, no signals, no translation either way.
    EXPECT_FALSE(settings.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
    EXPECT_FALSE(settings.c_oflag & OPOST);
    EXPECT_FALSE(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP));
}

TEST_F(DriverTest, OpeningDiscardsWhatWasPending)
{
    // Someone else has the device open in ordinary mode and bytes wait there.
    const int other = ::open(robot.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    // A terminal in ordinary mode makes input readable only once a line is complete. Without the
    // newline the poll below would time out.
    robot.send("stale\n");
    pollfd request { other, POLLIN, 0 };
    ASSERT_EQ(::poll(&request, 1, 5000), 1);

    openPort();
    char buffer[8];
    // Six is the length of the stale text with its newline, so 0 means that none of it outlived
    // the opening.
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 6), 0);
    ::close(other);
}

TEST_F(DriverTest, PortNumberHoldsWhileOpen)
{
    openPort();
    driver.setComPort(2);
    EXPECT_EQ(driver.ComPort(), 1);
    EXPECT_TRUE(driver.OpenPort()) << "opening an open port does nothing";
    driver.ClosePort();
    driver.setComPort(2);
    EXPECT_EQ(driver.ComPort(), 2);
}

TEST_F(DriverTest, ClosedPortDoesNothing)
{
    char buffer[4];
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 4), 0);
    EXPECT_EQ(driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size())), 0);
    // Closing a port that was never opened, or closing it a second time as below, has to do
    // nothing.
    driver.ClosePort();

    openPort();
    driver.ClosePort();
    EXPECT_TRUE(robot.waitForHangUp(5s));
    driver.ClosePort();
    robot.send("R");
    // Leaves time for a poll that was still running to deliver the byte; without the wait an empty
    // list would prove nothing.
    QTest::qWait(150);
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 4), 0);
    // The write made before the port was opened must not have been kept and sent later.
    EXPECT_TRUE(robot.receive(50ms).isEmpty());
}

TEST_F(DriverTest, ReadWaitsForTheCountOrForSilenceAfterTheLastByte)
{
    openPort();
    // Three bytes 100 ms apart: each arrives within the timeout of the one
    // before, so one read takes them all and then waits out the silence.
    std::thread sender([this] {
        // The robot sends from a thread of its own because the read blocks this one.
        for (int i = 0; i < 3; ++i) {
            std::this_thread::sleep_for(100ms);
            robot.send("x");
        }
    });
    char buffer[8] = {};
    QElapsedTimer clock;
    clock.start();
    // Five bytes are asked for and three come, so the read can end only by silence, not by the
    // count.
    const int got = driver.ReadWithTimeout(buffer, 5);
    const qint64 elapsed = clock.elapsed();
    sender.join();
    EXPECT_EQ(got, 3);
    EXPECT_EQ(QByteArray(buffer, 3), "xxx");
    // The bytes come at about 100, 200 and 300 ms and each starts the 200 ms timeout anew, so the
    // read ends near 500 ms; 495 is accepted.
    EXPECT_GE(elapsed, 300 + 200 - 5);

    // With the count there already, the read takes just that many.
    robot.send("ABCD");
    // The fourth byte has to stay queued for the next read, not be dropped with this one.
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 3), 3);
    EXPECT_EQ(QByteArray(buffer, 3), "ABC");
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 1), 1);
    EXPECT_EQ(buffer[0], 'D');

    // Nothing at all: the timeout counts from the call.
    clock.restart();
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 1), 0);
    EXPECT_GE(clock.elapsed(), 200 - 5);
    // Running into the timeout is an ordinary result and must not close the port.
    EXPECT_TRUE(driver.Connected());
}

TEST_F(DriverTest, PollHandsOverEachBatchInOneEvent)
{
    openPort();
    robot.send("RRR");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !events.isEmpty(); }, 5000));
    // Waits on after the first event, so that a batch split over several polls would show up as
    // further events.
    QTest::qWait(150);
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events.first(), "RRR");

    // More than the buffer: no event carries more than 2048 bytes, none is lost.
    events.clear();
    const QByteArray burst(3000, 'r');
    robot.send(burst);
    qsizetype total = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // The condition is tried many times while waiting, so the sum starts from zero on each
            // try.
            total = 0;
            for (const QByteArray& event : events)
                total += event.size();
            return total >= burst.size();
        },
        5000));
    // The wait ends at 3000 or more; equality also rules out bytes handed over twice.
    EXPECT_EQ(total, burst.size());
    for (const QByteArray& event : events)
        EXPECT_LE(event.size(), CommPortDriver::InBufSize);
}

TEST_F(DriverTest, WriteSendsEveryByteAsItIs)
{
    openPort();
    EXPECT_EQ(driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size())), SomeFrame.size());
    EXPECT_EQ(robot.receive(200ms), SomeFrame);
    // A length of 0 is no failure here, though a closed port gives the same return value.
    EXPECT_EQ(driver.WriteWithTimeout(SomeFrame.constData(), 0), 0);
    EXPECT_TRUE(robot.receive(100ms).isEmpty());
}

TEST_F(DriverTest, WriteHeldByXoffIsAbandonedWhileTheEventLoopRunsAndOnlyXonRestartsOutput)
{
    openPort();
    // XOFF, then an ordinary byte, which must not restart output. Each
    // request shows that what came before it has been taken in.
    robot.send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 1; }, 5000));
    EXPECT_EQ(events.first(), "R") << "flow-control characters are not data";
    robot.send("R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 2; }, 5000));

    // The frame is taken on at once and held; the event loop goes on.
    int ticksWhileHeld = 0;
    QTimer ticker;
    ticker.setInterval(10);
    // Counts only while the frame is held. It can grow only if WriteWithTimeout has returned and
    // the event loop runs.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticksWhileHeld += driver.Sending() ? 1 : 0; });
    ticker.start();
    QElapsedTimer clock;
    clock.start();
    // The full length is returned though the line is stopped: it tells that the frame was taken
    // on, not that it was sent.
    EXPECT_EQ(driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size())), SomeFrame.size());
    EXPECT_TRUE(driver.Sending());

    // Requests meanwhile wait in the queue, all for one poll after the frame.
    robot.send("R");
    // Two polling intervals pass between the requests, so polls that went on during the hold would
    // deliver the first R in an event of its own.
    QTest::qWait(2 * CommPortDriver::PollingDelay.count());
    robot.send("RR");
    // Sending turns false here because the frame is given up; XON has not been sent yet.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !driver.Sending(); }, 5000));
    EXPECT_GE(clock.elapsed(), 500) << "given up before the output timeout";
    EXPECT_EQ(events.size(), 2) << "a request was taken while the frame was held";
    // At 10 ms a tick, a hold of 500 ms has room for about 50. Asking for five leaves a slow
    // machine plenty of margin.
    EXPECT_GE(ticksWhileHeld, 5) << "the event loop stood still while the frame was held";
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 3; }, 5000));
    EXPECT_EQ(events.last(), "RRR");
    EXPECT_TRUE(driver.Connected());
    EXPECT_TRUE(robot.receive(100ms).isEmpty());

    // XON restarts output, and nothing of the abandoned frame follows.
    robot.send(QByteArray(1, Xon) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 4; }, 5000));
    const QByteArray next = QByteArray::fromHex("506101620263036404650566066707680869006af7");
    EXPECT_EQ(driver.WriteWithTimeout(next.constData(), static_cast<int>(next.size())), next.size());
    // Any byte left over from the abandoned frame would come before the new one and break this
    // equality.
    EXPECT_EQ(robot.receive(200ms), next);
}

TEST_F(DriverTest, FramesWrittenWhileOneIsHeldFollowItWholeTheLastOneOnly)
{
    openPort();
    robot.send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 1; }, 5000));
    const QByteArray second = QByteArray::fromHex("506101620263036404650566066707680869006af7");
    const QByteArray third = QByteArray::fromHex("5061ff62fe63fd64fc65fb66fa67f968f869ff6afc");
    // The first frame is held by XOFF, the second waits behind it and the third takes the second's
    // place. Each write still reports its full length.
    for (const QByteArray& frame : { SomeFrame, second, third })
        EXPECT_EQ(driver.WriteWithTimeout(frame.constData(), static_cast<int>(frame.size())), frame.size());
    // Must stay well below the output timeout, which the test above finds to be at least 500 ms;
    // otherwise the held frame would be given up before XON comes.
    QTest::qWait(100);
    robot.send(QByteArray(1, Xon));
    // The held frame comes out whole and the newest one follows; nothing of the second is sent.
    EXPECT_EQ(receiveWhileRunning(robot, 300), SomeFrame + third);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !driver.Sending(); }, 5000));
}

TEST_F(DriverTest, ClosingDropsAFrameStillHeld)
{
    openPort();
    robot.send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return events.size() == 1; }, 5000));
    driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size()));
    // Written twice so that one frame is held and another waits behind it: closing has to drop
    // both.
    driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size()));
    ASSERT_TRUE(driver.Sending());
    driver.ClosePort();
    EXPECT_FALSE(driver.Sending());

    // Open again, the line free: only what is written now goes out.
    openPort();
    robot.send(QByteArray(1, Xon));
    // With the line free again, a frame left from before the close would go out during this wait
    // and show up ahead of the new one.
    QTest::qWait(100);
    const QByteArray next = QByteArray::fromHex("506101620263036404650566066707680869006af7");
    driver.WriteWithTimeout(next.constData(), static_cast<int>(next.size()));
    EXPECT_EQ(robot.receive(300ms), next);
}

TEST_F(DriverTest, VanishedDeviceClosesThePortQuietly)
{
    openPort();
    // Named while the terminal is there; once it has hung up, its number (and
    // the lock's name) may go to another program's terminal: only a lock that
    // names us is ours.
    QFile lock(lockFile());
    robot.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !driver.Connected(); }, 5000));
    EXPECT_TRUE(events.isEmpty());
    char buffer[4];
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 4), 0);
    EXPECT_EQ(driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size())), 0);
    EXPECT_FALSE(lock.open(QIODevice::ReadOnly) && lock.readAll().trimmed().toLongLong() == ::getpid())
        << "the lock outlived the port";
}

TEST_F(DriverTest, DeviceVanishingDuringAReadOrAStalledWriteEndsThem)
{
    openPort();
    std::thread unplug([this] {
        // 50 ms falls inside the read's 200 ms timeout, so the device goes while the read is still
        // waiting.
        std::this_thread::sleep_for(50ms);
        robot.hangUp();
    });
    char buffer[4];
    EXPECT_EQ(driver.ReadWithTimeout(buffer, 4), 0);
    unplug.join();
    EXPECT_FALSE(driver.Connected());

    // The first simulator has hung up, so the second half needs a new device, and COM1 has to lead
    // to it before the port is opened again.
    RobotSimulator second;
    ports.point(1, second.devicePath());
    ASSERT_TRUE(driver.OpenPort());
    ASSERT_TRUE(second.waitForProgram(5s));
    second.send(QByteArray(1, Xoff) + "R");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !events.isEmpty(); }, 5000));
    std::thread unplugSecond([&] {
        // Short against the output timeout, so the frame is still held by XOFF when the device
        // goes.
        std::this_thread::sleep_for(100ms);
        second.hangUp();
    });
    driver.WriteWithTimeout(SomeFrame.constData(), static_cast<int>(SomeFrame.size()));
    EXPECT_TRUE(QTest::qWaitFor([this] { return !driver.Connected(); }, 5000));
    unplugSecond.join();
    EXPECT_FALSE(driver.Sending());
}

TEST_F(DriverTest, LockFileNamesUsWhileOpen)
{
    openPort();
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly)) << lockFile().toStdString();
    // The process number is filled up with spaces on the left to ten characters and ends in a
    // newline: 1234 is written after six spaces.
    EXPECT_EQ(lock.readAll(), QByteArray::number(::getpid()).rightJustified(10, ' ') + "\n");
    driver.ClosePort();
    EXPECT_FALSE(QFile::exists(lockFile()));
}

TEST_F(DriverTest, PortHeldElsewhereStaysClosed)
{
    // Another driver of ours holds it (lock file and kernel flag).
    openPort();
    // No port number is set, so this driver goes for COM1 like the fixture's own.
    CommPortDriver second;
    EXPECT_FALSE(second.OpenPort());
    driver.ClosePort();
    EXPECT_TRUE(second.OpenPort());
    second.ClosePort();

    // Another program's lock file, that program still running.
    {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        // The parent process plays the other program: its number belongs to a running process that
        // is not this one.
        lock.write(QByteArray::number(::getppid()).rightJustified(10, ' ') + "\n");
    }
    EXPECT_FALSE(driver.OpenPort());
    // A refused opening must not leave the device attached.
    EXPECT_FALSE(robot.programAttached());
    QFile::remove(lockFile());

    // Another program holding the kernel's exclusive flag without a lock
    // file; even the superuser, whom the flag lets in, stays out.
    const int other = ::open(robot.devicePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(other, 0);
    ASSERT_EQ(::ioctl(other, TIOCEXCL), 0);
    EXPECT_FALSE(driver.OpenPort());
    ::ioctl(other, TIOCNXCL);
    ::close(other);
    // With the lock file removed and the flag cleared the port opens, so the refusals before have
    // left nothing that blocks it.
    EXPECT_TRUE(driver.OpenPort());
}

TEST_F(DriverTest, StaleLockOfAFinishedProcessIsTakenOver)
{
    // A child that has ended and been waited for yields a number no longer in use. Until waitpid
    // collects it, the child would still count as an existing process.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream buffers that the child has copied from the test
    // program.
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);
    {
        QFile lock(lockFile());
        ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
        lock.write(QByteArray::number(child).rightJustified(10, ' ') + "\n");
    }
    openPort();
    QFile lock(lockFile());
    ASSERT_TRUE(lock.open(QIODevice::ReadOnly));
    EXPECT_EQ(lock.readAll().trimmed().toLong(), ::getpid());
}

TEST(PortOpening, DevicesThatAreMissingOrNotSerialPortsStayClosed)
{
    PortEnvironment ports;
    CommPortDriver driver;
    // /dev/null can be opened but is no terminal, so it covers a different refusal from the
    // missing path.
    for (const char* path : { "/nonexistent/kinetar-com1", "/dev/null" }) {
        ports.point(1, QString::fromLatin1(path));
        EXPECT_FALSE(driver.OpenPort()) << path;
        EXPECT_FALSE(driver.Connected()) << path;
    }
}

TEST(PortOpening, WithoutALockDirectoryTheKernelFlagAloneGuards)
{
    PortLock lock(QStringLiteral("/nonexistent/lock-directory"));
    EXPECT_TRUE(lock.acquire(QStringLiteral("/dev/ttyUSB0")));
    // The name is the path after /dev/ with the slash turned into an underscore: pts/3 becomes
    // pts_3.
    EXPECT_EQ(lock.lockFilePath(QStringLiteral("/dev/pts/3")), "/nonexistent/lock-directory/LCK..pts_3");
    EXPECT_EQ(lock.lockFilePath(QStringLiteral("/dev/ttyUSB1")), "/nonexistent/lock-directory/LCK..ttyUSB1");
}

TEST(PortNames, UsbAdaptersUnlessTheEnvironmentNamesADevice)
{
    PortEnvironment ports;
    // Removes what the environment of the test run may have set, so that the defaults show.
    ports.clear(1);
    ports.clear(2);
    EXPECT_EQ(SerialDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(2), "/dev/ttyUSB1");
    ports.point(2, QStringLiteral("/dev/ttyACM0"));
    // Naming a device for COM2 leaves COM1 at its default.
    EXPECT_EQ(SerialDevicePath(1), "/dev/ttyUSB0");
    EXPECT_EQ(SerialDevicePath(2), "/dev/ttyACM0");
}

} // namespace
