// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListingCursor.h"

#include "model/NativeName.h"

#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace {

// The entry's type; a status call only where readdir leaves it open.
unsigned char typeOf(int directory, const dirent& entry)
{
    // Some file systems leave every entry at DT_UNKNOWN, and each then costs a status call.
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat status { };
    // Flags of 0 follow a link, so one leading to a folder becomes DT_DIR; a broken one fails, and
    // DT_UNKNOWN equals neither wanted type.
    if (::fstatat(directory, entry.d_name, &status, 0) != 0)
        return DT_UNKNOWN;
    if (S_ISREG(status.st_mode))
        return DT_REG;
    if (S_ISDIR(status.st_mode))
        return DT_DIR;
    return DT_UNKNOWN;
}

bool matches(const QByteArrayList& patterns, const char* name)
{
    if (patterns.isEmpty())
        return true;
    for (const QByteArray& pattern : patterns) {
        if (::fnmatch(pattern.constData(), name, FNM_CASEFOLD) == 0)
            return true;
    }
    return false;
}

} // namespace

DirectoryListingCursor::DirectoryListingCursor(const QString& dir, DirectoryListing::Kind kind, QByteArrayList patterns)
    // O_PATH finds the directory without opening it: nothing waits here for
    // a slow disk, and whatever replaces the name later is not what is read.
    : m_place(::open(NativeName::encode(dir).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC))
    , m_over(m_place < 0)
    , m_wanted(kind == DirectoryListing::Kind::RegularFiles ? DT_REG : DT_DIR)
    , m_patterns(std::move(patterns))
{
}

DirectoryListingCursor::~DirectoryListingCursor()
{
    if (m_listing)
        ::closedir(m_listing);
    if (m_place >= 0)
        ::close(m_place);
}

// The source is left over and without descriptors, so its destructor closes nothing and its
// readSome() returns false.
DirectoryListingCursor::DirectoryListingCursor(DirectoryListingCursor&& other) noexcept
    : m_place(std::exchange(other.m_place, -1))
    , m_listing(std::exchange(other.m_listing, nullptr))
    , m_over(std::exchange(other.m_over, true))
    , m_wanted(other.m_wanted)
    , m_patterns(std::move(other.m_patterns))
{
}

// Uses up m_place even on failure, so it can run only once; readSome() then sets m_over.
bool DirectoryListingCursor::open()
{
    // A path-only descriptor cannot be read, so "." is opened relative to it, which reaches the
    // same directory even after a rename.
    const int directory = ::openat(m_place, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::close(m_place);
    m_place = -1;
    if (directory < 0)
        return false;
    // On success the stream owns the descriptor and closedir() closes it; on failure it is still
    // ours to close.
    m_listing = ::fdopendir(directory);
    if (!m_listing) {
        ::close(directory);
        return false;
    }
    return true;
}

bool DirectoryListingCursor::readSome(QStringList& names, int entries)
{
    if (m_over)
        return false;
    if (!m_listing && !open()) {
        m_over = true;
        return false;
    }
    // Counts entries read, not names added: a slice of 256 hidden or unmatched entries returns
    // true with nothing appended.
    for (int read = 0; read < entries; ++read) {
        const dirent* entry = ::readdir(m_listing);
        // A read error also gives null and ends the listing; names already appended stay.
        if (!entry) {
            m_over = true;
            return false;
        }
        // Dot-files are hidden, and "." and ".." are not entries to show.
        if (entry->d_name[0] == '.')
            continue;
        if (typeOf(::dirfd(m_listing), *entry) == m_wanted && matches(m_patterns, entry->d_name))
            names.append(NativeName::decode(entry->d_name));
    }
    return true;
}
