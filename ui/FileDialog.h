#pragma once

#include <QRect>
#include <QSize>
#include <QWidget>

#include <functional>

class DirectoryListBox;
class DriveComboBox;
class FileListBox;
class FilterComboBox;
class QLineEdit;
class QPushButton;
class SequenceEditor;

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

    // Shows the dialog in front; its lists are read the first time. When
    // the dialog does its work (a load, a save), afterSuccess runs once it
    // has closed; closing it any other way drops afterSuccess.
    void bringUp(std::function<void()> afterSuccess = {});

protected:
    // The dialog works on the editor's sequence and disables mainWindow
    // while it is up.
    FileDialog(SequenceEditor& editor, QWidget& mainWindow, const Places& places);

    // Enables the main window and closes the dialog; succeeded when it did
    // its work.
    void finish(bool succeeded);
    SequenceEditor& editor() { return m_editor; }

    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    SequenceEditor& m_editor;
    QWidget& m_main;
    std::function<void()> m_afterSuccess;
    bool m_listed = false;
};
