// SPDX-License-Identifier: GPL-3.0-or-later
// What the robot's port is never opened as: anything but a terminal, the
// console, somebody's terminal, a link another user planted; and the
// terminal is left as it was found.
#include "RobotSimulator.h"
#include "link/PortLock.h"
#include "link/SerialPortHandle.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using Outcome = SerialPortHandle::Outcome;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct RefusedName {
    const char* name;
    Outcome::Kind kind;
};

class NotATerminal : public ::testing::TestWithParam<RefusedName> { };

TEST_P(NotATerminal, IsRefusedBeforeAnythingIsOpened)
{
    const QTemporaryDir folder;
    const QString regular = folder.filePath(QStringLiteral("regular"));
    const QString fifo = folder.filePath(QStringLiteral("fifo"));
    {
        QFile file(regular);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("A");
    }
    ASSERT_EQ(::mkfifo(native(fifo).constData(), 0600), 0);
    const QString name = QString::fromLatin1(GetParam().name);
    const QString path = name == QLatin1String("regular") ? regular
        : name == QLatin1String("fifo")                   ? fifo
        : name == QLatin1String("folder")                 ? folder.path()
        : name == QLatin1String("missing")                ? folder.filePath(QStringLiteral("none"))
                                                          : name;
    const SerialPortHandle port = SerialPortHandle::open(path);
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.outcome().kind, GetParam().kind);
    // No lock was made for it; a FIFO opened would have a reader now, and a
    // writer would get in.
    EXPECT_FALSE(QFileInfo::exists(PortLock().lockFilePath(QFileInfo(path).canonicalFilePath())));
    if (name == QLatin1String("fifo")) {
        const int writer = ::open(native(fifo).constData(), O_WRONLY | O_NONBLOCK);
        EXPECT_LT(writer, 0) << "somebody holds the FIFO open for reading";
        if (writer >= 0)
            ::close(writer);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, NotATerminal,
    ::testing::Values(RefusedName { "regular", Outcome::NotSerial }, RefusedName { "fifo", Outcome::NotSerial },
        RefusedName { "folder", Outcome::NotSerial }, RefusedName { "missing", Outcome::Missing },
        RefusedName { "/dev/zero", Outcome::NotSerial }, RefusedName { "/dev/null", Outcome::NotSerial },
        RefusedName { "/dev/tty", Outcome::Console }, RefusedName { "/dev/ptmx", Outcome::Console }),
    [](const ::testing::TestParamInfo<RefusedName>& info) {
        QString name = QString::fromLatin1(info.param.name);
        return name.remove(QStringLiteral("/dev/")).toStdString();
    });

// A child that makes the pseudo-terminal its controlling terminal, as a
// shell in a terminal window has it, and waits to be killed.
pid_t startSessionOn(const QString& device)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ready[0]);
        // A session leader without a terminal gets the first one it opens.
        const bool ok = ::setsid() > 0 && ::open(native(device).constData(), O_RDWR) >= 0;
        const char answer = ok ? '1' : '0';
        (void)::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char answer = '0';
    const bool ok = child > 0 && ::read(ready[0], &answer, 1) == 1 && answer == '1';
    ::close(ready[0]);
    if (!ok && child > 0) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -1;
    }
    return child;
}

TEST(PortRefusal, SomebodysTerminalIsNeverOpenedNorChanged)
{
    RobotSimulator robot;
    termios before {};
    ASSERT_TRUE(robot.deviceSettings(before));
    const pid_t session = startSessionOn(robot.devicePath());
    ASSERT_GT(session, 0);

    SerialPortHandle port = SerialPortHandle::open(robot.devicePath());
    EXPECT_FALSE(port.isOpen());
    EXPECT_EQ(port.outcome().kind, Outcome::ControllingTerminal);
    termios after {};
    ASSERT_TRUE(robot.deviceSettings(after));
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), cfgetospeed(&before));

    // Once that session has ended the terminal is nobody's, and a port again.
    ::kill(session, SIGKILL);
    ::waitpid(session, nullptr, 0);
    port = SerialPortHandle::open(robot.devicePath());
    EXPECT_TRUE(port.isOpen()) << port.outcome().kind;
}

TEST(PortRefusal, LinkPlantedByAnotherUserInASharedFolderIsNotFollowed)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "needs root to act as another user";
    RobotSimulator robot;
    const QTemporaryDir owner;
    const QString shared = owner.filePath(QStringLiteral("shared"));
    ASSERT_TRUE(QDir().mkdir(shared));
    ASSERT_EQ(::chmod(native(shared).constData(), 01777), 0);
    ASSERT_EQ(::chmod(native(owner.path()).constData(), 0755), 0);
    const QString planted = shared + QStringLiteral("/robot");
    ASSERT_EQ(plantLinkAsOtherUser(native(robot.devicePath()).toStdString(), native(planted).toStdString()), "");

    const SerialPortHandle refused = SerialPortHandle::open(planted);
    EXPECT_FALSE(refused.isOpen());
    EXPECT_EQ(refused.outcome().kind, Outcome::UntrustedLink);
    EXPECT_FALSE(robot.programAttached());

    // Our own link there is followed, as the kernel's rule would.
    const QString ours = shared + QStringLiteral("/ours");
    ASSERT_EQ(::symlink(native(robot.devicePath()).constData(), native(ours).constData()), 0);
    const SerialPortHandle opened = SerialPortHandle::open(ours);
    EXPECT_TRUE(opened.isOpen()) << opened.outcome().kind;
    EXPECT_EQ(opened.canonicalPath(), robot.devicePath());
}

TEST(PortRefusal, TheTerminalGetsItsOwnSettingsBackWhenLetGo)
{
    RobotSimulator robot;
    // Settings somebody chose: 9600 baud, a line at a time with echo.
    termios chosen {};
    ASSERT_TRUE(robot.deviceSettings(chosen));
    chosen.c_lflag |= ICANON | ECHO;
    chosen.c_iflag |= ICRNL;
    cfsetispeed(&chosen, B9600);
    cfsetospeed(&chosen, B9600);
    const int device = ::open(native(robot.devicePath()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(device, 0);
    ASSERT_EQ(::tcsetattr(device, TCSANOW, &chosen), 0);
    ::close(device);
    ASSERT_TRUE(robot.deviceSettings(chosen));

    {
        SerialPortHandle port = SerialPortHandle::open(robot.devicePath());
        ASSERT_TRUE(port.isOpen());
        termios held {};
        ASSERT_TRUE(robot.deviceSettings(held));
        EXPECT_EQ(cfgetospeed(&held), B19200);
    }
    termios after {};
    ASSERT_TRUE(robot.deviceSettings(after));
    EXPECT_EQ(after.c_iflag, chosen.c_iflag);
    EXPECT_EQ(after.c_oflag, chosen.c_oflag);
    EXPECT_EQ(after.c_cflag, chosen.c_cflag);
    EXPECT_EQ(after.c_lflag, chosen.c_lflag);
    EXPECT_EQ(cfgetospeed(&after), B9600);
}

// Held by the kernel's exclusive flag alone, with no lock naming anybody:
// told apart from a port another program has locked, whether the flag stops
// the opener (an ordinary user) or only shows (the superuser).
TEST(PortRefusal, TheExclusiveFlagAloneIsToldApart)
{
    RobotSimulator robot;
    ASSERT_EQ(::chmod(native(robot.devicePath()).constData(), 0666), 0);
    const int holder = ::open(native(robot.devicePath()).constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(holder, 0);
    ASSERT_EQ(::ioctl(holder, TIOCEXCL), 0);
    const auto kindSeen
        = [&robot] { return std::to_string(SerialPortHandle::open(robot.devicePath()).outcome().kind); };
    EXPECT_EQ(kindSeen(), std::to_string(Outcome::Exclusive));
    if (canRunAsOtherUser()) {
        EXPECT_EQ(runAsOtherUser(kindSeen), std::to_string(Outcome::Exclusive));
    }
    ::ioctl(holder, TIOCNXCL);
    ::close(holder);
    EXPECT_EQ(kindSeen(), std::to_string(Outcome::Opened));
}

// A program killed outright leaves the exclusive flag set; the simulator
// clears it once that program's side has gone, so that even a user whom the
// flag stops gets in again.
TEST(RobotSimulatorLine, ClearsTheExclusiveFlagAKilledProgramLeft)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "needs root to act as a user whom the flag stops";
    RobotSimulator robot;
    ASSERT_EQ(::chmod(native(robot.devicePath()).constData(), 0666), 0);
    const auto openAsOtherUser = [&robot] {
        return runAsOtherUser([&robot]() -> std::string {
            const int fd = ::open(native(robot.devicePath()).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
            if (fd < 0)
                return errno == EBUSY ? "busy" : "failed";
            ::close(fd);
            return "opened";
        });
    };

    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        const int fd = ::open(native(robot.devicePath()).constData(), O_RDWR | O_NOCTTY);
        const char answer = fd >= 0 && ::ioctl(fd, TIOCEXCL) == 0 ? '1' : '0';
        (void)::write(ready[1], &answer, 1);
        ::pause();
        ::_exit(0);
    }
    ASSERT_GT(holder, 0);
    char answer = '0';
    ASSERT_EQ(::read(ready[0], &answer, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(answer, '1');
    ASSERT_TRUE(robot.programAttached());
    EXPECT_EQ(openAsOtherUser(), "busy");

    ::kill(holder, SIGKILL);
    ::waitpid(holder, nullptr, 0);
    ASSERT_TRUE(robot.waitForHangUp(5s));
    EXPECT_EQ(robot.exclusiveFlagsCleared(), 1);
    EXPECT_EQ(openAsOtherUser(), "opened");
}

} // namespace
