// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeFileWriter.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/ptrace.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

struct stat statusOf(const QString& path)
{
    struct stat status { };
    EXPECT_EQ(::lstat(native(path).constData(), &status), 0) << path.toStdString();
    return status;
}

// Everything in dir, dot-files too.
QStringList entries(const QString& dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Two steps, as the program saves them.
StepTable twoSteps()
{
    StepTable table;
    table.Steps[1].Servo[0] = 300;
    table.LastStep = 1;
    return table;
}

QString errorOf(const std::function<void()>& work)
{
    try {
        work();
    } catch (const InOutError& error) {
        return QString::fromStdString(error.what());
    }
    return QStringLiteral("no error");
}

// Sets the process's umask while alive.
class UmaskGuard {
public:
    explicit UmaskGuard(mode_t mask)
        : m_saved(::umask(mask))
    {
    }
    ~UmaskGuard() { ::umask(m_saved); }
    UmaskGuard(const UmaskGuard&) = delete;
    UmaskGuard& operator=(const UmaskGuard&) = delete;

private:
    mode_t m_saved;
};

class SafeFileWriterTest : public ::testing::Test {
protected:
    SafeFileWriterTest()
    {
        // 0755: another user may look in for the cases that need one.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFile::ReadOther | QFile::ExeOther);
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QString here() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

TEST_F(SafeFileWriterTest, ReplacesTheFileAndLeavesNothingElse)
{
    writeAll(path("taniec.seq"), "stara zawartosc");
    SafeFileWriter::writeFile(path("taniec.seq"), "nowa");
    EXPECT_EQ(readAll(path("taniec.seq")), "nowa");
    EXPECT_EQ(entries(here()), QStringList { "taniec.seq" });
}

// A file that another user owns stays theirs, with its group and mode: a save
// by root (or by a member of its group) does not lock its owner out.
TEST_F(SafeFileWriterTest, KeepsAnotherUsersOwnershipAndMode)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString target = path("cudzy.seq");
    writeAll(target, "stare");
    ASSERT_EQ(::chown(native(target).constData(), OtherUserId, OtherUserId), 0) << std::strerror(errno);
    ASSERT_EQ(::chmod(native(target).constData(), 0640), 0);

    SequenceFile::save(target, twoSteps());

    const struct stat status = statusOf(target);
    EXPECT_EQ(status.st_uid, OtherUserId);
    EXPECT_EQ(status.st_gid, OtherUserId);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(runAsOtherUser([&] { return readAll(target).toStdString(); }),
        SequenceFile::encode(twoSteps(), 2).toStdString());
    EXPECT_EQ(entries(here()), QStringList { "cudzy.seq" });
}

TEST_F(SafeFileWriterTest, NewFileGetsTheModeOfEveryNewFile)
{
    const UmaskGuard mask(027);
    SafeFileWriter::writeFile(path("nowy.seq"), "x");
    EXPECT_EQ(statusOf(path("nowy.seq")).st_mode & 07777, 0640u);
}

// A read-only file is not replaced behind its owner's back, although the
// directory would allow it.
TEST_F(SafeFileWriterTest, ReadOnlyFileIsRefused)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "root writes anything; the case needs another user";
    const QString target = path("tylko-do-odczytu.seq");
    writeAll(target, "stare");
    ASSERT_EQ(::chown(native(here()).constData(), OtherUserId, OtherUserId), 0);
    ASSERT_EQ(::chown(native(target).constData(), OtherUserId, OtherUserId), 0);
    ASSERT_EQ(::chmod(native(target).constData(), 0444), 0);
    EXPECT_EQ(runAsOtherUser([&] { return errorOf([&] { SafeFileWriter::writeFile(target, "nowe"); }).toStdString(); }),
        "File access denied");
    EXPECT_EQ(readAll(target), "stare");
    EXPECT_EQ(entries(here()), QStringList { "tylko-do-odczytu.seq" });
}

// A symbolic link is followed: the file it points to gets the new content
// and the link stays a link. A dangling link creates its target.
TEST_F(SafeFileWriterTest, FollowsSymbolicLinks)
{
    ASSERT_TRUE(QDir(here()).mkdir("prawdziwe"));
    writeAll(path("prawdziwe/taniec.seq"), "stare");
    ASSERT_EQ(::symlink("prawdziwe/taniec.seq", native(path("taniec.seq")).constData()), 0);
    ASSERT_EQ(::symlink("prawdziwe/nowy.seq", native(path("nowy.seq")).constData()), 0);

    SafeFileWriter::writeFile(path("taniec.seq"), "nowe");
    SafeFileWriter::writeFile(path("nowy.seq"), "pierwsze");

    EXPECT_TRUE(S_ISLNK(statusOf(path("taniec.seq")).st_mode));
    EXPECT_TRUE(S_ISLNK(statusOf(path("nowy.seq")).st_mode));
    EXPECT_EQ(readAll(path("prawdziwe/taniec.seq")), "nowe");
    EXPECT_EQ(readAll(path("prawdziwe/nowy.seq")), "pierwsze");
    EXPECT_EQ(entries(path("prawdziwe")), (QStringList { "nowy.seq", "taniec.seq" }));
}

// A hard link is a second name of the old file: the saved name gets a new
// file, the other name keeps the old content.
TEST_F(SafeFileWriterTest, HardLinkedNameGetsANewFile)
{
    writeAll(path("taniec.seq"), "stare");
    ASSERT_EQ(::link(native(path("taniec.seq")).constData(), native(path("kopia.seq")).constData()), 0);
    const ino_t oldInode = statusOf(path("taniec.seq")).st_ino;

    SafeFileWriter::writeFile(path("taniec.seq"), "nowe");

    EXPECT_NE(statusOf(path("taniec.seq")).st_ino, oldInode);
    EXPECT_EQ(readAll(path("taniec.seq")), "nowe");
    EXPECT_EQ(readAll(path("kopia.seq")), "stare");
    EXPECT_EQ(statusOf(path("kopia.seq")).st_nlink, 1u);
}

// A FIFO (or a device) under the name is neither opened nor replaced.
TEST_F(SafeFileWriterTest, RefusesToReplaceWhatIsNotARegularFile)
{
    ASSERT_EQ(::mkfifo(native(path("rura.seq")).constData(), 0644), 0);
    EXPECT_EQ(errorOf([&] { SafeFileWriter::writeFile(path("rura.seq"), "x"); }), "Not a regular file");
    EXPECT_TRUE(S_ISFIFO(statusOf(path("rura.seq")).st_mode));
    EXPECT_EQ(entries(here()), QStringList { "rura.seq" });
}

TEST_F(SafeFileWriterTest, NothingCommittedLeavesTheTargetAndNoTemporaryFile)
{
    writeAll(path("taniec.seq"), "stare");
    {
        SafeFileWriter writer(path("taniec.seq"));
        writer.write("nowe");
        EXPECT_EQ(entries(here()).size(), 2) << "the temporary file is beside the target";
        EXPECT_TRUE(entries(here()).first().startsWith(".taniec.seq.kinetar-save-"))
            << entries(here()).join(' ').toStdString();
    }
    EXPECT_EQ(readAll(path("taniec.seq")), "stare");
    EXPECT_EQ(entries(here()), QStringList { "taniec.seq" });
}

// ----- What reaches the disk, seen by tracing the system calls of a child
// process that saves (as strace would).

struct TracedCall {
    std::string call; // "sync" or "rename"
    std::string path; // for "sync": what the descriptor leads to
};

// Runs work in a child process and returns its calls that sync or rename.
// Sets skipReason when this system does not let us trace.
std::vector<TracedCall> traceSyncsAndRenames(const std::function<void()>& work, std::string& skipReason)
{
    std::vector<TracedCall> calls;
    const pid_t child = fork();
    if (child == 0) {
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(3);
        raise(SIGSTOP);
        try {
            work();
        } catch (...) {
            _exit(4);
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child || !WIFSTOPPED(status)) {
        skipReason = "cannot trace a child process here";
        if (child > 0)
            waitpid(child, &status, 0);
        return calls;
    }
    ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int signal = 0;
    for (;;) {
        if (ptrace(PTRACE_SYSCALL, child, nullptr, signal) != 0 || waitpid(child, &status, 0) != child)
            break;
        signal = 0;
        if (WIFEXITED(status) || WIFSIGNALED(status))
            break;
        if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
            signal = WSTOPSIG(status);
            continue;
        }
        __ptrace_syscall_info info {};
        if (ptrace(PTRACE_GET_SYSCALL_INFO, child, sizeof info, &info) <= 0) {
            skipReason = "the kernel does not tell system calls (PTRACE_GET_SYSCALL_INFO)";
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            return {};
        }
        if (info.op != PTRACE_SYSCALL_INFO_ENTRY)
            continue;
        const auto nr = static_cast<long>(info.entry.nr);
        if (nr == SYS_fsync || nr == SYS_fdatasync || nr == SYS_sync_file_range || nr == SYS_syncfs) {
            char link[PATH_MAX] = {};
            const std::string fd
                = "/proc/" + std::to_string(child) + "/fd/" + std::to_string(static_cast<int>(info.entry.args[0]));
            const ssize_t length = readlink(fd.c_str(), link, sizeof link - 1);
            calls.push_back({ "sync", length > 0 ? std::string(link, static_cast<std::size_t>(length)) : "?" });
        }
#ifdef SYS_rename
        if (nr == SYS_rename)
            calls.push_back({ "rename", {} });
#endif
        if (nr == SYS_renameat || nr == SYS_renameat2)
            calls.push_back({ "rename", {} });
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3)
        skipReason = "ptrace is not allowed here";
    else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        calls.push_back({ "the child failed", {} });
    return calls;
}

// The data is synced once, before the rename; the directory after it, so the
// rename itself survives a power loss.
TEST_F(SafeFileWriterTest, SyncsTheDataOnceThenRenamesThenSyncsTheDirectory)
{
    writeAll(path("taniec.seq"), "stare");
    const QString directory = QFileInfo(here()).canonicalFilePath();
    std::string skipReason;
    const std::vector<TracedCall> calls
        = traceSyncsAndRenames([&] { SequenceFile::save(path("taniec.seq"), twoSteps()); }, skipReason);
    if (!skipReason.empty())
        GTEST_SKIP() << skipReason;

    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].call, "sync");
    EXPECT_EQ(calls[0].path.rfind((directory + "/.taniec.seq.kinetar-save-").toStdString(), 0), 0u) << calls[0].path;
    EXPECT_EQ(calls[1].call, "rename");
    EXPECT_EQ(calls[2].call, "sync");
    EXPECT_EQ(calls[2].path, directory.toStdString());
    EXPECT_EQ(readAll(path("taniec.seq")), SequenceFile::encode(twoSteps(), 2));
}

} // namespace
