// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/PictureTemplate.h"
#include "editor/ServoGuard.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

// One servo channel of a robot as its builder knows it: what it moves
// ("lewe ramię"), the end stops it may not pass, its centre, whether it
// turns the other way round, and the channel that mirrors it on the other
// side (-1 for none). For the picture: the joint of the profile's template
// it drives (empty for none) and the angles, in degrees from the joint's
// rest, that its end stops mean.
struct ChannelProfile {
    QString name;
    int minimum = 0;
    int maximum = ServoLimits::HighestPosition;
    int centre = 256;
    bool reversed = false;
    int mirror = -1;
    QString joint {};
    int angleMin = PictureTemplates::DefaultAngleMin;
    int angleMax = PictureTemplates::DefaultAngleMax;

    // The angle a position means: min gives angleMin, max angleMax, and
    // those between (or beyond, as a file's step may hold) in proportion.
    double angleAt(int position) const;

    friend bool operator==(const ChannelProfile&, const ChannelProfile&) = default;
};

// A named set of channels (bit k for channel k) or of positions.
struct ChannelGroup {
    QString name;
    unsigned channels = 0;
    friend bool operator==(const ChannelGroup&, const ChannelGroup&) = default;
};
struct NamedPose {
    QString name;
    ServoPositions pose {};
    friend bool operator==(const NamedPose&, const NamedPose&) = default;
};

// The robot at hand: its name, its eight channels, groups of them and
// poses. The default one is the bare board: channels without names, the
// whole range, nothing reversed or mirrored, which shows and sends
// everything as it was before profiles.
//
// Kept in an INI file (QSettings' format): the robot's name as `name`, one
// section [A] … [H] per channel with `name`, `min`, `max`, `centre`,
// `reversed` and `mirror` (a letter or empty), [groups] with NAME=letters
// and [poses] with NAME=a,b,c,d,e,f,g,h; for the picture [picture] with
// `template` (biped, quadruped or arm) and per channel `joint`, `angleMin`
// and `angleMax`. A key left out keeps its default, and a profile without
// a picture is written without those keys.
class RobotProfile {
public:
    // A profile is a few hundred bytes; anything much longer is not one.
    static constexpr qsizetype MaxFileSize = 64 * 1024;

    QString robotName;
    std::array<ChannelProfile, ServoCount> channels {};
    QList<ChannelGroup> groups;
    QList<NamedPose> poses;
    PictureTemplate picture = PictureTemplate::None;

    // The guard's limits: the channels' end stops with the given largest change.
    ServoLimits limits(int maxChange) const;
    void setEndStops(const ServoLimits& limits);

    // "Zapisz pozę…": the pose under `name` (trimmed), replacing one of that
    // name. A name the file cannot keep as a key (empty, or with a slash or
    // backslash, which its format reads as sections) is refused with a
    // RunError, the profile unchanged.
    void storePose(const QString& name, const ServoPositions& pose);
    // The pose of that name, or null.
    const NamedPose* pose(const QString& name) const;

    // Empty when the profile holds together; otherwise why not, naming the
    // key ("[A] min: 600 poza zakresem 0…511").
    QString fault() const;

    // The profile the text of a file describes, or a RunError whose Polish
    // text names the key at fault. `fileName` only goes into that text.
    static RobotProfile parse(const QByteArray& text, const QString& fileName);
    // The profile in a file of the user's, read as the program's own files
    // are (a regular file of ours, links only where the kernel's rule for
    // shared folders would follow them, at most MaxFileSize); throws
    // RunError with the reason.
    static RobotProfile read(const QString& path);
    QByteArray text() const;
    // Written by replacing the file in its own folder; throws InOutError.
    void write(const QString& path) const;

    // The folder of the user's profiles: Kinetar/roboty in configFolder.
    static QString folder(const QString& configFolder);
    // A file in folder that no profile holds yet: robot.ini, robot-2.ini, ...
    static QString unusedPath(const QString& folder, const QString& stem = QStringLiteral("robot"));
    // A channel as the windows show it: "A · lewe ramię" where the profile
    // names it, its letter alone ("A") where not.
    QString channelTitle(int channel) const;
    static QString channelTitle(int channel, const QString& name);
    std::array<QString, ServoCount> channelNames() const;
    // A channel's letter, 'A' for 0.
    static QChar letter(int channel) { return QChar(QLatin1Char(ChannelLetter(channel))); }

    friend bool operator==(const RobotProfile&, const RobotProfile&) = default;
};
