// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeFileWriter.h"

#include "model/NativeName.h"
#include "model/RunError.h"

#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int DiskFull = 101;
constexpr int MaxLinks = 40; // as many as the kernel follows in one path
constexpr int RandomLength = 6;

[[noreturn]] void fail(int error)
{
    throw InOutError::fromErrno(error);
}

QByteArray directoryOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    if (slash == 0)
        return QByteArrayLiteral("/");
    return path.left(slash);
}

QByteArray baseNameOf(const QByteArray& path)
{
    return path.mid(path.lastIndexOf('/') + 1);
}

QByteArray readLink(const QByteArray& path)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length < 0)
        fail(errno);
    if (length >= target.size())
        fail(ENAMETOOLONG);
    target.truncate(length);
    return target;
}

// The file that writing to path would change: symbolic links are followed,
// also a dangling one (its target is then created). found tells whether
// that file exists, and status describes it when it does.
QByteArray resolveLinks(QByteArray path, struct stat& status, bool& found)
{
    for (int hops = 0; hops <= MaxLinks; ++hops) {
        if (::lstat(path.constData(), &status) != 0) {
            if (errno != ENOENT)
                fail(errno);
            found = false;
            return path;
        }
        if (!S_ISLNK(status.st_mode)) {
            found = true;
            return path;
        }
        const QByteArray link = readLink(path);
        path = link.startsWith('/') ? link : directoryOf(path) + '/' + link;
    }
    fail(ELOOP);
}

QByteArray randomLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray text(RandomLength, Qt::Uninitialized);
    for (char& letter : text)
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return text;
}

} // namespace

SafeFileWriter::SafeFileWriter(const QString& path)
{
    const QByteArray named = NativeName::encode(path);
    if (named.isEmpty())
        fail(ENOENT);
    struct stat status { };
    m_target = resolveLinks(named, status, m_replacing);
    if (m_replacing) {
        if (S_ISDIR(status.st_mode))
            fail(EISDIR);
        if (!S_ISREG(status.st_mode))
            throw InOutError(InOutError::NotRegularFile);
        // A file its owner made read-only is not replaced behind their back,
        // although the directory would allow it.
        if (::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0)
            fail(errno);
        m_uid = status.st_uid;
        m_gid = status.st_gid;
        m_mode = status.st_mode & 07777;
    }

    m_directory = directoryOf(m_target);
    // The mark and the random part must fit the longest name a directory
    // takes; a longer target name fails at the rename with its own error.
    const qsizetype room = NAME_MAX - 1 - qsizetype(std::char_traits<char>::length(TemporaryMark)) - RandomLength;
    const QByteArray prefix
        = (m_directory == "/" ? QByteArray() : m_directory) + "/." + baseNameOf(m_target).left(room) + TemporaryMark;
    // A new file gets the mode every new file gets here (0666 less the umask);
    // a replacement starts private and takes the old file's mode at the end.
    const mode_t createMode = m_replacing ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0; m_fd < 0; ++attempt) {
        m_temporary = prefix + randomLetters();
        m_fd = ::open(m_temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode);
        if (m_fd < 0 && (errno != EEXIST || attempt >= 100)) {
            const int error = errno;
            m_temporary.clear(); // nothing of ours to remove
            fail(error);
        }
    }
}

SafeFileWriter::~SafeFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_committed && !m_temporary.isEmpty())
        ::unlink(m_temporary.constData());
}

void SafeFileWriter::write(QByteArrayView bytes)
{
    if (m_fd < 0)
        fail(EBADF);
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t put = ::write(m_fd, bytes.data() + written, static_cast<size_t>(bytes.size() - written));
        if (put < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        if (put == 0)
            throw InOutError(DiskFull); // nothing stored and no reason given
        written += put;
    }
}

void SafeFileWriter::commit()
{
    if (m_fd < 0)
        fail(EBADF);
    keepOwnerAndMode();
    // One sync of the data (and of the owner and mode just set).
    if (::fsync(m_fd) != 0)
        fail(errno);
    // Some file systems (NFS) report a failed write only at close. Linux
    // closes the descriptor even when close is interrupted.
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        fail(errno);
    if (::rename(m_temporary.constData(), m_target.constData()) != 0)
        fail(errno);
    m_committed = true;
    syncDirectory();
}

void SafeFileWriter::keepOwnerAndMode()
{
    if (!m_replacing)
        return;
    struct stat now { };
    if (::fstat(m_fd, &now) != 0)
        fail(errno);
    bool ownerKept = now.st_uid == m_uid;
    bool groupKept = now.st_gid == m_gid;
    // Only root may give a file away; a member of the old group may at least
    // keep the group. Where neither is allowed the saver owns the new file.
    const auto refused = [] { return errno == EPERM || errno == EINVAL; };
    if (!ownerKept || !groupKept) {
        if (::fchown(m_fd, m_uid, m_gid) == 0) {
            ownerKept = groupKept = true;
        } else if (!refused()) {
            fail(errno);
        } else if (!groupKept) {
            if (::fchown(m_fd, static_cast<uid_t>(-1), m_gid) == 0)
                groupKept = true;
            else if (!refused())
                fail(errno);
        }
    }
    mode_t mode = m_mode;
    // Set-id bits stay only on a file that kept the owner and group they refer to.
    if (!ownerKept)
        mode &= ~mode_t { S_ISUID };
    if (!groupKept)
        mode &= ~mode_t { S_ISGID };
    // A filesystem with fixed permissions (FAT on a memory stick) may refuse
    // any other mode; the file is still worth saving.
    if (::fchmod(m_fd, mode) != 0 && !refused())
        fail(errno);
}

void SafeFileWriter::syncDirectory()
{
    // A directory that may be written but not read cannot be opened to sync
    // it; the rename then stands as the system keeps it.
    const int directory = ::open(m_directory.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return;
    const int result = ::fsync(directory);
    const int error = errno;
    ::close(directory);
    // EINVAL: a file system that cannot sync a directory.
    if (result != 0 && error != EINVAL)
        fail(error);
}

void SafeFileWriter::writeFile(const QString& path, QByteArrayView bytes)
{
    SafeFileWriter writer(path);
    writer.write(bytes);
    writer.commit();
}
