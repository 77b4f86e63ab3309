// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/DirectoryListing.h"

#include <dirent.h>

// One reading of a directory (what DirectoryListing::read gives), taken a
// slice of entries at a time: the reader can stop between slices, or hand
// each on as it comes. The directory is the one its name leads to when the
// cursor is made; only that name is looked up then (nothing of the directory
// is read, and a FIFO or a device in its place is not opened), so a cursor
// may be made on one thread and read on another.
class DirectoryListingCursor {
public:
    DirectoryListingCursor(const QString& dir, DirectoryListing::Kind kind, QByteArrayList patterns = {});
    ~DirectoryListingCursor();
    DirectoryListingCursor(const DirectoryListingCursor&) = delete;
    DirectoryListingCursor& operator=(const DirectoryListingCursor&) = delete;
    DirectoryListingCursor(DirectoryListingCursor&& other) noexcept;
    DirectoryListingCursor& operator=(DirectoryListingCursor&&) = delete;

    // Reads up to `entries` more entries of the directory and appends the
    // names of those that are listed. False once the directory has been read
    // to its end, or when it cannot be read.
    bool readSome(QStringList& names, int entries);

private:
    bool open();

    int m_place = -1; // the directory, found but not opened for reading
    DIR* m_listing = nullptr;
    bool m_over = false;
    unsigned char m_wanted;
    QByteArrayList m_patterns;
};
