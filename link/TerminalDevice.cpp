// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TerminalDevice.h"

#include "link/SerialPortHandle.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QRegularExpression>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int MaxLinks = 40; // as many as the kernel follows in one path

// A descriptor closed on every way out.
class Fd {
public:
    explicit Fd(int fd = -1)
        : m_fd(fd)
    {
    }
    Fd(Fd&& other) noexcept
        : m_fd(std::exchange(other.m_fd, -1))
    {
    }
    Fd& operator=(Fd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Fd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

Fd openFolder(int at, const char* name)
{
    return Fd(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// In a folder that everybody may write to and that has the sticky bit, an
// entry is trusted only when it belongs to us or to the folder's owner.
bool plantedByAnother(int folder, const struct stat& entry)
{
    struct stat status { };
    if (::fstat(folder, &status) != 0)
        return true;
    const bool shared = (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return shared && entry.st_uid != ::geteuid() && entry.st_uid != status.st_uid;
}

void prependParts(std::deque<QByteArray>& pending, const QByteArray& path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    pending.insert(pending.begin(), parts.cbegin(), parts.cend());
}

QString procFdPath(int fd)
{
    return QStringLiteral("/proc/self/fd/%1").arg(fd);
}

// The terminal number a /proc/<pid>/stat line names (its seventh field),
// as the device it stands for; 0 for none.
dev_t controllingTerminalOf(const QByteArray& stat)
{
    // The command name in parentheses may hold anything, ")" and spaces too.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return 0;
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // state, ppid, pgrp, session, tty_nr
    if (fields.size() < 5)
        return 0;
    bool ok = false;
    const qlonglong number = fields[4].toLongLong(&ok);
    if (!ok || number <= 0)
        return 0;
    const auto encoded = static_cast<unsigned long long>(number);
    const unsigned major = static_cast<unsigned>((encoded >> 8) & 0xfff);
    const unsigned minor = static_cast<unsigned>((encoded & 0xff) | ((encoded >> 12) & 0xfff00));
    return makedev(major, minor);
}

using Verdict = TerminalDevice::Verdict;

// What the device's number says it is: only serial ports and the far ends of
// pseudo-terminals are robots' ports; the console, /dev/tty, /dev/ptmx and
// the virtual terminals are somebody's screen.
Verdict kindOf(dev_t device)
{
    const QByteArray type = TerminalDriverType(device);
    if (type.isEmpty())
        return Verdict::NotTerminal;
    if (type == "pty:slave")
        return Verdict::Usable;
    if (type != "serial")
        return Verdict::Console;
    // The kernel's own name of the port (ttyS0), from its entry in /sys.
    const QString entry
        = QFile::symLinkTarget(QStringLiteral("/sys/dev/char/%1:%2").arg(major(device)).arg(minor(device)));
    if (!entry.isEmpty() && IsConsolePort(QStringLiteral("/dev/") + entry.section(QLatin1Char('/'), -1)))
        return Verdict::Console;
    return Verdict::Usable;
}

} // namespace

QByteArray TerminalDriverType(dev_t device)
{
    // "name  /dev/base  major  minor[-minor]  type", one driver a line.
    QFile drivers(QStringLiteral("/proc/tty/drivers"));
    const unsigned major = ::major(device);
    const unsigned minor = ::minor(device);
    if (!drivers.open(QIODevice::ReadOnly)) {
        // Without that list (a confined /proc): the far ends of
        // pseudo-terminals by their numbers, any other terminal by its class
        // in /sys, named as the list would name it.
        if (major >= 136 && major <= 143)
            return "pty:slave";
        const QString sys = QStringLiteral("/sys/dev/char/%1:%2").arg(major).arg(minor);
        if (!QFile::symLinkTarget(sys + QStringLiteral("/subsystem")).endsWith(QStringLiteral("/tty")))
            return {};
        const QString name = QFile::symLinkTarget(sys).section(QLatin1Char('/'), -1);
        static const QRegularExpression screens(QStringLiteral("^(tty[0-9]*|console|ptmx)$"));
        return screens.match(name).hasMatch() ? "system" : "serial";
    }
    const QList<QByteArray> lines = drivers.read(1 << 16).split('\n');
    for (const QByteArray& line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 5)
            continue;
        const QByteArray& type = fields.last();
        bool ok = false;
        if (fields[fields.size() - 3].toUInt(&ok) != major || !ok)
            continue;
        const QList<QByteArray> range = fields[fields.size() - 2].split('-');
        bool firstOk = false;
        bool lastOk = false;
        const unsigned first = range.first().toUInt(&firstOk);
        const unsigned last = range.last().toUInt(&lastOk);
        if (firstOk && lastOk && minor >= first && minor <= last)
            return type;
    }
    return {};
}

bool IsControllingTerminal(dev_t device)
{
    DIR* processes = ::opendir("/proc");
    if (!processes)
        return true; // nothing can be told: the terminal is left alone
    bool found = false;
    while (dirent* entry = ::readdir(processes)) {
        if (entry->d_name[0] < '1' || entry->d_name[0] > '9')
            continue;
        char path[sizeof entry->d_name + 16];
        std::snprintf(path, sizeof path, "/proc/%s/stat", entry->d_name);
        const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            continue; // ended meanwhile
        char buffer[1024];
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        ::close(fd);
        if (got > 0 && controllingTerminalOf(QByteArray(buffer, got)) == device) {
            found = true;
            break;
        }
    }
    ::closedir(processes);
    return found;
}

bool IsPseudoTerminalPath(const QString& path)
{
    // The name itself, not where a link leads: a link is a name somebody made.
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISCHR(status.st_mode))
        return TerminalDriverType(status.st_rdev).startsWith("pty");
    return QDir::cleanPath(path).startsWith(QStringLiteral("/dev/pts/"));
}

QByteArray NameIdentity(const QString& path)
{
    struct stat status { };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {};
    return QByteArray::number(static_cast<qulonglong>(status.st_dev)) + ':'
        + QByteArray::number(static_cast<qulonglong>(status.st_ino)) + ':'
        + QByteArray::number(static_cast<qlonglong>(status.st_ctim.tv_sec)) + '.'
        + QByteArray::number(static_cast<qlonglong>(status.st_ctim.tv_nsec));
}

QByteArray TerminalIdentity(const QString& path)
{
    struct stat status { };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0 || !S_ISCHR(status.st_mode))
        return {};
    return QByteArray::number(static_cast<qulonglong>(status.st_rdev)) + ':'
        + QByteArray::number(static_cast<qlonglong>(status.st_ctim.tv_sec)) + '.'
        + QByteArray::number(static_cast<qlonglong>(status.st_ctim.tv_nsec));
}

TerminalDevice::~TerminalDevice()
{
    if (m_pathFd >= 0)
        ::close(m_pathFd);
}

TerminalDevice::TerminalDevice(TerminalDevice&& other) noexcept
    : m_verdict(other.m_verdict)
    , m_error(other.m_error)
    , m_pathFd(std::exchange(other.m_pathFd, -1))
    , m_canonicalPath(std::move(other.m_canonicalPath))
    , m_rdev(other.m_rdev)
{
}

TerminalDevice& TerminalDevice::operator=(TerminalDevice&& other) noexcept
{
    if (this != &other) {
        if (m_pathFd >= 0)
            ::close(m_pathFd);
        m_verdict = other.m_verdict;
        m_error = other.m_error;
        m_pathFd = std::exchange(other.m_pathFd, -1);
        m_canonicalPath = std::move(other.m_canonicalPath);
        m_rdev = other.m_rdev;
    }
    return *this;
}

TerminalDevice TerminalDevice::examine(const QString& path)
{
    TerminalDevice device;
    const auto failed = [&device](Verdict verdict, int error = 0) {
        device.m_verdict = verdict;
        device.m_error = error;
        return std::move(device);
    };
    const auto missingOr = [&failed](int error) {
        return error == ENOENT || error == ENOTDIR ? failed(Verdict::Missing) : failed(Verdict::Failed, error);
    };
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return failed(Verdict::Missing);
    std::deque<QByteArray> pending;
    prependParts(pending, name);
    Fd folder = openFolder(AT_FDCWD, name.startsWith('/') ? "/" : ".");
    if (folder.get() < 0)
        return missingOr(errno);
    int links = 0;
    Fd found;
    while (!pending.empty()) {
        const QByteArray part = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        struct stat status { };
        if (part == "." || part == "..") {
            if (last)
                return failed(Verdict::NotTerminal);
            if (part == "..")
                folder = openFolder(folder.get(), "..");
            if (folder.get() < 0)
                return missingOr(errno);
            continue;
        }
        if (::fstatat(folder.get(), part.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0)
            return missingOr(errno);
        if (S_ISLNK(status.st_mode)) {
            if (++links > MaxLinks)
                return failed(Verdict::Failed, ELOOP);
            if (plantedByAnother(folder.get(), status))
                return failed(Verdict::UntrustedLink);
            QByteArray target(PATH_MAX, Qt::Uninitialized);
            const ssize_t length = ::readlinkat(folder.get(), part.constData(), target.data(), PATH_MAX);
            if (length <= 0 || length >= PATH_MAX)
                return failed(Verdict::Missing);
            target.truncate(length);
            if (target.startsWith('/'))
                folder = openFolder(AT_FDCWD, "/");
            prependParts(pending, target);
            continue;
        }
        if (last) {
            if (!S_ISCHR(status.st_mode))
                return failed(Verdict::NotTerminal);
            // Told by its number alone, before even a path-only descriptor
            // names it: the console is not touched at all.
            if (const Verdict kind = kindOf(status.st_rdev); kind != Verdict::Usable)
                return failed(kind);
            // A path-only descriptor: the device's driver is not called.
            found = Fd(::openat(folder.get(), part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
            if (found.get() < 0)
                return missingOr(errno);
            break;
        }
        if (!S_ISDIR(status.st_mode))
            return failed(Verdict::Missing);
        folder = openFolder(folder.get(), part.constData());
        if (folder.get() < 0)
            return missingOr(errno);
    }
    if (found.get() < 0)
        return failed(Verdict::NotTerminal); // "/" alone
    struct stat status { };
    if (::fstat(found.get(), &status) != 0)
        return failed(Verdict::Failed, errno);
    if (!S_ISCHR(status.st_mode))
        return failed(Verdict::NotTerminal);
    if (const Verdict kind = kindOf(status.st_rdev); kind != Verdict::Usable)
        return failed(kind);
    device.m_rdev = status.st_rdev;
    device.m_canonicalPath = QFile::symLinkTarget(procFdPath(found.get()));
    if (IsConsolePort(device.m_canonicalPath))
        return failed(Verdict::Console);
    if (IsControllingTerminal(status.st_rdev))
        return failed(Verdict::ControllingTerminal);
    device.m_pathFd = found.release();
    device.m_verdict = Verdict::Usable;
    return device;
}

int TerminalDevice::open() const
{
    if (m_pathFd < 0) {
        errno = ENOENT;
        return -1;
    }
    // Opening the descriptor's own entry in /proc opens the very device that
    // was looked at, whatever its name leads to by now.
    const int fd
        = ::open(QFile::encodeName(procFdPath(m_pathFd)).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISCHR(status.st_mode) || status.st_rdev != m_rdev) {
        ::close(fd);
        errno = ENODEV;
        return -1;
    }
    return fd;
}
