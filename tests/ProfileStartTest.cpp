// SPDX-License-Identifier: GPL-3.0-or-later
// The window program's start in a home of its own: the settings an older
// version kept apart taken over once, and `--profile FILE.ini`.
#include "editor/RobotProfile.h"
#include "editor/ServoGuard.h"
#include "support/FileContents.h"
#include "support/KinetarProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Starts the program as a process of its own, in a temporary home, and judges it by its exit code,
// its standard error and the files it leaves. The constructor fills one environment, which start()
// hands to runKinetar together with the home; oldFile() and settings() name files below the same
// config() folder. Starts within one test share that home, so a second one meets what the first
// wrote, while another test begins with an empty home.
class ProfileStart : public ::testing::Test {
protected:
    ProfileStart()
    {
        m_environment.insert(QStringLiteral("XDG_CONFIG_HOME"), config());
        m_environment.insert(QStringLiteral("KINETAR_COM1"), QStringLiteral("/nonexistent/kinetar-com1"));
        m_environment.insert(QStringLiteral("KINETAR_COM2"), QStringLiteral("/nonexistent/kinetar-com2"));
        m_environment.insert(QStringLiteral("KINETAR_EXIT_WHEN_SHOWN"), QStringLiteral("1"));
        // Qt's offscreen platform needs no display server, so the window can be shown on a machine
        // without one.
        m_environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    }
    QString config() const { return m_home.filePath(QStringLiteral("config")); }
    QString oldFile() const { return config() + QStringLiteral("/Unknown Organization/Kinetar.conf"); }
    KinetarRun start(const QStringList& arguments = {}) const
    {
        return runKinetar(arguments, m_home.path(), m_environment);
    }
    QSettings settings() const
    {
        // Built anew for each call, so a check made after a run reads what that run wrote.
        // QSettings cannot be copied; returning it works because the object is constructed
        // directly in the caller.
        return QSettings(config() + QStringLiteral("/Kinetar/Kinetar.conf"), QSettings::IniFormat);
    }

    QTemporaryDir m_home;
    QProcessEnvironment m_environment = QProcessEnvironment::systemEnvironment();
};

TEST_F(ProfileStart, TheOldSettingsAreTakenOverOnce)
{
    QDir().mkpath(QFileInfo(oldFile()).path());
    {
        ServoLimits limits;
        limits.minimum[2] = 90;
        limits.maxChange = 7;
        QSettings old(oldFile(), QSettings::IniFormat);
        limits.save(old);
    }
    // Read after the block above has closed: QSettings writes its values out at the latest when it
    // is destroyed.
    const QByteArray before = readAll(oldFile());
    const KinetarRun first = start();
    ASSERT_TRUE(first.finished);
    EXPECT_EQ(first.exitCode, 0) << first.standardError.toStdString();
    EXPECT_EQ(settings().value(QStringLiteral("servoGuard/maxChange")).toInt(), 7);
    const QString profile = settings().value(QStringLiteral("robot/profile")).toString();
    EXPECT_EQ(profile, config() + QStringLiteral("/Kinetar/roboty/robot.ini"));
    EXPECT_EQ(RobotProfile::read(profile).channels[2].minimum, 90);
    EXPECT_EQ(readAll(oldFile()), before) << "the old file is left as it was";

    // Changed afterwards (an older version run again), it is not read again.
    {
        QSettings old(oldFile(), QSettings::IniFormat);
        // 3 differs from the 7 taken over before, so a second reading of the old file would show
        // in the last check.
        old.setValue(QStringLiteral("servoGuard/maxChange"), 3);
    }
    ASSERT_EQ(start().exitCode, 0);
    EXPECT_EQ(settings().value(QStringLiteral("servoGuard/maxChange")).toInt(), 7);
}

TEST_F(ProfileStart, AProfileNamedOnTheCommandLineMustBeOne)
{
    writeAll(m_home.filePath(QStringLiteral("bolek.ini")), "name=Bolek\n[A]\nmin=10\n");
    writeAll(m_home.filePath(QStringLiteral("zly.ini")), "[A]\nmin=300\nmax=200\n");
    const KinetarRun good = start({ QStringLiteral("--profile"), QStringLiteral("bolek.ini") });
    ASSERT_TRUE(good.finished);
    EXPECT_EQ(good.exitCode, 0) << good.standardError.toStdString();
    EXPECT_FALSE(settings().contains(QStringLiteral("robot/profile"))) << "named for this run only";

    const KinetarRun bad = start({ QStringLiteral("--profile"), QStringLiteral("zly.ini") });
    ASSERT_TRUE(bad.finished);
    EXPECT_EQ(bad.exitCode, 1);
    // The whole output is compared, so an extra warning on standard error fails the test too.
    EXPECT_EQ(QString::fromUtf8(bad.standardError),
        QStringLiteral("kinetar: Profil robota „zly.ini” odrzucony: [A] min: 300 większe niż max 200\n"));
}

} // namespace
