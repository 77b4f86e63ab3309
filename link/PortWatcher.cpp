// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortWatcher.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

// How long a burst of changes (a device node, then its permissions, then
// its links in /dev/serial) may take to settle into one signal.
constexpr int SettleMs = 20;
// A folder that never settles (other programs' terminals coming and going
// in /dev/pts every few milliseconds) still gets its signal this often: the
// robot's port must not go unnoticed behind someone else's.
constexpr int LongestSettleMs = 100;
// Links lead through at most this many others.
constexpr int MaxLinkDepth = 8;

// The folder of path, or the nearest existing one above it.
QString nearestFolder(const QString& path)
{
    QString folder = QFileInfo(path).absolutePath();
    while (!QFileInfo(folder).isDir()) {
        const QString above = QFileInfo(folder).absolutePath();
        // The root is its own parent, so the climb ends here instead of looping.
        if (above == folder)
            return {};
        folder = above;
    }
    return folder;
}

void addFoldersOf(const QString& path, QSet<QString>& folders, int depth)
{
    // The depth limit also ends a circle of links, which would otherwise recurse forever.
    if (path.isEmpty() || depth > MaxLinkDepth)
        return;
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // A link's own folder is watched as well as its target's, since a change in either can alter
    // where the path leads.
    if (const QString folder = nearestFolder(absolute); !folder.isEmpty())
        folders.insert(folder);
    const QFileInfo entry(absolute);
    if (entry.isSymLink()) {
        // The link's target, relative to the link's own folder.
        const QString target = QFile::symLinkTarget(absolute);
        addFoldersOf(target, folders, depth + 1);
    }
}

int openProcessDescriptor(pid_t pid)
{
#ifdef SYS_pidfd_open
    // The descriptor becomes readable when the process ends, which is what the Read notifier in
    // setLocks waits for. A failed call gives -1.
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    return -1;
#endif
}

} // namespace

PortWatcher::PortWatcher(QObject* parent)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(SettleMs);
    connect(&m_settle, &QTimer::timeout, this, &PortWatcher::settle);
    connect(&m_files, &QFileSystemWatcher::directoryChanged, this, &PortWatcher::noteChange);
    connect(&m_files, &QFileSystemWatcher::fileChanged, this, [this](const QString& file) {
        if (m_locks.count(file) && !QFileInfo(file).exists())
            m_lockWentAway = true;
        noteChange();
    });
}

PortWatcher::~PortWatcher()
{
    // A QSocketNotifier does not own its descriptor, so it is closed by hand, after the notifier
    // has stopped using it.
    for (auto& [pid, notifier] : m_holders) {
        if (notifier) {
            notifier->setEnabled(false);
            ::close(static_cast<int>(notifier->socket()));
        }
    }
}

void PortWatcher::setPaths(const QStringList& paths)
{
    m_paths = paths;
    if (rewatch())
        noteChange();
}

void PortWatcher::setLocks(const std::map<QString, pid_t>& locks)
{
    m_locks = locks;
    // One process descriptor per holder; those no longer named are closed.
    std::map<pid_t, std::unique_ptr<QSocketNotifier>> kept;
    for (const auto& [lock, holder] : m_locks) {
        if (holder <= 0 || kept.count(holder))
            continue;
        if (auto found = m_holders.find(holder); found != m_holders.end()) {
            kept[holder] = std::move(found->second);
            m_holders.erase(found);
            continue;
        }
        const int fd = openProcessDescriptor(holder);
        if (fd < 0)
            continue;
        auto notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier.get(), &QSocketNotifier::activated, this, [this, holder] {
            // Ended: its descriptor has nothing more to tell.
            if (auto found = m_holders.find(holder); found != m_holders.end() && found->second)
                found->second->setEnabled(false);
            m_lockWentAway = true;
            noteChange();
        });
        kept[holder] = std::move(notifier);
    }
    for (auto& [pid, notifier] : m_holders) {
        if (notifier) {
            notifier->setEnabled(false);
            ::close(static_cast<int>(notifier->socket()));
        }
    }
    m_holders = std::move(kept);
    if (rewatch())
        noteChange();
}

bool PortWatcher::rewatch()
{
    QSet<QString> folders;
    for (const QString& path : std::as_const(m_paths))
        addFoldersOf(path, folders, 0);
    QSet<QString> files;
    for (const auto& [lock, holder] : m_locks) {
        if (QFileInfo(lock).exists())
            files.insert(lock);
    }
    const QStringList watchedFolders = m_files.directories();
    const QStringList watchedFiles = m_files.files();
    for (const QString& folder : watchedFolders) {
        if (!folders.contains(folder))
            m_files.removePath(folder);
    }
    bool lockGone = false;
    for (const QString& file : watchedFiles) {
        if (!files.contains(file)) {
            m_files.removePath(file);
            if (m_locks.count(file) > 0)
                m_lockWentAway = lockGone = true;
        }
    }
    for (const QString& folder : std::as_const(folders)) {
        if (!watchedFolders.contains(folder))
            m_files.addPath(folder);
    }
    for (const QString& file : std::as_const(files)) {
        if (!watchedFiles.contains(file))
            m_files.addPath(file);
    }
    return lockGone;
}

void PortWatcher::noteChange()
{
    if (!m_settle.isActive())
        m_burst.start();
    else if (m_burst.hasExpired(LongestSettleMs))
        return; // the burst has waited long enough: its signal comes now
    m_settle.start();
}

void PortWatcher::settle()
{
    // Folders may have come or gone, links may lead elsewhere now.
    rewatch();
    // The flag is cleared before the signal goes out, so one release is reported once, and ahead
    // of changed().
    if (std::exchange(m_lockWentAway, false))
        emit lockReleased();
    emit changed();
}
