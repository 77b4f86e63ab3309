// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DirectoryListing.h"
#include "model/NativeName.h"
#include "model/SequenceFile.h"
#include "model/SortedNames.h"
#include "support/BoxAnswer.h"
#include "support/ErrorRecorder.h"
#include "support/FileContents.h"
#include "support/FileTraps.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "ui/ProgramWindows.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/DriveComboBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/filedialogs/Unit2.h"
#include "ui/filedialogs/Unit3.h"
#include "ui/filedialogs/WorkingDirectory.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/Look.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <ostream>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Works the open and save-as dialogs with simulated clicks and keys and compares what reaches the
// editor, the main window and the disk. The tests share a fixture with a directory of its own:
// record() fills the sequence, screen() takes a snapshot, and openDialog() brings up a dialog,
// which keeps the main window disabled until it closes. List helpers find rows by their text, and
// raw helpers reach files by the bytes of their names. Two parameterized suites make loads and
// saves fail and compare the snapshot, and the old file where there is one, with the state before.
void writeRaw(const QByteArray& path, const QByteArray& bytes)
{
    // The system call takes the name byte for byte, so a name that is not UTF-8 is created exactly
    // as given.
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    // A failed ASSERT leaves this helper but not the test that called it, which goes on with a
    // failure recorded.
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::write(fd, bytes.constData(), size_t(bytes.size())), bytes.size());
    ::close(fd);
}

// Reads a file by the bytes of its name with a single read of at most 64 KiB, ample for a full
// sequence of 1024 * 20 = 20480 bytes. A failed open or read gives "<unreadable>", so that it
// cannot be taken for an empty file.
QByteArray readRaw(const QByteArray& path)
{
    QByteArray bytes(64 * 1024, Qt::Uninitialized);
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    const ssize_t got = fd < 0 ? -1 : ::read(fd, bytes.data(), size_t(bytes.size()));
    if (fd >= 0)
        ::close(fd);
    return got < 0 ? QByteArray("<unreadable>") : bytes.left(got);
}

// The names in a directory, as bytes, without "." and "..".
QByteArrayList rawEntries(const QByteArray& dir)
{
    QByteArrayList names;
    DIR* listing = ::opendir(dir.constData());
    // A directory that cannot be opened gives an empty list. The names come in the order the
    // system returns them, not sorted.
    while (const dirent* entry = listing ? ::readdir(listing) : nullptr) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            names.append(entry->d_name);
    }
    if (listing)
        ::closedir(listing);
    return names;
}

// The lists read their folders on threads of their own: what a test checks
// of a list is there once its reading is over.
bool isReading(const QAbstractItemView* list)
{
    if (const auto* files = dynamic_cast<const FileListBox*>(list))
        return files->isReading();
    if (const auto* folders = dynamic_cast<const DirectoryListBox*>(list))
        return folders->isReading();
    return false;
}

void untilRead(const QAbstractItemView* list)
{
    EXPECT_TRUE(QTest::qWaitFor([list] { return !isReading(list); }, 20000)) << "the reading did not end";
}

// The rows of a list as shown, without the directory list's indentation,
// once it is read.
QStringList listed(const QAbstractItemView* list)
{
    untilRead(list);
    QStringList names;
    const QAbstractItemModel* model = list->model();
    for (int row = 0; row < model->rowCount(); ++row)
        names.append(model->index(row, 0).data().toString().trimmed());
    return names;
}

QModelIndex rowEndingWith(const QAbstractItemView* list, const QString& text)
{
    untilRead(list);
    const QAbstractItemModel* model = list->model();
    const QModelIndexList found = model->match(model->index(0, 0), Qt::DisplayRole, text, -1, Qt::MatchEndsWith);
    EXPECT_EQ(found.size(), 1) << text.toStdString();
    return found.value(0);
}

void clickItem(QAbstractItemView* list, const QString& text)
{
    const QModelIndex row = rowEndingWith(list, text);
    ASSERT_TRUE(row.isValid());
    // Scrolled into sight first, because visualRect is relative to the viewport and a row out of
    // sight would put the click outside it.
    list->scrollTo(row);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
}

// Does what clickItem does but with a double click, which in the directory list enters the folder,
// where a single click just selects it.
void doubleClickItem(QAbstractItemView* list, const QString& text)
{
    const QModelIndex row = rowEndingWith(list, text);
    ASSERT_TRUE(row.isValid());
    list->scrollTo(row);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
}

// What the user sees of the sequence, and the sequence itself.
struct Screen {
    // screen() fills these members by position, so their order here and the order of its values
    // have to change together.
    QString program, count, status;
    int stepMax, stepPosition, servoA, lastStep, currentStep;
    // The raw bytes of all steps up to the capacity, so that a change in a step that is not on
    // screen, or lies past the last one, still breaks equality.
    QByteArray steps;
    bool operator==(const Screen&) const = default;
};

// The program's windows, working in a directory of their own.
class FilesTest : public InTemporaryDirectory, public ProgramFixture {
protected:
    // A sequence of steps 0..last with servo A at 100 + step, made with "dodaj".
    void record(int last)
    {
        // Each round sets the sliders and then adds a step: record(3) sets servo A to 100, 101 and
        // 102 and leaves LastStep at 3, which makes four steps. With 0 nothing is added.
        for (int step = 0; step < last; ++step) {
            editor.ScrollBar3.setPosition(100 + step);
            editor.ScrollBar2.setPosition(10 + step);
            editor.Button2Click();
        }
    }

    // Takes texts and slider positions from the widgets and the rest from the table, so a failed
    // load or save that touched just one of the two is noticed as well.
    Screen screen() const
    {
        const StepTable& table = editor.table();
        return { main.Label14->caption(), main.Label16->caption(), main.StatusBar1->SimpleText(),
            main.ScrollBar1->Max(), main.ScrollBar1->Position(), main.ScrollBar3->Position(), table.LastStep,
            table.CurrentStep,
            QByteArray(reinterpret_cast<const char*>(table.Steps.data()), sizeof(TStep) * StepCapacity) };
    }

    void openDialog(QAction* command, QWidget* dialog)
    {
        // Unsaved steps make "Otwórz" ask first; these tests let them go.
        BoxAnswer letGo(QStringLiteral("Nie zapisuj"));
        // The dialog comes up without blocking, so the trigger returns and the test can work the
        // dialog's controls. A box about unsaved steps is answered before that.
        command->trigger();
        ASSERT_TRUE(dialog->isVisible());
        ASSERT_FALSE(main.isEnabled());
    }

    // Bound to the windows of the ProgramFixture base, which is constructed before these members.
    TForm2& open = windows.Form2;
    TForm3& saveAs = windows.Form3;
};

TEST_F(FilesTest, SaveAsWritesTheSequenceAndNamesIt)
{
    record(3);
    openDialog(main.zapiszjako1, &saveAs);
    // Typed without an extension; the dialog adds ".seq", as the file name below shows.
    QTest::keyClicks(saveAs.Edit1, QStringLiteral("taniec"));
    QTest::mouseClick(saveAs.Button1, Qt::LeftButton);

    // record(3) leaves LastStep at 3, so four steps are written.
    EXPECT_EQ(readAll(path(QStringLiteral("taniec.seq"))), SequenceFile::encode(editor.table(), 4));
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("taniec.seq"));
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Zapisano do pliku taniec.seq"));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(saveAs.isVisible());
}

// Loading a 5-step file while the step slider stands at 10: its maximum and
// position become 4 and step 4 is shown.
TEST_F(FilesTest, OpenLoadsTheSelectedFileAndShowsItsLastStep)
{
    record(10);
    StepTable other;
    for (int step = 0; step < 5; ++step)
        other.Steps[static_cast<std::size_t>(step)].Servo[0] = static_cast<std::uint16_t>(300 + step);
    // LastStep is an index and not a count: five steps are numbered 0 to 4.
    other.LastStep = 4;
    SequenceFile::save(path(QStringLiteral("piec.seq")), other);
    ASSERT_EQ(main.ScrollBar1->Position(), 10);

    openDialog(main.otwrz1, &open);
    clickItem(open.FileListBox1, QStringLiteral("piec.seq"));
    // Picking a file puts its full path in the edit box, while the main window's label later shows
    // just the name.
    EXPECT_EQ(open.Edit1->text(), path(QStringLiteral("piec.seq")));
    QTest::mouseClick(open.Button2, Qt::LeftButton);

    EXPECT_EQ(editor.table().LastStep, 4);
    EXPECT_EQ(main.Label16->caption(), QStringLiteral("4"));
    EXPECT_EQ(main.ScrollBar1->Max(), 4);
    EXPECT_EQ(main.ScrollBar1->Position(), 4);
    // Step 4 was given 300 + 4, so the servo slider proves that the last step is shown and not the
    // first.
    EXPECT_EQ(main.ScrollBar3->Position(), 304);
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("piec.seq"));
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(open.isVisible());
    // "Zapisz" then proposes the opened name, ".seq" not doubled.
    main.zapisz1->trigger();
    EXPECT_EQ(saveAs.Edit1->text(), QStringLiteral("piec.seq"));
}

TEST_F(FilesTest, ZapiszRightAfterStartProposesTheInitialLabelAndSavesUnderIt)
{
    openDialog(main.zapisz1, &saveAs);
    // The label's initial text " nowy " is taken with both its spaces, and ".seq" is added after
    // them.
    EXPECT_EQ(saveAs.Edit1->text(), QStringLiteral(" nowy .seq"));
    QTest::mouseClick(saveAs.Button1, Qt::LeftButton);
    // The sequence at the start is the single step 0, and a step takes 20 bytes.
    EXPECT_EQ(readAll(path(QStringLiteral(" nowy .seq"))).size(), 20);
    EXPECT_EQ(main.Label14->caption(), QStringLiteral(" nowy .seq"));
}

// Every way of closing a dialog gives the main window back.
TEST_F(FilesTest, ClosingADialogAnyWayReenablesTheMainWindow)
{
    const std::pair<QAction*, std::function<void()>> ways[] = {
        { main.otwrz1, [&] { open.close(); } }, // the close box
        { main.zapiszjako1, [&] { saveAs.close(); } },
        { main.otwrz1, [&] { QTest::mouseClick(open.Button1, Qt::LeftButton); } }, // "Anuluj"
        { main.zapiszjako1, [&] { QTest::mouseClick(saveAs.Button2, Qt::LeftButton); } },
    };
    // The rounds share the same windows, so the later ones also show that a dialog can be opened
    // again after being closed.
    for (const auto& [command, closeIt] : ways) {
        // Triggered directly and not through openDialog: nothing has been recorded, so no question
        // about unsaved steps comes up.
        command->trigger();
        ASSERT_FALSE(main.isEnabled());
        closeIt();
        EXPECT_TRUE(main.isEnabled());
        EXPECT_FALSE(open.isVisible() || saveAs.isVisible());
    }
}

TEST_F(FilesTest, FilterListsMatchingFilesAndEmptiesTheEditBox)
{
    // The names cover the cases a filter can get wrong: an ending in capitals, a name without a
    // dot, a hidden file, and a directory whose name fits the pattern.
    writeAll(path(QStringLiteral("b.seq")), QByteArray(20, 0));
    writeAll(path(QStringLiteral("A.SEQ")), QByteArray(20, 0));
    writeAll(path(QStringLiteral("notatki.txt")), "x");
    writeAll(path(QStringLiteral("README")), "x");
    writeAll(path(QStringLiteral(".ukryty.seq")), QByteArray(20, 0));
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("podkatalog.seq")));

    openDialog(main.otwrz1, &open);
    // Matching ignores case, so A.SEQ is listed; the hidden file and the directory are left out.
    EXPECT_EQ(listed(open.FileListBox1), (QStringList { "A.SEQ", "b.seq" }));
    QTest::keyClicks(open.Edit1, QStringLiteral("taniec"));

    open.FilterComboBox1->setCurrentIndex(1); // "wszystkie(*.*)"
    EXPECT_EQ(open.FilterComboBox1->currentText(), QStringLiteral("wszystkie(*.*)"));
    // "*.*" also takes README, which has no dot, but still leaves out the hidden file.
    EXPECT_EQ(listed(open.FileListBox1), (QStringList { "A.SEQ", "b.seq", "notatki.txt", "README" }));
    // A change of filter drops the name typed before it.
    EXPECT_TRUE(open.Edit1->text().isEmpty());

    open.FilterComboBox1->setCurrentIndex(0);
    EXPECT_EQ(listed(open.FileListBox1), (QStringList { "A.SEQ", "b.seq" }));
}

TEST_F(FilesTest, EnteringADirectoryListsItMakesItCurrentAndEmptiesTheEditBox)
{
    ASSERT_TRUE(QDir(here()).mkdir(QStringLiteral("roboty")));
    writeAll(path(QStringLiteral("roboty/taniec.seq")), QByteArray(20, 0));
    openDialog(main.zapiszjako1, &saveAs);
    QTest::keyClicks(saveAs.Edit1, QStringLiteral("taniec"));

    clickItem(saveAs.DirectoryListBox1, QStringLiteral("roboty")); // a single click only selects
    EXPECT_EQ(QDir::currentPath(), here());
    EXPECT_EQ(saveAs.Edit1->text(), QStringLiteral("taniec"));

    doubleClickItem(saveAs.DirectoryListBox1, QStringLiteral("roboty"));
    // Entering a directory changes the current directory of the whole process, not just what the
    // dialog lists.
    EXPECT_EQ(QDir::currentPath(), path(QStringLiteral("roboty")));
    EXPECT_TRUE(saveAs.Edit1->text().isEmpty());
    EXPECT_EQ(listed(saveAs.FileListBox1), QStringList { "taniec.seq" });
    clickItem(saveAs.FileListBox1, QStringLiteral("taniec.seq"));
    EXPECT_EQ(saveAs.Edit1->text(), path(QStringLiteral("roboty/taniec.seq")));

    // Enter on the parent's entry goes back up.
    saveAs.DirectoryListBox1->setCurrentIndex(rowEndingWith(saveAs.DirectoryListBox1, QFileInfo(here()).fileName()));
    QTest::keyClick(saveAs.DirectoryListBox1, Qt::Key_Return);
    EXPECT_EQ(QDir::currentPath(), here());
    EXPECT_TRUE(saveAs.Edit1->text().isEmpty());
}

// ----- Polish letters whole everywhere.

// How many rows of a picture hold something of a text: the rows where it
// differs from the same picture without the text.
int textRows(const QImage& withText, const QImage& without)
{
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < std::min(withText.height(), without.height()); ++y) {
        for (int x = 0; x < std::min(withText.width(), without.width()); ++x) {
            if (withText.pixel(x, y) != without.pixel(x, y)) {
                top = top < 0 ? y : top;
                bottom = y;
                break;
            }
        }
    }
    // This is a span and not a tally: with the first difference in row 3 and the last in row 14 it
    // gives 14 - 3 + 1 = 12, whatever lies between. Pictures without a difference give 0.
    return top < 0 ? 0 : bottom - top + 1;
}

// A label or button shows the Polish letters whole when it draws as many
// rows of them as the same control three times as tall.
template <typename Control, typename SetText>
void expectWholeLetters(Control* control, SetText setText, const QString& where)
{
    // Draws the control at the given height without and with the sample, so that frame and
    // background cancel out. It leaves the sample as the text and the new height in place.
    const auto rowsAt = [&](int height) {
        control->resize(control->width(), height);
        setText(QString());
        const QImage without = control->grab().toImage();
        setText(Look::PolishSample);
        return textRows(control->grab().toImage(), without);
    };
    const int height = control->height();
    const int shown = rowsAt(height);
    // At three times the height there is room for the whole letters, which makes this the count to
    // compare with.
    const int whole = rowsAt(3 * height);
    control->resize(control->width(), height);
    // Without this a control that draws no text at all would pass with 0 equal to 0.
    EXPECT_GT(whole, 0) << where.toStdString();
    EXPECT_EQ(shown, whole) << where.toStdString() << " at " << height << " px";
}

// A row of a list shows them whole when it draws as many rows of them as a
// list row three times as tall in the same font.
int listTextRows(QAbstractItemView* list, const QModelIndex& index)
{
    const QRect row = list->visualRect(index);
    const QImage withText = list->viewport()->grab(row).toImage();
    QImage without(withText.size(), withText.format());
    without.fill(withText.pixel(withText.width() - 1, 0)); // the ground, right of the text
    // Only the text: the icon, if any, stands left of it.
    const int textLeft = index.data(Qt::DecorationRole).isNull() ? 0 : list->iconSize().width() + 4;
    // Both pictures are cut at the same place. An icon 16 wide puts the cut at 16 + 4 = 20; left
    // in, its own pixels would count as rows of text.
    return textRows(withText.copy(textLeft, 0, withText.width() - textLeft, withText.height()),
        without.copy(textLeft, 0, without.width() - textLeft, without.height()));
}

// Every label and button of the windows, and a row of every list.
TEST_F(FilesTest, PolishLettersShowWholeInEveryListLabelAndButton)
{
    const QString sample = Look::PolishSample;
    writeAll(path(sample + QStringLiteral(".seq")), QByteArray(20, 0));
    QDir(here()).mkdir(sample);
    QWidget* windowsShown[] = { &main, &open, &saveAs, &windows.Form4, &windows.Form5 };
    for (QWidget* window : windowsShown)
        window->show();
    for (QWidget* window : windowsShown) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                continue;
            const QString where = window->windowTitle() + QStringLiteral(": label ") + label->text();
            if (auto* fitting = dynamic_cast<AutoLabel*>(label)) {
                // It sizes itself to the text it is given, as it does for every new text.
                fitting->setCaption(sample);
                expectWholeLetters(
                    label, [fitting](const QString& text) { fitting->setText(text); }, where);
            } else {
                expectWholeLetters(
                    label, [label](const QString& text) { label->setText(text); }, where);
            }
        }
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            const QString where = window->windowTitle() + QStringLiteral(": button ") + button->text();
            expectWholeLetters(
                button, [button](const QString& text) { button->setText(text); }, where);
        }
    }
    for (const FileDialog* dialog : { static_cast<FileDialog*>(&open), static_cast<FileDialog*>(&saveAs) }) {
        for (QAbstractItemView* list :
            std::initializer_list<QAbstractItemView*> { dialog->FileListBox1, dialog->DirectoryListBox1 }) {
            untilRead(list);
            const QModelIndexList found
                = list->model()->match(list->model()->index(0, 0), Qt::DisplayRole, sample, 1, Qt::MatchContains);
            ASSERT_EQ(found.size(), 1) << dialog->windowTitle().toStdString();
            const int rowHeight = list->visualRect(found.first()).height();
            QListWidget tall;
            tall.setFont(list->font());
            tall.setIconSize(list->iconSize());
            auto* item = new QListWidgetItem(found.first().data().toString(), &tall);
            item->setIcon(found.first().data(Qt::DecorationRole).value<QIcon>());
            item->setSizeHint(QSize(list->viewport()->width(), 3 * rowHeight));
            tall.resize(list->width(), 4 * rowHeight);
            tall.show();
            EXPECT_EQ(listTextRows(list, found.first()), listTextRows(&tall, tall.indexFromItem(item)))
                << dialog->windowTitle().toStdString() << ": list rows of " << rowHeight << " px";
        }
    }
}

// The file list's full path has one "/" between directory and name, also in "/".
TEST(WorkingDirectory, JoinPutsOneSlashBetweenDirectoryAndName)
{
    EXPECT_EQ(WorkingDirectory::join("/home/ola", "taniec.seq"), QStringLiteral("/home/ola/taniec.seq"));
    // The root already ends in a slash, so simply putting one between would give "//taniec.seq".
    EXPECT_EQ(WorkingDirectory::join("/", "taniec.seq"), QStringLiteral("/taniec.seq"));
}

TEST_F(FilesTest, FileListInTheRootDirectoryBuildsOneSlashPaths)
{
    FileListBox list(nullptr, here(), QStringLiteral("*.*"), 16);
    list.setDirectory(QStringLiteral("/"));
    EXPECT_EQ(QDir::currentPath(), QStringLiteral("/"));
    untilRead(&list);
    const QModelIndex first = list.model()->index(0, 0);
    if (!first.isValid())
        GTEST_SKIP() << "no plain file in / to select";
    list.selectionModel()->select(first, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(list.FileName(), QLatin1Char('/') + first.data().toString());
}

// A name that is not UTF-8 (here ISO 8859-2 and Latin-1 bytes) is listed with
// U+FFFD for each odd byte, and picking it enters, loads and saves over that
// very folder and file.
TEST_F(FilesTest, NamesThatAreNotUtf8AreListedEnteredLoadedAndSavedOver)
{
    const QByteArray folder = QFile::encodeName(here()) + "/stare-\xB3\xF3\xBF";
    // The escape \xF1 ends before the "i", which is not a hexadecimal digit, so the name holds the
    // single byte F1 there.
    const QByteArray file = folder + "/ta\xF1iec.seq";
    const QString folderShown = QStringLiteral("stare-\uFFFD\uFFFD\uFFFD");
    const QString fileShown = QStringLiteral("ta\uFFFDiec.seq");
    StepTable five;
    for (int step = 0; step < 5; ++step)
        five.Steps[static_cast<std::size_t>(step)].Servo[0] = static_cast<std::uint16_t>(300 + step);
    // The count is passed here as 5 and LastStep of this table is not set; the load further down
    // finds 4 from the file itself.
    const QByteArray original = SequenceFile::encode(five, 5);
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    // QTemporaryDir cannot remove what QDir cannot name.
    const std::shared_ptr<void> removeFolder(nullptr, [&](void*) {
        // The pointer is null, but a shared_ptr runs its deleter all the same, also when an ASSERT
        // ends the test early. The files have to go first, because rmdir takes just an empty
        // directory.
        for (const QByteArray& name : rawEntries(folder))
            ::unlink((folder + '/' + name).constData());
        ::rmdir(folder.constData());
    });
    writeRaw(file, original);

    openDialog(main.otwrz1, &open);
    doubleClickItem(open.DirectoryListBox1, folderShown);
    // The decoded form keeps the odd bytes, unlike the form with U+FFFD that the list shows.
    EXPECT_EQ(WorkingDirectory::current(), NativeName::decode(folder));
    EXPECT_EQ(listed(open.FileListBox1), QStringList { fileShown });
    clickItem(open.FileListBox1, fileShown);
    // Encoding the text gives back the exact bytes on disk, which is what lets the load find this
    // very file.
    EXPECT_EQ(NativeName::encode(open.Edit1->text()), file);
    // The edit box draws the odd byte as U+FFFD too.
    const QImage withEscape = open.Edit1->grab().toImage();
    // The held text is put back before "Otwórz" is clicked; the form with U+FFFD has lost the byte
    // and would name another file.
    const QString held = open.Edit1->text();
    open.Edit1->setText(NativeName::shown(held));
    EXPECT_EQ(open.Edit1->grab().toImage(), withEscape);
    open.Edit1->setText(held);
    QTest::mouseClick(open.Button2, Qt::LeftButton);
    EXPECT_FALSE(open.isVisible());
    EXPECT_EQ(editor.table().LastStep, 4);
    EXPECT_EQ(main.Label14->caption(), NativeName::decode("ta\xF1iec.seq"));
    // So does the label, which keeps the name "Zapisz" proposes.
    const QImage labelWithEscape = main.Label14->grab().toImage();
    main.Label14->setCaption(NativeName::shown(main.Label14->caption()));
    EXPECT_EQ(main.Label14->grab().toImage(), labelWithEscape);
    // The label's own name is put back, since it is more than a display: "Zapisz" takes its
    // proposal from it.
    main.Label14->setCaption(NativeName::decode("ta\xF1iec.seq"));

    editor.Button2Click(); // "dodaj": the sequence changes
    openDialog(main.zapiszjako1, &saveAs);
    doubleClickItem(saveAs.DirectoryListBox1, folderShown);
    clickItem(saveAs.FileListBox1, fileShown);
    QTest::mouseClick(saveAs.Button1, Qt::LeftButton);
    EXPECT_FALSE(saveAs.isVisible());
    const QByteArray saved = SequenceFile::encode(editor.table(), editor.table().LastStep + 1);
    // Makes sure that the new content differs from the old, as otherwise the next check would pass
    // without any save.
    EXPECT_NE(saved, original);
    EXPECT_EQ(readRaw(file), saved);
    EXPECT_EQ(rawEntries(folder), QByteArrayList { "ta\xF1iec.seq" }) << "no look-alike beside it";
}

// ----- Lists that fill as their folders are read.

// Every change of a list's rows while it fills, as the rows then stood.
class RowsSeen {
public:
    explicit RowsSeen(const QAbstractItemView* list)
        : m_list(list)
    {
        QObject::connect(list->model(), &QAbstractItemModel::layoutChanged, list->model(), [this] {
            QStringList rows;
            for (int row = 0; row < m_list->model()->rowCount(); ++row)
                rows.append(m_list->model()->index(row, 0).data().toString().trimmed());
            m_seen.push_back(rows);
        });
    }
    const std::vector<QStringList>& seen() const { return m_seen; }

private:
    const QAbstractItemView* m_list;
    std::vector<QStringList> m_seen;
};

// A folder the lists take a while to read: files and subfolders in both
// cases, some that differ only in case, notes, hidden ones and a FIFO.
class FillingListsTest : public FilesTest {
protected:
    FillingListsTest()
    {
        EXPECT_TRUE(QDir(here()).mkdir(QStringLiteral("duzy")));
        const QByteArray root = QFile::encodeName(path(QStringLiteral("duzy")));
        for (int i = 0; i < 1500; ++i) {
            const QByteArray name = root + (i % 2 ? "/Ruch-" : "/ruch-") + QByteArray::number(i / 2);
            if (i % 10 == 0)
                EXPECT_EQ(::mkdir(name.constData(), 0755), 0);
            else
                writeRaw(name + (i % 3 ? ".seq" : ".txt"), {});
        }
        writeRaw(root + "/.ukryty.seq", {});
        EXPECT_EQ(::mkfifo((root + "/rura.seq").constData(), 0644), 0);
    }

    // The names of the kind in the folder, sorted the list's way.
    static QStringList expected(
        const QString& dir, DirectoryListing::Kind kind, const QByteArrayList& patterns, SortedNames::Order order)
    {
        SortedNames names(order);
        names.add(DirectoryListing::read(dir, kind, patterns));
        return names.names();
    }
    QStringList expectedFiles(const QString& dir, const QByteArrayList& patterns = {}) const
    {
        return expected(dir, DirectoryListing::Kind::RegularFiles, patterns, SortedNames::Order::IgnoringCase);
    }
    QStringList expectedFolders(const QString& dir) const
    {
        QStringList rows;
        for (const QString& part : dir.split(QLatin1Char('/'), Qt::SkipEmptyParts))
            rows.append(part);
        rows.prepend(QStringLiteral("/"));
        return rows + expected(dir, DirectoryListing::Kind::Directories, {}, SortedNames::Order::ByName);
    }
};

// The file list ignores case, the directory list sorts by the characters;
// every state they pass through is in order and holds the one before, and
// the last is what reading the folder at once and sorting it gives.
TEST_F(FillingListsTest, ListsGrowInOrderToWhatOneReadingAtOnceGives)
{
    const QString big = path(QStringLiteral("duzy"));
    FileListBox files(nullptr, here(), QStringLiteral("*.*"), 16);
    DirectoryListBox folders(nullptr, here(), 16);
    const RowsSeen filesSeen(&files);
    const RowsSeen foldersSeen(&folders);
    files.setDirectory(big);
    folders.setDirectory(big);
    EXPECT_TRUE(files.isReading() || folders.isReading());

    EXPECT_EQ(listed(&files), expectedFiles(big));
    EXPECT_EQ(listed(&folders), expectedFolders(big));
    for (const auto& [list, seen] : { std::pair(static_cast<QAbstractItemView*>(&files), &filesSeen),
             std::pair(static_cast<QAbstractItemView*>(&folders), &foldersSeen) }) {
        const QStringList last = listed(list);
        EXPECT_GE(seen->seen().size(), 2u) << "filled at once";
        QStringList before;
        for (const QStringList& rows : seen->seen()) {
            QStringList inOrder;
            for (const QString& row : last) {
                if (rows.contains(row))
                    inOrder.append(row);
            }
            EXPECT_EQ(rows, inOrder) << "rows out of order, or not of the folder";
            EXPECT_TRUE(std::all_of(before.begin(), before.end(), [&](const QString& row) {
                return rows.contains(row);
            })) << "rows lost";
            before = rows;
        }
    }
}

// Going elsewhere or choosing another filter while a list fills: nothing
// of the dropped reading shows, then or later.
TEST_F(FillingListsTest, ChangingFolderOrFilterWhileAListFillsShowsOnlyTheNewReading)
{
    const QString big = path(QStringLiteral("duzy"));
    writeAll(path(QStringLiteral("taniec.seq")), QByteArray(20, 0));
    FileListBox files(nullptr, here(), QStringLiteral("*.*"), 16);
    DirectoryListBox folders(nullptr, here(), 16);
    const RowsSeen filesSeen(&files);
    const RowsSeen foldersSeen(&folders);

    files.setDirectory(big);
    files.setDirectory(here());
    folders.setDirectory(big);
    folders.setDirectory(here());
    EXPECT_EQ(listed(&files), expectedFiles(here()));
    EXPECT_EQ(listed(&folders), expectedFolders(here()));
    for (const QStringList& rows : filesSeen.seen())
        EXPECT_EQ(rows, QStringList { "taniec.seq" });
    for (const QStringList& rows : foldersSeen.seen())
        EXPECT_EQ(rows, expectedFolders(here()));

    files.setDirectory(big);
    files.setMask(QStringLiteral("*.txt"));
    EXPECT_EQ(listed(&files), expectedFiles(big, { "*.txt" }));
    QTest::qWait(100);
    EXPECT_EQ(listed(&files), expectedFiles(big, { "*.txt" }));
}

// The edit box and the file list while the list fills: a name typed stays,
// and a file selected stays selected as names come in around it.
TEST_F(FillingListsTest, WhatTheUserDoesWhileAListFillsStays)
{
    openDialog(main.otwrz1, &open);
    doubleClickItem(open.DirectoryListBox1, QStringLiteral("duzy"));
    EXPECT_TRUE(open.Edit1->text().isEmpty());
    QTest::keyClicks(open.Edit1, QStringLiteral("taniec"));
    untilRead(open.FileListBox1);
    EXPECT_EQ(open.Edit1->text(), QStringLiteral("taniec"));

    open.FilterComboBox1->setCurrentIndex(1); // "wszystkie(*.*)"
    FileListBox* files = open.FileListBox1;
    ASSERT_TRUE(QTest::qWaitFor([&] { return files->model()->rowCount() > 0 || !files->isReading(); }, 20000));
    if (!files->isReading())
        GTEST_SKIP() << "the folder was read before any of it showed";
    const QModelIndex picked = files->model()->index(files->model()->rowCount() / 2, 0);
    const QString name = picked.data().toString();
    files->scrollTo(picked);
    QTest::mouseClick(files->viewport(), Qt::LeftButton, {}, files->visualRect(picked).center());
    EXPECT_EQ(open.Edit1->text(), path(QStringLiteral("duzy/") + name));
    untilRead(files);
    const QModelIndexList selected = files->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.first().data().toString(), name);
    EXPECT_EQ(files->currentIndex().data().toString(), name);
    EXPECT_EQ(open.Edit1->text(), path(QStringLiteral("duzy/") + name));

    // The same in the directory list, below its chain of open folders.
    DirectoryListBox* folders = open.DirectoryListBox1;
    untilRead(folders);
    const int chain = folders->currentIndex().row() + 1;
    folders->refresh();
    ASSERT_TRUE(QTest::qWaitFor([&] { return folders->model()->rowCount() > chain || !folders->isReading(); }, 20000));
    if (!folders->isReading())
        GTEST_SKIP() << "the folder was read before any of it showed";
    const QModelIndex folder = folders->model()->index((folders->model()->rowCount() + chain) / 2, 0);
    const QString folderName = folder.data().toString();
    folders->scrollTo(folder);
    QTest::mouseClick(folders->viewport(), Qt::LeftButton, {}, folders->visualRect(folder).center());
    untilRead(folders);
    EXPECT_EQ(folders->currentIndex().data().toString(), folderName);
    EXPECT_EQ(folders->selectionModel()->selectedRows().value(0).data().toString(), folderName);
    EXPECT_EQ(folders->Directory(), path(QStringLiteral("duzy"))) << "a single click only selects";
}

TEST_F(FilesTest, DrivesAreListedWhenTheDialogIsFirstShown)
{
    // The drives are not read when the window is made but when it is shown.
    EXPECT_EQ(open.DriveComboBox1->count(), 0);
    openDialog(main.otwrz1, &open);
    EXPECT_TRUE(open.DriveComboBox1->findText(QStringLiteral("/")) >= 0);
    EXPECT_FALSE(open.DriveComboBox1->Drive().isEmpty());
    // The drive selected is one that contains the current directory.
    EXPECT_TRUE(here().startsWith(open.DriveComboBox1->Drive()));
}

TEST_F(FilesTest, DriveThatCannotBeEnteredLeavesTheListsAndDirectory)
{
    ErrorRecorder errors;
    openDialog(main.otwrz1, &open);
    // Set after the dialog is up, because showing it fills in the machine's own drives.
    open.DriveComboBox1->setDrives({ QStringLiteral("/"), QStringLiteral("/nonexistent-drive") }, here());
    const QStringList before = listed(open.DirectoryListBox1);

    open.DriveComboBox1->setCurrentIndex(1);
    EXPECT_EQ(errors.messages(), QStringList { "File not found" });
    // The box keeps the drive that failed, while the lists and the current directory stay where
    // they were.
    EXPECT_EQ(open.DriveComboBox1->Drive(), QStringLiteral("/nonexistent-drive"));
    EXPECT_EQ(listed(open.DirectoryListBox1), before);
    EXPECT_EQ(QDir::currentPath(), here());

    // The failed choice left index 1 selected, so going back to 0 is a real change and enters "/".
    open.DriveComboBox1->setCurrentIndex(0);
    EXPECT_EQ(open.DirectoryListBox1->Directory(), QStringLiteral("/"));
    EXPECT_EQ(QDir::currentPath(), QStringLiteral("/"));
}

TEST_F(FilesTest, DialogsShowTheirCaptionsFiltersAndPlaces)
{
    EXPECT_EQ(open.windowTitle(), QStringLiteral("Otwórz"));
    EXPECT_EQ(saveAs.windowTitle(), QStringLiteral("Zapisz jako"));
    EXPECT_EQ(open.size(), QSize(242, 156));
    EXPECT_EQ(saveAs.size(), QSize(245, 154));
    EXPECT_EQ(open.Button1->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(open.Button2->text(), QStringLiteral("Otwórz"));
    EXPECT_EQ(saveAs.Button1->text(), QStringLiteral("Zapisz"));
    EXPECT_EQ(saveAs.Button2->text(), QStringLiteral("Anuluj"));
    EXPECT_EQ(open.FileListBox1->geometry(), QRect(124, 27, 118, 70));
    EXPECT_EQ(saveAs.Edit1->geometry(), QRect(0, 97, 243, 21));
    // Joins each caption with its mask, as in "sekwencje(*.seq)=*.seq", so that one comparison
    // covers both and their order.
    const auto entries = [](const FilterComboBox* box) {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i) + QLatin1Char('=') + box->itemData(i).toString();
        return texts;
    };
    EXPECT_EQ(entries(open.FilterComboBox1), (QStringList { "sekwencje(*.seq)=*.seq", "wszystkie(*.*)=*.*" }));
    EXPECT_EQ(entries(saveAs.FilterComboBox1), (QStringList { "sekwencje(*.seq)=*.seq", "wszystke(*.*)=*.*" }));

    // Tab order of the save-as dialog: edit box, file list, directory list,
    // filter, drive, "Zapisz", "Anuluj".
    const QWidget* order[] = { saveAs.Edit1, saveAs.FileListBox1, saveAs.DirectoryListBox1, saveAs.FilterComboBox1,
        saveAs.DriveComboBox1, saveAs.Button1, saveAs.Button2 };
    // The chain also holds the lists' viewports and scroll bars; only the
    // controls themselves count.
    std::vector<const QWidget*> chain;
    const QWidget* widget = order[0];
    // The focus chain is a ring, so the walk ends when it is back at the edit box; the test comes
    // last because the walk also starts there.
    do {
        if (std::find(std::begin(order), std::end(order), widget) != std::end(order))
            chain.push_back(widget);
        widget = widget->nextInFocusChain();
    } while (widget != order[0]);
    EXPECT_EQ(chain, std::vector<const QWidget*>(std::begin(order), std::end(order)));
}

// ----- Failures: the sequence on screen and the file on disk stay as they were.

struct LoadFailure {
    // Becomes part of the test's name, where googletest allows letters, digits and underscores.
    const char* name;
    int bytes; // -1: no such file
    const char* message;
};

// Failure messages name the case, as the test name does.
void PrintTo(const LoadFailure& c, std::ostream* out)
{
    *out << c.name;
}

// Joins the windows of FilesTest with a table row, which the test reads through GetParam().
class LoadFailures : public FilesTest, public ::testing::WithParamInterface<LoadFailure> { };

TEST_P(LoadFailures, ChangeNothingAndKeepTheDialogUp)
{
    const LoadFailure& c = GetParam();
    record(3);
    const QString file = path(QStringLiteral("zly.seq"));
    QByteArray content;
    // Runs zero times for both 0 and -1. The condition after it tells them apart: 0 writes an
    // empty file, -1 writes none.
    for (int i = 0; i < c.bytes; ++i)
        content.append(static_cast<char>(i * 7 + 1));
    if (c.bytes >= 0)
        writeAll(file, content);
    // Taken before the dialog opens, so anything that opening it might change counts as a
    // difference too.
    const Screen before = screen();

    ErrorRecorder errors;
    openDialog(main.otwrz1, &open);
    // The path is entered directly, since the missing file has no row in the list to click.
    open.Edit1->setText(file);
    QTest::mouseClick(open.Button2, Qt::LeftButton);

    EXPECT_EQ(errors.messages(), QStringList { QString::fromUtf8(c.message) });
    EXPECT_TRUE(screen() == before);
    // The dialog stays open after the message, with the main window still disabled, so that
    // another file can be chosen.
    EXPECT_TRUE(open.isVisible());
    EXPECT_FALSE(main.isEnabled());
    if (c.bytes >= 0) {
        EXPECT_EQ(readAll(file), content);
    }
}

// A step takes 20 bytes. 45 bytes are two steps and 5 bytes of a third, so reading runs past the
// end; 1025 * 20 is one step above the limit of 1024.
INSTANTIATE_TEST_SUITE_P(Files, LoadFailures,
    ::testing::Values(LoadFailure { "Truncated", 45, "Read beyond end of file" },
        LoadFailure { "Empty", 0, "File is empty" },
        LoadFailure { "Oversized", 1025 * 20, "Too many steps in file (more than 1024)" },
        LoadFailure { "Missing", -1, "File not found" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FilesTest, LoadWithAnEmptyEditBoxChangesNothing)
{
    ErrorRecorder errors;
    const Screen before = screen();
    openDialog(main.otwrz1, &open);
    QTest::mouseClick(open.Button2, Qt::LeftButton);
    // An empty name is reported in the same way as a file that does not exist.
    EXPECT_EQ(errors.messages(), QStringList { "File not found" });
    EXPECT_TRUE(screen() == before);
}

// ----- Saves that fail: the sequence on screen and the old file stay as they were.

// Makes the save to target fail; what it sets up is undone when the guard
// it returns goes. A reason in skip skips the case.
using SaveTrap = std::function<std::shared_ptr<void>(const QString& target, QString& skip)>;

// One row of the table of failing saves: what to record, where to save, how to make that fail and
// what the user must be told.
struct SaveFailure {
    const char* name;
    int steps; // recorded before the save
    QString target; // in the test's directory
    bool oldFile; // the target holds an old sequence, which must stay
    const char* message;
    // Left empty when the target's name alone makes the save fail.
    SaveTrap trap;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// struct.
void PrintTo(const SaveFailure& failure, std::ostream* out)
{
    *out << failure.name;
}

// 40 bytes are as long as two steps. The shortest sequence saved over it, from record(2), has
// three steps and 60 bytes, so a save that went through would differ in length as well.
const QByteArray OldSequence(40, 'o');

// The trap, then the old file in place (on a tiny filesystem, inside it).
template <typename Trap, typename... Arguments> SaveTrap oldFileAnd(Arguments... arguments)
{
    // The arguments are captured by copy, because the lambda is kept in the table below and runs
    // long after this call has returned.
    return [=](const QString& target, QString& skip) -> std::shared_ptr<void> {
        QDir().mkpath(QFileInfo(target).path());
        // Written before the trap is set, since the trap may keep this very write from succeeding.
        writeAll(target, OldSequence);
        auto trap = std::make_shared<Trap>(QFileInfo(target).path(), arguments...);
        // Checked at compile time, so a trap that can be set up anywhere need not have a
        // skipReason().
        if constexpr (requires { trap->skipReason(); })
            skip = trap->skipReason();
        // The conversion to shared_ptr<void> keeps the deleter of Trap, so its destructor still
        // runs and undoes the trap.
        return trap;
    };
}

// The order is the reverse of oldFileAnd: the filesystem comes first and the old file is written
// inside it, because a mount hides what the directory held before. If the filesystem cannot be set
// up, no file is written and skip gives the reason.
std::shared_ptr<void> fullDiskWithOldFile(const QString& target, QString& skip)
{
    QDir().mkpath(QFileInfo(target).path());
    // 16k is 16384 bytes, less than the 1024 * 20 = 20480 bytes of a full sequence.
    auto disk = std::make_shared<TinyFilesystem>(QFileInfo(target).path(), "16k");
    skip = disk->skipReason();
    if (skip.isEmpty())
        writeAll(target, OldSequence);
    return disk;
}

// No trap creates "brak", so that directory is missing. The long name has 300 + 4 = 304
// characters, above the 255 bytes that Linux filesystems usually allow. record(100) makes 101
// steps or 2020 bytes, so the limit of 1000 stops the write about half-way. Errors without a text
// of their own show the system's number: on Linux 21 is for a directory and 27 for a file that is
// too large.
const SaveFailure saveFailures[] = {
    { "missing_directory", 2, QStringLiteral("brak/taniec.seq"), false, "File not found", {} },
    { "name_too_long", 2, QString(300, QLatin1Char('n')) + QStringLiteral(".seq"), false, "Invalid filename", {} },
    { "target_is_a_directory", 2, QStringLiteral("taniec.seq"), false, "I/O error 21",
        [](const QString& target, QString&) -> std::shared_ptr<void> {
            // A directory takes the target's name. There is nothing to undo, so the guard returned
            // is empty.
            QDir().mkdir(target);
            return {};
        } },
    // A real failure in mid-file: a file size limit stops the write half-way.
    { "write_stopped_halfway", 100, QStringLiteral("limit/stary.seq"), true, "I/O error 27",
        oldFileAnd<FileSizeLimitIn>(rlim_t { 1000 }) },
    // Root ignores permissions: there the directory is bound read-only.
    { "read_only_directory", 2, QStringLiteral("tylko-odczyt/stary.seq"), true, "File access denied",
        oldFileAnd<ReadOnlyDirectory>() },
    { "disk_full", LastStepIndex, QStringLiteral("pelny/stary.seq"), true, "Disk full", fullDiskWithOldFile },
};

// Joins the windows of FilesTest with a row of saveFailures.
class SaveFailures : public FilesTest, public ::testing::WithParamInterface<SaveFailure> { };

TEST_P(SaveFailures, LeaveTheSequenceAndTheOldFile)
{
    const SaveFailure& c = GetParam();
    record(c.steps);
    const QString target = path(c.target);
    QString skip;
    // Held until the test ends, so the trap is in force during the save and the checks after it,
    // and is undone even when the test leaves early.
    const std::shared_ptr<void> trap = c.trap ? c.trap(target, skip) : nullptr;
    // A trap may need rights that the machine does not give; the case is then skipped and not
    // failed.
    if (!skip.isEmpty())
        GTEST_SKIP() << skip.toStdString();

    const Screen before = screen();
    ErrorRecorder errors;
    openDialog(main.zapiszjako1, &saveAs);
    saveAs.Edit1->setText(target);
    QTest::mouseClick(saveAs.Button1, Qt::LeftButton);

    // Exactly one message is expected, so a failure reported twice would not pass.
    EXPECT_EQ(errors.messages(), QStringList { QString::fromLatin1(c.message) });
    EXPECT_TRUE(screen() == before);
    EXPECT_TRUE(saveAs.isVisible());
    EXPECT_FALSE(main.isEnabled());
    // Cases without an old file have nothing on disk to compare.
    if (c.oldFile) {
        // The old file must be whole, which also rules out a save that cuts the target short
        // before it fails.
        EXPECT_EQ(readAll(target), OldSequence);
        // No temporary file is left beside it.
        EXPECT_EQ(QDir(QFileInfo(target).path()).entryList(QDir::Files | QDir::Hidden),
            QStringList { QFileInfo(target).fileName() });
    }
}

INSTANTIATE_TEST_SUITE_P(Files, SaveFailures, ::testing::ValuesIn(saveFailures),
    [](const ::testing::TestParamInfo<SaveFailure>& info) { return std::string(info.param.name); });

} // namespace
