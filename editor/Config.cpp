// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/Config.h"

#include "editor/RobotProfile.h"
#include "editor/ServoGuard.h"
#include "model/FileErrorText.h"
#include "model/RunError.h"
#include "model/SafeFileWriter.h"
#include "model/SettingsFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The program's own file; SettingsFiles carries it to and from the user's.
// Named by its path in SettingsFiles' private folder, where that is in use:
// by the organisation's and program's names QSettings would look at three
// more files at each read (the organisation's own and the system's two,
// which the program never has), four times the cost of a read, and a start
// reads some twenty settings.
QSettings programSettings()
{
    if (const QString folder = SettingsFiles::privateFolderInUse(); !folder.isEmpty())
        return QSettings(folder + QLatin1Char('/') + QLatin1String(SettingsFiles::ProgramFile), QSettings::IniFormat);
    return QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"));
}

void tell(const QString& text)
{
    std::fprintf(stderr, "kinetar: %s\n", text.toLocal8Bit().constData());
}

} // namespace

Config& Config::instance()
{
    static Config config;
    return config;
}

QString Config::configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QVariant Config::read(const QString& name) const
{
    return programSettings().value(name);
}

bool Config::contains(const QString& name) const
{
    return programSettings().contains(name);
}

void Config::write(const QString& name, const QVariant& value)
{
    programSettings().setValue(name, value);
}

void Config::remove(const QString& name)
{
    programSettings().remove(name);
}

RememberedPorts Config::rememberedPorts()
{
    const RememberedPorts::Stored stored { get(RobotPort), get(RobotSerialNumber), get(RecentPorts) };
    return RememberedPorts(stored, [this](const RememberedPorts::Stored& kept) {
        const auto keep = [this](const auto& key, const auto& value) {
            if (value.isEmpty())
                reset(key);
            else
                set(key, value);
        };
        keep(RobotPort, kept.last);
        keep(RobotSerialNumber, kept.serialNumber);
        keep(RecentPorts, kept.recent);
    });
}

QString Config::oldSettingsPath(const QString& configFolder)
{
    return configFolder + QStringLiteral("/Unknown Organization/Kinetar.conf");
}

void Config::takeOverOldSettings(const QString& configFolder)
{
    if (get(OldSettingsTakenOver))
        return;
    // Marked first: whatever the old file holds, it is looked at this once.
    set(OldSettingsTakenOver, true);
    const QString path = oldSettingsPath(configFolder);
    QByteArray bytes;
    try {
        bytes = SafeFileWriter::readOwnFile(path, SettingsFiles::MaxSize);
    } catch (const InOutError& failure) {
        if (failure.code() != 2) { // no file: nothing to take over
            const std::string reason = FileErrorText::reason(failure, path);
            tell(QCoreApplication::translate("Config", "plik ustawień „%1” pominięty (%2); ustawienia domyślne")
                     .arg(path, QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason)));
        }
        return;
    }
    const QTemporaryDir scratch;
    const QString copy = scratch.filePath(QStringLiteral("old.conf"));
    QFile file(copy);
    if (!scratch.isValid() || !file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return;
    file.close();
    const QSettings old(copy, QSettings::IniFormat);
    const ServoLimits limits = ServoLimits::load(old);
    if (old.contains(QStringLiteral("servoGuard/maxChange")) && !contains(MaxChange.name))
        set(MaxChange, limits.maxChange);
    const ServoLimits defaults;
    if (limits.minimum == defaults.minimum && limits.maximum == defaults.maximum)
        return;
    // The end stops were the robot's: they become a profile of its own, the one in use.
    RobotProfile profile;
    profile.setEndStops(limits);
    const QString folder = RobotProfile::folder(configFolder);
    const QString target = RobotProfile::unusedPath(folder);
    try {
        if (!QDir().mkpath(folder))
            throw InOutError(5);
        profile.write(target);
        set(ProfileFile, target);
    } catch (const InOutError& failure) {
        const std::string reason = FileErrorText::reason(failure, target);
        tell(QCoreApplication::translate("Config", "profil robota „%1” nie zapisany (%2); krańce serw domyślne")
                 .arg(target, QString::fromStdString(reason.empty() ? std::string(failure.what()) : reason)));
    }
}
