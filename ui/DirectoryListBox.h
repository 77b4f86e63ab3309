#pragma once

#include <QListWidget>

#include <functional>

// The directory list: the chain from "/" down to the directory shown, then
// its subdirectories. Double-click or Enter on an entry enters it; a single
// click only selects. Entering makes the directory the process's current
// directory and runs OnChange.
class DirectoryListBox : public QListWidget {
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
    void list();
    void addEntry(const QString& text, const QString& path, int depth, bool open);
    void enterItem(const QListWidgetItem* item);

    QString m_directory;
    int m_itemHeight;
};
