// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/PlantedFifo.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Plants a FIFO and starts a thread that frees a reader blocked on it. The thread sleeps on a
// condition variable, so the destructor can end it at once and join it before removing the FIFO.
// If mkfifo() fails, as on a path that exists, there is no thread and nothing is removed.
PlantedFifo::PlantedFifo(const QString& path, std::chrono::milliseconds patience)
    : m_path(QFile::encodeName(path))
{
    m_created = ::mkfifo(m_path.constData(), 0644) == 0;
    if (m_created)
        m_watchdog = std::thread([this, patience] { watch(patience); });
}

PlantedFifo::~PlantedFifo()
{
    {
        // Without the lock, the stop could fall between the thread's check and its sleep, and the
        // wake-up would be missed.
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    if (m_watchdog.joinable())
        m_watchdog.join();
    // The path may hold something else by now, which is left in place; lstat() does not follow a
    // link.
    struct stat there { };
    if (m_created && ::lstat(m_path.constData(), &there) == 0 && S_ISFIFO(there.st_mode))
        ::unlink(m_path.constData());
}

void PlantedFifo::watch(std::chrono::milliseconds patience)
{
    std::unique_lock lock(m_mutex);
    auto wait = patience;
    while (!m_wake.wait_for(lock, wait, [this] { return m_stop; })) {
        // Opening for writing without waiting succeeds only when a reader has
        // it open: one that waited this long is stuck.
        const int fd = ::open(m_path.constData(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat opened { };
        // Checked on the open descriptor, since a regular file put at the path would open too.
        if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISFIFO(opened.st_mode))
            m_readerWasStuck = true;
        if (fd >= 0)
            ::close(fd);
        // After the first patience it looks again every 100 ms, for later readers.
        wait = std::chrono::milliseconds(100);
    }
}
