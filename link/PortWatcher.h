// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QFileSystemWatcher>
#include <QObject>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>

#include <map>
#include <memory>
#include <sys/types.h>

// Tells when something may have changed at the robot's ports, without
// looking again and again: the kernel reports (inotify) when an entry comes,
// goes or changes in the folder of each watched path (or, while that folder
// does not exist, in the nearest one above it), and, for a symbolic link,
// in the folders it leads through. A port another program holds is watched
// through its lock file, which goes when that program lets go, and through
// the program itself, which may end without removing it.
class PortWatcher : public QObject {
    Q_OBJECT
public:
    explicit PortWatcher(QObject* parent = nullptr);
    ~PortWatcher() override;

    void setPaths(const QStringList& paths);
    // The lock files to watch, each with the process it names (0: none).
    void setLocks(const std::map<QString, pid_t>& locks);

    // The folders watched now, for the curious.
    QStringList watchedFolders() const { return m_files.directories(); }

signals:
    // Something changed at a watched path; a burst comes as one signal, and
    // one that goes on comes as one signal every tenth of a second.
    void changed();
    // A watched lock went away, or the process holding it ended.
    void lockReleased();

private:
    // Watches what the paths and locks need now. True when a watched lock
    // has gone meanwhile, which it then takes as gone: dropping its watch
    // drops the kernel's report of its going.
    bool rewatch();
    // A change was reported: the signal waits for the burst to settle.
    void noteChange();
    void settle();

    QFileSystemWatcher m_files;
    QStringList m_paths;
    std::map<QString, pid_t> m_locks;
    // A process descriptor per lock holder: readable once the process ends.
    std::map<pid_t, std::unique_ptr<QSocketNotifier>> m_holders;
    QTimer m_settle;
    QElapsedTimer m_burst; // since the first change of the burst under way
    bool m_lockWentAway = false;
};
