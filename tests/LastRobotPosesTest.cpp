// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/LastRobotPoses.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Checks that robot poses kept under a key survive from one LastRobotPoses object to the next
// through a file, and that doubtful files or lines yield no pose. One test writes through the
// class itself and reads back with a second object; the others put bytes or a FIFO in the file's
// place and then construct a reader. Each test has a fresh temporary directory, so no state passes
// between them.
class LastRobotPosesTest : public ::testing::Test {
protected:
    QString folder() const { return m_dir.path() + QStringLiteral("/state/kinetar"); }
    // Replaces the whole file, since WriteOnly truncates it. The mode is set explicitly because
    // mkpath leaves it to the umask, and a folder open to others would be refused before its lines
    // were looked at.
    void plant(const QByteArray& bytes)
    {
        ASSERT_TRUE(QDir().mkpath(folder()));
        ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0700), 0);
        QFile file(folder() + QStringLiteral("/robot-poses"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }

    QTemporaryDir m_dir;
};

// Remembered in one run, found in the next; the newest pose of a robot wins.
TEST_F(LastRobotPosesTest, APoseRememberedIsFoundAtTheNextStart)
{
    {
        LastRobotPoses poses(folder());
        // Neither the folder nor the file exists yet: that means no pose, not an error.
        EXPECT_FALSE(poses.pose(QStringLiteral("usb:A50285BI")));
        poses.remember(QStringLiteral("usb:A50285BI"), { 1, 2, 3, 4, 5, 6, 7, 511 });
        poses.remember(QStringLiteral("port:/dev/ttyUSB0"), { 9, 9, 9, 9, 9, 9, 9, 9 });
        poses.remember(QStringLiteral("usb:A50285BI"), { 10, 20, 30, 40, 50, 60, 70, 80 });
        poses.remember(QStringLiteral("port:/tmp/a\nb"), { 1, 1, 1, 1, 1, 1, 1, 1 }); // no line holds it
        // The writes must be finished before the second object below reads the file.
        ASSERT_TRUE(poses.waitForWrites(5000));
    }
    struct stat status { };
    ASSERT_EQ(::stat(QFile::encodeName(folder()).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u) << "the folder is made private";
    const LastRobotPoses again(folder());
    EXPECT_EQ(again.pose(QStringLiteral("usb:A50285BI")), (ServoPositions { 10, 20, 30, 40, 50, 60, 70, 80 }));
    EXPECT_EQ(again.pose(QStringLiteral("port:/dev/ttyUSB0")), (ServoPositions { 9, 9, 9, 9, 9, 9, 9, 9 }));
    EXPECT_FALSE(again.pose(QStringLiteral("port:/tmp/a\nb")));
}

// The file may hold anything: only whole lines of a key and eight positions
// 0..511 are taken.
TEST_F(LastRobotPosesTest, OnlyWholeLinesOfTheFileAreTaken)
{
    // Each refused line breaks one rule: 512 is one past the range, +1 is in range but signed, the
    // long number overflows 64 bits. The last line has no newline and still counts.
    plant("usb:good\t1,2,3,4,5,6,7,8\n"
          "usb:beyond\t1,2,3,4,5,6,7,512\n"
          "usb:signed\t-1,2,3,4,5,6,7,8\n"
          "usb:plus\t+1,2,3,4,5,6,7,8\n"
          "usb:seven\t1,2,3,4,5,6,7\n"
          "usb:nine\t1,2,3,4,5,6,7,8,9\n"
          "usb:spaced\t1, 2,3,4,5,6,7,8\n"
          "\t1,2,3,4,5,6,7,8\n"
          "usb:huge\t99999999999999999999,2,3,4,5,6,7,8\n"
          "usb:bad-utf8\xff\t1,2,3,4,5,6,7,8\n"
          "no tab at all\n"
          "usb:last\t0,0,0,0,0,0,0,511");
    const LastRobotPoses poses(folder());
    EXPECT_EQ(poses.pose(QStringLiteral("usb:good")), (ServoPositions { 1, 2, 3, 4, 5, 6, 7, 8 }));
    EXPECT_EQ(poses.pose(QStringLiteral("usb:last")), (ServoPositions { 0, 0, 0, 0, 0, 0, 0, 511 }));
    // The bad byte 0xff is looked up as U+FFFD, the character a lenient decoder would put in its
    // place.
    for (const char* refused : { "usb:beyond", "usb:signed", "usb:plus", "usb:seven", "usb:nine", "usb:spaced", "",
             "usb:huge", "usb:bad-utf8\xef\xbf\xbd", "no tab at all" })
        EXPECT_FALSE(poses.pose(QString::fromUtf8(refused))) << refused;
}

// Anything but a small regular file in a folder of the user's own is left
// unread: a FIFO (whose open would wait for a writer), a huge file, a folder
// others may write to.
TEST_F(LastRobotPosesTest, WhatIsNoFileOfOursIsNotRead)
{
    const QString file = folder() + QStringLiteral("/robot-poses");
    ASSERT_TRUE(QDir().mkpath(folder()));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0700), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
    EXPECT_FALSE(LastRobotPoses(folder()).pose(QStringLiteral("usb:x")));
    // The FIFO has to go first: plant would block opening it for writing with no reader.
    ASSERT_TRUE(QFile::remove(file));

    // A valid line comes first, 22 bytes over the limit in all, so reading just the allowed part
    // would wrongly find the pose.
    QByteArray huge = "usb:x\t1,2,3,4,5,6,7,8\n";
    huge += QByteArray(LastRobotPoses::MaxFileSize, '\n');
    plant(huge);
    EXPECT_FALSE(LastRobotPoses(folder()).pose(QStringLiteral("usb:x")));

    plant("usb:x\t1,2,3,4,5,6,7,8\n");
    // The same bytes are accepted at 0700, so the refusal below comes from the folder's mode
    // alone.
    EXPECT_TRUE(LastRobotPoses(folder()).pose(QStringLiteral("usb:x")));
    ASSERT_EQ(::chmod(QFile::encodeName(folder()).constData(), 0777), 0);
    EXPECT_FALSE(LastRobotPoses(folder()).pose(QStringLiteral("usb:x")));
}

} // namespace
