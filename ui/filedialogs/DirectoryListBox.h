// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <functional>

// The directory list: the chain from "/" down to the directory shown, then
// its subdirectories. Double-click or Enter on an entry enters it; a single
// click only selects. Entering makes the directory the process's current
// directory and runs OnChange.
//
// A folder of tens of thousands of subfolders must not stall the program
// (the robot is answered on this thread): the chain is shown at once, the
// subfolders are read on a thread of their own and come in as they are
// read, in order at every moment, under a busy pointer until the reading is
// over; entering another folder meanwhile drops that reading. All rows share
// two icons, and the view draws only the rows in sight, all of one size.
// Names that are not UTF-8 are shown with U+FFFD for their odd bytes and
// entered as they are.
class DirectoryListingReader;

class DirectoryListBox : public QListView {
public:
    // Holds dir without entering it; it is listed by refresh() or by entering.
    DirectoryListBox(QWidget* parent, const QString& dir, int itemHeight);

    QString Directory() const { return m_directory; }
    // Enters dir (an absolute path). The directory already shown is not
    // entered again. On failure throws InOutError and nothing changes.
    void setDirectory(const QString& dir);

    // Lists the directory shown again, without entering it.
    void refresh() { list(); }
    // Whether subfolders of the last listing are still to come.
    bool isReading() const;

    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Entries;

    void list();
    // Shows the subfolders read so far; longest are the longest of those
    // new (of all of them when over).
    void showRead(const QStringList& longest, bool over);
    void enterRow(const QModelIndex& index);

    Entries* m_entries;
    DirectoryListingReader* m_reader;
    QString m_directory;
    int m_itemHeight;
    int m_chainWidth = 0; // of the widest entry of the chain
    int m_width = 0; // of the widest entry measured in this listing
};
