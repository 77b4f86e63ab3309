// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/ServoGuard.h"
#include "link/RememberedPorts.h"

#include <QByteArray>
#include <QObject>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QVariant>

// One setting: its name in the file, its default, and what it accepts of
// what the file holds (anything of its type when none).
template <typename T> struct ConfigKey {
    QString name;
    T fallback;
    bool (*accepts)(const T&) = nullptr;
};

// Everything the program remembers between runs, in one file: Kinetar.conf
// in the Kinetar folder of the user's config folder (~/.config/Kinetar/).
// The file is read and written through QSettings, which SettingsFiles points
// at its private copy, so the rules for the program's own files hold here too.
//
// Each setting is one typed key below, with its default and, where the file
// may hold nonsense, what it accepts: a value that is missing, of another
// type or not accepted reads as the default. A set that changes a value tells
// changed() with the key's name, so whoever shows it can follow.
class Config : public QObject {
    Q_OBJECT

public:
    template <typename T> using Key = ConfigKey<T>;

    // The settings' keys. Adding a setting is one line here.
    static inline const Key<QString> RobotPort { QStringLiteral("robot/port"), {} };
    static inline const Key<QString> RobotSerialNumber { QStringLiteral("robot/serialNumber"), {} };
    static inline const Key<QStringList> RecentPorts { QStringLiteral("robot/recentPorts"), {} };
    static inline const Key<QString> ProfileFile { QStringLiteral("robot/profile"), {} };
    // The profile's pose the robot is led to before its port goes; empty: none.
    static inline const Key<QString> ParkingPose { QStringLiteral("robot/parkingPose"), {} };
    static inline const Key<int> MaxChange { QStringLiteral("servoGuard/maxChange"), 32,
        [](const int& value) { return value >= 1 && value <= ServoLimits::LargestChange; } };
    // The windows' language: "pl" (the program's own, the default) or "en".
    static inline const Key<QString> LanguageCode { QStringLiteral("language"), QStringLiteral("pl"),
        [](const QString& code) { return code == QLatin1String("pl") || code == QLatin1String("en"); } };
    // Below 100 % the rehearsal's song is muted (true) or slowed to the speed.
    static inline const Key<bool> MusicMutedWhenSlow { QStringLiteral("music/mutedWhenSlow"), false };
    static inline const Key<bool> RobotFollows { QStringLiteral("sequenceView/robotFollows"), true };
    static inline const Key<QByteArray> SequenceViewSplitter { QStringLiteral("sequenceView/splitter"), {} };
    static inline const Key<QByteArray> SequenceViewListSplitter { QStringLiteral("sequenceView/listSplitter"), {} };
    static inline const Key<QByteArray> SequenceViewPoseSplitter { QStringLiteral("sequenceView/poseSplitter"), {} };
    // Set once the settings that older versions kept elsewhere are taken over.
    static inline const Key<bool> OldSettingsTakenOver { QStringLiteral("settings/oldFileTakenOver"), false };
    // A window's place, under the name its placement goes by.
    static Key<QRect> windowGeometry(const QString& window) { return { window + QStringLiteral("/geometry"), {} }; }
    static Key<bool> windowMaximized(const QString& window) { return { window + QStringLiteral("/maximized"), false }; }

    // The user's config folder (~/.config), where Kinetar's own folder is.
    static QString configFolder();

    // The program's one Config (on the thread of the window or the command).
    static Config& instance();

    template <typename T> T get(const Key<T>& key) const
    {
        QVariant stored = read(key.name);
        if (!stored.isValid() || !stored.convert(QMetaType::fromType<T>()))
            return key.fallback;
        T value = stored.value<T>();
        if (key.accepts && !key.accepts(value))
            return key.fallback;
        return value;
    }
    template <typename T> void set(const Key<T>& key, const T& value)
    {
        const bool differs = get(key) != value;
        write(key.name, QVariant::fromValue(value));
        if (differs)
            emit changed(key.name);
    }
    // Back to the default: the key leaves the file.
    template <typename T> void reset(const Key<T>& key)
    {
        if (!contains(key.name))
            return;
        const bool differs = get(key) != key.fallback;
        remove(key.name);
        if (differs)
            emit changed(key.name);
    }

    // The ports chosen before, kept here after each choice.
    RememberedPorts rememberedPorts();

    // The main window of older versions kept its settings in a file of its
    // own ("Unknown Organization/Kinetar.conf" in configFolder, the servo
    // guard's limits). Once, the first time this runs after them, what that
    // file holds is taken over (read under the rules for the program's own
    // files); after that the file is never read again. The old file itself
    // is left alone: an older version started again still finds it, and a
    // file the user may keep copies of is not ours to delete.
    // The end stops it held, where they are not the whole range, become a
    // profile file of their own (roboty/robot.ini), remembered as the one in
    // use; the largest change becomes MaxChange unless that is set already.
    void takeOverOldSettings(const QString& configFolder);
    static QString oldSettingsPath(const QString& configFolder);

signals:
    void changed(const QString& name);

private:
    QVariant read(const QString& name) const;
    bool contains(const QString& name) const;
    void write(const QString& name, const QVariant& value);
    void remove(const QString& name);
};
