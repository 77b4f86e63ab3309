#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class QLineEdit;
class QPushButton;
class TForm1;

// What the open and the save-as dialog share: the browsing controls and
// their change handlers, the edit box, and the main window disabled while
// the dialog is up. Created hidden and reused, so directory, filter and
// edit text stay between uses.
class FileDialog : public QWidget {
public:
    struct Places {
        QString caption;
        QPoint position;
        QSize client;
        QString filterText;
        QRect drive, directories, filterSelector, files, edit, button1, button2;
        int directoryItemHeight, fileItemHeight;
        QString button1Caption, button2Caption;
    };

    DriveComboBox* DriveComboBox1;
    DirectoryListBox* DirectoryListBox1;
    FilterComboBox* FilterComboBox1;
    FileListBox* FileListBox1;
    QLineEdit* Edit1;
    QPushButton* Button1;
    QPushButton* Button2;

    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void FilterComboBox1Change();
    void FileListBox1Change();

protected:
    FileDialog(TForm1& main, const Places& places);

    // Enables the main window and closes the dialog.
    void finish();
    TForm1& mainWindow() { return m_main; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    TForm1& m_main;
    bool m_listed = false;
};
