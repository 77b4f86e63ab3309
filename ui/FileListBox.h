#pragma once

#include <QListWidget>

#include <functional>

// The file list: the files of one directory that match a mask, sorted by
// name. The mask matches case-insensitively; directories, dot-files and
// special files (devices, sockets, pipes) are not listed. Every reading of
// the list makes its directory the process's current directory, leaves no
// file selected and runs OnChange, as does the user selecting a file.
class FileListBox : public QListWidget {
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
    void readAs(const QString& dir, const QString& mask);

    QString m_directory;
    QString m_mask;
    int m_itemHeight;
};
