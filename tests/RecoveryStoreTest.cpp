// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/RecoveryStore.h"
#include "editor/EditHistory.h"
#include "editor/MusicTrack.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "support/EditorScript.h"
#include "support/ErrorRecorder.h"
#include "support/FileContents.h"
#include "support/SequenceFixtures.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

QByteArray sequenceOf(const SequenceEditor& editor)
{
    return SequenceFile::encode(editor.table(), editor.LastStep() + 1);
}

// The files of the folder, sorted.
QStringList filesIn(const QString& directory)
{
    QStringList names = QDir(directory).entryList(QDir::Files | QDir::Hidden | QDir::System);
    names.sort();
    return names;
}

// Files as a program that is gone left them: "4711.seq" and "4711.name".
void plantLeftover(const QString& directory, const QString& key, const QByteArray& sequence, const QByteArray& name)
{
    QDir().mkpath(directory);
    writeAll(directory + QLatin1Char('/') + key + QStringLiteral(".seq"), sequence);
    writeAll(directory + QLatin1Char('/') + key + QStringLiteral(".name"), name);
}

// Dates a file's last write some days back.
void setAge(const QString& path, int days)
{
    const utimbuf times { 0, static_cast<time_t>(QDateTime::currentSecsSinceEpoch() + days * 86400) };
    ASSERT_EQ(::utime(QFile::encodeName(path).constData(), &times), 0);
}

class RecoveryStoreTest : public ::testing::Test {
protected:
    void TearDown() override { store.reset(); }

    // Waits for the writer to bring the file to the sequence as it stands.
    bool waitForCopy(int timeout = 5000)
    {
        return QTest::qWaitFor(
            [&] { return !store->sequenceFile().isEmpty() && readAll(store->sequenceFile()) == sequenceOf(editor); },
            timeout);
    }

    QTemporaryDir home;
    const QString directory = home.filePath(QStringLiteral("state/kinetar"));
    CommandFrame frame;
    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };
    std::unique_ptr<RecoveryStore> store = std::make_unique<RecoveryStore>(editor, directory);
};

TEST(RecoveryStoreDirectory, FollowsXdgStateHomeElseTheHomeFolder)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    const auto putBack = qScopeGuard([&] { qputenv("XDG_STATE_HOME", saved); });
    const QString home = QDir::homePath();
    const std::pair<QByteArray, QString> cases[] = {
        { "/var/tmp/stan", QStringLiteral("/var/tmp/stan/kinetar") },
        { "", home + QStringLiteral("/.local/state/kinetar") },
        { "relative/state", home + QStringLiteral("/.local/state/kinetar") }, // not absolute: ignored
    };
    for (const auto& [value, expected] : cases) {
        qputenv("XDG_STATE_HOME", value);
        EXPECT_EQ(RecoveryStore::defaultDirectory(), expected) << value.constData();
    }
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(RecoveryStore::defaultDirectory(), home + QStringLiteral("/.local/state/kinetar"));
}

// The first edit is on disk at once, under the process id, in a private folder.
TEST_F(RecoveryStoreTest, KeepsTheUnsavedSequenceAndItsNameInAPrivateFolder)
{
    EXPECT_FALSE(QFileInfo::exists(directory)) << "made before there was anything to keep";
    runEditorScript(editor, "A100 T5 dodaj A200 dodaj");
    ASSERT_TRUE(waitForCopy());
    const QString pid = QString::number(QCoreApplication::applicationPid());
    EXPECT_EQ(store->sequenceFile(), directory + QLatin1Char('/') + pid + QStringLiteral(".seq"));
    EXPECT_EQ(readAll(store->nameFile()), " nowy ");
    EXPECT_EQ(filesIn(directory), (QStringList { pid + ".lock", pid + ".name", pid + ".seq" }));
    EXPECT_EQ(QFileInfo(directory).permissions() & 0x0077, 0) << "the folder is readable by others";

    // A valid .seq: it loads as any sequence file does.
    StepTable loaded;
    EXPECT_EQ(SequenceFile::load(store->sequenceFile(), loaded), editor.LastStep() + 1);
}

// Many edits in a row: one write a second at most, and one after the last edit.
TEST_F(RecoveryStoreTest, WritesAtMostOnceASecondAndAfterTheLastChange)
{
    QSignalSpy writes(store.get(), &RecoveryStore::stored);
    QElapsedTimer editing;
    editing.start();
    for (int i = 0; i < 25; ++i) {
        editor.ScrollBar3.setPosition(i);
        history.dodaj();
        QTest::qWait(100);
    }
    const qint64 spell = editing.elapsed();
    ASSERT_TRUE(waitForCopy(3000)) << "the last edit was never written";
    // Writes start at most once per interval: one at the first edit, then one
    // per full second of editing, and the one after the last edit.
    QTest::qWait(RecoveryStore::WriteInterval + 200);
    EXPECT_LE(writes.size(), spell / RecoveryStore::WriteInterval + 2) << "edited for " << spell << " ms";
    EXPECT_GE(writes.size(), 2);
    EXPECT_EQ(readAll(store->sequenceFile()), sequenceOf(editor));
}

// Every command of the step list and of the curves reaches the copy, one
// after another on unsaved work, through the document's one notification: a
// move that leaves the focused step where it stands as well (it changes
// neither a cursor nor the count).
TEST_F(RecoveryStoreTest, EveryListCommandReachesTheCopy)
{
    const QByteArray pasted = "0;300;0;0;0;0;0;0;0;9\r\n";
    const std::pair<const char*, std::function<void()>> commands[] = {
        { "Wstaw krok", [&] { history.insertStep(1); } },
        { "W górę, the focus kept", [&] { history.moveSteps({ 3 }, -1, 0); } },
        { "W dół, the focus kept", [&] { history.moveSteps({ 1 }, 1, 0); } },
        { "W dół, the focus moving", [&] { history.moveSteps({ 1 }, 1, 1); } },
        { "Zapisz suwaki w kroku",
            [&] {
                editor.ScrollBar3.setPosition(222);
                history.storeSliders(0);
            } },
        { "Powiel",
            [&] {
                history.duplicateSteps({ 1, 2 });
            } },
        { "Usuń", [&] { history.removeSteps({ 3 }); } },
        { "Wytnij", [&] { history.cutSteps({ 0 }); } },
        { "Wklej", [&] { history.pasteSteps(0, pasted); } },
        { "Wklej za", [&] { history.pasteStepsAfter(2, pasted); } },
        { "a cell edited",
            [&] {
                history.setStepValues({ 1, 2 }, 4, 123, 1);
            } },
        { "a nudge", [&] { history.nudgeStepValues({ 2 }, TimeField, 1, 2); } },
        { "a drag", [&] { history.dragStepValues({ 1 }, 0, { 250 }, 1, 1); } },
        { "a split",
            [&] {
                history.splitMove(1, ServoPositions { 9, 8, 7, 6, 5, 4, 3, 2 }, 2, 3);
            } },
        { "Wstaw krok of a given step", [&] { history.insertStep(0, editor.step(2)); } },
        { "undo", [&] { history.undo(); } },
        { "redo", [&] { history.redo(); } },
    };
    runEditorScript(editor, "5 steps A77 T9");
    ASSERT_TRUE(waitForCopy());
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        const QByteArray before = sequenceOf(editor);
        command();
        ASSERT_NE(sequenceOf(editor), before) << "the command changed nothing";
        EXPECT_TRUE(waitForCopy(RecoveryStore::WriteInterval + 2000));
    }
}

// Whatever leaves nothing unsaved removes the files; the lock goes at the end.
TEST_F(RecoveryStoreTest, RemovedOnceNothingIsUnsavedAndAtANormalEnd)
{
    const QString saved = home.filePath(QStringLiteral("taniec.seq"));
    const std::pair<const char*, std::function<void()>> cases[] = {
        { "saved", [&] { editor.SaveFile(saved); } },
        { "opened anew", [&] { history.load(saved); } },
        { "undone back to the saved state", [&] { history.undo(); } },
        { "Nowy", [&] { history.nowy(); } },
    };
    editor.SaveFile(saved);
    for (const auto& [name, action] : cases) {
        SCOPED_TRACE(name);
        editor.ScrollBar3.setPosition(77);
        history.dodaj();
        ASSERT_TRUE(waitForCopy());
        const QString copy = store->sequenceFile();
        action();
        ASSERT_FALSE(editor.isModified());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(copy); }, 3000));
        EXPECT_FALSE(QFileInfo::exists(store->nameFile()));
    }
    runEditorScript(editor, "A78 dodaj");
    ASSERT_TRUE(waitForCopy());
    store.reset(); // the program ends normally, unsaved work let go
    EXPECT_EQ(filesIn(directory), QStringList {});
}

// Asked to end by a signal: written at once, whatever the interval, and kept.
TEST_F(RecoveryStoreTest, KeptForTheNextStartAndOfferedThenAsTheWritersLockIsFree)
{
    runEditorScript(editor, "A10 dodaj");
    store->flush();
    runEditorScript(editor, "A20 dodaj A30 dodaj"); // within the interval: not written yet
    store->keepForNextStart();
    const QString copy = store->sequenceFile();
    EXPECT_EQ(readAll(copy), sequenceOf(editor));
    runEditorScript(editor, "A40 dodaj"); // nothing is written any more
    QTest::qWait(RecoveryStore::WriteInterval + 200);
    const QByteArray kept = readAll(copy);

    // While this program holds its lock, another start must not offer it.
    CommandFrame otherFrame;
    FrameComposer otherComposer { otherFrame };
    SequenceDocument otherDocument;
    SequenceEditor other(otherComposer, otherDocument);
    RecoveryStore otherStore(other, directory);
    EXPECT_TRUE(otherStore.findLeftovers().empty());

    store.reset();
    ASSERT_EQ(readAll(copy), kept);
    const auto leftovers = otherStore.findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    EXPECT_EQ(leftovers[0]->sequenceFile(), copy);
    EXPECT_EQ(leftovers[0]->programName(), " nowy ");
    EXPECT_LE(qAbs(leftovers[0]->written().secsTo(QDateTime::currentDateTime())), 5);
}

// Another process holds the lock of a leftover: it runs, so its file is not
// offered; once it has ended, it is.
TEST_F(RecoveryStoreTest, AFileOfAProgramStillRunningIsNotOffered)
{
    plantLeftover(directory, QStringLiteral("4711"), SequenceFile::encode(tableOf({ { 5, 3 } }), 2), "taniec.seq");
    // The shell locks the file with flock(1) and becomes sleep(1), which
    // holds the lock until it ends.
    QProcess holder;
    holder.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -x 9 && exec sleep 60"),
            directory + QStringLiteral("/4711.lock") });
    ASSERT_TRUE(holder.waitForStarted(5000));
    const auto stopHolder = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    // Wait until the lock is taken: our own attempt fails from then on.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const auto found = store->findLeftovers();
            return found.empty();
        },
        5000));
    QTest::qWait(100);
    EXPECT_TRUE(store->findLeftovers().empty());

    holder.kill();
    holder.waitForFinished(5000);
    const auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    EXPECT_EQ(leftovers[0]->programName(), "taniec.seq");
}

// Two programs with the same process id (in two containers sharing one home)
// or a leftover under our id: neither takes the other's files.
TEST_F(RecoveryStoreTest, ProgramsWithTheSameProcessIdKeepFilesOfTheirOwn)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    const QByteArray leftover = SequenceFile::encode(tableOf({ { 9, 9 } }), 2);
    plantLeftover(directory, pid, leftover, "stary.seq");

    CommandFrame otherFrame;

    FrameComposer otherComposer { otherFrame };
    SequenceDocument otherDocument;
    SequenceEditor other(otherComposer, otherDocument);
    auto otherStore = std::make_unique<RecoveryStore>(other, directory);
    runEditorScript(editor, "A1 dodaj");
    runEditorScript(other, "A2 dodaj A3 dodaj");
    store->flush();
    otherStore->flush();
    ASSERT_TRUE(waitForCopy());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return !otherStore->sequenceFile().isEmpty() && readAll(otherStore->sequenceFile()) == sequenceOf(other);
        },
        5000));
    EXPECT_NE(store->sequenceFile(), otherStore->sequenceFile());
    EXPECT_EQ(readAll(directory + QLatin1Char('/') + pid + QStringLiteral(".seq")), leftover);
    EXPECT_EQ(readAll(store->sequenceFile()), sequenceOf(editor));

    // Each end removes its own files only.
    otherStore.reset();
    store.reset();
    EXPECT_EQ(filesIn(directory), (QStringList { pid + ".name", pid + ".seq" }));
}

// Brought back: the steps, the old name, unsaved; on disk as ours before the
// leftover goes.
TEST_F(RecoveryStoreTest, RecoveredAsUnsavedWorkUnderItsOldName)
{
    const StepTable table = extremeTable();
    const QByteArray sequence = SequenceFile::encode(table, table.LastStep + 1);
    plantLeftover(directory, QStringLiteral("4711-2"), sequence, "taniec.seq");
    auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    store->recover(*leftovers[0]);

    EXPECT_EQ(sequenceOf(editor), sequence);
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(editor.text(EditorText::ProgramName), "taniec.seq");
    EXPECT_EQ(editor.text(EditorText::Count), QString::number(table.LastStep));
    EXPECT_EQ(editor.proposedSaveName(), "taniec.seq");
    EXPECT_EQ(readAll(store->sequenceFile()), sequence);
    EXPECT_EQ(readAll(store->nameFile()), "taniec.seq");
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4711-2.seq")));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/4711-2.lock")));
    EXPECT_TRUE(store->findLeftovers().empty());
}

// The song goes into the copy beside the sequence while it is unsaved,
// changes with it, and goes when there is none.
TEST_F(RecoveryStoreTest, KeepsTheSongBesideTheUnsavedSequence)
{
    StatusLine status;
    MusicTrack music(status);
    store->followMusic(music);
    runEditorScript(editor, "A100 T5 dodaj");
    ASSERT_TRUE(waitForCopy());
    const QString song = QString(store->sequenceFile()).replace(QStringLiteral(".seq"), QStringLiteral(".kinetar"));
    EXPECT_FALSE(QFileInfo::exists(song)) << "a copy without a song has no song file, as before";
    music.setBpm(100);
    music.setUnit(StepUnit::Beat);
    const auto kept = [&]() -> std::optional<SongCompanion> {
        try {
            return SongCompanion::read(song);
        } catch (const RunError&) {
            return std::nullopt; // not yet whole
        }
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return kept() && kept()->unit == StepUnit::Beat; }, 5000));
    EXPECT_EQ(kept()->tempoBpm, 100.0);
    EXPECT_TRUE(kept()->audio.isEmpty());
    music.remove();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(song); }, 5000));
    EXPECT_TRUE(QFileInfo::exists(store->sequenceFile()));
    store.reset();
}

// A copy comes back with its song's file, offset, grid and unit; one that an
// older program left without a song comes back without one; the song file
// goes with the rest of the leftover.
TEST_F(RecoveryStoreTest, RecoveredWithItsSongOrWithoutOne)
{
    StatusLine status;
    MusicTrack music(status);
    music.setModulePath(home.filePath(QStringLiteral("no-module.so"))); // never decoded here
    store->followMusic(music);
    const QString audio = home.filePath(QStringLiteral("piosenka.ogg"));
    writeAll(audio, "not decoded in this test");
    const QByteArray sequence = SequenceFile::encode(extremeTable(), extremeTable().LastStep + 1);
    SongCompanion companion;
    companion.audio = audio;
    companion.audioOffsetMs = -1200;
    companion.tempoBpm = 127.5;
    companion.firstBeatMs = 370;
    companion.unit = StepUnit::HalfBeat;
    plantLeftover(directory, QStringLiteral("4711"), sequence, "taniec.seq");
    companion.write(directory + QStringLiteral("/4711.kinetar"));
    auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    store->recover(*leftovers[0]);
    EXPECT_EQ(sequenceOf(editor), sequence);
    const MusicTrack::State state = music.state();
    EXPECT_EQ(state.fileName, audio);
    EXPECT_EQ(state.offsetMs, -1200);
    ASSERT_TRUE(state.grid);
    EXPECT_EQ(state.grid->bpm(), 127.5);
    EXPECT_DOUBLE_EQ(state.grid->firstBeat(), 0.37);
    EXPECT_TRUE(state.gridSetByUser);
    EXPECT_EQ(state.unit, StepUnit::HalfBeat);
    EXPECT_EQ(SongCompanion::read(QString(store->sequenceFile()).replace(".seq", ".kinetar")), companion)
        << "the recovered sequence's own copy lacks its song";
    const QStringList after = filesIn(directory);
    EXPECT_FALSE(after.contains(QStringLiteral("4711.kinetar"))) << after.join(' ').toStdString();

    const QByteArray older = SequenceFile::encode(tableOf({ { 300, 2 }, { 100, 1 } }), 2);
    plantLeftover(directory, QStringLiteral("4712"), older, "stary.seq");
    leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    store->recover(*leftovers[0]);
    EXPECT_EQ(sequenceOf(editor), older);
    EXPECT_EQ(editor.text(EditorText::ProgramName), "stary.seq");
    EXPECT_EQ(music.state(), MusicTrack::State {});
    EXPECT_FALSE(QFileInfo::exists(QString(store->sequenceFile()).replace(".seq", ".kinetar")));
    store.reset();
}

// What does not belong or cannot be read: a name that is not ours is left
// alone, a broken sequence changes nothing and stays, a missing name file
// leaves the sequence worth offering, and a newer leftover comes first.
TEST_F(RecoveryStoreTest, StrangeFilesInTheFolder)
{
    plantLeftover(directory, QStringLiteral("100"), SequenceFile::encode(tableOf({ { 1, 1 } }), 2), "stary.seq");
    setAge(directory + QStringLiteral("/100.seq"), -2);
    plantLeftover(directory, QStringLiteral("200"), QByteArray(7, 'x'), "zepsuty.seq"); // not whole records
    writeAll(directory + QStringLiteral("/300.seq"), SequenceFile::encode(tableOf({ { 3, 3 } }), 2));
    setAge(directory + QStringLiteral("/300.seq"), -1);
    writeAll(directory + QStringLiteral("/taniec.seq"), "obcy"); // not a recovery file's name
    writeAll(directory + QStringLiteral("/400.lock"), QByteArray()); // a lock a writer left with nothing unsaved
    writeAll(directory + QStringLiteral("/400.name"), "x");

    auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 3U);
    EXPECT_EQ(leftovers[0]->programName(), "zepsuty.seq");
    EXPECT_EQ(leftovers[1]->programName(), "nowy");
    EXPECT_EQ(leftovers[2]->programName(), "stary.seq");
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/400.lock")));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/400.name")));

    const QByteArray before = sequenceOf(editor);
    // A copy cut short is named, in Polish, with what is wrong with it.
    try {
        store->recover(*leftovers[0]);
        ADD_FAILURE() << "a broken copy was recovered";
    } catch (const RunError& error) {
        EXPECT_EQ(QString::fromUtf8(error.what()),
            QStringLiteral("Kopii niezapisanej sekwencji „zepsuty.seq” (plik „%1/200.seq”) nie można odzyskać: plik "
                           "skończył się wcześniej, niż powinien")
                .arg(directory));
    }
    EXPECT_EQ(sequenceOf(editor), before);
    EXPECT_FALSE(editor.isModified());
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/200.seq")));
    leftovers.clear();
    EXPECT_EQ(readAll(directory + QStringLiteral("/taniec.seq")), "obcy");
}

// The number of descriptors the process holds.
int openDescriptors()
{
    return static_cast<int>(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System).size());
}

// A thousand leftovers must not hold a thousand descriptors, nor be offered
// all at once: the newest come, without a descriptor of their own, and the
// older ones once these have gone.
TEST_F(RecoveryStoreTest, TheNewestLeftoversComeFirstAtMostTheLimitWithoutADescriptorEach)
{
    const QByteArray sequence = SequenceFile::encode(tableOf({ { 5, 3 } }), 2);
    constexpr int Planted = 120;
    for (int i = 0; i < Planted; ++i) {
        const QString key = QString::number(1000 + i);
        plantLeftover(directory, key, sequence, key.toUtf8() + ".seq");
        setAge(directory + QLatin1Char('/') + key + QStringLiteral(".seq"), i - Planted); // the last is the newest
    }
    const int before = openDescriptors();
    auto leftovers = store->findLeftovers();
    EXPECT_EQ(openDescriptors(), before);
    ASSERT_EQ(leftovers.size(), RecoveryStore::MaxOffered);
    EXPECT_EQ(leftovers.front()->programName(), "1119.seq");
    EXPECT_EQ(leftovers.back()->programName(), "1070.seq");

    leftovers.front()->discard();
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1119.seq")));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1119.name")));
    EXPECT_FALSE(QFileInfo::exists(directory + QStringLiteral("/1119.lock")));
    leftovers = store->findLeftovers(RecoveryStore::MaxOffered);
    ASSERT_FALSE(leftovers.empty());
    EXPECT_EQ(leftovers.front()->programName(), "1118.seq");
}

// A copy offered by another start meanwhile is that start's: neither
// recovered nor discarded here.
TEST_F(RecoveryStoreTest, ALeftoverAnotherStartHasTakenUpIsLeftToIt)
{
    plantLeftover(directory, QStringLiteral("4711"), SequenceFile::encode(tableOf({ { 5, 3 } }), 2), "taniec.seq");
    auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    QProcess holder; // the other start, holding the lock while it recovers
    holder.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -x 9 && echo held && exec sleep 60"),
            directory + QStringLiteral("/4711.lock") });
    const auto stopHolder = qScopeGuard([&] {
        holder.kill();
        holder.waitForFinished(5000);
    });
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    const QByteArray before = sequenceOf(editor);
    EXPECT_THROW(store->recover(*leftovers[0]), RunError);
    EXPECT_EQ(sequenceOf(editor), before);
    leftovers[0]->discard();
    EXPECT_TRUE(QFileInfo::exists(directory + QStringLiteral("/4711.seq")));
}

// What a killed write of a copy left (its temporary file) goes once its
// writer is known to be gone, as an export's does at the next export.
TEST_F(RecoveryStoreTest, TemporaryFilesOfKilledCopyWritesGo)
{
    plantLeftover(directory, QStringLiteral("4711"), SequenceFile::encode(tableOf({ { 5, 3 } }), 2), "taniec.seq");
    writeAll(directory + QStringLiteral("/.4711.seq.kinetar-save-AbC123"), "xx");
    // Killed in its first write: a lock and a temporary file, no copy yet.
    writeAll(directory + QStringLiteral("/4800.lock"), QByteArray());
    writeAll(directory + QStringLiteral("/.4800.name.kinetar-save-XyZ789"), "x");
    writeAll(directory + QStringLiteral("/.4800.kinetar.kinetar-save-Qw4567"), "x");
    const auto leftovers = store->findLeftovers();
    ASSERT_EQ(leftovers.size(), 1U);
    EXPECT_EQ(filesIn(directory), (QStringList { "4711.lock", "4711.name", "4711.seq" }));
}

struct UntrustedFolderCase {
    const char* name;
    // Turns the folder at path into something not to trust; "" or what failed.
    std::function<std::string(const QString& path)> spoil;
};

void PrintTo(const UntrustedFolderCase& c, std::ostream* out)
{
    *out << c.name;
}

const UntrustedFolderCase untrustedFolderCases[] = {
    { "WritableByAll",
        [](const QString& path) { return ::chmod(QFile::encodeName(path).constData(), 0777) == 0 ? "" : "no chmod"; } },
    { "AnotherUsers",
        [](const QString& path) {
            return ::chown(QFile::encodeName(path).constData(), 65534, 65534) == 0 ? "" : "no chown";
        } },
    { "ALinkToAFolder",
        [](const QString& path) {
            const QString real = path + QStringLiteral("-elsewhere");
            return QDir().rename(path, real) && QFile::link(real, path) ? "" : "no link";
        } },
};

class UntrustedRecoveryFolder : public RecoveryStoreTest, public ::testing::WithParamInterface<UntrustedFolderCase> { };

// A folder the store refuses to write into is not read either: a copy
// planted there is not offered, and nothing is made or removed there.
TEST_P(UntrustedRecoveryFolder, IsNotReadAndNothingIsMadeThere)
{
    plantLeftover(directory, QStringLiteral("4711"), SequenceFile::encode(tableOf({ { 5, 3 } }), 2), "taniec.seq");
    writeAll(directory + QStringLiteral("/4800.lock"), QByteArray());
    ASSERT_EQ(GetParam().spoil(directory), "");
    const QStringList before = filesIn(directory);
    EXPECT_TRUE(store->findLeftovers().empty());
    EXPECT_EQ(filesIn(directory), before);
}

INSTANTIATE_TEST_SUITE_P(Folders, UntrustedRecoveryFolder, ::testing::ValuesIn(untrustedFolderCases),
    [](const auto& info) { return std::string(info.param.name); });

// A folder others may write to is not used: one message, nothing written there.
TEST_F(RecoveryStoreTest, AFolderOthersMayWriteToIsRefusedWithOneMessage)
{
    QDir().mkpath(directory);
    ASSERT_EQ(::chmod(QFile::encodeName(directory).constData(), 0777), 0);
    ErrorRecorder errors;
    runEditorScript(editor, "A5 dodaj");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !errors.messages().isEmpty(); }, 5000));
    runEditorScript(editor, "A6 dodaj");
    QTest::qWait(RecoveryStore::WriteInterval + 300);
    EXPECT_EQ(errors.messages(),
        QStringList { QStringLiteral("Kopia niezapisanej sekwencji nie powstała: do folderu „%1” mogą pisać inni "
                                     "użytkownicy")
                          .arg(directory) });
    EXPECT_EQ(filesIn(directory), QStringList {});
}

} // namespace
