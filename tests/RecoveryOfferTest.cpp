// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/recovery/RecoveryOffer.h"
#include "editor/RecoveryStore.h"
#include "model/SequenceFile.h"
#include "support/BoxAnswer.h"
#include "support/FileContents.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/recovery/LeftoverListDialog.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

namespace {

// Puts leftover copies into a state folder, lets RecoveryOffer::ask offer them and checks the
// question or list shown, the editor afterwards and the files that remain; a second fixture
// follows the unsaved mark through title and status bar. Because ask() waits in a modal window,
// the tests prepare their reply beforehand, as a BoxAnswer or as a timer that acts on the list
// once it is open. Sequences are compared in encoded form, with a count one above the number of
// steps, so a table of two steps is encoded with 3.
QByteArray sequenceOf(const SequenceEditor& editor)
{
    return SequenceFile::encode(editor.table(), editor.LastStep() + 1);
}

// The program at its start, with leftovers of programs that are gone.
class RecoveryOffered : public InTemporaryDirectory, public ProgramFixture {
protected:
    // The folder must exist before plant() writes into it. The members are initialised by the time
    // this body runs, so directory already has its value.
    RecoveryOffered() { QDir().mkpath(directory); }

    // Leaves a .seq and a .name file under one key and dates the .seq, since that time gives both
    // the date shown and the order in the list. A failed assertion here leaves plant() but does
    // not stop the test that called it.
    void plant(const QString& key, const QByteArray& sequence, const QByteArray& name, qint64 secondsSinceEpoch)
    {
        const QString stem = directory + QLatin1Char('/') + key;
        writeAll(stem + QStringLiteral(".seq"), sequence);
        writeAll(stem + QStringLiteral(".name"), name);
        const utimbuf times { static_cast<time_t>(secondsSinceEpoch), static_cast<time_t>(secondsSinceEpoch) };
        ASSERT_EQ(::utime(QFile::encodeName(stem + QStringLiteral(".seq")).constData(), &times), 0);
    }

    // Declared before store, which is built from it: members are initialised in the order of their
    // declaration.
    const QString directory = path(QStringLiteral("state/kinetar"));
    RecoveryStore store { editor, directory };
    const StepTable older = tableOf({ { 100, 5 }, { 200, 7 } });
    const StepTable newer = tableOf({ { 300, 2 } });
    // Local time, turned into seconds since the epoch for plant() and shown again as local time,
    // so the expected texts do not depend on the time zone. The 7 seconds do not appear in the
    // question, which ends at 15:42.
    const QDateTime olderTime = QDateTime(QDate(2026, 3, 14), QTime(15, 42, 7));
    const QDateTime newerTime = QDateTime(QDate(2026, 3, 15), QTime(9, 5));
};

TEST_F(RecoveryOffered, OdzyskajBringsItBackAsUnsavedWork)
{
    plant(QStringLiteral("4712"), SequenceFile::encode(newer, 2), "taniec.seq", newerTime.toSecsSinceEpoch());

    // In place before ask(), as the checks right after that call already rely on the choice having
    // been made.
    BoxAnswer answer(QStringLiteral("Odzyskaj"));
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.caption(), QStringLiteral("Kinetar"));
    EXPECT_EQ(answer.text(), QStringLiteral("Odzyskać niezapisaną sekwencję „taniec.seq” z 15.03.2026, 09:05?"));
    EXPECT_EQ(answer.buttons(), (QStringList { "Odzyskaj", "Odrzuć" }));

    // Unsaved work under its old name, as the windows show it.
    EXPECT_EQ(sequenceOf(editor), SequenceFile::encode(newer, 2));
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("taniec.seq"));
    EXPECT_EQ(main.Label16->caption(), QStringLiteral("1"));
    // windowTitle() gives the title with Qt's placeholder still in it; whether a mark is drawn
    // there depends on isWindowModified(), checked next.
    EXPECT_EQ(windows.sequenceView.windowTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq[*]"));
    EXPECT_TRUE(windows.sequenceView.isWindowModified());
    // Ours now.
    EXPECT_EQ(readAll(store.sequenceFile()), SequenceFile::encode(newer, 2));
    // If the leftover stayed beside the store's own copy, the same work could be offered again.
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4712.seq")));

    // "Zapisz" proposes the old name; quitting asks about the unsaved work.
    main.zapisz1->trigger();
    EXPECT_EQ(windows.Form3.Edit1->text(), QStringLiteral("taniec.seq"));
    QTest::mouseClick(windows.Form3.Button2, Qt::LeftButton);
    // The question has to come even after the click on Button2, so that click must leave the work
    // unsaved. Cancelling then keeps the main window open.
    BoxAnswer quit(QStringLiteral("Anuluj"));
    main.close();
    EXPECT_TRUE(quit.asked());
    EXPECT_TRUE(main.isVisible());
}

TEST_F(RecoveryOffered, OdrzucRemovesIt)
{
    plant(QStringLiteral("4711"), SequenceFile::encode(older, 3), "stary.seq", olderTime.toSecsSinceEpoch());
    BoxAnswer answer(QStringLiteral("Odrzuć"));
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.text(), QStringLiteral("Odzyskać niezapisaną sekwencję „stary.seq” z 14.03.2026, 15:42?"));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4711.seq")));
    EXPECT_FALSE(editor.isModified());
}

// A name with a control character or a right-to-left override is shown
// with them replaced: it can neither break the line nor turn it around.
TEST_F(RecoveryOffered, ANameIsShownWithoutWhatCouldHideOrTurnIt)
{
    // The escape byte alone is replaced and the "[2J" after it stays as plain text. The three
    // bytes e2 80 ae are one character in UTF-8, so they give a single U+FFFD.
    plant(QStringLiteral("4711"), SequenceFile::encode(older, 3), "ta\x1b[2Jniec\xe2\x80\xae.seq",
        olderTime.toSecsSinceEpoch());
    BoxAnswer answer(QStringLiteral("Odzyskaj"));
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.text(),
        QStringLiteral("Odzyskać niezapisaną sekwencję „ta\uFFFD[2Jniec\uFFFD.seq” z 14.03.2026, 15:42?"));
}

// Several leftovers: one window, the newest first, at most the newest
// RecoveryStore::MaxOffered; chosen ones discarded, one recovered.
TEST_F(RecoveryOffered, SeveralComeInOneWindowNewestFirst)
{
    // Ten more than the 50 the list shows: keys 1000 to 1059 are planted, 1059 down to 1010 are
    // listed, and 1000 to 1009 are left out.
    constexpr int Planted = 60;
    for (int i = 0; i < Planted; ++i) {
        const QString key = QString::number(1000 + i);
        // Key 1057 alone holds the newer table, so recovering a wrong row would show in the
        // editor's steps. The times lie a minute apart because the list shows no seconds.
        plant(key, SequenceFile::encode(i == Planted - 3 ? newer : older, i == Planted - 3 ? 2 : 3),
            i == Planted - 1 ? QByteArray("zły\xe2\x80\xae.seq") : key.toUtf8() + ".seq",
            olderTime.toSecsSinceEpoch() + i * 60);
    }
    QStringList names, times, notes;
    bool shown = false;
    int descriptorsWhileShown = 0;
    QTimer look;
    look.setInterval(5);
    // Runs inside the modal loop of ask(), where the test body itself is held up. Until the list
    // is the active modal widget the cast gives null and the timer tries again.
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* list = qobject_cast<LeftoverListDialog*>(QApplication::activeModalWidget());
        if (!list || shown)
            return;
        // Set before anything is clicked, because the timer keeps firing and the clicks below must
        // not be repeated.
        shown = true;
        // Listing /proc/self/fd opens a descriptor itself; it is in both counts and drops out of
        // the difference. QDir::System brings in entries such as sockets and pipes.
        descriptorsWhileShown
            = static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
        for (int row = 0; row < list->list()->topLevelItemCount(); ++row) {
            // Copied before the clicks below take rows away, so the later checks see the list as
            // it first appeared.
            names.append(list->list()->topLevelItem(row)->text(0));
            times.append(list->list()->topLevelItem(row)->text(1));
        }
        for (const QLabel* label : list->findChildren<QLabel*>())
            notes.append(label->text());
        // The two newest chosen and discarded; the list goes on without them.
        list->list()->clearSelection();
        list->list()->topLevelItem(0)->setSelected(true);
        list->list()->topLevelItem(1)->setSelected(true);
        EXPECT_FALSE(list->recoverButton()->isEnabled()) << "two chosen: which to recover?";
        QTest::mouseClick(list->discardButton(), Qt::LeftButton);
        // 50 less 2 leaves 48: the older copies that were left out do not move up into the open
        // list.
        EXPECT_EQ(list->list()->topLevelItemCount(), int(RecoveryStore::MaxOffered) - 2);
        // Then the next one recovered.
        list->list()->clearSelection();
        // With 1059 and 1058 gone, row 0 is 1057.
        list->list()->topLevelItem(0)->setSelected(true);
        QTest::mouseClick(list->recoverButton(), Qt::LeftButton);
    });
    look.start();
    // No events are handled between look.start() and ask(), so the timer cannot act before this
    // count is taken.
    const int descriptorsBefore
        = static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(shown);
    // Stops the test here if the list was short, since first(), at(1) and last() need rows to
    // read.
    ASSERT_EQ(names.size(), int(RecoveryStore::MaxOffered));
    EXPECT_EQ(names.first(), QStringLiteral("zły\uFFFD.seq"));
    EXPECT_EQ(names.at(1), QStringLiteral("1058.seq"));
    EXPECT_EQ(names.last(), QStringLiteral("1010.seq"));
    // 59 minutes after 15:42:07 is 16:41:07, shown as 16:41.
    EXPECT_EQ(times.first(), olderTime.addSecs((Planted - 1) * 60).toString(QStringLiteral("dd.MM.yyyy, HH:mm")));
    EXPECT_TRUE(
        notes.contains(QStringLiteral("Pokazano 50 najnowszych; starsze pojawią się przy następnym uruchomieniu.")))
        << notes.join(QLatin1Char('|')).toStdString();
    // No descriptor per copy, whatever a window of its own takes.
    EXPECT_LT(descriptorsWhileShown - descriptorsBefore, 10);

    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1059.seq")));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1058.seq")));
    EXPECT_EQ(sequenceOf(editor), SequenceFile::encode(newer, 2));
    EXPECT_EQ(main.Label14->caption(), QStringLiteral("1057.seq"));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1057.seq")));
    // 1056 was listed but not chosen, and 1000 was not listed; both must stay for a later start.
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/1056.seq")));
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/1000.seq")));
}

// Enter in the list recovers the chosen one (the newest at first), once.
TEST_F(RecoveryOffered, EnterInTheListRecoversTheNewestOnce)
{
    plant(QStringLiteral("4711"), SequenceFile::encode(older, 3), "stary.seq", olderTime.toSecsSinceEpoch());
    plant(QStringLiteral("4712"), SequenceFile::encode(newer, 2), "taniec.seq", newerTime.toSecsSinceEpoch());
    bool shown = false;
    QTimer look;
    look.setInterval(5);
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* list = qobject_cast<LeftoverListDialog*>(QApplication::activeModalWidget());
        if (!list || shown)
            return;
        shown = true;
        // Sent to the list and not to a button. Were the one key press to recover twice, the older
        // copy would go as well, which the last check rules out.
        QTest::keyClick(list->list(), Qt::Key_Return);
    });
    look.start();
    RecoveryOffer::ask(store, &main);
    ASSERT_TRUE(shown);
    EXPECT_EQ(sequenceOf(editor), SequenceFile::encode(newer, 2));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4712.seq")));
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/4711.seq")));
}

// Nothing left behind: no question.
TEST_F(RecoveryOffered, NothingToOfferAsksNothing)
{
    BoxAnswer answer(QStringLiteral("Odzyskaj"));
    RecoveryOffer::ask(store, &main);
    // Gives a question that comes up late, from the event loop, time to appear before its absence
    // is checked.
    QTest::qWait(50);
    EXPECT_FALSE(answer.asked());
    EXPECT_FALSE(editor.isModified());
}

// The status bar and the sequence view's title tell whether there is unsaved work.
class UnsavedStateShows : public InTemporaryDirectory, public ProgramFixture {
protected:
    UnsavedStateShows()
    {
        windows.sequenceView.show();
        // shownTitle() goes through windowHandle(), which is null until the window has a native
        // one. EXPECT is used because ASSERT cannot return from a constructor.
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

    // Saved without an extension; the status and the title then show the name with ".seq" added.
    editor.SaveFile(path(QStringLiteral("taniec")));
    EXPECT_EQ(status(), QStringLiteral("Zapisano do pliku taniec.seq"));
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq"));

    // Moving to another step changes nothing of the sequence.
    editor.goToStep(0);
    EXPECT_EQ(status(), QStringLiteral("Zapisano do pliku taniec.seq"));

    editor.ScrollBar3.setPosition(250);
    core.history.dodaj();
    // The message about saving no longer fits once the sequence has changed, so it is cleared.
    EXPECT_EQ(status(), QString());
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq*"));

    core.history.undo();
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq"));
    // Undo brings back the saved sequence and takes the mark away, but the message does not
    // return.
    EXPECT_EQ(status(), QString());

    core.history.redo();
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — taniec.seq*"));

    // "Nowy": nothing loaded and nothing unsaved again.
    BoxAnswer letGo(QStringLiteral("Nie zapisuj"));
    main.nowy1->trigger();
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji"));
}

// A "[*]" in the name is text, not Qt's mark.
TEST_F(UnsavedStateShows, AMarkInTheNameStaysText)
{
    editor.SaveFile(path(QStringLiteral("a[*]b")));
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — a[*]b.seq"));
    core.history.dodaj();
    // Both in one title: the "[*]" of the name stays as typed, and the mark for unsaved work comes
    // after ".seq".
    EXPECT_EQ(shownTitle(), QStringLiteral("Przebieg sekwencji — a[*]b.seq*"));
}

} // namespace
