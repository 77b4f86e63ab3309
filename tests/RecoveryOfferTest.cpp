// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RecoveryOffer.h"
#include "editor/RecoveryStore.h"
#include "model/SequenceFile.h"
#include "support/BoxAnswer.h"
#include "support/FileContents.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/AutoLabel.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

QByteArray sequenceOf(const SequenceEditor& editor)
{
    // Steps count from 0, so the number of records is LastStep + 1: a table with LastStep 1 is
    // encoded as two records.
    return SequenceFile::encode(editor.table(), editor.LastStep() + 1);
}

// The program at its start, with leftovers of programs that are gone.
class RecoveryOffered : public InTemporaryDirectory, public ProgramFixture {
protected:
    // The members are initialised before this body runs, so the store is constructed while its
    // folder does not exist yet.
    RecoveryOffered() { QDir().mkpath(directory); }

    // Leaves a pair of files, key.seq and key.name, as an ended program would. A failed assertion
    // in here returns from plant() only; the calling test goes on.
    void plant(const QString& key, const QByteArray& sequence, const QByteArray& name, qint64 secondsSinceEpoch)
    {
        const QString stem = directory + QLatin1Char('/') + key;
        writeAll(stem + QStringLiteral(".seq"), sequence);
        writeAll(stem + QStringLiteral(".name"), name);
        // The time is set after both files are written, because writing would date the sequence
        // file to now. This date decides which leftover is offered first and is shown in the
        // question.
        const utimbuf times { static_cast<time_t>(secondsSinceEpoch), static_cast<time_t>(secondsSinceEpoch) };
        ASSERT_EQ(::utime(QFile::encodeName(stem + QStringLiteral(".seq")).constData(), &times), 0);
    }

    // Must stay declared before the store, which takes it in its initialiser; members are
    // initialised in the order of their declaration.
    const QString directory = path(QStringLiteral("state/kinetar"));
    RecoveryStore store { editor, directory };
    const StepTable older = tableOf({ { 100, 5 }, { 200, 7 } });
    const StepTable newer = tableOf({ { 300, 2 } });
    const QDateTime olderTime = QDateTime(QDate(2026, 3, 14), QTime(15, 42, 7));
    const QDateTime newerTime = QDateTime(QDate(2026, 3, 15), QTime(9, 5));
};

TEST_F(RecoveryOffered, OdzyskajBringsTheNewestBackAsUnsavedWork)
{
    plant(QStringLiteral("4711"), SequenceFile::encode(older, 3), "stary.seq", olderTime.toSecsSinceEpoch());
    plant(QStringLiteral("4712"), SequenceFile::encode(newer, 2), "taniec.seq", newerTime.toSecsSinceEpoch());

    // Set up before ask(), so that it is already watching when the box appears.
    BoxAnswer answer(QStringLiteral("Odzyskaj"));
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.caption(), QStringLiteral("Kinetar"));
    // Of the two leftovers, the one dated 15 March is offered before the one from 14 March. The
    // name comes from its .name file, the date and time from the .seq file's last write.
    EXPECT_EQ(answer.text(), QStringLiteral("Odzyskać niezapisaną sekwencję „taniec.seq” z 15.03.2026, 09:05?"));
    EXPECT_EQ(answer.buttons(), (QStringList { "Odzyskaj", "Odrzuć" }));

    // Unsaved work under its old name, as the windows show it.
    EXPECT_EQ(sequenceOf(editor), SequenceFile::encode(newer, 2));
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("taniec.seq"));
    EXPECT_EQ(main.Label16->caption(), QStringLiteral("1"));
    // windowTitle() returns the text as it was set, with the "[*]" placeholder still in it.
    // Whether a mark is shown depends on isWindowModified(), checked next.
    EXPECT_EQ(windows.sequenceView.windowTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq[*]"));
    EXPECT_TRUE(windows.sequenceView.isWindowModified());
    // Ours now; the older one waits for another start.
    EXPECT_EQ(readAll(store.sequenceFile()), SequenceFile::encode(newer, 2));
    // The recovered sequence now lives in the store's own file, so the leftover it came from is
    // gone and can't be offered a second time.
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4712.seq")));
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/4711.seq")));

    // "Zapisz" proposes the old name; quitting asks about the unsaved work.
    main.setNativeFileDialogs(false);
    main.zapisz1->trigger();
    EXPECT_EQ(windows.Form3.Edit1->text(), QStringLiteral("taniec.seq"));
    QTest::mouseClick(windows.Form3.Button2, Qt::LeftButton);
    // "Anuluj" cancels the close, so the main window must still be visible afterwards.
    BoxAnswer quit(QStringLiteral("Anuluj"));
    main.close();
    EXPECT_TRUE(quit.asked());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(RecoveryOffered, OdrzucRemovesItAndOffersTheNext)
{
    plant(QStringLiteral("4711"), SequenceFile::encode(older, 3), "stary.seq", olderTime.toSecsSinceEpoch());
    plant(QStringLiteral("4712"), SequenceFile::encode(newer, 2), "taniec.seq", newerTime.toSecsSinceEpoch());
    BoxAnswer first(QStringLiteral("Odrzuć"));
    BoxAnswer second(QStringLiteral("Odzyskaj")); // watches from the first box's answer on
    RecoveryOffer::ask(store, &main);
    EXPECT_TRUE(first.asked());
    ASSERT_TRUE(second.asked());
    EXPECT_EQ(second.text(), QStringLiteral("Odzyskać niezapisaną sekwencję „stary.seq” z 14.03.2026, 15:42?"));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4712.seq")));
    // Both leftovers are gone, for different reasons: 4712 was discarded by the first answer, 4711
    // was recovered into the editor by the second. One call of ask() covers both questions.
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4711.seq")));
    EXPECT_EQ(sequenceOf(editor), SequenceFile::encode(older, 3));
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("stary.seq"));
}

// Nothing left behind: no question.
TEST_F(RecoveryOffered, NothingToOfferAsksNothing)
{
    BoxAnswer answer(QStringLiteral("Odzyskaj"));
    RecoveryOffer::ask(store, &main);
    // Runs the event loop for a moment, so that a box opened with a delay would still be caught.
    QTest::qWait(50);
    EXPECT_FALSE(answer.asked());
    EXPECT_FALSE(editor.isModified());
}

// The status bar and the sequence view's title tell whether there is unsaved work.
class UnsavedStateShows : public InTemporaryDirectory, public ProgramFixture {
protected:
    UnsavedStateShows()
    {
        // The window has to be shown first: windowHandle(), which shownTitle() uses, is null until
        // the native window exists. The wait is checked with EXPECT because ASSERT can't be used
        // in a constructor.
        windows.sequenceView.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&windows.sequenceView));
    }

    QString status() const { return main.StatusBar1->SimpleText(); }
    // As the window manager gets it, with Qt's mark put in.
    QString shownTitle() const { return windows.sequenceView.windowHandle()->title(); }
};

TEST_F(UnsavedStateShows, AfterSaveEditAndUndoBackToTheSavedState)
{
    // Nothing loaded, nothing unsaved: the title as it always was.
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji"));

    core.history.dodaj();
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — nowy*"));

    editor.SaveFile(path(QStringLiteral("taniec")));
    // The path was given without an extension; the message and the title show the name with ".seq"
    // added.
    EXPECT_EQ(status(), QStringLiteral("Zapisano do pliku taniec.seq"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq"));

    // Moving to another step changes nothing of the sequence.
    editor.goToStep(0);
    EXPECT_EQ(status(), QStringLiteral("Zapisano do pliku taniec.seq"));

    editor.ScrollBar3.setPosition(250);
    core.history.dodaj();
    // The message about saving goes with the next edit, since it no longer describes the sequence
    // as it stands.
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq*"));

    core.history.undo();
    // Undoing back to the saved state counts as unmodified again, so the mark follows the state
    // and not the mere fact that edits were made. The saving message does not return with it.
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq"));
    EXPECT_EQ(status(), QString());

    core.history.redo();
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq*"));

    // "Nowy": nothing loaded and nothing unsaved again.
    BoxAnswer letGo(QStringLiteral("Nie zapisuj"));
    // The redo left unsaved work, so "Nowy" asks first. The answer object must be waiting before
    // the action is triggered.
    main.nowy1->trigger();
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji"));
}

// A "[*]" in the name is text, not Qt's mark.
TEST_F(UnsavedStateShows, AMarkInTheNameStaysText)
{
    editor.SaveFile(path(QStringLiteral("a[*]b")));
    // Qt replaces a single "[*]" in a window title with the mark or with nothing, and reads two in
    // a row as literal text. Passed on as it is, the name would lose its "[*]" here and show as
    // "ab.seq".
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — a[*]b.seq"));
    core.history.dodaj();
    // Only the star at the end is the mark for unsaved work; the one in brackets still belongs to
    // the name.
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — a[*]b.seq*"));
}

} // namespace
