// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/shared/BuiltControl.h"
#include "ui/shared/BuiltOnFirstUse.h"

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
// edit text stay between uses. Its controls are built when first shown or
// reached; their lists are read when first shown.
class FileDialog : public QWidget, public BuiltOnFirstUse {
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

    BuiltControl<DriveComboBox> DriveComboBox1 { *this };
    BuiltControl<DirectoryListBox> DirectoryListBox1 { *this };
    BuiltControl<FilterComboBox> FilterComboBox1 { *this };
    BuiltControl<FileListBox> FileListBox1 { *this };
    BuiltControl<QLineEdit> Edit1 { *this };
    BuiltControl<QPushButton> Button1 { *this };
    BuiltControl<QPushButton> Button2 { *this };

    void DriveComboBox1Change();
    void DirectoryListBox1Change();
    void FilterComboBox1Change();
    void FileListBox1Change();

    // Shows the dialog in front; its lists are read the first time. When
    // the dialog does its work (a load, a save), afterSuccess runs once it
    // has closed; closing it any other way drops afterSuccess.
    void bringUp(std::function<void()> afterSuccess = {});

    void setVisible(bool visible) override;

protected:
    // The dialog works on the editor's sequence and disables mainWindow
    // while it is up.
    FileDialog(SequenceEditor& editor, QWidget& mainWindow, const Places& places);

    // Enables the main window and closes the dialog; succeeded when it did
    // its work.
    void finish(bool succeeded);
    // Gives the edit box the keyboard, its whole text selected.
    void focusName();
    SequenceEditor& editor() { return m_editor; }

    // The browsing controls, the edit box and the buttons; a dialog adds its
    // tab order and its buttons' handlers.
    void build() override;

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // The caption, the buttons and the filters' texts again in the language chosen.
    void changeEvent(QEvent* event) override;
    // The places and texts in the language chosen now.
    virtual Places placesNow() const = 0;

private:
    SequenceEditor& m_editor;
    QWidget& m_main;
    Places m_places;
    QString m_startDirectory; // where the program started, whenever the lists are built
    std::function<void()> m_afterSuccess;
    bool m_listed = false;
};
