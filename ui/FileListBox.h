// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <functional>

// The file list: the files of one directory that match a mask, sorted by
// name ignoring case. The mask matches case-insensitively; directories,
// dot-files and special files (devices, sockets, pipes) are not listed.
// Every reading of the list makes its directory the process's current
// directory, leaves no file selected and runs OnChange, as does the user
// selecting a file.
//
// A folder of tens of thousands of files must not stall the program (the
// robot is answered on this thread): the names are read in one pass and
// sorted once, and the view draws only the rows in sight, all of one size.
// Names that are not UTF-8 are listed with U+FFFD for their odd bytes, and
// FileName() leads back to the very file.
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

    // The selected file with its directory, or empty when none is selected.
    QString FileName() const;

    std::function<void()> OnChange;

private:
    class Names;

    void readAs(const QString& dir, const QString& mask);

    Names* m_names;
    QString m_directory;
    QString m_mask;
    int m_itemHeight;
};
