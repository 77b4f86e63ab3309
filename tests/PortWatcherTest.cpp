// SPDX-License-Identifier: GPL-3.0-or-later
// What the port watcher tells of the lock of a port another program holds.
#include "link/PortWatcher.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class WatchedLock : public ::testing::Test {
protected:
    WatchedLock()
    {
        QFile file(lock);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(1).rightJustified(10, ' ') + "\n");
    }

    QTemporaryDir folder;
    const QString lock = folder.filePath(QStringLiteral("LCK..ttyUSB0"));
    PortWatcher watcher;
    QSignalSpy released { &watcher, &PortWatcher::lockReleased };
};

TEST_F(WatchedLock, GoingIsToldOnce)
{
    watcher.setLocks({ { lock, 0 } });
    ASSERT_TRUE(QFile::remove(lock));
    EXPECT_TRUE(released.wait(2000));
    QTest::qWait(200);
    EXPECT_EQ(released.size(), 1);
}

// The link looks at its ports again and hands the watcher the same locks
// before the kernel's report of the going has been read: dropping the watch
// would drop that report with it.
TEST_F(WatchedLock, GoingIsToldWhenTheLocksAreHandedOverAgainFirst)
{
    watcher.setLocks({ { lock, 0 } });
    ASSERT_TRUE(QFile::remove(lock));
    watcher.setLocks({ { lock, 0 } });
    EXPECT_TRUE(released.wait(2000));
}

// A port held with no lock file at all (only the kernel's exclusive flag):
// nothing has gone, and telling so again and again would have the link open
// the port again and again.
TEST_F(WatchedLock, ALockThatWasNeverThereIsNotToldGone)
{
    const QString none = folder.filePath(QStringLiteral("LCK..ttyUSB1"));
    watcher.setLocks({ { none, 0 } });
    watcher.setLocks({ { none, 0 } });
    QTest::qWait(300);
    EXPECT_EQ(released.size(), 0);
}

} // namespace
