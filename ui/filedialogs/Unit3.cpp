// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/Unit3.h"

#include "editor/SequenceEditor.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/DriveComboBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/shared/ErrorBoundary.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives FileDialog the save dialog's layout, captions, tab order and button actions. Button1
// confirms here and Button2 cancels, the reverse of the open dialog. Saving passes the text of the
// edit box straight to the editor; setFileName() can fill that box beforehand.
FileDialog::Places savePlaces()
{
    FileDialog::Places p;
    p.caption = QCoreApplication::translate("TForm3", "Zapisz jako");
    p.position = { 381, 206 };
    p.client = { 245, 154 };
    p.filterText
        = QCoreApplication::translate("TForm3", "sekwencje(*.seq)|*.seq|wszystke(*.*)|*.*"); // TForm3::Filter in Polish
    p.drive = { 1, 1, 118, 19 };
    p.directories = { 1, 21, 118, 72 };
    p.filterSelector = { 125, 1, 118, 21 };
    p.files = { 125, 22, 118, 72 };
    p.edit = { 0, 97, 243, 21 };
    // The confirming button stands on the right: 179 plus width 61 ends at 240, inside the client
    // width of 245.
    p.button1 = { 179, 121, 61, 29 };
    p.button2 = { 1, 121, 60, 29 };
    p.directoryItemHeight = 16;
    p.fileItemHeight = 16;
    p.button1Caption = QCoreApplication::translate("TForm3", "Zapisz");
    p.button2Caption = QCoreApplication::translate("TForm3", "Anuluj");
    return p;
}

} // namespace

TForm3::TForm3(SequenceEditor& editor, QWidget& mainWindow)
    : FileDialog(editor, mainWindow, savePlaces())
{
}

FileDialog::Places TForm3::placesNow() const
{
    // Translated again at each call, so the texts follow a change of language.
    return savePlaces();
}

void TForm3::build()
{
    FileDialog::build();
    // Starts at the name, where the open dialog starts at the directories; each call builds on the
    // one before it.
    setTabOrder(Edit1, FileListBox1);
    setTabOrder(FileListBox1, DirectoryListBox1);
    setTabOrder(DirectoryListBox1, FilterComboBox1);
    setTabOrder(FilterComboBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, Button1);
    setTabOrder(Button1, Button2);

    ErrorBoundary::connectGuarded(Button1.get(), &QPushButton::clicked, this, [this] { Button1Click(); });
    ErrorBoundary::connectGuarded(Button2.get(), &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm3::Button1Click()
{
    // On failure the old file stays as it was and the dialog stays up.
    editor().SaveFile(Edit1->text());
    // An exception from SaveFile() skips this.
    finish(true);
}

void TForm3::Button2Click()
{
    finish(false);
}

void TForm3::setFileName(const QString& name)
{
    // setText() drops any selection, so focusName() has to come after it.
    Edit1->setText(name);
    focusName(); // typing replaces the name proposed
}
