// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortLock.h"
#include "support/PlantedFifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString Device = QStringLiteral("/dev/ttyUSB7");

// The number is padded on the left to ten columns and a newline follows: 1234 becomes six spaces,
// "1234" and the newline, 11 bytes in all.
QByteArray lockContent(pid_t pid)
{
    return QByteArray::number(pid).rightJustified(10, ' ') + "\n";
}

// The id of a process that has finished: its lock is stale.
pid_t finishedProcess()
{
    // The parent must wait for the child before using its id. Until it is reaped, an ended child
    // remains as a zombie, and its id still looks like that of an existing process.
    const pid_t child = ::fork();
    // _exit skips the exit handlers and stream flushing that the child inherited from the test
    // program, so nothing is run or printed twice.
    if (child == 0)
        ::_exit(0);
    ::waitpid(child, nullptr, 0);
    return child;
}

// An existing file is emptied and rewritten in place, so it keeps its inode. The result is false
// when the file can't be opened or not all bytes are accepted.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// The marker for a failed open differs from an empty result, so a missing file can't pass for an
// empty one in a comparison.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// lstat describes a symbolic link itself and not its target, so a link at the lock's name can be
// told from a regular file. The result is empty when lstat fails, as it does when nothing has that
// name.
std::optional<struct stat> entry(const QString& path)
{
    struct stat info { };
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

// A lock directory of the test's own, writable by all like the real one.
class LockDirectory : public ::testing::Test {
protected:
    // QTemporaryDir makes a directory for its owner alone. Mode 01777 opens it to all and adds the
    // sticky bit, as on /tmp.
    LockDirectory() { ::chmod(QFile::encodeName(dir.path()).constData(), 01777); }

    QString path(const QString& name) const { return dir.filePath(name); }
    // The temporary PortLock only works out the file name. It acquires nothing, so calling this
    // while another object holds the lock leaves that lock in place.
    QString lockPath() const { return PortLock(dir.path()).lockFilePath(Device); }
    // Whatever the lock code left besides the lock and what the test planted.
    QStringList temporaries() const
    {
        // QDir::System is needed to list FIFOs and dangling links, which would otherwise go
        // unnoticed among the leftovers.
        return QDir(dir.path()).entryList({ QStringLiteral("LTMP.*") }, QDir::AllEntries | QDir::System);
    }

    QTemporaryDir dir;
};

TEST_F(LockDirectory, TakenLockNamesUsIsReadableByAllAndGoesOnRelease)
{
    PortLock lock(dir.path());
    ASSERT_TRUE(lock.acquire(Device));
    EXPECT_EQ(readFile(lockPath()), lockContent(::getpid()));
    const auto info = entry(lockPath());
    ASSERT_TRUE(info);
    EXPECT_TRUE(S_ISREG(info->st_mode));
    // The mask drops the file type bits, leaving the permissions to compare with 0644.
    EXPECT_EQ(info->st_mode & 07777, 0644u) << "others must be able to tell whether we still run";
    EXPECT_TRUE(temporaries().isEmpty());

    PortLock other(dir.path());
    // The lock names this very process, yet a second object in it is refused: finding our own id
    // in the file is no reason to take the lock again.
    EXPECT_FALSE(other.acquire(Device)) << "we run, so the port is ours";
    EXPECT_TRUE(temporaries().isEmpty());

    lock.release();
    EXPECT_FALSE(entry(lockPath()));
    EXPECT_TRUE(other.acquire(Device));
}

TEST_F(LockDirectory, LinkPlantedAtTheTemporaryNameIsNeverFollowed)
{
    // The name a lock used to be written under first, predictable from our
    // process id, leads to a file we can write but must never touch.
    const QString victim = path(QStringLiteral("victim"));
    ASSERT_TRUE(writeFile(victim, "precious\n"));
    const QString planted = path(QStringLiteral("LTMP.%1").arg(::getpid()));
    // The link is made at the planted name and points to the victim. Writing through it would
    // replace the victim's text with a process id, which the check after acquire() would show.
    ASSERT_TRUE(QFile::link(victim, planted));

    PortLock lock(dir.path());
    ASSERT_TRUE(lock.acquire(Device));
    EXPECT_EQ(readFile(victim), "precious\n");
    const auto info = entry(lockPath());
    ASSERT_TRUE(info);
    EXPECT_TRUE(S_ISREG(info->st_mode)) << "the lock is a file of its own, not the planted link";
    EXPECT_EQ(readFile(lockPath()), lockContent(::getpid()));

    lock.release();
    EXPECT_EQ(readFile(victim), "precious\n");
    EXPECT_EQ(temporaries(), QStringList { QFileInfo(planted).fileName() }) << "only the planted link is left";
}

// Something already at the lock's name, and whether the port may be taken.
struct PlantedLock {
    const char* name;
    // Puts the entry at lockPath; directory is there for any extra file the case needs. It returns
    // false when the set-up itself failed, so the test stops before judging the lock.
    std::function<bool(const QString& lockPath, const QString& directory)> plant;
    bool taken;
};

// Only a readable id of a finished process lets the port be taken. The parent process serves as
// one that is running and is not us. The other contents name no usable process, and the twenty
// nines do not even fit into 64 bits; all of these count as held.
const PlantedLock plantedLocks[] = {
    { "finished_process",
        [](const QString& at, const QString&) { return writeFile(at, lockContent(finishedProcess())); }, true },
    { "running_process", [](const QString& at, const QString&) { return writeFile(at, lockContent(::getppid())); },
        false },
    { "binary_process_id",
        [](const QString& at, const QString&) {
            // The process has finished, so the only thing that keeps this lock from being taken
            // over is its form: raw bytes instead of decimal text.
            const pid_t pid = finishedProcess();
            return writeFile(at, QByteArray(reinterpret_cast<const char*>(&pid), sizeof pid));
        },
        false },
    { "garbage", [](const QString& at, const QString&) { return writeFile(at, "kinetar?\n"); }, false },
    { "empty", [](const QString& at, const QString&) { return writeFile(at, ""); }, false },
    { "digits_then_garbage", [](const QString& at, const QString&) { return writeFile(at, "      1234x\n"); }, false },
    { "negative", [](const QString& at, const QString&) { return writeFile(at, "        -1\n"); }, false },
    { "zero", [](const QString& at, const QString&) { return writeFile(at, "         0\n"); }, false },
    { "beyond_any_process_id",
        [](const QString& at, const QString&) { return writeFile(at, "99999999999999999999\n"); }, false },
    { "link_to_a_stale_lock",
        [](const QString& at, const QString& directory) {
            // The target's content alone would pass as stale. The case is refused because the
            // entry at the lock's name is a link.
            const QString target = directory + QStringLiteral("/elsewhere");
            return writeFile(target, lockContent(finishedProcess())) && QFile::link(target, at);
        },
        false },
};

// GoogleTest finds this overload by argument type and prints the case's name in failure messages
// instead of the bytes of the struct.
void PrintTo(const PlantedLock& planted, std::ostream* out)
{
    *out << planted.name;
}

class PlantedAtTheLockName : public LockDirectory, public ::testing::WithParamInterface<PlantedLock> { };

TEST_P(PlantedAtTheLockName, OnlyALockOfAFinishedProcessIsTakenOver)
{
    const PlantedLock& planted = GetParam();
    ASSERT_TRUE(planted.plant(lockPath(), dir.path()));
    const auto before = entry(lockPath());
    ASSERT_TRUE(before);
    const QByteArray contentBefore = readFile(lockPath());

    PortLock lock(dir.path());
    EXPECT_EQ(lock.acquire(Device), planted.taken);
    const auto after = entry(lockPath());
    ASSERT_TRUE(after);
    if (planted.taken) {
        EXPECT_EQ(readFile(lockPath()), lockContent(::getpid()));
    } else {
        // Left exactly as it was.
        EXPECT_EQ(after->st_ino, before->st_ino);
        EXPECT_EQ(after->st_mode, before->st_mode);
        EXPECT_EQ(readFile(lockPath()), contentBefore);
    }
    EXPECT_TRUE(temporaries().isEmpty());
}

// The case names become part of the test names, so they must be unique and use only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Locks, PlantedAtTheLockName, ::testing::ValuesIn(plantedLocks),
    [](const ::testing::TestParamInfo<PlantedLock>& info) { return std::string(info.param.name); });

TEST_F(LockDirectory, FifoAtTheLockNameHoldsThePortWithoutWaiting)
{
    PlantedFifo fifo(lockPath());
    ASSERT_TRUE(fifo.created());
    PortLock lock(dir.path());
    // Opening a FIFO for reading normally blocks until a writer opens it, and none does here.
    // acquire() must therefore return false without such an open.
    EXPECT_FALSE(lock.acquire(Device));
    EXPECT_FALSE(fifo.readerWasStuck()) << "the lock was opened in a way that waits for a writer";
    const auto after = entry(lockPath());
    ASSERT_TRUE(after);
    EXPECT_TRUE(S_ISFIFO(after->st_mode));
    EXPECT_TRUE(temporaries().isEmpty());
}

TEST_F(LockDirectory, ReleaseLeavesALockThatIsNoLongerOurs)
{
    // Ways our lock can be gone and another in its place by the time we let go.
    const std::pair<const char*, std::function<bool(const QString&)>> replacements[] = {
        { "another program's lock",
            [](const QString& at) { return QFile::remove(at) && writeFile(at, lockContent(::getppid())); } },
        { "our file rewritten to name another program",
            [](const QString& at) { return writeFile(at, lockContent(::getppid())); } },
        { "a link to a lock naming us",
            [this](const QString& at) {
                // The content read through the link names us, so a check of the process id alone
                // would take it for our lock. Release has to notice that the entry is a link.
                const QString target = path(QStringLiteral("elsewhere"));
                return writeFile(target, lockContent(::getpid())) && QFile::remove(at) && QFile::link(target, at);
            } },
    };
    for (const auto& [name, replace] : replacements) {
        SCOPED_TRACE(name);
        PortLock lock(dir.path());
        ASSERT_TRUE(lock.acquire(Device));
        ASSERT_TRUE(replace(lockPath()));
        // The snapshot is taken after the replacement, since it is the other's lock, not ours,
        // that release() must leave unchanged.
        const auto before = entry(lockPath());
        const QByteArray contentBefore = readFile(lockPath());
        lock.release();
        const auto after = entry(lockPath());
        ASSERT_TRUE(after) << "their lock was removed";
        EXPECT_EQ(after->st_ino, before->st_ino);
        EXPECT_EQ(readFile(lockPath()), contentBefore);
        // Clears the name for the next round. The first two replacements name the running parent,
        // so the next acquire() would otherwise be refused.
        QFile::remove(lockPath());
    }
}

} // namespace
