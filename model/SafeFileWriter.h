// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>

// Replaces a file with new content so that the file is either the old one or
// the new one, whatever fails and even after a power loss:
//   - the bytes go into a temporary file beside the target (".<name>.kinetar-
//     save-XXXXXX", created exclusively; dot-prefixed, so the file lists do
//     not show it, and recognisable if a killed save leaves it behind);
//   - an existing target's owner, group and permissions are given to the new
//     file (the owner and group where the system allows it);
//   - the data is synced once, the temporary file renamed over the target,
//     and the directory synced so that the rename itself is on disk.
// A symbolic link is followed: its target is replaced and the link stays. A
// hard-linked target gets a new inode under this name; its other names keep
// the old content. Only a regular file is replaced: a directory fails with
// EISDIR, anything else with InOutError::NotRegularFile.
//
// Every failure throws InOutError (the system's reason as the run time's
// code; a write that stores nothing gives 101) and removes the temporary
// file; the target is then untouched.
class SafeFileWriter {
public:
    // Checks the target and creates the temporary file.
    explicit SafeFileWriter(const QString& path);
    // Removes the temporary file unless commit() has put it in place.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void write(QByteArrayView bytes);
    // Puts the content written so far in place of the target.
    void commit();

    // The whole job: path holds exactly bytes afterwards.
    static void writeFile(const QString& path, QByteArrayView bytes);

    // What the temporary file's name starts with after the dot and the
    // target's name, so that a leftover one can be recognised.
    static constexpr const char* TemporaryMark = ".kinetar-save-";

private:
    void keepOwnerAndMode();
    void syncDirectory();

    QByteArray m_target; // the file replaced, symbolic links resolved
    QByteArray m_directory;
    QByteArray m_temporary;
    int m_fd = -1;
    bool m_replacing = false; // the target exists: its owner and mode are kept
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mode_t m_mode = 0;
    bool m_committed = false;
};
