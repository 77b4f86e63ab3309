// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SequenceFile.h"
#include "model/NativeName.h"
#include "model/RunError.h"
#include "support/OtherUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <ostream>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The result is returned by value, so a gtest ASSERT, which returns void, cannot be used here. If
// the open fails, the test is marked as failed and the caller goes on with whatever the unopened
// file yields, which is an empty array.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

// A failed ASSERT leaves only this helper, not the test that called it. The QFile is closed on
// return, which flushes its buffer, so the bytes are in the file before the caller goes on.
void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Every record is filled, not just those up to lastStep, so records past the end of a saved file
// also hold recognisable values. Step 3, for example, gets servos 24 to 31 and time -3.
StepTable patterned(int lastStep)
{
    StepTable table;
    for (int i = 0; i < StepCapacity; ++i) {
        TStep& step = table.Steps[static_cast<std::size_t>(i)];
        for (int k = 0; k < ServoCount; ++k)
            step.Servo[k] = static_cast<std::uint16_t>(i * 8 + k);
        // Odd steps get a negative time, so a round trip also exercises the sign.
        step.Time = i % 2 ? -i : i;
    }
    table.LastStep = lastStep;
    return table;
}

// A pseudo-terminal pair; its far end is closed unless someone opens it.
class PseudoTerminal {
public:
    // The far end can be opened only after grantpt and unlockpt. O_NOCTTY keeps the master from
    // becoming the test's controlling terminal. The checks are EXPECTs because a constructor
    // cannot contain a gtest ASSERT.
    PseudoTerminal()
        : m_master(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        EXPECT_GE(m_master, 0) << std::strerror(errno);
        EXPECT_EQ(grantpt(m_master), 0);
        EXPECT_EQ(unlockpt(m_master), 0);
    }
    // The object owns the descriptor, hence the deleted copies: a second owner would close the
    // same number twice.
    ~PseudoTerminal() { close(m_master); }
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // ptsname returns a static buffer that a later call may overwrite; the QString holds its own
    // copy.
    QString devicePath() const { return QString::fromLocal8Bit(ptsname(m_master)); }

private:
    int m_master;
};

// Tells whether anything opened, read or wrote a path while it watched.
class OpenWatch {
public:
    // Only what happens after construction is recorded, so the watch has to be created before the
    // action it observes. Without IN_NONBLOCK, touched() would hang whenever nothing had happened.
    explicit OpenWatch(const QString& path)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0) << std::strerror(errno);
        // A stat raises none of these events, so code may look up the type of the path without
        // counting as having touched it.
        EXPECT_GE(inotify_add_watch(m_fd, QFile::encodeName(path).constData(), IN_OPEN | IN_ACCESS | IN_MODIFY), 0)
            << std::strerror(errno);
    }
    ~OpenWatch() { close(m_fd); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    // With no event queued the read fails and the answer is false. Reading takes the events off
    // the queue, so a second call reports only what came after the first.
    bool touched() const
    {
        // The buffer must hold at least one whole event, name included; with a smaller one the
        // read fails, and that would pass for "not touched".
        alignas(inotify_event) char events[4096];
        return read(m_fd, events, sizeof events) > 0;
    }

private:
    int m_fd;
};

// What is offered to the loader under the name it is given.
enum class Offered { Bytes, Missing, Unreadable, Directory, Fifo, Pty, LinkToPty, KernelFile };

struct LoadFailure {
    const char* name;
    Offered offered;
    int bytes; // the file's length, for Bytes and Unreadable
    // "{path}" in the text stands for the path handed to the loader and is filled in by the test.
    const char* message;
};

// Failure messages name the case, as the test name does.
void PrintTo(const LoadFailure& c, std::ostream* out)
{
    *out << c.name;
}

class LoadFailures : public ::testing::TestWithParam<LoadFailure> { };

} // namespace

// The record layout to the byte, independent of the host's byte order.
TEST(SequenceFile, RecordIsTwentyLittleEndianBytes)
{
    StepTable table;
    TStep& step = table.Steps[0];
    // The values make a swapped or signed encoding visible: 600 is 0x0258 and becomes 58 02, 511
    // is 0x01FF and becomes FF 01, while 0x8000 and 0xFFFF lie above the signed 16-bit range.
    const std::uint16_t servos[8] = { 0x0102, 0x0304, 600, 0xFFFF, 0, 1, 0x8000, 511 };
    std::copy(std::begin(servos), std::end(servos), step.Servo);
    // In 32-bit two's complement -2 is FE FF FF FF, the last four of the 20 bytes.
    step.Time = -2;
    const char expected[] = "\x02\x01\x04\x03\x58\x02\xFF\xFF\x00\x00\x01\x00\x00\x80\xFF\x01\xFE\xFF\xFF\xFF";
    // The length is given because the literal contains zero bytes; measured as a C string it would
    // end after the first eight.
    EXPECT_EQ(SequenceFile::encode(table, 1), QByteArray(expected, 20));
}

TEST(SequenceFile, SaveAndLoadRoundTripByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taniec.seq"));
    // One record, a few, and the full table. LastStep is an index, so the file holds one record
    // more: 3 gives 4 records, or 80 bytes.
    for (const int last : { 0, 3, LastStepIndex }) {
        const StepTable saved = patterned(last);
        SequenceFile::save(path, saved);
        const QByteArray bytes = readAll(path);
        ASSERT_EQ(bytes.size(), (last + 1) * 20);
        EXPECT_EQ(bytes, SequenceFile::encode(saved, last + 1));

        StepTable loaded;
        // Marks the first record after the file's end, which load must leave alone. With a full
        // table there is no such record, so record 0 is marked instead, and the comparison below
        // shows that load overwrote it.
        loaded.Steps[static_cast<std::size_t>(last + 1 < StepCapacity ? last + 1 : 0)].Time = 77;
        ASSERT_EQ(SequenceFile::load(path, loaded), last + 1);
        EXPECT_EQ(std::memcmp(loaded.Steps.data(), saved.Steps.data(), bytes.size()), 0);
        if (last + 1 < StepCapacity) { // the records after the file keep what they held
            EXPECT_EQ(loaded.Steps[static_cast<std::size_t>(last + 1)].Time, 77);
        }
        // load reports the number of records only through its return value; LastStep stays 0 even
        // when four records were read.
        EXPECT_EQ(loaded.LastStep, 0) << "the caller sets LastStep";
    }
}

TEST(SequenceFile, ReadOnlyFileLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stary.seq"));
    SequenceFile::save(path, patterned(2));
    // With the write bits gone, a loader that asked for read and write access would be refused,
    // unless the test runs as root.
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    StepTable loaded;
    EXPECT_EQ(SequenceFile::load(path, loaded), 3);
    // The last servo of the last record, 2 * 8 + 7 = 23, shows that the file was read to its end.
    EXPECT_EQ(loaded.Steps[2].Servo[7], patterned(2).Steps[2].Servo[7]);
}

TEST(SequenceFile, SavingKeepsTheReplacedFilesPermissions)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taniec.seq"));
    writeAll(path, QByteArray(40, 'x'));
    const auto mode = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup;
    ASSERT_TRUE(QFile::setPermissions(path, mode));
    SequenceFile::save(path, patterned(1));
    // Besides the owner's bits, Qt reports what the current user may do as ReadUser and WriteUser.
    // These were not part of the mode set above, so they are masked out before the comparison.
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    // Hidden files are listed too, so a temporary file left behind by the save would show up.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("taniec.seq") });
}

struct NameCase {
    const char* name;
    const char* typed;
    const char* saved; // after the ".seq" rule
    const char* shown; // display name of the saved name
};

// Failure messages name the case, as the test name does.
void PrintTo(const NameCase& c, std::ostream* out)
{
    *out << c.name;
}

class SequenceFileNames : public ::testing::TestWithParam<NameCase> { };

// The display name is taken from the result of the extension rule, not from the typed text, so the
// two steps are checked as a chain.
TEST_P(SequenceFileNames, SeqRuleAndDisplayName)
{
    const NameCase& c = GetParam();
    const QString saved = SequenceFile::withSeqExtension(QString::fromUtf8(c.typed));
    EXPECT_EQ(saved, QString::fromUtf8(c.saved));
    EXPECT_EQ(SequenceFile::displayName(saved), QString::fromUtf8(c.shown));
}

// The rows pin down two rules. ".seq" is appended unless it occurs somewhere in the whole path,
// matched by case: "TANIEC.SEQ" gains it, while "taniec.seq.bak" and "wersja.seq2/x" do not. The
// display name is what follows the last slash; a backslash is an ordinary character, so
// "a/b\c.seq" shows as "b\c.seq".
INSTANTIATE_TEST_SUITE_P(Table, SequenceFileNames,
    ::testing::Values(NameCase { "Bare", "taniec", "taniec.seq", "taniec.seq" },
        NameCase { "SeqInside", "taniec.seq.bak", "taniec.seq.bak", "taniec.seq.bak" },
        NameCase { "UpperCase", "TANIEC.SEQ", "TANIEC.SEQ.seq", "TANIEC.SEQ.seq" },
        NameCase { "Empty", "", ".seq", ".seq" }, NameCase { "Blanks", " nowy .seq", " nowy .seq", " nowy .seq" },
        NameCase { "FullPath", "/home/ola/roboty/taniec.seq", "/home/ola/roboty/taniec.seq", "taniec.seq" },
        NameCase { "InRoot", "/taniec", "/taniec.seq", "taniec.seq" },
        NameCase { "Backslashes", "C:\\roboty\\taniec.seq", "C:\\roboty\\taniec.seq", "C:\\roboty\\taniec.seq" },
        NameCase { "BackslashAfterSlash", "a/b\\c", "a/b\\c.seq", "b\\c.seq" },
        NameCase { "SeqInDirectory", "wersja.seq2/x", "wersja.seq2/x", "x" },
        NameCase { "TrailingSlash", "katalog/", "katalog/.seq", ".seq" }),
    [](const auto& info) { return std::string(info.param.name); });

// Whatever the loader refuses leaves the table as it was. What is not a
// regular file is not even opened: a serial device would raise DTR and reset
// the robot, a terminal could become the program's controlling terminal, a
// FIFO's writer would be let go.
TEST_P(LoadFailures, AreRefusedAndChangeNothing)
{
    const LoadFailure& c = GetParam();
    QTemporaryDir dir;
    // QTemporaryDir creates a directory for its owner alone. Another user would be stopped there
    // with the same "access denied", and the file's own permissions would never be tested.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFile::ReadOther | QFile::ExeOther));
    QString path = dir.filePath(QStringLiteral("zly.seq"));
    // Declared outside the switch so that the master stays open, and the device exists, until the
    // test ends.
    std::optional<PseudoTerminal> terminal;
    // Stays empty where opening the path is allowed or there is nothing to open; no watch is set
    // then.
    QString untouchable; // what must not be opened
    switch (c.offered) {
    case Offered::Bytes:
    case Offered::Unreadable:
        writeAll(path, QByteArray(c.bytes, '\x5A'));
        if (c.offered == Offered::Unreadable) {
            ASSERT_TRUE(QFile::setPermissions(path, {}));
        }
        break;
    case Offered::Missing:
        break;
    case Offered::Directory:
        ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("zly.seq")));
        untouchable = path;
        break;
    case Offered::Fifo:
        // Nobody writes to this FIFO, so an ordinary blocking open for reading would hang the
        // test.
        ASSERT_EQ(mkfifo(QFile::encodeName(path).constData(), 0644), 0) << std::strerror(errno);
        untouchable = path;
        break;
    case Offered::Pty:
        terminal.emplace();
        path = untouchable = terminal->devicePath();
        break;
    case Offered::LinkToPty:
        terminal.emplace();
        untouchable = terminal->devicePath();
        // The loader gets the link, but the watch goes on the device behind it, since that is what
        // must not be opened.
        ASSERT_TRUE(QFile::link(untouchable, path));
        break;
    case Offered::KernelFile:
        // stat calls this a regular file of size 0, so neither type nor length tells it from an
        // empty file, yet the expected message differs from "File is empty".
        path = QStringLiteral("/proc/self/status"); // harmless to read, but no data
        break;
    }

    // The table starts out filled, so a loader that merely cleared it before failing would be
    // noticed.
    const StepTable before = patterned(5);
    // The outcome is returned as text, so one comparison serves both the direct run and the run as
    // another user.
    const auto attempt = [&path, &before] {
        StepTable table = before;
        std::string outcome;
        try {
            // An accepted file gives a text such as "loaded 2", which matches no expected message
            // and shows the count in the failure.
            outcome = "loaded " + std::to_string(SequenceFile::load(path, table));
        } catch (const InOutError& error) {
            outcome = error.what();
        }
        // The whole object is compared, LastStep included, and the suffix spoils the match with
        // the expected message.
        if (std::memcmp(&table, &before, sizeof table) != 0)
            outcome += " (and the table changed)";
        return outcome;
    };
    // Set up only after the switch, so that preparing the case does not count as touching the
    // path.
    std::optional<OpenWatch> watch;
    if (!untouchable.isEmpty())
        watch.emplace(untouchable);
    // Root reads anything; another user meets the file's permissions.
    const bool asOtherUser = c.offered == Offered::Unreadable && canRunAsOtherUser();
    // What is no file of data is named in the text.
    const std::string message = QString::fromUtf8(c.message).replace(QStringLiteral("{path}"), path).toStdString();
    // The path filled into the message is the one given to the loader, so for a link it names the
    // link and not its target.
    EXPECT_EQ(asOtherUser ? runAsOtherUser(attempt) : attempt(), message);
    if (watch) {
        EXPECT_FALSE(watch->touched()) << "the loader opened " << untouchable.toStdString();
    }
}

// 45 bytes are two records and 5 bytes over. 1024 * 20 + 1 = 20481 is an incomplete record as
// well, so that row also fixes which complaint wins: the limit on steps. Zero is a multiple of 20
// and needs a refusal of its own.
INSTANTIATE_TEST_SUITE_P(Table, LoadFailures,
    ::testing::Values(LoadFailure { "PartialRecord", Offered::Bytes, 45, "Read beyond end of file" },
        LoadFailure { "Empty", Offered::Bytes, 0, "File is empty" },
        LoadFailure {
            "OneByteMoreThan1024Records", Offered::Bytes, 1024 * 20 + 1, "Too many steps in file (more than 1024)" },
        LoadFailure { "Missing", Offered::Missing, 0, "File not found" },
        LoadFailure { "Unreadable", Offered::Unreadable, 40, "File access denied" },
        LoadFailure { "Directory", Offered::Directory, 0, "„{path}” nie jest plikiem sekwencji: to jest folder" },
        LoadFailure { "Fifo", Offered::Fifo, 0,
            "„{path}” nie jest plikiem sekwencji: to nie jest zwykły plik (urządzenie, potok lub gniazdo)" },
        LoadFailure { "PseudoTerminal", Offered::Pty, 0,
            "„{path}” nie jest plikiem sekwencji: to nie jest zwykły plik (urządzenie, potok lub gniazdo)" },
        LoadFailure { "LinkToPseudoTerminal", Offered::LinkToPty, 0,
            "„{path}” nie jest plikiem sekwencji: to nie jest zwykły plik (urządzenie, potok lub gniazdo)" },
        LoadFailure { "KernelFile", Offered::KernelFile, 0,
            "„{path}” nie jest plikiem sekwencji: to plik jądra systemu (/proc, /sys), nie plik z danymi" }),
    [](const auto& info) { return std::string(info.param.name); });

// A name that is not UTF-8 is saved and loaded under its own bytes: the old
// file is replaced, no look-alike with U+FFFD appears beside it.
TEST(SequenceFile, NameThatIsNotUtf8IsSavedOverAndLoadedUnderItsOwnBytes)
{
    QTemporaryDir dir;
    // 0xF1 would open a four-byte UTF-8 sequence, but "i" cannot continue one, so the name is
    // invalid as UTF-8.
    const QByteArray rawName = "ta\xF1iec.seq"; // Latin-1
    // The cleanup below captures this by reference and is declared after it, so it runs while the
    // path and the directory still exist.
    const QByteArray rawPath = QFile::encodeName(dir.path()) + '/' + rawName;
    // QTemporaryDir cannot remove what QDir cannot name.
    const std::shared_ptr<void> removeFile(nullptr, [&](void*) { ::unlink(rawPath.constData()); });
    const int old = ::open(rawPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    ASSERT_GE(old, 0) << std::strerror(errno);
    // Five bytes are no whole record, so the later load of 3 records can only succeed if save
    // replaced this content.
    ASSERT_EQ(::write(old, "stare", 5), 5);
    ::close(old);

    const QString path = NativeName::decode(rawPath);
    const StepTable saved = patterned(2);
    SequenceFile::save(path, saved);
    StepTable loaded;
    EXPECT_EQ(SequenceFile::load(path, loaded), 3);
    EXPECT_EQ(std::memcmp(loaded.Steps.data(), saved.Steps.data(), 3 * sizeof(TStep)), 0);

    QList<QByteArray> names;
    DIR* listing = ::opendir(QFile::encodeName(dir.path()).constData());
    ASSERT_NE(listing, nullptr);
    while (const dirent* entry = ::readdir(listing)) {
        // Skips "." and "..", along with other names that start with a dot. readdir delivers the
        // raw bytes, which the comparison needs.
        if (entry->d_name[0] != '.')
            names.append(entry->d_name);
    }
    ::closedir(listing);
    EXPECT_EQ(names, QList<QByteArray> { rawName });
}

TEST(InOutError, SystemErrorNumbersMapOntoTheRunTimesCodes)
{
    const struct {
        int error;
        int code;
        const char* text;
    } cases[] = {
        { ENOENT, 2, "File not found" },
        { ENAMETOOLONG, 3, "Invalid filename" },
        { EINVAL, 3, "Invalid filename" },
        { ENOTDIR, 3, "Invalid filename" },
        { EMFILE, 4, "Too many open files" },
        { ENFILE, 4, "Too many open files" },
        { EACCES, 5, "File access denied" },
        { EPERM, 5, "File access denied" },
        { EROFS, 5, "File access denied" },
        { ENOSPC, 101, "Disk full" },
        { EDQUOT, 101, "Disk full" },
        // Numbers that collide with our own codes keep their own text.
        { EIO, EIO, "I/O error 5" },
        { EINTR, EINTR, "I/O error 4" },
        { EFBIG, EFBIG, "I/O error 27" },
        { EISDIR, EISDIR, "I/O error 21" },
    };
    for (const auto& c : cases) {
        const InOutError error = InOutError::fromErrno(c.error);
        // The code alone does not determine the text: EACCES and EIO both give 5, one as "File
        // access denied", the other as "I/O error 5". Numbers without a mapping pass through
        // unchanged, as EFBIG does with 27.
        EXPECT_EQ(error.code(), c.code) << c.text;
        EXPECT_STREQ(error.what(), c.text);
    }
}
