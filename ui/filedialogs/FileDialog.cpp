// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/filedialogs/FileDialog.h"

#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/DriveComboBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/filedialogs/WorkingDirectory.h"
#include "ui/shared/ErrorBoundary.h"
#include "ui/shared/Look.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QWindow>

FileDialog::FileDialog(SequenceEditor& editor, QWidget& mainWindow, const Places& places)
    : QWidget(nullptr,
        Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
            | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint)
    , m_editor(editor)
    , m_main(mainWindow)
    , m_places(places)
    // Both lists start at the directory the program started in, even when
    // the other dialog has moved elsewhere before this one is first used.
    , m_startDirectory(WorkingDirectory::current()) // every byte of its name kept
{
    setWindowTitle(places.caption);
    setAttribute(Qt::WA_QuitOnClose, false); // only the main window ends the program
    // The main window, disabled while the dialog is up, must not keep the
    // keyboard when it is clicked (see eventFilter).
    m_main.installEventFilter(this);
    setFont(Look::sansSerif(10));
    move(places.position);
    setFixedSize(places.client);
}

void FileDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange) {
        m_places = placesNow();
        setWindowTitle(m_places.caption);
        if (controlsBuilt()) {
            Button1->setText(m_places.button1Caption);
            Button2->setText(m_places.button2Caption);
            FilterComboBox1->retitle(m_places.filterText);
        }
    }
    QWidget::changeEvent(event);
}

void FileDialog::build()
{
    const Places& places = m_places;
    const QString& start = m_startDirectory;
    DriveComboBox1 = new DriveComboBox(this, start);
    DriveComboBox1->setGeometry(places.drive);
    DirectoryListBox1 = new DirectoryListBox(this, start, places.directoryItemHeight);
    DirectoryListBox1->setGeometry(places.directories);
    DirectoryListBox1->setFont(Look::sansSerifForRows(font().pixelSize(), places.directoryItemHeight));
    FilterComboBox1 = new FilterComboBox(this, places.filterText);
    FilterComboBox1->setGeometry(places.filterSelector);
    FileListBox1 = new FileListBox(this, start, FilterComboBox1->Mask(), places.fileItemHeight);
    FileListBox1->setGeometry(places.files);
    FileListBox1->setFont(Look::sansSerifForRows(font().pixelSize(), places.fileItemHeight));
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(places.edit);
    Button1 = new QPushButton(places.button1Caption, this);
    Button1->setGeometry(places.button1);
    Button1->setAutoDefault(false);
    Button2 = new QPushButton(places.button2Caption, this);
    Button2->setGeometry(places.button2);
    Button2->setAutoDefault(false);

    DriveComboBox1->OnChange = [this] { DriveComboBox1Change(); };
    DirectoryListBox1->OnChange = [this] { DirectoryListBox1Change(); };
    FilterComboBox1->OnChange = [this] { FilterComboBox1Change(); };
    FileListBox1->OnChange = [this] { FileListBox1Change(); };
}

void FileDialog::setVisible(bool visible)
{
    if (visible)
        buildControls();
    QWidget::setVisible(visible);
}

// The directory list goes to the drive's root. If that fails the selector
// keeps showing the new drive; the list and the current directory stay.
void FileDialog::DriveComboBox1Change()
{
    DirectoryListBox1->setDirectory(DriveComboBox1->Drive());
}

void FileDialog::DirectoryListBox1Change()
{
    FileListBox1->setDirectory(DirectoryListBox1->Directory());
    DriveComboBox1->showDriveOf(DirectoryListBox1->Directory());
}

void FileDialog::FilterComboBox1Change()
{
    FileListBox1->setMask(FilterComboBox1->Mask());
}

// Also runs after every reading of the file list, which leaves nothing
// selected: a name typed before is then gone.
void FileDialog::FileListBox1Change()
{
    Edit1->setText(FileListBox1->FileName());
}

void FileDialog::bringUp(std::function<void()> afterSuccess)
{
    m_afterSuccess = std::move(afterSuccess);
    show();
    raise();
    activateWindow();
}

void FileDialog::finish(bool succeeded)
{
    std::function<void()> next = succeeded ? std::move(m_afterSuccess) : nullptr;
    m_afterSuccess = nullptr;
    m_main.setEnabled(true);
    close();
    if (next)
        next();
}

void FileDialog::showEvent(QShowEvent* event)
{
    // Above the main window, which it disables, for as long as it is up: a
    // click on the main window must not bury the dialog under it. (A window
    // manager keeps a dialog above the window it is transient for.)
    if (QWindow* handle = windowHandle())
        handle->setTransientParent(m_main.windowHandle());
    QWidget::showEvent(event);
    if (event->spontaneous())
        return;
    // The lists are read when the dialog is shown the first time; showing it
    // again reads nothing.
    if (!m_listed) {
        ErrorBoundary::guard([this] {
            DirectoryListBox1->refresh();
            FileListBox1->read();
            m_listed = true;
        });
    }
    focusName();
}

void FileDialog::focusName()
{
    // Whatever had the keys when the dialog was last hidden (the button
    // clicked then) would get them back: a name typed next would go nowhere
    // and the button would act on the old name. The name is what the user
    // types, so it takes the keys, all of it selected so that typing replaces it.
    Edit1->setFocus(Qt::OtherFocusReason);
    Edit1->selectAll();
}

bool FileDialog::eventFilter(QObject* watched, QEvent* event)
{
    // A click on the main window while the dialog is up makes the window
    // manager activate it, and a disabled window takes no keys: they go back
    // to the dialog, to the control that had them, or to an error box over
    // it. (The dialog stays modeless, so no window manager ties it to the
    // main window; the playback and About windows stay usable.)
    if (watched == &m_main && event->type() == QEvent::WindowActivate && isVisible() && !m_main.isEnabled()) {
        QWidget* modal = QApplication::activeModalWidget();
        (modal ? modal : this)->activateWindow();
    }
    return QWidget::eventFilter(watched, event);
}

void FileDialog::closeEvent(QCloseEvent* event)
{
    // However the dialog closes (a button, a load or save, the close box),
    // the main window is usable again; whatever was to follow a success does not.
    m_afterSuccess = nullptr;
    m_main.setEnabled(true);
    event->accept();
}
