// SPDX-License-Identifier: GPL-3.0-or-later
// The program's settings through Config: typed keys over the one file, the
// change signal, and the settings of older versions taken over once.
#include "editor/Config.h"
#include "editor/RobotProfile.h"
#include "editor/ServoGuard.h"
#include "model/SettingsFiles.h"
#include "support/FileContents.h"
#include "support/PlantedFifo.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <future>

namespace {

QSettings programFile()
{
    return QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"));
}

class ConfigTest : public ::testing::Test {
protected:
    ConfigTest() { programFile().clear(); }
    ~ConfigTest() override { programFile().clear(); }
    Config& config = Config::instance();
};

// The file is the user's and may hold anything: what a key cannot take reads as its default.
TEST_F(ConfigTest, KeysReadTheirTypeOrTheirDefault)
{
    EXPECT_EQ(config.get(Config::MaxChange), 32);
    EXPECT_TRUE(config.get(Config::RobotFollows));
    EXPECT_EQ(config.get(Config::RecentPorts), QStringList());
    struct Stored {
        const char* text;
        int maxChange;
    };
    for (const Stored& stored : { Stored { "20", 20 }, Stored { "511", 511 }, Stored { "0", 32 }, Stored { "512", 32 },
             Stored { "dużo", 32 }, Stored { "", 32 } }) {
        programFile().setValue(Config::MaxChange.name, QString::fromUtf8(stored.text));
        EXPECT_EQ(config.get(Config::MaxChange), stored.maxChange) << stored.text;
    }
    // As QSettings writes them in the file: a list of one is one text.
    programFile().setValue(Config::RecentPorts.name, QStringLiteral("/dev/ttyUSB0"));
    EXPECT_EQ(config.get(Config::RecentPorts), QStringList { QStringLiteral("/dev/ttyUSB0") });
    config.set(Config::RobotFollows, false);
    EXPECT_EQ(programFile().value(Config::RobotFollows.name).toString(), QStringLiteral("false"));
    EXPECT_FALSE(config.get(Config::RobotFollows));
    const QRect place(10, 20, 300, 400);
    config.set(Config::windowGeometry(QStringLiteral("sequenceView")), place);
    EXPECT_EQ(programFile().value(QStringLiteral("sequenceView/geometry")).toRect(), place);
}

TEST_F(ConfigTest, AChangeIsToldOnceWithItsKey)
{
    const QSignalSpy changed(&config, &Config::changed);
    config.set(Config::MaxChange, 32); // the default, now in the file: no change
    EXPECT_EQ(changed.count(), 0);
    config.set(Config::MaxChange, 12);
    config.set(Config::MaxChange, 12);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), Config::MaxChange.name);
    config.reset(Config::MaxChange);
    config.reset(Config::MaxChange);
    EXPECT_EQ(changed.count(), 2);
    EXPECT_FALSE(programFile().contains(Config::MaxChange.name));
}

// A home where an older version kept the guard's limits in its own file.
class OldSettings : public ConfigTest {
protected:
    OldSettings()
    {
        ServoLimits limits;
        limits.minimum[0] = 80;
        limits.maximum[7] = 400;
        limits.maxChange = 12;
        QDir().mkpath(QFileInfo(oldPath()).path());
        QSettings old(oldPath(), QSettings::IniFormat);
        limits.save(old);
    }
    QString oldPath() const { return Config::oldSettingsPath(m_home.path()); }
    QTemporaryDir m_home;
};

TEST_F(OldSettings, AreTakenOverOnceAndTheOldFileIsLeftAlone)
{
    const QByteArray before = readAll(oldPath());
    config.takeOverOldSettings(m_home.path());
    EXPECT_EQ(config.get(Config::MaxChange), 12);
    const QString profilePath = config.get(Config::ProfileFile);
    EXPECT_EQ(profilePath, RobotProfile::folder(m_home.path()) + QStringLiteral("/robot.ini"));
    const ServoLimits limits = RobotProfile::read(profilePath).limits(12);
    EXPECT_EQ(limits.minimum[0], 80);
    EXPECT_EQ(limits.maximum[7], 400);
    EXPECT_EQ(limits.maximum[0], 511);
    EXPECT_EQ(readAll(oldPath()), before);

    // Once taken over, the old file is never read again, whatever stands there.
    config.set(Config::MaxChange, 20);
    QFile::remove(oldPath());
    const PlantedFifo fifo(oldPath(), std::chrono::milliseconds(500));
    ASSERT_TRUE(fifo.created());
    config.takeOverOldSettings(m_home.path());
    EXPECT_EQ(config.get(Config::MaxChange), 20);
    EXPECT_EQ(config.get(Config::ProfileFile), profilePath);
    EXPECT_FALSE(fifo.readerWasStuck());
}

// Anything but a regular file of ours there is not read: the defaults stay.
TEST_F(OldSettings, OneThatIsNoFileIsSetAside)
{
    QFile::remove(oldPath());
    const PlantedFifo fifo(oldPath(), std::chrono::milliseconds(2000));
    ASSERT_TRUE(fifo.created());
    config.takeOverOldSettings(m_home.path());
    EXPECT_FALSE(fifo.readerWasStuck());
    EXPECT_EQ(config.get(Config::MaxChange), 32);
    EXPECT_EQ(config.get(Config::ProfileFile), QString());
    EXPECT_TRUE(config.get(Config::OldSettingsTakenOver));
}

} // namespace

// As the window program starts: the settings files prepared on another
// thread while Qt connects to the display, then taken over here. The keys
// read what the user's file holds, and what is set reaches it.
TEST(ConfigInProgramFiles, PreparedElsewhereKeysReadAndWriteTheUsersFile)
{
    const QTemporaryDir userConfig;
    const QString userFile = userConfig.filePath(QLatin1String(SettingsFiles::ProgramFile));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(userFile).path()));
    writeAll(userFile, "[servoGuard]\nmaxChange=20\n");
    std::future<SettingsFiles::Prepared> prepared = std::async(std::launch::async,
        [folder = userConfig.path()] { return SettingsFiles::prepare(folder, SettingsFiles::programFiles()); });
    {
        SettingsFiles files(prepared.get());
        EXPECT_FALSE(SettingsFiles::privateFolderInUse().isEmpty());
        Config& config = Config::instance();
        EXPECT_EQ(config.get(Config::MaxChange), 20);
        config.set(Config::RobotFollows, false);
        EXPECT_FALSE(config.get(Config::RobotFollows));
        files.store();
    }
    EXPECT_TRUE(SettingsFiles::privateFolderInUse().isEmpty());
    const QByteArray written = readAll(userFile);
    EXPECT_TRUE(written.contains("maxChange=20")) << written.toStdString();
    EXPECT_TRUE(written.contains("robotFollows=false")) << written.toStdString();
}
