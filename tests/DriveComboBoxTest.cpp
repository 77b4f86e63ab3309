// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/DriveComboBox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The drives come from the mount table alone: "/", what is mounted under the
// media places, and the mounts that hold the home directory and the
// directory shown, found by their paths.
TEST(DriveComboBox, DrivesComeFromTheMountTable)
{
    const QByteArray mountInfo = "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
                                 "23 22 0:5 / /proc rw - proc proc rw\n"
                                 "24 22 8:2 / /home rw shared:2 - ext4 /dev/sda2 rw\n"
                                 "25 22 8:17 / /media/ola/PENDRIVE rw - vfat /dev/sdb1 rw\n"
                                 "26 22 8:33 / /mnt/dysk\\040zewn\\134ętrzny rw - ext4 /dev/sdc1 rw\n"
                                 "27 22 0:40 / /srv/roboty rw - nfs4 serwer:/roboty rw\n"
                                 "28 22 0:41 / /srv/roboty-stare rw - nfs4 serwer:/stare rw\n";
    EXPECT_EQ(DriveComboBox::drivesFrom(mountInfo, QStringLiteral("/srv/roboty/taniec"), QStringLiteral("/home/ola")),
        (QStringList {
            "/", "/home", "/media/ola/PENDRIVE", QString::fromUtf8("/mnt/dysk zewn\\ętrzny"), "/srv/roboty" }));
    // Without a table there is still the root.
    EXPECT_EQ(DriveComboBox::drivesFrom({}, QStringLiteral("/tmp"), QStringLiteral("/root")), QStringList { "/" });
}

TEST(DriveComboBox, ListsTheDrivesWhenFirstShown)
{
    DriveComboBox drives(nullptr, QDir::tempPath());
    EXPECT_EQ(drives.count(), 0) << "nothing is asked before the selector is shown";
    drives.show();
    EXPECT_GE(drives.findText(QStringLiteral("/")), 0);
    EXPECT_TRUE(QDir::tempPath().startsWith(drives.Drive())) << drives.Drive().toStdString();
}

// A filesystem that never answers (a FUSE mount whose server does not read
// its requests, as a hung network mount) hangs whoever asks it anything.
// Listing the drives must not ask. The mount lives in a mount namespace of a
// child process of its own, so nothing else on this machine can see it.
TEST(DriveComboBox, AHungMountDoesNotHangTheDriveList)
{
    if (geteuid() != 0 || ::access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "mounting a FUSE filesystem needs root and /dev/fuse";
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.filePath(QStringLiteral("zawieszony")));
    ASSERT_EQ(::mkdir(mountPoint.constData(), 0755), 0);

    int result[2];
    ASSERT_EQ(::pipe(result), 0);
    enum : int { Listed = 0, NoNamespace = 2, NoMount = 3 };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(result[0]);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            _exit(NoNamespace);
        const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
        const std::string options = "fd=" + std::to_string(fuse) + ",rootmode=40000,user_id=0,group_id=0";
        if (fuse < 0
            || ::mount(
                   "kinetar-hung", mountPoint.constData(), "fuse.kinetar-hung", MS_NOSUID | MS_NODEV, options.c_str())
                != 0)
            _exit(NoMount);
        // Nobody reads the requests on fuse: whatever looks into the mount waits.
        const QByteArray drives = DriveComboBox::reachableDrives(QFile::decodeName(mountPoint + "/roboty"))
                                      .join(QLatin1Char('\n'))
                                      .toUtf8();
        if (::write(result[1], drives.constData(), size_t(drives.size())) != drives.size())
            _exit(1);
        _exit(Listed);
    }
    ::close(result[1]);
    pollfd done { result[0], POLLIN, 0 };
    const bool answered = ::poll(&done, 1, 10000) == 1;
    if (!answered)
        ::kill(child, SIGKILL); // blocked in the mount; the kill ends it and its namespace
    QByteArray drives(4096, '\0');
    const ssize_t got = answered ? ::read(result[0], drives.data(), size_t(drives.size())) : 0;
    drives.truncate(got > 0 ? got : 0);
    ::close(result[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status) && (WEXITSTATUS(status) == NoNamespace || WEXITSTATUS(status) == NoMount))
        GTEST_SKIP() << "no mount namespace or FUSE mount allowed here";
    ASSERT_TRUE(answered) << "listing the drives hung on the unanswered mount";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == Listed);
    // The hung mount holds the directory, so it is listed: unasked.
    EXPECT_TRUE(QString::fromUtf8(drives).split(QLatin1Char('\n')).contains(QFile::decodeName(mountPoint)))
        << drives.toStdString();
}

} // namespace
