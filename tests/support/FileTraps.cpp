// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FileTraps.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

// Sets up real write failures through permissions, mounts and a resource limit, and undoes them in
// the destructors. The two directory traps report a failed setup through their skip reason instead
// of throwing, so a test must ask available() before relying on them.
ReadOnlyDirectory::ReadOnlyDirectory(const QString& directory)
    : m_directory(QFile::encodeName(directory))
{
    if (::geteuid() != 0) {
        m_madeReadOnly = ::chmod(m_directory.constData(), 0500) == 0;
        if (!m_madeReadOnly)
            m_skipReason = QStringLiteral("cannot make the directory read-only");
        return;
    }
    if (::mount(m_directory.constData(), m_directory.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_skipReason
            = QStringLiteral("root without the right to bind-mount: ") + QString::fromLocal8Bit(std::strerror(errno));
        return;
    }
    // Noted before the remount, so that the destructor detaches the bind mount even if the remount
    // fails.
    m_mounted = true;
    // Linux ignores MS_RDONLY on the first bind call, so read-only takes this second one.
    if (::mount(nullptr, m_directory.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        m_skipReason = QStringLiteral("cannot remount read-only: ") + QString::fromLocal8Bit(std::strerror(errno));
}

ReadOnlyDirectory::~ReadOnlyDirectory()
{
    // MNT_DETACH takes the mount out of the tree even while something still has a file open there.
    if (m_mounted)
        ::umount2(m_directory.constData(), MNT_DETACH);
    if (m_madeReadOnly)
        ::chmod(m_directory.constData(), 0700);
}

TinyFilesystem::TinyFilesystem(const QString& directory, const char* size)
    : m_directory(QFile::encodeName(directory))
{
    const QByteArray options = QByteArray("size=") + size;
    if (::geteuid() != 0 || ::mount("tmpfs", m_directory.constData(), "tmpfs", 0, options.constData()) != 0)
        m_skipReason = QStringLiteral("making a tiny filesystem needs root and the right to mount");
}

TinyFilesystem::~TinyFilesystem()
{
    // An empty skip reason also means that the mount succeeded, so no separate flag is needed.
    if (available())
        ::umount2(m_directory.constData(), MNT_DETACH);
}

FileSizeLimit::FileSizeLimit(rlim_t bytes)
{
    ::getrlimit(RLIMIT_FSIZE, &m_saved);
    // By default this signal ends the process, so it is ignored before the limit drops.
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN); // a write past it fails with EFBIG instead
    rlimit small = m_saved;
    // Only the soft limit is lowered: an ordinary process could not raise the hard one again.
    small.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &small);
}

FileSizeLimit::~FileSizeLimit()
{
    ::setrlimit(RLIMIT_FSIZE, &m_saved);
    // Comes after the limit is restored, so that the old handler never meets the small limit.
    std::signal(SIGXFSZ, m_oldHandler);
}
