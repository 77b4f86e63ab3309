#include "link/PortLock.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace {

QByteArray local(const QString& path)
{
    return QFile::encodeName(path);
}

bool processRuns(long pid)
{
    if (pid <= 0 || pid > 0x7FFFFFFF)
        return false;
    // A process we may not signal still runs.
    return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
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
    const QString lockPath = lockFilePath(devicePath);
    for (int attempt = 0; attempt < 2; ++attempt) {
        switch (tryCreate(lockPath)) {
        case Attempt::Taken:
            m_heldPath = lockPath;
            return true;
        case Attempt::Impossible:
            return true;
        case Attempt::Held:
            if (attempt == 0 && isStale(lockPath) && ::unlink(local(lockPath).constData()) == 0)
                continue;
            return false;
        }
    }
    return false;
}

void PortLock::release()
{
    if (m_heldPath.isEmpty())
        return;
    ::unlink(local(m_heldPath).constData());
    m_heldPath.clear();
}

PortLock::Attempt PortLock::tryCreate(const QString& lockPath) const
{
    // Written whole under a private name first and then linked in, so that
    // nobody ever reads a lock file without its process id.
    const QByteArray temporary = local(m_directory + QStringLiteral("/LTMP.%1").arg(::getpid()));
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return Attempt::Impossible;
    char content[16];
    std::snprintf(content, sizeof content, "%10ld\n", static_cast<long>(::getpid()));
    const bool written = writeAll(fd, QByteArray(content));
    ::close(fd);
    if (!written) {
        ::unlink(temporary.constData());
        return Attempt::Impossible;
    }
    const int linked = ::link(temporary.constData(), local(lockPath).constData());
    const int linkError = errno;
    ::unlink(temporary.constData());
    if (linked == 0)
        return Attempt::Taken;
    return linkError == EEXIST ? Attempt::Held : Attempt::Impossible;
}

bool PortLock::isStale(const QString& lockPath)
{
    QFile file(lockPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool parsed = false;
    const long pid = file.read(64).trimmed().toLong(&parsed);
    // A lock without a readable process id is left over from a crash.
    return !parsed || !processRuns(pid);
}
