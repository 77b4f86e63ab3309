// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

// A lock holds ten digits and a newline; anything much longer is not a lock.
constexpr int MaxLockContent = 64;

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

bool processRuns(pid_t pid)
{
    // A process we may not signal still runs.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n';
}

// The process id in a lock: decimal digits with blanks around them, nothing
// else. Binary ids, signs, zero and numbers beyond any process id are not ids.
std::optional<pid_t> parseProcessId(const char* text, qsizetype length)
{
    qsizetype i = 0;
    while (i < length && isBlank(text[i]))
        ++i;
    const qsizetype digits = i;
    long long value = 0;
    for (; i < length && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > std::numeric_limits<pid_t>::max())
            return std::nullopt;
    }
    if (i == digits || value == 0)
        return std::nullopt;
    while (i < length && isBlank(text[i]))
        ++i;
    if (i != length)
        return std::nullopt;
    return static_cast<pid_t>(value);
}

// Reads a lock that is there under path without following a link, without
// waiting on a FIFO and without becoming a terminal's owner. Empty when path
// is not a regular file (or is gone); identity gets the file's device and inode.
std::optional<QByteArray> readLock(const QByteArray& path, struct stat& identity)
{
    // Look before opening, so that nothing but a regular file is ever opened;
    // then make sure the file opened is the one looked at.
    struct stat seen { };
    if (::lstat(path.constData(), &seen) != 0 || !S_ISREG(seen.st_mode))
        return std::nullopt;
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    std::optional<QByteArray> content;
    if (::fstat(fd, &identity) == 0 && S_ISREG(identity.st_mode) && identity.st_dev == seen.st_dev
        && identity.st_ino == seen.st_ino) {
        QByteArray bytes(MaxLockContent + 1, Qt::Uninitialized);
        qsizetype done = 0;
        for (;;) {
            const ssize_t got = ::read(fd, bytes.data() + done, static_cast<size_t>(bytes.size() - done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            done += got;
            if (done == bytes.size())
                break;
        }
        bytes.truncate(done);
        content = bytes;
    }
    ::close(fd);
    return content;
}

// Removes path only while it still is the file with this device and inode.
bool unlinkIfSame(const QByteArray& path, dev_t device, ino_t inode)
{
    struct stat now { };
    if (::lstat(path.constData(), &now) != 0 || now.st_dev != device || now.st_ino != inode)
        return false;
    return ::unlink(path.constData()) == 0;
}

} // namespace

PortLock::PortLock(QString directory)
    : m_directory(std::move(directory))
{
}

PortLock::~PortLock()
{
    release();
}

QString PortLock::DefaultDirectory()
{
    // /var/lock is the traditional place; on current systems it leads to /run/lock.
    if (QDir(QStringLiteral("/run/lock")).exists())
        return QStringLiteral("/run/lock");
    return QStringLiteral("/var/lock");
}

QString PortLock::lockFilePath(const QString& devicePath) const
{
    // "ttyUSB0" for /dev/ttyUSB0; devices in subdirectories keep the
    // subdirectory, joined by "_" ("pts_3" for /dev/pts/3).
    QString name = devicePath;
    if (name.startsWith(QStringLiteral("/dev/")))
        name.remove(0, 5);
    while (name.startsWith(QLatin1Char('/')))
        name.remove(0, 1);
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    return m_directory + QStringLiteral("/LCK..") + name;
}

bool PortLock::acquire(const QString& devicePath)
{
    release();
    m_holder = 0;
    const QString lockPath = lockFilePath(devicePath);
    // A second round after a stale lock was removed, or after a lock went
    // away between our attempt and our look at it.
    for (int round = 0; round < 2; ++round) {
        const Attempt attempt = tryCreate(lockPath);
        if (attempt == Attempt::Taken) {
            m_heldPath = lockPath;
            return true;
        }
        if (attempt == Attempt::Impossible)
            return true;
        dev_t device = 0;
        ino_t inode = 0;
        const Existing existing = inspect(lockPath, device, inode, m_holder);
        if (existing == Existing::Held)
            return false;
        if (existing == Existing::Stale && !unlinkIfSame(local(lockPath), device, inode))
            return false;
    }
    return false;
}

void PortLock::release()
{
    if (m_heldPath.isEmpty())
        return;
    // Someone may have removed our lock and put theirs in its place: only the
    // very file we linked in, still naming us, is ours to remove.
    const QByteArray path = local(m_heldPath);
    struct stat identity { };
    const std::optional<QByteArray> content = readLock(path, identity);
    if (content && identity.st_dev == m_heldDevice && identity.st_ino == m_heldInode) {
        const std::optional<pid_t> owner = parseProcessId(content->constData(), content->size());
        if (owner && *owner == ::getpid())
            unlinkIfSame(path, m_heldDevice, m_heldInode);
    }
    m_heldPath.clear();
}

PortLock::Attempt PortLock::tryCreate(const QString& lockPath)
{
    // Written whole under a fresh name that only we can have made (O_EXCL,
    // no link followed), then linked in, so that nobody ever reads a lock
    // file without its process id. The lock's name is only ever made by the
    // link, which fails on anything already there.
    QByteArray temporary = local(m_directory + QStringLiteral("/LTMP.XXXXXX"));
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return Attempt::Impossible;
    char content[16];
    std::snprintf(content, sizeof content, "%10ld\n", static_cast<long>(::getpid()));
    struct stat identity { };
    // Readable by all, so that other programs can tell whether we still run.
    const bool written = ::fchmod(fd, 0644) == 0 && writeAll(fd, QByteArray(content)) && ::fstat(fd, &identity) == 0;
    ::close(fd);
    Attempt attempt = Attempt::Impossible;
    if (written) {
        if (::link(temporary.constData(), local(lockPath).constData()) == 0) {
            attempt = Attempt::Taken;
            m_heldDevice = identity.st_dev;
            m_heldInode = identity.st_ino;
        } else if (errno == EEXIST) {
            attempt = Attempt::Held;
        }
    }
    ::unlink(temporary.constData());
    return attempt;
}

PortLock::Existing PortLock::inspect(const QString& lockPath, dev_t& device, ino_t& inode, pid_t& holder)
{
    holder = 0;
    const QByteArray path = local(lockPath);
    struct stat identity { };
    const std::optional<QByteArray> content = readLock(path, identity);
    if (!content) {
        // Gone meanwhile, or something other than a regular file (a FIFO, a
        // device, a link): someone else's business, and the port with it.
        struct stat there { };
        return ::lstat(path.constData(), &there) != 0 && errno == ENOENT ? Existing::Gone : Existing::Held;
    }
    device = identity.st_dev;
    inode = identity.st_ino;
    const std::optional<pid_t> owner = parseProcessId(content->constData(), content->size());
    // Only a lock that names a process which no longer runs is left over.
    if (owner && !processRuns(*owner))
        return Existing::Stale;
    holder = owner.value_or(0);
    return Existing::Held;
}
