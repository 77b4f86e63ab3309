// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/RegularFile.h"

#include "model/NativeName.h"
#include "model/RunError.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <utility>

namespace RegularFile {
namespace {

// The kernel's own filesystems: their files look regular (/proc/kmsg has
// size 0) but are not data, and reading one can take what is meant for the
// system (the kernel's log) or wait for ever.
bool isKernelFilesystem(const struct statfs& filesystem)
{
    switch (static_cast<unsigned long>(filesystem.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
    case BPF_FS_MAGIC:
    case EFIVARFS_MAGIC:
    case PSTOREFS_MAGIC:
        return true;
    default:
        return false;
    }
}

// Closes the descriptor on every way out of the reader.
class ReadDescriptor {
public:
    explicit ReadDescriptor(const QString& fileName)
    {
        const QByteArray path = NativeName::encode(fileName);
        struct stat named { };
        if (::stat(path.constData(), &named) != 0)
            throw InOutError::fromErrno(errno);
        if (!S_ISREG(named.st_mode))
            throw InOutError(InOutError::NotRegularFile);
        refuseKernelFile(::statfs(path.constData(), &m_filesystem) == 0);
        // No controlling terminal and no waiting, whatever the name leads to by now.
        m_fd = ::open(path.constData(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0)
            throw InOutError::fromErrno(errno);
        struct stat opened { };
        if (::fstat(m_fd, &opened) != 0) {
            const int error = errno;
            ::close(m_fd);
            throw InOutError::fromErrno(error);
        }
        if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
            ::close(m_fd);
            throw InOutError(S_ISREG(opened.st_mode) ? InOutError::FileChanged : InOutError::NotRegularFile);
        }
        if (::fstatfs(m_fd, &m_filesystem) != 0 || isKernelFilesystem(m_filesystem)) {
            ::close(m_fd);
            throw InOutError(InOutError::KernelFile);
        }
    }
    ~ReadDescriptor()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    // The descriptor, for the caller to close.
    int release() { return std::exchange(m_fd, -1); }
    ReadDescriptor(const ReadDescriptor&) = delete;
    ReadDescriptor& operator=(const ReadDescriptor&) = delete;
    int fd() const { return m_fd; }

private:
    void refuseKernelFile(bool known) const
    {
        if (known && isKernelFilesystem(m_filesystem))
            throw InOutError(InOutError::KernelFile);
    }

    int m_fd = -1;
    struct statfs m_filesystem { };
};

} // namespace

// A limit of 0 reads nothing, yet the name is still checked and opened, so the same errors are
// thrown.
QByteArray readAtMost(const QString& fileName, qsizetype limit)
{
    const ReadDescriptor file(fileName);
    QByteArray bytes(limit, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < limit) {
        // One read may deliver less than asked, so the loop goes on until the limit or the end.
        // With limit 10 and a file of 7 bytes, a first read may give 7, the next gives 0, and
        // truncate cuts the buffer to 7.
        const ssize_t got = ::read(file.fd(), bytes.data() + filled, static_cast<size_t>(limit - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            throw InOutError::fromErrno(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    return bytes;
}

int openForReading(const QString& fileName)
{
    ReadDescriptor file(fileName);
    return file.release();
}

} // namespace RegularFile
