// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListing.h"

#include "model/DirectoryListingCursor.h"

namespace DirectoryListing {

// Drains one cursor in slices of 4096 entries until it reports the end, so an unreadable directory
// yields an empty list.
QStringList read(const QString& dir, Kind kind, const QByteArrayList& patterns)
{
    QStringList names;
    DirectoryListingCursor cursor(dir, kind, patterns);
    while (cursor.readSome(names, 4096)) { }
    return names;
}

} // namespace DirectoryListing
