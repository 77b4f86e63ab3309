/*
 * Loads a sequence file named in the open dialog into the main window's session. openPlaces()
 * hands FileDialog the geometry and texts, the constructor sets the tab order and routes both
 * buttons through ErrorBoundary, and Button2Click() fills the step table before it updates the
 * main window's labels and slider. Both handlers end with finish(), the second only if nothing
 * before it throws.
 */
#include "ui/Unit2.h"

#include "model/SequenceFile.h"
#include "ui/AutoLabel.h"
#include "ui/DirectoryListBox.h"
#include "ui/DriveComboBox.h"
#include "ui/ErrorBoundary.h"
#include "ui/FileListBox.h"
#include "ui/FilterComboBox.h"
#include "ui/Slider.h"
#include "ui/robot.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

FileDialog::Places openPlaces()
{
    FileDialog::Places p;
    p.caption = QStringLiteral("Otwórz");
    p.position = { 210, 125 };
    p.client = { 242, 156 };
    p.filterText = TForm2::Filter;
    p.drive = { 0, 1, 117, 19 };
    p.directories = { 0, 27, 117, 70 };
    p.filterSelector = { 124, 0, 117, 21 };
    p.files = { 124, 27, 118, 70 };
    p.edit = { 0, 100, 238, 21 };
    p.button1 = { 0, 125, 60, 29 };
    p.button2 = { 178, 125, 60, 29 };
    p.directoryItemHeight = 16;
    p.fileItemHeight = 13;
    // The first button cancels and the second opens, as the handlers below expect; in TForm3 the
    // first one saves.
    p.button1Caption = QStringLiteral("Anuluj");
    p.button2Caption = QStringLiteral("Otwórz");
    return p;
}

} // namespace

TForm2::TForm2(TForm1& main)
    : FileDialog(main, openPlaces())
{
    setTabOrder(DirectoryListBox1, FileListBox1);
    setTabOrder(FileListBox1, DriveComboBox1);
    setTabOrder(DriveComboBox1, FilterComboBox1);
    setTabOrder(FilterComboBox1, Edit1);
    setTabOrder(Edit1, Button1);
    setTabOrder(Button1, Button2);

    ErrorBoundary::connectGuarded(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    ErrorBoundary::connectGuarded(Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
}

void TForm2::Button1Click()
{
    finish();
}

void TForm2::Button2Click()
{
    TForm1& main = mainWindow();
    const QString fileName = Edit1->text(); // used as typed: no extension is added
    // The whole file is read and checked first; a failure changes nothing.
    const int last = SequenceFile::load(fileName, main.session().table) - 1;
    main.Label16->setCaption(QString::number(last));
    // Stored before setMax(), whose clamping can run the slider's handler at once. If load()
    // returns 12, last is 11 and a slider at 20 moves to 11.
    main.session().table.LastStep = last;
    main.ScrollBar1->setMax(last); // moves the step slider down to it if it stood higher
    main.Label14->setCaption(SequenceFile::displayName(fileName));
    finish();
}
