// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SafeFileWriter.h"

#include "model/NativeName.h"
#include "model/RunError.h"
#include "model/ShowableText.h"

#include <QList>
#include <QRandomGenerator>

#include <cerrno>
#include <climits>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr int DiskFull = 101;
constexpr int MaxLinks = 40; // as many as the kernel follows in one path
// A sweep looks at no more leftover-like names than this, so that a folder
// stuffed with them (by another user, in /tmp) cannot stall a save; twenty
// killed exports leave twenty.
constexpr int MaxLeftoversExamined = 256;
constexpr qsizetype MaxShownLength = 120;

[[noreturn]] void fail(int error)
{
    throw InOutError::fromErrno(error);
}

using Descriptor = SafeFileWriter::Descriptor;

// A folder, opened only to look up names in it: that needs no permission to
// read it, and the names found stay in this very folder even if its path is
// changed meanwhile.
Descriptor openFolder(int at, const char* name)
{
    Descriptor folder(::openat(at, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (folder.get() < 0)
        fail(errno);
    return folder;
}

struct stat statusOfFolder(const Descriptor& folder)
{
    struct stat status { };
    if (::fstat(folder.get(), &status) != 0)
        fail(errno);
    return status;
}

QByteArray readLinkAt(const Descriptor& folder, const QByteArray& name)
{
    QByteArray target(PATH_MAX, Qt::Uninitialized);
    const ssize_t length
        = ::readlinkat(folder.get(), name.constData(), target.data(), static_cast<size_t>(target.size()));
    if (length < 0)
        fail(errno);
    if (length >= target.size())
        fail(ENAMETOOLONG);
    if (length == 0)
        fail(ENOENT); // as the kernel treats an empty link
    target.truncate(length);
    return target;
}

// The kernel's rule for shared folders (fs.protected_symlinks and
// fs.protected_regular), applied whatever the system is set to: anybody may
// have put an entry into a folder that everybody may write to, and the
// sticky bit only keeps others from removing ours. Such an entry is trusted
// when it belongs to us or to the folder's owner.
bool plantedByAnother(const struct stat& folder, const struct stat& entry)
{
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

// A path for an error box: as the file lists show names, with characters
// that could break the line or hide the rest replaced, and only its end
// when it is long.
QString shownPath(const QByteArray& path)
{
    QList<uint> points = showableText(NativeName::shown(NativeName::decode(path))).toUcs4();
    if (points.size() > MaxShownLength)
        points = QList<uint> { 0x2026 } + points.mid(points.size() - MaxShownLength + 1);
    return textOfCodePoints(points);
}

[[noreturn]] void refuseLink(const QByteArray& path)
{
    const QString text = QStringLiteral("Odmowa zapisu: dowiązanie symboliczne „%1” w folderze wspólnym (z bitem "
                                        "sticky) należy do innego użytkownika; dowiązanie i plik, na który wskazuje, "
                                        "zostają bez zmian")
                             .arg(shownPath(path));
    throw InOutError(InOutError::UntrustedLink, text.toStdString());
}

[[noreturn]] void refuseForeignFile(const QByteArray& path)
{
    const QString text = QStringLiteral("Odmowa zapisu: plik „%1” w folderze wspólnym (z bitem sticky) należy do "
                                        "innego użytkownika; zostaje bez zmian")
                             .arg(shownPath(path));
    throw InOutError(InOutError::ForeignFileInSharedFolder, text.toStdString());
}

// Puts the parts of path in front of those still to walk. A path that ends
// in "/" names a folder: its last part is "." then.
void prependParts(std::deque<QByteArray>& pending, const QByteArray& path)
{
    QList<QByteArray> parts = path.split('/');
    parts.removeAll(QByteArray());
    if (path.endsWith('/'))
        parts.append(QByteArrayLiteral("."));
    pending.insert(pending.begin(), parts.cbegin(), parts.cend());
}

// The file that writing to a path would change.
struct Resolved {
    Descriptor folder; // where it is, or is to be created
    QByteArray name; // its name there
    QByteArray path; // the way to it, for messages
    bool found = false; // it exists, and status describes it
    struct stat status { };
};

// Walks the path one part at a time from folder descriptors and follows
// symbolic links by hand, as the kernel would (also a dangling one at the
// end: its target is then created), but checks each link before it is
// followed. A link under the last name is not followed when followLast is
// false: it is then the name to replace, as if nothing were there. With
// onlyOwnLinks, a link is followed only when it belongs to us or to root,
// wherever it is.
Resolved resolveLinks(const QByteArray& path, bool followLast, bool onlyOwnLinks = false)
{
    Resolved file;
    std::deque<QByteArray> pending;
    prependParts(pending, path);
    const bool absolute = path.startsWith('/');
    file.folder = openFolder(AT_FDCWD, absolute ? "/" : ".");
    QByteArray where = absolute ? QByteArrayLiteral("/") : QByteArray(); // the folder, for messages
    int links = 0;
    while (!pending.empty()) {
        const QByteArray part = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        if (part == "." || part == "..") {
            if (last)
                fail(EISDIR);
            if (part == "..") {
                file.folder = openFolder(file.folder.get(), "..");
                where += "../";
            }
            continue;
        }
        struct stat status { };
        if (::fstatat(file.folder.get(), part.constData(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT || !last)
                fail(errno);
            file.name = part;
            file.path = where + part;
            return file;
        }
        if (S_ISLNK(status.st_mode) && last && !followLast) {
            file.name = part;
            file.path = where + part;
            return file;
        }
        if (S_ISLNK(status.st_mode)) {
            if (++links > MaxLinks)
                fail(ELOOP);
            if (plantedByAnother(statusOfFolder(file.folder), status))
                refuseLink(where + part);
            if (onlyOwnLinks && status.st_uid != ::geteuid() && status.st_uid != 0)
                throw InOutError(InOutError::UntrustedLink,
                    QStringLiteral("dowiązanie symboliczne „%1” należy do innego użytkownika")
                        .arg(shownPath(where + part))
                        .toStdString());
            const QByteArray target = readLinkAt(file.folder, part);
            if (target.startsWith('/')) {
                file.folder = openFolder(AT_FDCWD, "/");
                where = QByteArrayLiteral("/");
            }
            prependParts(pending, target);
            continue;
        }
        if (last) {
            file.name = part;
            file.path = where + part;
            file.found = true;
            file.status = status;
            return file;
        }
        if (!S_ISDIR(status.st_mode))
            fail(ENOTDIR);
        file.folder = openFolder(file.folder.get(), part.constData());
        where += part + '/';
    }
    fail(EISDIR); // "/" alone
}

QByteArray randomLetters()
{
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QByteArray text(SafeFileWriter::RandomLength, Qt::Uninitialized);
    for (char& letter : text)
        letter = letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))];
    return text;
}

bool isRandomLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Exactly the names this writer gives the temporary files of the target.
bool isTemporaryName(const char* name, const QByteArray& prefix)
{
    if (std::strncmp(name, prefix.constData(), static_cast<size_t>(prefix.size())) != 0)
        return false;
    const char* letters = name + prefix.size();
    for (int i = 0; i < SafeFileWriter::RandomLength; ++i) {
        if (!isRandomLetter(letters[i]))
            return false;
    }
    return letters[SafeFileWriter::RandomLength] == '\0';
}

bool sameFile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes name when it is a temporary file that a killed writer left: a
// regular file of ours with no other name, that no writer holds locked.
// Links are not followed and nothing but a regular file is opened, so a
// name planted by someone else leads nowhere.
void removeIfAbandoned(int folder, const char* name)
{
    struct stat named { };
    if (::fstatat(folder, name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(named.st_mode)
        || named.st_uid != ::geteuid() || named.st_nlink != 1)
        return;
    // O_NONBLOCK: should a FIFO take the name meanwhile, the open does not wait.
    const Descriptor file(::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat opened { };
    if (file.get() < 0 || ::fstat(file.get(), &opened) != 0 || !sameFile(opened, named))
        return;
    // A live writer holds its lock until its file is renamed or removed.
    if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0)
        return;
    struct stat still { };
    if (::fstatat(folder, name, &still, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(still, opened))
        ::unlinkat(folder, name, 0);
}

// Removes what killed writers of the target left in its folder. The listing
// only compares names; a folder we may not read is left as it is. Nothing
// here fails the save.
void removeLeftovers(const Descriptor& folder, const QByteArray& prefix)
{
    const int listed = ::openat(folder.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listed < 0)
        return;
    DIR* listing = ::fdopendir(listed);
    if (listing == nullptr) {
        ::close(listed);
        return;
    }
    int examined = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)
            continue;
        if (!isTemporaryName(entry->d_name, prefix))
            continue;
        if (++examined > MaxLeftoversExamined)
            break;
        removeIfAbandoned(listed, entry->d_name);
    }
    ::closedir(listing);
}

// What the temporary files of a target of this name start with. The mark
// and the random part must fit the longest name a directory takes; a longer
// target name fails at the rename with its own error.
QByteArray temporaryPrefix(const QByteArray& name)
{
    const qsizetype room = NAME_MAX - 1 - qsizetype(std::char_traits<char>::length(SafeFileWriter::TemporaryMark))
        - SafeFileWriter::RandomLength;
    return '.' + name.left(room) + SafeFileWriter::TemporaryMark;
}

} // namespace

SafeFileWriter::Descriptor& SafeFileWriter::Descriptor::operator=(Descriptor&& other) noexcept
{
    if (this != &other) {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = std::exchange(other.m_fd, -1);
    }
    return *this;
}

SafeFileWriter::Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

SafeFileWriter::SafeFileWriter(const QString& path, LastLink lastLink)
{
    const QByteArray named = NativeName::encode(path);
    if (named.isEmpty())
        fail(ENOENT);
    Resolved target = resolveLinks(named, lastLink == LastLink::Follow);
    m_directory = std::move(target.folder);
    m_name = target.name;
    m_replacing = target.found;
    if (m_replacing) {
        const struct stat& status = target.status;
        if (S_ISDIR(status.st_mode))
            fail(EISDIR);
        if (!S_ISREG(status.st_mode))
            throw InOutError(InOutError::NotRegularFile);
        // A file its owner made read-only is not replaced behind their back,
        // although the directory would allow it. Root may write to any file,
        // so the permission bits decide for root too.
        if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            fail(EACCES);
        if (::faccessat(m_directory.get(), m_name.constData(), W_OK, AT_EACCESS) != 0)
            fail(errno);
        if (plantedByAnother(statusOfFolder(m_directory), status))
            refuseForeignFile(target.path);
        m_uid = status.st_uid;
        m_gid = status.st_gid;
        m_mode = status.st_mode & 07777;
    }

    const QByteArray prefix = temporaryPrefix(m_name);
    removeLeftovers(m_directory, prefix);
    createTemporary(prefix);
}

void SafeFileWriter::removeAbandonedTemporary(const QString& temporaryPath)
{
    const QByteArray named = NativeName::encode(temporaryPath);
    const qsizetype slash = named.lastIndexOf('/');
    const QByteArray name = named.mid(slash + 1);
    const qsizetype mark = name.size() - RandomLength - qsizetype(std::char_traits<char>::length(TemporaryMark));
    if (mark < 1 || !isTemporaryName(name.constData(), name.left(mark) + TemporaryMark))
        return;
    const QByteArray folderPath = slash < 0 ? QByteArrayLiteral(".")
        : slash == 0                        ? QByteArrayLiteral("/")
                                            : named.left(slash);
    const Descriptor folder(::open(folderPath.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        removeIfAbandoned(folder.get(), name.constData());
}

void SafeFileWriter::removeAbandonedTemporaries(const QString& path)
{
    try {
        const Resolved target = resolveLinks(NativeName::encode(path), false);
        removeLeftovers(target.folder, temporaryPrefix(target.name));
    } catch (const InOutError&) {
        // Nothing to sweep there.
    }
}

void SafeFileWriter::createTemporary(const QByteArray& prefix)
{
    // A new file gets the mode every new file gets here (0666 less the umask);
    // a replacement starts private and takes the old file's mode at the end.
    const mode_t createMode = m_replacing ? S_IRUSR | S_IWUSR : 0666;
    for (int attempt = 0;; ++attempt) {
        if (attempt > 100)
            fail(EEXIST);
        const QByteArray name = prefix + randomLetters();
        Descriptor file(::openat(
            m_directory.get(), name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, createMode));
        if (file.get() < 0) {
            if (errno == EEXIST)
                continue;
            fail(errno);
        }
        // The lock tells a later writer that this file is still being
        // written. On a file system without locks the writer goes on without
        // one: no sweep can lock the file there either.
        if (::flock(file.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            // Another writer's sweep took the new file for a leftover in the
            // instant before the lock: the name goes, and another is tried.
            struct stat opened { };
            struct stat still { };
            if (::fstat(file.get(), &opened) == 0
                && ::fstatat(m_directory.get(), name.constData(), &still, AT_SYMLINK_NOFOLLOW) == 0
                && sameFile(opened, still))
                ::unlinkat(m_directory.get(), name.constData(), 0);
            continue;
        }
        struct stat locked { };
        if (::fstat(file.get(), &locked) != 0) {
            const int error = errno;
            ::unlinkat(m_directory.get(), name.constData(), 0);
            fail(error);
        }
        if (locked.st_nlink == 0)
            continue; // a sweep removed it just before the lock
        // A second descriptor of the same open file keeps the lock from the
        // write descriptor's close in commit() up to the rename.
        m_lock = Descriptor(::fcntl(file.get(), F_DUPFD_CLOEXEC, 0));
        if (m_lock.get() < 0) {
            const int error = errno;
            ::unlinkat(m_directory.get(), name.constData(), 0);
            fail(error);
        }
        m_temporary = name;
        m_fd = file.release();
        return;
    }
}

SafeFileWriter::~SafeFileWriter()
{
    if (m_fd >= 0)
        ::close(m_fd);
    // Removed before m_lock lets go of it, so that no sweep finds it unlocked.
    if (!m_committed && !m_temporary.isEmpty())
        ::unlinkat(m_directory.get(), m_temporary.constData(), 0);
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
    m_written += written;
    startWriteback();
}

// A long file (a trajectory of a hundred megabytes) goes to the disk while
// it is being written, some megabytes at a time, so that the sync at the end
// waits for the last of them only. A hint that waits for nothing: where it
// does not work, the sync does it all.
void SafeFileWriter::startWriteback()
{
    constexpr off_t Batch = off_t { 8 } << 20;
    if (m_written - m_writebackFrom < Batch)
        return;
    ::sync_file_range(m_fd, m_writebackFrom, m_written - m_writebackFrom, SYNC_FILE_RANGE_WRITE);
    m_writebackFrom = m_written;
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
    // closes the descriptor even when close is interrupted. The lock stays
    // with m_lock.
    if (::close(std::exchange(m_fd, -1)) != 0 && errno != EINTR)
        fail(errno);
    if (::renameat(m_directory.get(), m_temporary.constData(), m_directory.get(), m_name.constData()) != 0)
        fail(errno);
    m_committed = true;
    m_lock = Descriptor();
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
    const Descriptor directory(::openat(m_directory.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return;
    // EINVAL: a file system that cannot sync a directory.
    if (::fsync(directory.get()) != 0 && errno != EINVAL)
        fail(errno);
}

void SafeFileWriter::writeFile(const QString& path, QByteArrayView bytes, LastLink lastLink)
{
    SafeFileWriter writer(path, lastLink);
    writer.write(bytes);
    writer.commit();
}

QByteArray SafeFileWriter::readOwnFile(const QString& path, qsizetype limit)
{
    const QByteArray named = NativeName::encode(path);
    if (named.isEmpty())
        fail(ENOENT);
    // Root reading a file in another user's home (sudo -E) follows no link of
    // theirs: it could lead to a file of root's, whose content would then be
    // written back into their home.
    const Resolved file = resolveLinks(named, true, true);
    if (!file.found)
        fail(ENOENT);
    if (S_ISDIR(file.status.st_mode))
        fail(EISDIR);
    if (!S_ISREG(file.status.st_mode))
        throw InOutError(InOutError::NotRegularFile);
    if (file.status.st_uid != ::geteuid())
        throw InOutError(EACCES, "należy do innego użytkownika");
    if (file.status.st_size > limit)
        throw InOutError(InOutError::TooManySteps, "jest dłuższy niż " + std::to_string(limit) + " bajtów");
    const Descriptor opened(
        ::openat(file.folder.get(), file.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (opened.get() < 0)
        fail(errno);
    struct stat status { };
    if (::fstat(opened.get(), &status) != 0)
        fail(errno);
    if (!sameFile(status, file.status))
        throw InOutError(InOutError::FileChanged);
    QByteArray bytes(limit + 1, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(opened.get(), bytes.data() + filled, static_cast<size_t>(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            fail(errno);
        if (got == 0)
            break;
        filled += got;
    }
    if (filled > limit) // grown since it was looked at
        throw InOutError(InOutError::TooManySteps, "jest dłuższy niż " + std::to_string(limit) + " bajtów");
    bytes.truncate(filled);
    return bytes;
}
