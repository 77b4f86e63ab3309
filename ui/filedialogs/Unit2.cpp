// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/Unit2.h"

#include "editor/EditHistory.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/DriveComboBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/shared/ErrorBoundary.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>

namespace {

// Gives FileDialog the open dialog's layout, captions, tab order and button actions. openPlaces()
// serves both the constructor and placesNow(); it is a free function because the base is
// constructed from its result before the object is complete. Confirming loads through the edit
// history and then finishes; cancelling finishes without loading.
FileDialog::Places openPlaces()
{
    FileDialog::Places p;
    p.caption = QCoreApplication::translate("TForm2", "Otwórz");
    p.position = { 210, 125 };
    p.client = { 242, 156 };
    p.filterText = QCoreApplication::translate(
        "TForm2", "sekwencje(*.seq)|*.seq|wszystkie(*.*)|*.*"); // TForm2::Filter in Polish
    p.drive = { 0, 1, 117, 19 };
    p.directories = { 0, 27, 117, 70 };
    p.filterSelector = { 124, 0, 117, 21 };
    p.files = { 124, 27, 118, 70 };
    p.edit = { 0, 100, 238, 21 };
    p.button1 = { 0, 125, 60, 29 };
    // Left edge 178 plus width 60 ends at 238, flush with the edit box and inside the client width
    // of 242.
    p.button2 = { 178, 125, 60, 29 };
    p.directoryItemHeight = 16;
    p.fileItemHeight = 13;
    p.button1Caption = QCoreApplication::translate("TForm2", "Anuluj");
    p.button2Caption = QCoreApplication::translate("TForm2", "Otwórz");
    return p;
}

} // namespace

TForm2::TForm2(EditHistory& history, QWidget& mainWindow)
    : FileDialog(history.editor(), mainWindow, openPlaces())
    , m_history(history)
{
}

FileDialog::Places TForm2::placesNow() const
{
    // Built afresh, so the captions come in the language in use at the call.
    return openPlaces();
}

void TForm2::build()
{
    FileDialog::build();
    // Each call puts its second widget right after its first, so the chain relies on this order of
    // calls.
    setTabOrder(DirectoryListBox1, FileListBox1);
    setTabOrder(FileListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, FilterComboBox1);
    setTabOrder(FilterComboBox1, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);

    ErrorBoundary::connectGuarded(Button1.get(), &QPushButton::clicked, this, [this] { Button1Click(); });
    ErrorBoundary::connectGuarded(Button2.get(), &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm2::Button1Click()
{
    finish(false);
}

void TForm2::Button2Click()
{
    // Used as typed: no extension is added. A failure leaves the dialog up.
    m_history.load(Edit1->text());
    // An exception from load() skips this.
    finish(true);
}
