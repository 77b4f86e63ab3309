// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <functional>

class DirectoryListingReader;

// The file list: the files of one directory that match a mask, sorted by
// name ignoring case. The mask matches case-insensitively; directories,
// dot-files and special files (devices, sockets, pipes) are not listed.
// Every reading of the list makes its directory the process's current
// directory, leaves no file selected and runs OnChange, as does the user
// selecting a file.
//
// A folder of tens of thousands of files must not stall the program (the
// robot is answered on this thread): the names are read on a thread of
// their own and the list fills as they come, in order at every moment,
// under a busy pointer until the reading is over. Meanwhile the user may
// select, type or go elsewhere: a new reading drops the one under way, and
// the file selected stays selected as names come in around it. The view
// draws only the rows in sight, all of one size. Names that are not UTF-8
// are listed with U+FFFD for their odd bytes, and FileName() leads back to
// the very file.
class FileListBox : public QListView {
public:
    // Shows nothing until the first reading.
    FileListBox(QWidget* parent, const QString& dir, const QString& mask, int itemHeight);

    QString Directory() const { return m_directory; }
    QString Mask() const { return m_mask; }
    void setDirectory(const QString& dir);
    void setMask(const QString& mask);
    // Reads the directory again. On failure throws InOutError and nothing changes.
    void read();
    // Whether names of the last reading are still to come.
    bool isReading() const;

    // The selected file with its directory, or empty when none is selected.
    QString FileName() const;

    std::function<void()> OnChange;

private:
    class Names;

    void readAs(const QString& dir, const QString& mask);
    // Shows the names read so far; longest are the longest of those new
    // (of all of them when over).
    void showRead(const QStringList& longest, bool over);

    Names* m_names;
    DirectoryListingReader* m_reader;
    QString m_directory;
    QString m_mask;
    int m_itemHeight;
    int m_width = 0; // of the widest name measured in this reading
};
