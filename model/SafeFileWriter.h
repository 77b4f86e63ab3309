// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <sys/types.h>
#include <utility>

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
// EISDIR, anything else with InOutError::NotRegularFile. A file without any
// write permission bit is refused (EACCES), also to root, who could write it.
//
// Names are looked up one part at a time from descriptors of the folders on
// the way, and links are followed by hand, so that the kernel's own rule for
// shared folders holds whatever the system is set to: in a folder that
// everybody may write to and that has the sticky bit (/tmp), a link is
// followed only when it belongs to us or to the folder's owner
// (InOutError::UntrustedLink otherwise), and a file is replaced only under
// the same condition (InOutError::ForeignFileInSharedFolder). A folder
// swapped for a link on the way cannot redirect the rename either: it happens
// in the folder that was checked.
//
// The writer holds a lock (flock) on its temporary file while it lives. A
// writer killed outright leaves the file behind unlocked; the next writer of
// the same target removes such leftovers of that target from its folder.
//
// Every failure throws InOutError (the system's reason as the run time's
// code; a write that stores nothing gives 101) and removes the temporary
// file; the target is then untouched.
class SafeFileWriter {
public:
    // What a symbolic link under the target's own name leads to: followed
    // (a file the user saves under a link's name), or left alone, the link
    // itself replaced by the new file (a file of the program's own, such as
    // its settings, which a link planted under its name must not lead onto
    // another file).
    enum class LastLink { Follow, Replace };

    // Checks the target, removes the leftovers of killed writers of it and
    // creates the temporary file.
    explicit SafeFileWriter(const QString& path, LastLink lastLink = LastLink::Follow);
    // Removes the temporary file unless commit() has put it in place.
    ~SafeFileWriter();
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    void write(QByteArrayView bytes);
    // Puts the content written so far in place of the target.
    void commit();

    // The whole job: path holds exactly bytes afterwards.
    static void writeFile(const QString& path, QByteArrayView bytes, LastLink lastLink = LastLink::Follow);

    // Removes what killed writers of path left in its folder, as a writer of
    // path does first; for a name that no writer of this program will write
    // again (the copy of a program that has ended). Fails silently.
    static void removeAbandonedTemporaries(const QString& path);
    // The same for one temporary file found by a listing of its own (a
    // name that ends in the mark and the random letters).
    static void removeAbandonedTemporary(const QString& temporaryPath);

    // Reads a file of the program's own (its settings) under the same rules
    // for links, and following only links of ours or root's: only a regular
    // file that belongs to us and holds at most limit bytes is opened, never
    // waiting and never as a terminal. Throws
    // InOutError: the system's reason (code 2 when nothing is there),
    // NotRegularFile, or a text of its own for a file of another user or
    // one that is too long.
    static QByteArray readOwnFile(const QString& path, qsizetype limit);

    // What the temporary file's name starts with after the dot and the
    // target's name, so that a leftover one can be recognised.
    static constexpr const char* TemporaryMark = ".kinetar-save-";
    // How many letters (A-Z, a-z, 0-9) follow the mark.
    static constexpr int RandomLength = 6;

    // A descriptor closed with its owner, also when a constructor throws.
    class Descriptor {
    public:
        Descriptor() = default;
        explicit Descriptor(int fd)
            : m_fd(fd)
        {
        }
        Descriptor(Descriptor&& other) noexcept
            : m_fd(std::exchange(other.m_fd, -1))
        {
        }
        Descriptor& operator=(Descriptor&& other) noexcept;
        ~Descriptor();
        Descriptor(const Descriptor&) = delete;
        Descriptor& operator=(const Descriptor&) = delete;

        int get() const { return m_fd; }
        int release() { return std::exchange(m_fd, -1); }

    private:
        int m_fd = -1;
    };

private:
    void createTemporary(const QByteArray& prefix);
    void startWriteback();
    void keepOwnerAndMode();
    void syncDirectory();

    Descriptor m_directory; // the target's folder (O_PATH): every name below is in it
    QByteArray m_name; // the target's name in it, symbolic links resolved
    QByteArray m_temporary; // the temporary file's name in it
    int m_fd = -1; // the temporary file, for writing
    off_t m_written = 0; // bytes written to it
    off_t m_writebackFrom = 0; // the first of them not yet sent on to the disk
    Descriptor m_lock; // the same open file: holds its lock past m_fd's close, up to the rename
    bool m_replacing = false; // the target exists: its owner and mode are kept
    uid_t m_uid = 0;
    gid_t m_gid = 0;
    mode_t m_mode = 0;
    bool m_committed = false;
};
