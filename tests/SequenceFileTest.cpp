#include "model/SequenceFile.h"
#include "model/RunError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

QByteArray readAll(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

StepTable patterned(int lastStep)
{
    StepTable table;
    for (int i = 0; i < StepCapacity; ++i) {
        TStep& step = table.Steps[static_cast<std::size_t>(i)];
        for (int k = 0; k < ServoCount; ++k)
            step.Servo[k] = static_cast<std::uint16_t>(i * 8 + k);
        step.Time = i % 2 ? -i : i;
    }
    table.LastStep = lastStep;
    return table;
}

} // namespace

// The record layout to the byte, independent of the host's byte order.
TEST(SequenceFile, RecordIsTwentyLittleEndianBytes)
{
    StepTable table;
    TStep& step = table.Steps[0];
    const std::uint16_t servos[8] = { 0x0102, 0x0304, 600, 0xFFFF, 0, 1, 0x8000, 511 };
    std::copy(std::begin(servos), std::end(servos), step.Servo);
    step.Time = -2;
    const char expected[] = "\x02\x01\x04\x03\x58\x02\xFF\xFF\x00\x00\x01\x00\x00\x80\xFF\x01\xFE\xFF\xFF\xFF";
    EXPECT_EQ(SequenceFile::encode(table, 1), QByteArray(expected, 20));
}

TEST(SequenceFile, SaveAndLoadRoundTripByteForByte)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taniec.seq"));
    for (const int last : { 0, 3, LastStepIndex }) {
        const StepTable saved = patterned(last);
        SequenceFile::save(path, saved);
        const QByteArray bytes = readAll(path);
        ASSERT_EQ(bytes.size(), (last + 1) * 20);
        EXPECT_EQ(bytes, SequenceFile::encode(saved, last + 1));

        StepTable loaded;
        loaded.Steps[static_cast<std::size_t>(last + 1 < StepCapacity ? last + 1 : 0)].Time = 77;
        ASSERT_EQ(SequenceFile::load(path, loaded), last + 1);
        EXPECT_EQ(std::memcmp(loaded.Steps.data(), saved.Steps.data(), bytes.size()), 0);
        if (last + 1 < StepCapacity) { // the records after the file keep what they held
            EXPECT_EQ(loaded.Steps[static_cast<std::size_t>(last + 1)].Time, 77);
        }
        EXPECT_EQ(loaded.LastStep, 0) << "the caller sets LastStep";
    }
}

TEST(SequenceFile, ReadOnlyFileLoads)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("stary.seq"));
    SequenceFile::save(path, patterned(2));
    ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    StepTable loaded;
    EXPECT_EQ(SequenceFile::load(path, loaded), 3);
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
    EXPECT_EQ(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser), mode);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList { QStringLiteral("taniec.seq") });
}

struct NameCase {
    const char* typed;
    const char* saved; // after the ".seq" rule
    const char* shown; // display name of the saved name
};

class SequenceFileNames : public ::testing::TestWithParam<NameCase> { };

TEST_P(SequenceFileNames, SeqRuleAndDisplayName)
{
    const NameCase& c = GetParam();
    const QString saved = SequenceFile::withSeqExtension(QString::fromUtf8(c.typed));
    EXPECT_EQ(saved, QString::fromUtf8(c.saved));
    EXPECT_EQ(SequenceFile::displayName(saved), QString::fromUtf8(c.shown));
}

INSTANTIATE_TEST_SUITE_P(Table, SequenceFileNames,
    ::testing::Values(NameCase { "taniec", "taniec.seq", "taniec.seq" },
        NameCase { "taniec.seq.bak", "taniec.seq.bak", "taniec.seq.bak" },
        NameCase { "TANIEC.SEQ", "TANIEC.SEQ.seq", "TANIEC.SEQ.seq" }, NameCase { "", ".seq", ".seq" },
        NameCase { " nowy .seq", " nowy .seq", " nowy .seq" },
        NameCase { "/home/ola/roboty/taniec.seq", "/home/ola/roboty/taniec.seq", "taniec.seq" },
        NameCase { "/taniec", "/taniec.seq", "taniec.seq" },
        NameCase { "C:\\roboty\\taniec.seq", "C:\\roboty\\taniec.seq", "C:\\roboty\\taniec.seq" },
        NameCase { "a/b\\c", "a/b\\c.seq", "b\\c.seq" }, NameCase { "wersja.seq2/x", "wersja.seq2/x", "x" },
        NameCase { "katalog/", "katalog/.seq", ".seq" }));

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
        EXPECT_EQ(error.code(), c.code) << c.text;
        EXPECT_STREQ(error.what(), c.text);
    }
}
