// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListing.h"

#include "model/NativeName.h"

#include <dirent.h>
#include <fnmatch.h>
#include <sys/stat.h>

namespace DirectoryListing {
namespace {

// The entry's type; a status call only where readdir leaves it open.
unsigned char typeOf(int directory, const dirent& entry)
{
    if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN)
        return entry.d_type;
    struct stat status { };
    // Flags of 0 make fstatat follow symbolic links, and the name is looked up relative to the
    // open directory. A broken link fails here and gets DT_UNKNOWN, which read() never wants.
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

QStringList read(const QString& dir, Kind kind, const QByteArrayList& patterns)
{
    QStringList names;
    DIR* listing = ::opendir(NativeName::encode(dir).constData());
    if (!listing)
        return names;
    const unsigned char wanted = kind == Kind::RegularFiles ? DT_REG : DT_DIR;
    // The entry may be overwritten by the next readdir, so its name is decoded within the same
    // turn. Null means the end or a read error; either way the names gathered so far are returned.
    while (const dirent* entry = ::readdir(listing)) {
        // Dot-files are hidden, and "." and ".." are not entries to show.
        if (entry->d_name[0] == '.')
            continue;
        // The descriptor from dirfd belongs to listing and is closed by closedir, not separately.
        if (typeOf(::dirfd(listing), *entry) == wanted && matches(patterns, entry->d_name))
            names.append(NativeName::decode(entry->d_name));
    }
    ::closedir(listing);
    return names;
}

} // namespace DirectoryListing
