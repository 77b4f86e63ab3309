// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeFileWriter.h"
#include "model/RunError.h"
#include "model/SafeFileDevice.h"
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

// A file without any write permission is refused to whoever saves, root
// included (who could write it), and stays as it was.
TEST_F(SafeFileWriterTest, FileWithoutWritePermissionIsRefusedToEveryone)
{
    for (const mode_t mode : { 0444, 0555, 0 }) {
        SCOPED_TRACE(mode);
        const QString target = path("zablokowany.seq");
        writeAll(target, "stare");
        ASSERT_EQ(::chmod(native(target).constData(), mode), 0);
        EXPECT_EQ(errorOf([&] { SequenceFile::save(target, twoSteps()); }), "File access denied");
        EXPECT_EQ(statusOf(target).st_mode & 07777, mode);
        ASSERT_EQ(::chmod(native(target).constData(), 0644), 0);
        EXPECT_EQ(readAll(target), "stare");
        EXPECT_EQ(entries(here()), QStringList { "zablokowany.seq" });
    }
}

// ----- Shared folders (/tmp): what another user planted there.

enum class Owner { Us, Other };

struct SharedFolderCase {
    const char* name;
    Owner folderOwner;
    mode_t folderMode;
    bool plantsAFile; // a regular file of the link owner's in place of the link
    Owner plantedBy;
    bool followed;
};

void PrintTo(const SharedFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

// The kernel's rule (fs.protected_symlinks, fs.protected_regular), whatever
// this system is set to: only a folder everybody may write to that has the
// sticky bit is shared, and there what the folder's owner or we made is
// trusted.
const SharedFolderCase sharedFolderCases[] = {
    { "other_users_link_in_a_sticky_folder", Owner::Us, 01777, false, Owner::Other, false },
    { "other_users_file_in_a_sticky_folder", Owner::Us, 01777, true, Owner::Other, false },
    { "our_link_in_a_sticky_folder", Owner::Us, 01777, false, Owner::Us, true },
    { "folder_owners_link", Owner::Other, 01777, false, Owner::Other, true },
    { "our_link_in_another_users_sticky_folder", Owner::Other, 01777, false, Owner::Us, true },
    { "other_users_link_without_the_sticky_bit", Owner::Us, 0777, false, Owner::Other, true },
    // Writable for the other user's group only: not shared with everybody.
    { "other_users_link_in_a_sticky_group_folder", Owner::Us, 01775, false, Owner::Other, true },
};

class SharedFolders : public SafeFileWriterTest, public ::testing::WithParamInterface<SharedFolderCase> { };

TEST_P(SharedFolders, TrustOnlyWhatWeOrTheFolderOwnerMade)
{
    const SharedFolderCase& c = GetParam();
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "a folder shared with another user needs root";
    const QString ours = path("nasz.csv");
    writeAll(ours, "nasze dane");
    const QString folder = path("wspolny");
    ASSERT_TRUE(QDir().mkdir(folder));
    const gid_t folderGroup = c.folderMode == 01775 ? OtherUserId : ::getegid();
    ASSERT_EQ(
        ::chown(native(folder).constData(), c.folderOwner == Owner::Other ? OtherUserId : ::geteuid(), folderGroup), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), c.folderMode), 0);
    const QString planted = folder + "/raport.csv";
    if (c.plantsAFile) {
        ASSERT_EQ(runAsOtherUser([&] {
            SafeFileWriter::writeFile(planted, "jego dane");
            return std::string();
        }),
            "");
    } else if (c.plantedBy == Owner::Other) {
        ASSERT_EQ(plantLinkAsOtherUser(native(ours).toStdString(), native(planted).toStdString()), "");
    } else {
        ASSERT_EQ(::symlink(native(ours).constData(), native(planted).constData()), 0);
    }
    const struct stat before = statusOf(planted);

    const QString error = errorOf([&] { SafeFileWriter::writeFile(planted, "nowe"); });

    const struct stat after = statusOf(planted);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the planted name is left as it was";
    EXPECT_EQ(after.st_uid, before.st_uid);
    EXPECT_EQ(entries(folder), QStringList { "raport.csv" });
    if (c.plantsAFile) {
        EXPECT_EQ(error,
            "Odmowa zapisu: plik „" + planted
                + "” w folderze wspólnym (z bitem sticky) należy do innego użytkownika; zostaje bez zmian");
        EXPECT_EQ(readAll(planted), "jego dane");
    } else if (c.followed) {
        EXPECT_EQ(error, "no error");
        EXPECT_EQ(readAll(ours), "nowe");
        EXPECT_TRUE(S_ISLNK(after.st_mode));
    } else {
        EXPECT_EQ(error,
            "Odmowa zapisu: dowiązanie symboliczne „" + planted
                + "” w folderze wspólnym (z bitem sticky) należy do innego użytkownika; dowiązanie i plik, na który "
                  "wskazuje, zostają bez zmian");
        EXPECT_EQ(readAll(ours), "nasze dane");
        EXPECT_EQ(QFile::symLinkTarget(planted), ours);
    }
}

INSTANTIATE_TEST_SUITE_P(SafeFileWriter, SharedFolders, ::testing::ValuesIn(sharedFolderCases),
    [](const auto& info) { return std::string(info.param.name); });

// Each link on the way is checked, wherever the way starts: a link of ours
// that leads to a planted one, and a planted link to a folder in the middle
// of the path.
TEST_F(SafeFileWriterTest, EveryLinkOnTheWayIsChecked)
{
    if (!canRunAsOtherUser())
        GTEST_SKIP() << "a folder shared with another user needs root";
    writeAll(path("nasz.csv"), "nasze dane");
    const QString folder = path("wspolny");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(native(folder).constData(), 01777), 0);
    ASSERT_EQ(
        plantLinkAsOtherUser(native(path("nasz.csv")).toStdString(), native(folder + "/raport.csv").toStdString()), "");
    ASSERT_EQ(plantLinkAsOtherUser(native(here()).toStdString(), native(folder + "/katalog").toStdString()), "");
    ASSERT_EQ(::symlink("raport.csv", native(folder + "/moj.csv").constData()), 0);
    ASSERT_EQ(::symlink("wspolny/moj.csv", native(path("skrot.csv")).constData()), 0);

    const QString refusal = "Odmowa zapisu: dowiązanie symboliczne „%1” w folderze wspólnym (z bitem sticky) należy "
                            "do innego użytkownika; dowiązanie i plik, na który wskazuje, zostają bez zmian";
    EXPECT_EQ(errorOf([&] { SafeFileWriter::writeFile(path("skrot.csv"), "nowe"); }),
        refusal.arg(here() + "/wspolny/raport.csv"));
    EXPECT_EQ(errorOf([&] { SafeFileWriter::writeFile(folder + "/katalog/nasz.csv", "nowe"); }),
        refusal.arg(folder + "/katalog"));
    EXPECT_EQ(readAll(path("nasz.csv")), "nasze dane");
    EXPECT_EQ(entries(folder), (QStringList { "katalog", "moj.csv", "raport.csv" }));
    EXPECT_EQ(entries(here()), (QStringList { "nasz.csv", "skrot.csv", "wspolny" }));
}

// ----- Leftovers of writers that were killed.

// A writer of target in a child process, stopped half-way until killed.
class WriterInChild {
public:
    explicit WriterInChild(const QString& target)
    {
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::close(ready[0]);
            try {
                // The export's writer: a device it streams into.
                SafeFileDevice file(target);
                file.write("połowa");
                (void)!::write(ready[1], "r", 1);
                for (;;)
                    ::pause(); // killed here: the writer's destructor never runs
            } catch (...) {
                _exit(1);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        m_ready = m_child > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~WriterInChild() { kill(); }
    WriterInChild(const WriterInChild&) = delete;
    WriterInChild& operator=(const WriterInChild&) = delete;

    bool ready() const { return m_ready; }
    void kill()
    {
        if (m_child <= 0)
            return;
        ::kill(m_child, SIGKILL);
        int status = 0;
        ::waitpid(m_child, &status, 0);
        m_child = -1;
    }

private:
    pid_t m_child = -1;
    bool m_ready = false;
};

// A new empty file; 0 or -1 as the system calls answer.
int createFile(const QByteArray& name)
{
    const int file = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    return file < 0 ? -1 : ::close(file);
}

// Every name in dir that is not in before.
QStringList newEntries(const QString& dir, const QStringList& before)
{
    QStringList added = entries(dir);
    for (const QString& name : before)
        added.removeAll(name);
    return added;
}

TEST_F(SafeFileWriterTest, KilledWritersLeftoversGoLiveWritersStay)
{
    const QString target = path("taniec.seq");
    writeAll(target, "stare");
    WriterInChild killed(target);
    ASSERT_TRUE(killed.ready());
    const QStringList killedsFile = newEntries(here(), { "taniec.seq" });
    WriterInChild live(target);
    ASSERT_TRUE(live.ready());
    const QStringList livesFile = newEntries(here(), QStringList { "taniec.seq" } + killedsFile);
    ASSERT_EQ(killedsFile.size(), 1);
    ASSERT_EQ(livesFile.size(), 1);
    killed.kill();
    ASSERT_EQ(entries(here()).size(), 3) << "a killed writer leaves its file";

    SequenceFile::save(target, twoSteps());
    EXPECT_EQ(entries(here()), (QStringList { livesFile.front(), "taniec.seq" })) << "the live writer's file stays";
    EXPECT_EQ(readAll(target), SequenceFile::encode(twoSteps(), 2));

    live.kill();
    SafeFileWriter::writeFile(target, "nowe");
    EXPECT_EQ(entries(here()), QStringList { "taniec.seq" });
    EXPECT_EQ(readAll(target), "nowe");
}

// Only what a writer of ours could have left for this very target goes: a
// regular file of ours with no other name, under the exact name. Nothing
// planted is followed, opened in a way that could wait, or removed.
TEST_F(SafeFileWriterTest, NamesLikeLeftoversThatAreNotOursStay)
{
    const QString folder = path("wspolny");
    ASSERT_TRUE(QDir().mkdir(folder));
    ASSERT_EQ(::chmod(native(folder).constData(), 01777), 0);
    const QString target = folder + "/taniec.seq";
    const QString leftover = folder + "/.taniec.seq.kinetar-save-";
    writeAll(path("nasz.csv"), "nasze dane");
    QStringList kept = { "taniec.seq" };
    const auto plant = [&](const QString& suffix, const std::function<int(const QByteArray&)>& make) {
        EXPECT_EQ(make(native(leftover + suffix)), 0) << suffix.toStdString() << ": " << std::strerror(errno);
        kept.append(QFileInfo(leftover + suffix).fileName());
    };
    writeAll(target, "stare");
    plant("Link01", [&](const QByteArray& name) { return ::symlink(native(path("nasz.csv")).constData(), name); });
    plant("Hard01", [&](const QByteArray& name) { return ::link(native(path("nasz.csv")).constData(), name); });
    plant("Fifo01", [](const QByteArray& name) { return ::mkfifo(name, 0600); });
    plant("Dir001", [](const QByteArray& name) { return ::mkdir(name, 0700); });
    plant("Siedem7", createFile);
    plant("Ab-cd1", createFile);
    writeAll(folder + "/.inny.seq.kinetar-save-Inny01", "x");
    kept.append(".inny.seq.kinetar-save-Inny01");
    if (canRunAsOtherUser()) {
        plant("Obcy01", [](const QByteArray& name) {
            return runAsOtherUser([&] { return std::to_string(createFile(name)); }) == "0" ? 0 : -1;
        });
    }
    writeAll(leftover + "Stary1", "porzucony"); // ours, unlocked: a real leftover

    SafeFileWriter::writeFile(target, "nowe");

    kept.sort();
    EXPECT_EQ(entries(folder), kept);
    EXPECT_EQ(readAll(path("nasz.csv")), "nasze dane");
    EXPECT_EQ(readAll(target), "nowe");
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
