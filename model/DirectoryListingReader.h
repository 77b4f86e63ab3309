// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/BackgroundTask.h"
#include "model/DirectoryListing.h"
#include "model/SortedNames.h"

#include <QObject>

// Reads a directory's names on a thread of its own for the file dialogs'
// lists: a folder of 50,000 entries, or one on a disk that is slow to
// answer, must not hold up the thread that asked, the window's, which
// draws and takes the user's keys. The names come back to the reader's thread through its event loop,
// sorted, as a list that grows in order: first the names of the first slice
// of entries, then more every few tens of milliseconds (further apart as the
// list grows), one part at a time (while a part waits to be taken, the next
// names are read and go with the part after it), until `finished`.
//
// Starting another reading, cancel() or destroying the reader drops the
// reading under way: nothing of it arrives afterwards. A reading that the
// system holds up (a network folder that does not answer) is left to end on
// its own thread, and nobody waits for it.
class DirectoryListingReader : public QObject {
    Q_OBJECT

public:
    // Each report names the longestKept longest names among those it added,
    // the last one the longestKept longest of all: a list sizes its rows by
    // them without measuring every name.
    DirectoryListingReader(
        DirectoryListing::Kind kind, SortedNames::Order order, qsizetype longestKept, QObject* parent = nullptr);
    ~DirectoryListingReader() override;
    DirectoryListingReader(const DirectoryListingReader&) = delete;
    DirectoryListingReader& operator=(const DirectoryListingReader&) = delete;

    // Reads the directory dir leads to now (see DirectoryListingCursor); the
    // names start empty. A directory that cannot be read gives no names.
    void start(const QString& dir, const QByteArrayList& patterns = {});
    void cancel();

    bool isReading() const { return !m_reading.isEmpty(); }
    // The names that have come so far, sorted.
    const SortedNames& names() const { return m_names; }

signals:
    // More names have come; longest are the longest among them.
    void grown(const QStringList& longest);
    // The reading is over and names() holds all its names; longest are the
    // longest of them all.
    void finished(const QStringList& longest);

private:
    struct Part;

    void take(const Part& part, bool over);

    DirectoryListing::Kind m_kind;
    SortedNames m_names;
    qsizetype m_longestKept;
    BackgroundTask m_reading; // last: it goes first
};
