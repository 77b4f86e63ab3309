// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The pose each robot got last, by what it is known by (RobotLink::robotKey:
// its adapter's serial number, else its port), kept for the next time it is
// found, in this run or a later one: a robot switched off keeps standing
// where it was, and the first frame it gets can lead it from there.
//
// Kept in the state folder ($XDG_STATE_HOME/kinetar) as `robot-poses`, a
// line a robot, the newest last: the key, a tab, the eight positions
// separated by commas. The file is the user's and may hold anything: it is
// read only as a regular file of at most MaxFileSize in a folder of the
// user's own that nobody else may write to, and a line that is not a key
// and eight positions 0..511 is left out. Written through SafeFileWriter on
// a thread of its own, the latest poses always last; the end of this object
// waits a little for a write under way.
class LastRobotPoses {
public:
    static constexpr qsizetype MaxFileSize = 64 * 1024;
    static constexpr int MaxRobots = 64;
    static constexpr int MaxKeyLength = 1024;

    // Reads what the folder holds (nothing when it cannot be read).
    explicit LastRobotPoses(const QString& directory);
    ~LastRobotPoses();
    LastRobotPoses(const LastRobotPoses&) = delete;
    LastRobotPoses& operator=(const LastRobotPoses&) = delete;

    QString file() const;
    std::optional<ServoPositions> pose(const QString& key) const;
    // Keeps the pose for the robot and writes the file soon after; a key
    // that no line can hold (empty, too long, a control character) is not kept.
    void remember(const QString& key, const ServoPositions& pose);
    // Waits at most timeoutMs for the writes under way; true when none is left.
    bool waitForWrites(int timeoutMs) const;

    // The file's text for these poses, and the poses a text holds.
    using Entries = std::vector<std::pair<QString, ServoPositions>>;
    static QByteArray text(const Entries& entries);
    static Entries parse(const QByteArray& text);

private:
    struct Disk;

    QString m_directory;
    Entries m_entries; // oldest first
    std::shared_ptr<Disk> m_disk;
};
