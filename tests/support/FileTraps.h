// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <csignal>
#include <sys/resource.h>

// Places where writing fails for real, each undone when it goes out of
// scope, so that a failing test leaves no mount or limit behind.

// The directory bound read-only over itself (root ignores permissions, so
// that is how root gets a read-only directory). available() is false, with
// the reason in skipReason(), where mounting is not allowed.
class ReadOnlyDirectory {
public:
    explicit ReadOnlyDirectory(const QString& directory);
    ~ReadOnlyDirectory();
    ReadOnlyDirectory(const ReadOnlyDirectory&) = delete;
    ReadOnlyDirectory& operator=(const ReadOnlyDirectory&) = delete;

    bool available() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }

private:
    QByteArray m_directory;
    bool m_mounted = false;
    bool m_madeReadOnly = false; // by permissions, for a user other than root
    QString m_skipReason;
};

// A filesystem of a few kilobytes mounted on the directory: it is soon full.
class TinyFilesystem {
public:
    TinyFilesystem(const QString& directory, const char* size = "16k");
    ~TinyFilesystem();
    TinyFilesystem(const TinyFilesystem&) = delete;
    TinyFilesystem& operator=(const TinyFilesystem&) = delete;

    bool available() const { return m_skipReason.isEmpty(); }
    QString skipReason() const { return m_skipReason; }

private:
    QByteArray m_directory;
    QString m_skipReason;
};

// No file of this process may grow past the limit: a write stops half-way.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit m_saved {};
    void (*m_oldHandler)(int) = SIG_DFL;
};

// The same, for a table of traps that each take the directory written to.
struct FileSizeLimitIn : FileSizeLimit {
    FileSizeLimitIn(const QString& /*directory*/, rlim_t bytes)
        : FileSizeLimit(bytes)
    {
    }
};
