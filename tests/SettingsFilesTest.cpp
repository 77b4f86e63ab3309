// SPDX-License-Identifier: GPL-3.0-or-later
// The settings files, read and written through QSettings as the program
// does, with hostile things planted under their names on a real filesystem.
#include "model/SettingsFiles.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/PlantedFifo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString ProgramFile = QStringLiteral("Kinetar/Kinetar.conf");

// What the process writes to its standard error while alive.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        m_file = ::open(QFile::encodeName(m_dir.filePath(QStringLiteral("stderr"))).constData(),
            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(m_file, STDERR_FILENO);
    }
    ~StandardErrorCapture() { restore(); }
    StandardErrorCapture(const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator=(const StandardErrorCapture&) = delete;

    QString text()
    {
        restore();
        return QString::fromLocal8Bit(readAll(m_dir.filePath(QStringLiteral("stderr"))));
    }

private:
    void restore()
    {
        if (m_saved < 0)
            return;
        std::fflush(stderr);
        ::dup2(m_saved, STDERR_FILENO);
        ::close(m_saved);
        ::close(m_file);
        m_saved = -1;
    }

    QTemporaryDir m_dir;
    int m_saved = -1;
    int m_file = -1;
};

class SettingsFilesTest : public ::testing::Test {
protected:
    SettingsFilesTest() { QDir().mkpath(m_config.filePath(QStringLiteral("Kinetar"))); }
    ~SettingsFilesTest() override
    {
        // QSettings as the other tests of this process expect it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
            QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    }

    QString config() const { return m_config.path(); }
    QString real() const { return m_config.filePath(ProgramFile); }
    std::unique_ptr<SettingsFiles> start() const
    {
        return std::make_unique<SettingsFiles>(config(), QStringList { ProgramFile });
    }
    // As the program's own code reads and writes it.
    static QVariant value(const QString& key)
    {
        return QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).value(key);
    }
    static void setValue(const QString& key, const QVariant& value)
    {
        QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar")).setValue(key, value);
    }
    // Written back soon after QSettings has written, without waiting for the end.
    bool writtenBack(const QByteArray& part) const
    {
        return QTest::qWaitFor(
            [&] {
                return QFileInfo(real()).isFile() && !QFileInfo(real()).isSymLink() && readAll(real()).contains(part);
            },
            5000);
    }

private:
    QTemporaryDir m_config;
};

TEST_F(SettingsFilesTest, QSettingsReadsTheUserFileAndItsChangesReachIt)
{
    writeAll(real(), "[robot]\nport=/dev/ttyUSB0\n");
    const auto files = start();
    EXPECT_EQ(value(QStringLiteral("robot/port")).toString(), QStringLiteral("/dev/ttyUSB0"));
    setValue(QStringLiteral("sequenceView/maximized"), true);
    ASSERT_TRUE(writtenBack("maximized=true"));
    EXPECT_TRUE(readAll(real()).contains("port=/dev/ttyUSB0"));
    // Nothing of QSettings' own (its lock, its temporary file) beside it.
    EXPECT_EQ(QDir(QFileInfo(real()).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
        QStringList { QStringLiteral("Kinetar.conf") });
}

// Two programs: what the other wrote meanwhile stays beside what this one
// changes, as QSettings merged them before.
TEST_F(SettingsFilesTest, WhatAnotherProgramWroteMeanwhileStays)
{
    writeAll(real(), "[robot]\nport=/dev/ttyUSB0\n");
    const auto files = start();
    writeAll(real(), "[robot]\nport=/dev/ttyUSB0\n[sequenceView]\nmaximized=true\n");
    setValue(QStringLiteral("robot/port"), QStringLiteral("/dev/ttyACM0"));
    ASSERT_TRUE(writtenBack("port=/dev/ttyACM0"));
    EXPECT_TRUE(readAll(real()).contains("maximized=true")) << readAll(real()).toStdString();
    EXPECT_EQ(value(QStringLiteral("sequenceView/maximized")).toBool(), true);
}

// A link of ours under the name is read as the kernel would follow it, but
// never written through: the link is replaced and its target stays.
TEST_F(SettingsFilesTest, ALinkIsReadButItsTargetIsNeverWritten)
{
    const QString notes = config() + QStringLiteral("/notes.txt");
    writeAll(notes, "[robot]\nport=/dev/ttyUSB1\n");
    ASSERT_TRUE(QFile::link(notes, real()));
    const auto files = start();
    EXPECT_EQ(value(QStringLiteral("robot/port")).toString(), QStringLiteral("/dev/ttyUSB1"));
    setValue(QStringLiteral("robot/port"), QStringLiteral("/dev/ttyACM0"));
    ASSERT_TRUE(writtenBack("port=/dev/ttyACM0"));
    EXPECT_EQ(readAll(notes), "[robot]\nport=/dev/ttyUSB1\n");
}

// Where the private folders go: the session's runtime folder, or the
// temporary files' folder where the session has none.
struct PrivatePlace {
    const char* name;
    bool runtimeFolder;
};

class PrivateFolders : public SettingsFilesTest, public ::testing::WithParamInterface<PrivatePlace> { };

// A program killed outright leaves its private folder behind: the next
// start removes it, and leaves the one that a running program holds; its
// own goes with it.
TEST_P(PrivateFolders, AKilledProgramsGoesAtTheNextStart)
{
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray savedTemporary = qgetenv("TMPDIR");
    const QTemporaryDir temporary;
    const auto putBack = qScopeGuard([&] {
        qputenv("XDG_RUNTIME_DIR", savedRuntime);
        qputenv("TMPDIR", savedTemporary);
    });
    if (!GetParam().runtimeFolder) {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(temporary.path()));
    }
    const QDir place(GetParam().runtimeFolder ? QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation)
                                              : temporary.path());
    const QString prefix = QString::fromLatin1(SettingsFiles::PrivatePrefix);
    const QString killed = place.filePath(prefix + QStringLiteral("killed"));
    const QString running = place.filePath(prefix + QStringLiteral("running"));
    ASSERT_TRUE(QDir().mkpath(killed + QStringLiteral("/Kinetar")));
    writeAll(killed + QStringLiteral("/Kinetar/Kinetar.conf"), "[robot]\nport=/dev/ttyUSB0\n");
    ASSERT_TRUE(QDir().mkpath(running));
    const int held = ::open(QFile::encodeName(running).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const auto privateFolders
        = [&] { return place.entryList({ prefix + QLatin1Char('*') }, QDir::Dirs | QDir::Hidden); };
    {
        const auto files = start();
        setValue(QStringLiteral("robot/port"), QStringLiteral("/dev/ttyACM0"));
        files->store();
        EXPECT_FALSE(QFileInfo::exists(killed));
        EXPECT_EQ(privateFolders().size(), 2) << privateFolders().join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(privateFolders().contains(prefix + QStringLiteral("running")));
    }
    EXPECT_EQ(privateFolders(), QStringList { prefix + QStringLiteral("running") });
    EXPECT_TRUE(readAll(real()).contains("port=/dev/ttyACM0"));
    ::close(held);
}

INSTANTIATE_TEST_SUITE_P(Places, PrivateFolders,
    ::testing::Values(PrivatePlace { "RuntimeFolder", true }, PrivatePlace { "TemporaryFolder", false }),
    [](const auto& info) { return std::string(info.param.name); });

struct PlantCase {
    const char* name;
    // Plants something at path; returns "" or why it could not.
    std::function<std::string(const QString& path)> plant;
    const char* reason; // in the line on the standard error
    bool replacedByAWrite; // a later write puts a regular file of ours there
};

void PrintTo(const PlantCase& c, std::ostream* out)
{
    *out << c.name;
}

const PlantCase plantCases[] = {
    { "Fifo", [](const QString&) { return std::string(); }, "to nie jest zwykły plik", false },
    { "LinkToADevice",
        [](const QString& path) { return QFile::link(QStringLiteral("/dev/zero"), path) ? "" : "no link"; },
        "to nie jest zwykły plik", true },
    { "Folder", [](const QString& path) { return QDir().mkdir(path) ? "" : "no folder"; }, "to jest folder", false },
    { "AnotherUsersLinkToOurFile",
        [](const QString& path) {
            const QString ours = path + QStringLiteral(".ours");
            writeAll(ours, "[robot]\nport=/dev/ttyUSB1\n");
            return QFile::link(ours, path)
                    && ::lchown(QFile::encodeName(path).constData(), OtherUserId, OtherUserId) == 0
                ? ""
                : "no link";
        },
        "należy do innego użytkownika", true },
    { "HugeFile",
        [](const QString& path) {
            QFile file(path);
            return file.open(QIODevice::WriteOnly) && file.resize(qint64 { 200 } << 20) ? "" : "no file";
        },
        "jest dłuższy niż 1048576 bajtów", true },
    { "AnotherUsersFile",
        [](const QString& path) {
            writeAll(path, "[robot]\nport=/dev/ttyUSB1\n");
            return ::chown(QFile::encodeName(path).constData(), OtherUserId, OtherUserId) == 0 ? "" : "no chown";
        },
        "należy do innego użytkownika", false },
};

class PlantedSettings : public SettingsFilesTest, public ::testing::WithParamInterface<PlantCase> { };

// Nothing planted under the name is opened unchecked: the start does not
// wait, one line tells what was left unused, and the settings start from
// their defaults.
TEST_P(PlantedSettings, IsLeftUnusedWithOneLineAndTheDefaults)
{
    const PlantCase& c = GetParam();
    std::unique_ptr<PlantedFifo> fifo;
    if (std::string(c.name) == "Fifo") {
        fifo = std::make_unique<PlantedFifo>(real());
        ASSERT_TRUE(fifo->created());
    } else {
        ASSERT_EQ(c.plant(real()), "");
    }
    std::unique_ptr<SettingsFiles> files;
    {
        StandardErrorCapture standardError;
        files = start();
        const QString said = standardError.text();
        EXPECT_EQ(said.count(QLatin1Char('\n')), 1) << said.toStdString();
        EXPECT_TRUE(said.startsWith(QStringLiteral("kinetar: ")));
        EXPECT_TRUE(said.contains(real())) << said.toStdString();
        EXPECT_TRUE(said.contains(QString::fromUtf8(c.reason))) << said.toStdString();
    }
    if (fifo) {
        EXPECT_FALSE(fifo->readerWasStuck()) << "the start waited on the FIFO";
    }
    EXPECT_FALSE(value(QStringLiteral("robot/port")).isValid());

    StandardErrorCapture standardError;
    setValue(QStringLiteral("robot/port"), QStringLiteral("/dev/ttyACM0"));
    files->store();
    if (c.replacedByAWrite) {
        EXPECT_TRUE(writtenBack("port=/dev/ttyACM0"));
    } else {
        EXPECT_TRUE(standardError.text().contains(real()));
        // What stands there stays (a FIFO is not opened to look).
        struct stat status { };
        if (::lstat(QFile::encodeName(real()).constData(), &status) == 0 && S_ISREG(status.st_mode)) {
            EXPECT_FALSE(readAll(real()).contains("port=/dev/ttyACM0"));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Planted, PlantedSettings, ::testing::ValuesIn(plantCases),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
