// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QListView>

#include <functional>

// The directory list: the chain from "/" down to the directory shown, then
// its subdirectories. Double-click or Enter on an entry enters it; a single
// click only selects. Entering makes the directory the process's current
// directory and runs OnChange.
//
// A folder of tens of thousands of subfolders must not stall the program:
// the names are read in one pass and sorted once, all rows share two icons,
// and the view draws only the rows in sight, all of one size. Names that are
// not UTF-8 are shown with U+FFFD for their odd bytes and entered as they are.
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

    std::function<void()> OnChange;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    class Entries;

    void list();
    void enterRow(const QModelIndex& index);

    Entries* m_entries;
    QString m_directory;
    int m_itemHeight;
};
