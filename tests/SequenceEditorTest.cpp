// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceEditor.h"
#include "editor/SequenceDocument.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "support/EditorScript.h"
#include "support/FileContents.h"
#include "support/OtherUser.h"
#include "support/SequenceFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The editor as the main window leaves it after start-up.
class EditorTest : public ::testing::Test {
protected:
    EditorTest() { editor.FormCreate(); }

    void run(const std::string& script) { runEditorScript(editor, script); }
    int frameA() const { return static_cast<unsigned char>(frame.OutFrame.at(2)); }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
};

// ----- The editing commands: what a sequence of them leaves.

struct EditingCase {
    const char* name;
    const char* script;
    int stepMax, stepPosition, currentStep, lastStep;
    const char* stepText; // beside "Krok nr"
    const char* countText; // beside "kroków"
    int servoA, time; // as the sliders show them
    const char* steps; // the table, from step 0
};

void PrintTo(const EditingCase& c, std::ostream* out)
{
    *out << c.name;
}

const EditingCase editingCases[] = {
    // After start-up the step slider cannot move; nothing is recorded.
    { "fresh_start", "", 0, 0, 0, 0, "0", "0", 0, 1, "0:0/0 1:0/0" },
    { "dodaj_stores_and_moves_to_a_copy", "A100 T5 dodaj", 1, 1, 1, 1, "1", "1", 100, 5, "0:100/5 1:100/5 2:0/0" },
    { "dodaj_twice", "A100 T5 dodaj A200 T3 dodaj", 2, 2, 2, 2, "2", "2", 200, 3, "0:100/5 1:200/3 2:200/3" },
    // Back to step 0: its pose and time come back on the sliders.
    { "navigate_back", "A100 T5 dodaj A200 T3 dodaj K0", 2, 0, 0, 2, "0", "2", 100, 5, "0:100/5 1:200/3 2:200/3" },
    // A step never written shows its time of 0 as 1, the slider's minimum.
    { "never_written_step", "reset K1", 1, 1, 1, 1, "1", "0", 0, 1, "0:0/0 1:0/0" },
    // Only the move into step 1 is left; the table is not changed.
    { "reset_after_five_steps", "5 steps reset", 1, 0, 0, 1, "0", "0", 0, 1, "0:0/1 1:10/2 2:20/3 3:30/4 4:40/5" },
    // Inside the sequence: the range shrinks, LastStep and the count stay.
    { "dodaj_inside_the_sequence", "5 steps K2 A77 T9 dodaj", 3, 3, 3, 5, "3", "5", 77, 9,
        "0:0/1 1:10/2 2:77/9 3:77/9 4:40/5" },
    // Step 0 copied, time included; the step slider stays and the next
    // "dodaj" stores into step 0.
    { "zapetl", "3 steps A300 T8 zapetl", 3, 3, 0, 3, "3", "3", 0, 1, "0:0/1 1:10/2 2:20/3 3:0/1" },
    { "zapetl_twice_copies_once", "3 steps A300 T8 zapetl zapetl", 3, 3, 0, 3, "3", "3", 0, 1,
        "0:0/1 1:10/2 2:20/3 3:0/1" },
    { "dodaj_after_zapetl", "3 steps zapetl A5 T2 dodaj", 1, 1, 1, 3, "1", "3", 5, 2, "0:5/2 1:5/2 2:20/3 3:0/1" },
    // A new sequence from a zero starting pose; later steps keep their contents.
    { "nowy_from_step_3", "4 steps K3 B50 nowy", 0, 0, 0, 0, "0", "0", 0, 1, "0:0/1 1:10/2 2:20/3 3:30/4" },
};

class EditingCommands : public EditorTest, public ::testing::WithParamInterface<EditingCase> { };

TEST_P(EditingCommands, LeaveTheCursorsSlidersAndTexts)
{
    const EditingCase& c = GetParam();
    run(c.script);
    EXPECT_EQ(editor.ScrollBar1.Max(), c.stepMax);
    EXPECT_EQ(editor.ScrollBar1.Position(), c.stepPosition);
    EXPECT_EQ(editor.CurrentStep(), c.currentStep);
    EXPECT_EQ(editor.LastStep(), c.lastStep);
    EXPECT_EQ(editor.text(EditorText::Step), c.stepText);
    EXPECT_EQ(editor.text(EditorText::Count), c.countText);
    EXPECT_EQ(editor.ScrollBar3.Position(), c.servoA);
    EXPECT_EQ(editor.ScrollBar2.Position(), c.time);
    const int shownSteps = static_cast<int>(std::count(c.steps, c.steps + std::strlen(c.steps), ':'));
    EXPECT_EQ(describeSteps(editor, shownSteps), c.steps);
}

INSTANTIATE_TEST_SUITE_P(Editor, EditingCommands, ::testing::ValuesIn(editingCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorTest, NavigationShowsStoredValuesClampedToTheSlidersAndNeverWritesBack)
{
    run("reset");
    struct Case {
        std::int32_t time;
        std::uint16_t servoA;
        int shownTime;
        int shownA;
    };
    // A never-written step, a file's out-of-range values, a negative time.
    const Case cases[]
        = { { 0, 0, 1, 0 }, { 300, 600, 255, 511 }, { static_cast<std::int32_t>(0x80000005u), 7, 1, 7 } };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        StepTable table;
        table.Steps[1].Time = c.time;
        table.Steps[1].Servo[0] = c.servoA;
        table.LastStep = 1;
        const QString file = dir.filePath(QStringLiteral("krok.seq"));
        SequenceFile::save(file, table);
        editor.LoadFile(file);
        run("K0 K1");
        EXPECT_EQ(editor.ScrollBar2.Position(), c.shownTime) << c.time;
        EXPECT_EQ(editor.ScrollBar3.Position(), c.shownA) << c.servoA;
        EXPECT_EQ(editor.step(1).Servo[0], c.servoA);
        EXPECT_EQ(editor.step(1).Time, c.time);
    }
}

TEST_F(EditorTest, TheFrameFollowsTheServoSlidersAndTheTrim)
{
    EXPECT_TRUE(frame.OutFrame.isEmpty()); // nothing built before a slider moves
    run("T42");
    EXPECT_TRUE(frame.OutFrame.isEmpty()); // the step time is not in the frame
    run("reset K1"); // step 1 is all zero, like the sliders: no servo moves
    EXPECT_TRUE(frame.OutFrame.isEmpty());
    run("H600 J-5");
    EXPECT_EQ(editor.ScrollBar10.Position(), 511);
    EXPECT_EQ(static_cast<unsigned char>(frame.OutFrame.at(18)), 0x80);
    EXPECT_EQ(static_cast<unsigned char>(frame.OutFrame.at(20)), 242);

    // Navigation rebuilds the frame where a servo slider moves.
    run("A100 dodaj A0 K1");
    EXPECT_EQ(frameA(), 100);
}

TEST_F(EditorTest, DodajAtTheLastStepOfTheTableStoresAndStays)
{
    for (int i = 0; i < LastStepIndex; ++i)
        editor.Button2Click();
    ASSERT_EQ(editor.CurrentStep(), LastStepIndex);
    ASSERT_EQ(editor.ScrollBar1.Max(), LastStepIndex);
    run("A123 T7 dodaj");
    EXPECT_EQ(editor.step(LastStepIndex).Servo[0], 123);
    EXPECT_EQ(editor.step(LastStepIndex).Time, 7);
    EXPECT_EQ(editor.CurrentStep(), LastStepIndex);
    EXPECT_EQ(editor.LastStep(), LastStepIndex);
    EXPECT_EQ(editor.ScrollBar1.Max(), LastStepIndex);
    EXPECT_EQ(editor.ScrollBar1.Position(), LastStepIndex);
    EXPECT_EQ(editor.text(EditorText::Count), QString::number(LastStepIndex));
    EXPECT_EQ(editor.text(EditorText::Status), SequenceEditor::TableFullMessage);
}

// Choosing a step from a list: as the step slider, reaching any step of the sequence.
TEST_F(EditorTest, GoingToAStepNavigatesAndWidensTheStepSliderToReachIt)
{
    run("5 steps K2 dodaj"); // the step slider now reaches 0..3 of 0..5
    editor.goToStep(4);
    EXPECT_EQ(editor.ScrollBar1.Max(), 4);
    EXPECT_EQ(editor.ScrollBar1.Position(), 4);
    EXPECT_EQ(editor.CurrentStep(), 4);
    EXPECT_EQ(editor.text(EditorText::Step), "4");
    EXPECT_EQ(editor.ScrollBar3.Position(), 40);
    editor.goToStep(1);
    EXPECT_EQ(editor.ScrollBar1.Max(), 4); // never narrowed
    EXPECT_EQ(editor.ScrollBar3.Position(), 10);
    EXPECT_THROW(editor.goToStep(StepCapacity), RunError);
    EXPECT_EQ(editor.ScrollBar1.Position(), 1);
}

// The message stays while the table is full and goes once there is room.
TEST_F(EditorTest, TheFullTableMessageGoesOnceThereIsRoomAgain)
{
    const auto fillTheTable = [this] {
        while (editor.CurrentStep() < LastStepIndex)
            editor.Button2Click();
        editor.Button2Click();
        ASSERT_EQ(editor.text(EditorText::Status), SequenceEditor::TableFullMessage);
    };
    fillTheTable();
    run("K5 zapetl K1000");
    EXPECT_EQ(editor.text(EditorText::Status), SequenceEditor::TableFullMessage);
    run("reset");
    EXPECT_EQ(editor.text(EditorText::Status), "");
    fillTheTable();
    run("nowy");
    EXPECT_EQ(editor.text(EditorText::Status), "");
    fillTheTable();
    loadTable(editor, tableOf({ { 1, 1 } }));
    EXPECT_EQ(editor.text(EditorText::Status), "");
}

TEST_F(EditorTest, NowyKeepsTheTrimAndTheStatusText)
{
    editor.status().set(StatusSource::Link, QStringLiteral("kept"));
    run("3 steps J2 nowy");
    EXPECT_EQ(editor.text(EditorText::ProgramName), "nowy");
    EXPECT_EQ(editor.ScrollBar11.Position(), 2);
    EXPECT_EQ(editor.text(EditorText::Status), "kept");
}

// ----- Loading and saving, through the editor.

class EditorFilesTest : public EditorTest {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file of 'count' steps with servo A at 300 + step.
    QString fileOfSteps(const QString& name, int count)
    {
        StepTable table;
        for (int index = 0; index < count; ++index)
            table.Steps[static_cast<std::size_t>(index)].Servo[0] = static_cast<std::uint16_t>(300 + index);
        table.LastStep = count - 1;
        SequenceFile::save(path(name), table);
        return path(name);
    }

private:
    QTemporaryDir m_dir;
};

// Loading a 5-step file while the step slider stands at 10: its maximum and
// position become 4 and step 4 is shown.
TEST_F(EditorFilesTest, LoadSetsTheCountTheSliderRangeAndTheName)
{
    run("10 steps");
    editor.LoadFile(fileOfSteps(QStringLiteral("piec.seq"), 5));
    EXPECT_EQ(editor.LastStep(), 4);
    EXPECT_EQ(editor.text(EditorText::Count), "4");
    EXPECT_EQ(editor.ScrollBar1.Max(), 4);
    EXPECT_EQ(editor.ScrollBar1.Position(), 4);
    EXPECT_EQ(editor.ScrollBar3.Position(), 304);
    EXPECT_EQ(editor.text(EditorText::ProgramName), "piec.seq");
    EXPECT_EQ(editor.proposedSaveName(), "piec.seq"); // the opened name, not doubled
    EXPECT_EQ(editor.step(5).Servo[0], 50); // the records after the file's stay
}

// Standing at or below the new last step, the sliders show the loaded
// record there, so "dodaj" stores what the user sees.
TEST_F(EditorFilesTest, LoadBelowTheStepSliderShowsTheLoadedStep)
{
    run("3 steps K1 zapetl");
    editor.LoadFile(fileOfSteps(QStringLiteral("piec.seq"), 5));
    EXPECT_EQ(editor.ScrollBar1.Position(), 1);
    EXPECT_EQ(editor.CurrentStep(), 1);
    EXPECT_EQ(editor.ScrollBar3.Position(), 301);
    EXPECT_EQ(editor.ScrollBar2.Position(), 1); // the file's time 0, as the slider shows it
    run("dodaj");
    EXPECT_EQ(editor.step(1).Servo[0], 301);
    EXPECT_EQ(editor.step(2).Servo[0], 301);
}

TEST_F(EditorFilesTest, SaveWritesTheSequenceAndNamesIt)
{
    run("3 steps");
    editor.SaveFile(path(QStringLiteral("taniec")));
    QFile file(path(QStringLiteral("taniec.seq")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), SequenceFile::encode(editor.table(), 4));
    EXPECT_EQ(editor.text(EditorText::ProgramName), "taniec.seq");
    EXPECT_EQ(editor.text(EditorText::Status), "Zapisano do pliku taniec.seq");
}

// "Nowy" leaves a sequence that is in no file: whatever the sequence held
// when it was saved (a new one is saved as it stands, unchanged by "Nowy"),
// the status bar no longer names a file.
TEST_F(EditorFilesTest, NowyAfterASaveClearsTheSavedMessage)
{
    for (const char* before : { "3 steps", "", "nowy", "3 steps K1" }) {
        run("nowy");
        run(before);
        editor.SaveFile(path(QStringLiteral("taniec")));
        ASSERT_EQ(editor.text(EditorText::Status), "Zapisano do pliku taniec.seq") << before;
        run("nowy");
        EXPECT_EQ(editor.text(EditorText::Status), "") << before;
        EXPECT_FALSE(editor.isModified()) << before;
    }
    // Any other status text stays: "Nowy" touches only what told of a save.
    editor.status().set(StatusSource::Link, QStringLiteral("Znaleziono kelMAR na com1"));
    run("nowy");
    EXPECT_EQ(editor.text(EditorText::Status), "Znaleziono kelMAR na com1");
}

TEST_F(EditorFilesTest, FailedLoadOrSaveChangesNothing)
{
    run("3 steps K1");
    const StepTable before = editor.table();
    const QString name = editor.text(EditorText::ProgramName);
    QFile partial(path(QStringLiteral("zly.seq")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(45, 'x'));
    partial.close();

    EXPECT_THROW(editor.LoadFile(partial.fileName()), InOutError);
    EXPECT_THROW(editor.SaveFile(path(QStringLiteral("brak/taniec.seq"))), InOutError);
    EXPECT_EQ(std::memcmp(&before, &editor.table(), sizeof before), 0);
    EXPECT_EQ(editor.text(EditorText::ProgramName), name);
    EXPECT_EQ(editor.text(EditorText::Status), "");
    EXPECT_EQ(editor.ScrollBar1.Position(), 1);
}

// A save refused before anything is written leaves the files and the editor
// as they were: a read-only file (root too could write it), a link that
// another user planted in a shared folder (root would follow it anywhere).
TEST_F(EditorFilesTest, RefusedSaveLeavesTheFilesAndTheEditor)
{
    run("3 steps");
    const QString name = editor.text(EditorText::ProgramName);
    const QString readOnly = path(QStringLiteral("tylko-odczyt.seq"));
    writeAll(readOnly, "stare");
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);
    std::vector<std::pair<QString, QString>> refusals { { readOnly, QStringLiteral("File access denied") } };
    const QString ours = path(QStringLiteral("nasz.seq"));
    writeAll(ours, "nasze");
    if (canRunAsOtherUser()) {
        const QString shared = path(QStringLiteral("wspolny"));
        ASSERT_TRUE(QDir().mkdir(shared));
        ASSERT_EQ(::chmod(QFile::encodeName(QFileInfo(ours).path()).constData(), 0755), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        const QString planted = shared + QStringLiteral("/raport.seq");
        ASSERT_EQ(
            plantLinkAsOtherUser(QFile::encodeName(ours).toStdString(), QFile::encodeName(planted).toStdString()), "");
        refusals.emplace_back(planted,
            QStringLiteral("Odmowa zapisu: dowiązanie symboliczne „%1” w folderze wspólnym (z bitem sticky) należy "
                           "do innego użytkownika; dowiązanie i plik, na który wskazuje, zostają bez zmian")
                .arg(planted));
    }
    for (const auto& [target, message] : refusals) {
        SCOPED_TRACE(target.toStdString());
        try {
            editor.SaveFile(target);
            ADD_FAILURE() << "saved";
        } catch (const InOutError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), message);
        }
        EXPECT_EQ(editor.text(EditorText::ProgramName), name);
        EXPECT_EQ(editor.text(EditorText::Status), "");
        EXPECT_TRUE(editor.isModified());
    }
    EXPECT_EQ(readAll(readOnly), "stare");
    EXPECT_EQ(readAll(ours), "nasze");
}

// ----- Whether the sequence has changed since it was loaded, saved or started anew.

struct UnsavedCase {
    const char* name;
    const char* script;
    bool modified;
};

void PrintTo(const UnsavedCase& c, std::ostream* out)
{
    *out << c.name;
}

const UnsavedCase unsavedCases[] = {
    { "fresh_start", "", false },
    { "sliders_only", "A100 T5 J3", false }, // the sequence is the table, not the sliders
    { "dodaj", "A100 dodaj", true },
    { "nowy_after_dodaj", "A100 dodaj nowy", false },
    { "reset_adds_a_step", "reset", true }, // LastStep 1: two records now
    { "zapetl_copying_an_equal_step", "zapetl", false },
};

class UnsavedChanges : public EditorFilesTest, public ::testing::WithParamInterface<UnsavedCase> { };

TEST_P(UnsavedChanges, FollowTheSequence)
{
    std::vector<bool> reports; // the unsaved state whenever the document tells of itself
    QObject::connect(&document, &SequenceDocument::changed, [&](const SequenceChange& change) {
        if (change.kind == SequenceChange::Kind::Document)
            reports.push_back(document.isModified());
    });
    run(GetParam().script);
    EXPECT_EQ(editor.isModified(), GetParam().modified);
    if (!reports.empty()) { // reported whenever it turns
        EXPECT_EQ(reports.back(), editor.isModified());
    }
}

INSTANTIATE_TEST_SUITE_P(Editor, UnsavedChanges, ::testing::ValuesIn(unsavedCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EditorFilesTest, SavingAndLoadingCountAsUnchanged)
{
    run("3 steps");
    editor.SaveFile(path(QStringLiteral("a.seq")));
    EXPECT_FALSE(editor.isModified());
    run("A7 dodaj");
    EXPECT_TRUE(editor.isModified());
    editor.LoadFile(path(QStringLiteral("a.seq")));
    EXPECT_FALSE(editor.isModified());
    run("K2"); // navigation inside the sequence changes nothing of it
    EXPECT_FALSE(editor.isModified());
}

// ----- What views are told.

TEST_F(EditorTest, ViewsAreToldOfEveryChangeAsItHappens)
{
    QSignalSpy sliders(&editor, &SequenceEditor::sliderChanged);
    QSignalSpy texts(&editor, &SequenceEditor::textChanged);
    std::vector<SequenceChange> changes;
    QObject::connect(
        &document, &SequenceDocument::changed, [&](const SequenceChange& change) { changes.push_back(change); });
    run("A100 dodaj");
    const auto ofKind = [&](std::initializer_list<SequenceChange::Kind> kinds) {
        std::vector<SequenceChange> found;
        for (const SequenceChange& change : changes)
            if (std::find(kinds.begin(), kinds.end(), change.kind) != kinds.end())
                found.push_back(change);
        return found;
    };
    QList<EditorSlider> moved;
    for (const QList<QVariant>& report : sliders)
        moved.append(report.at(0).value<EditorSlider>());
    // A, then the step slider's range and position.
    EXPECT_EQ(moved, (QList<EditorSlider> { EditorSlider::ServoA, EditorSlider::Step, EditorSlider::Step }));
    const std::vector<SequenceChange> records = ofKind({ SequenceChange::Kind::Records });
    ASSERT_EQ(records.size(), 2U); // step 0 stored, step 1 its copy
    EXPECT_EQ(records[1], SequenceChange::records(1, 1));
    // CurrentStep moved on, LastStep raised: a row at the end.
    EXPECT_GE(ofKind({ SequenceChange::Kind::CurrentStep, SequenceChange::Kind::RowsInserted }).size(), 2U);
    EXPECT_EQ(ofKind({ SequenceChange::Kind::Document }).size(), 1U); // unsaved from now on
    EXPECT_EQ(texts.size(), 2); // "Krok nr" and the count

    // A handler that fails half-way: what was done is reported.
    sliders.clear();
    EXPECT_THROW(editor.ScrollBar1.setMax(-1), RunError);
    EXPECT_TRUE(sliders.isEmpty());
}

} // namespace
