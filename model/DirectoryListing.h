// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArrayList>
#include <QString>
#include <QStringList>

// What the file dialogs' lists show of a directory, read in one pass of
// readdir: neither an icon nor a file information object per entry, and a
// status call only for the entries whose type readdir does not tell
// (symbolic links count as what they lead to; broken ones are left out).
// Names are decoded by NativeName, so names that are not UTF-8 are listed
// and lead back to their files. DirectoryListingCursor reads the same a
// slice at a time.
namespace DirectoryListing {

enum class Kind { RegularFiles, Directories };

// The names of dir's entries of that kind, dot-names left out, in the order
// the directory gives them. With patterns, only the names that match one of
// them (shell wildcards, ignoring case, matched against the name's bytes).
// A directory that cannot be read gives no names.
QStringList read(const QString& dir, Kind kind, const QByteArrayList& patterns = {});

} // namespace DirectoryListing
