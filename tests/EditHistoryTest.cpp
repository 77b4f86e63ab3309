// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditHistory.h"
#include "editor/EditCommand.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "support/EditorScript.h"
#include "support/SequenceFixtures.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Everything undo is to bring back, as a user or a saved file would see it.
// The status text is left out: undo does not touch it.
struct EditorState {
    QByteArray table; // all 1024 records, beyond LastStep too
    QByteArray saved; // what "Zapisz" would write: Steps[0..LastStep]
    int currentStep, lastStep;
    std::vector<int> sliders; // min, max, position of each slider, trim included
    QString stepText, countText, programName;
    bool modified;
    bool operator==(const EditorState&) const = default;
};

EditorState stateOf(const SequenceEditor& editor)
{
    const StepTable& table = editor.table();
    EditorState state { QByteArray(reinterpret_cast<const char*>(table.Steps.data()), sizeof table.Steps),
        SequenceFile::encode(table, std::clamp(table.LastStep + 1, 0, StepCapacity)), table.CurrentStep, table.LastStep,
        {}, editor.text(EditorText::Step), editor.text(EditorText::Count), editor.text(EditorText::ProgramName),
        editor.isModified() };
    for (int which = 0; which < EditorSliderCount; ++which) {
        const SliderValue& slider = editor.slider(static_cast<EditorSlider>(which));
        state.sliders.insert(state.sliders.end(), { slider.Min(), slider.Max(), slider.Position() });
    }
    return state;
}

void PrintTo(const EditorState& state, std::ostream* out)
{
    *out << "current " << state.currentStep << ", last " << state.lastStep << ", saved " << state.saved.size()
         << " bytes, texts '" << state.stepText.toStdString() << "' '" << state.countText.toStdString() << "' '"
         << state.programName.toStdString() << "', " << (state.modified ? "modified" : "unmodified") << ", sliders";
    for (int value : state.sliders)
        *out << ' ' << value;
}

class HistoryTest : public ::testing::Test {
protected:
    HistoryTest() { editor.FormCreate(); }

    void run(const std::string& script) { runEditorScript(editor, script); }
    EditorState state() const { return stateOf(editor); }
    QString undoText() const { return history.stack().undoText(); }
    QString redoText() const { return history.stack().redoText(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file of 'count' steps with servo A at 300 + step and time step + 1:
    // a sequence file, or a steps table for a name ending in ".csv".
    QString fileOfSteps(const QString& name, int count)
    {
        StepTable table;
        for (int index = 0; index < count; ++index) {
            table.Steps[static_cast<std::size_t>(index)].Servo[0] = static_cast<std::uint16_t>(300 + index);
            table.Steps[static_cast<std::size_t>(index)].Time = index + 1;
        }
        table.LastStep = count - 1;
        if (name.endsWith(QLatin1String(".csv"))) {
            QFile file(path(name));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(StepsCsv::encode(table, count));
        } else {
            SequenceFile::save(path(name), table);
        }
        return path(name);
    }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };

private:
    QTemporaryDir m_dir;
};

// ----- Every command, undone and done again.

enum class Command { Dodaj, Zapetl, Reset, Nowy, LoadFiveSteps, ImportFiveSteps };

struct RoundTripCase {
    const char* name;
    const char* start; // a script run straight on the editor: no undo steps
    Command command;
    int step; // unused
    const char* text; // on the undo stack
};

void PrintTo(const RoundTripCase& c, std::ostream* out)
{
    *out << c.name;
}

const RoundTripCase roundTripCases[] = {
    { "dodaj_at_start", "A100 T5", Command::Dodaj, 0, "dodaj" },
    // Inside the sequence: the step slider's range shrinks below LastStep.
    { "dodaj_inside_the_sequence", "5 steps K2 A77 T9", Command::Dodaj, 0, "dodaj" },
    // After "zapętl" the current step (0) is not where the step slider stands.
    { "dodaj_after_zapetl", "3 steps zapetl A5 T2", Command::Dodaj, 0, "dodaj" },
    // The last step of the table is stored and the editor stays on it.
    { "dodaj_at_the_end_of_the_table", "1023 steps A7 T4", Command::Dodaj, 0, "dodaj" },
    { "zapetl", "3 steps A300 T8", Command::Zapetl, 0, "zapętl" },
    { "zapetl_on_a_step_of_the_sequence", "4 steps K2 H40", Command::Zapetl, 0, "zapętl" },
    { "reset_at_start", "", Command::Reset, 0, "reset" },
    // The step slider goes back to 0 and shows step 0 on the sliders.
    { "reset_after_five_steps", "5 steps K3 J2", Command::Reset, 0, "reset" },
    { "nowy_from_step_3", "4 steps K3 B50", Command::Nowy, 0, "Nowy" },
    // The step slider stood above the file's last step: clamped, it shows step 4.
    { "load_above_the_new_last_step", "10 steps", Command::LoadFiveSteps, 0, "wczytanie piec.seq" },
    // At or below it the sliders keep what they showed.
    { "load_below_the_new_last_step", "3 steps K1", Command::LoadFiveSteps, 0, "wczytanie piec.seq" },
    { "load_after_nowy", "nowy", Command::LoadFiveSteps, 0, "wczytanie piec.seq" },
    // An import takes the records as a load does, but leaves them unsaved.
    { "import_above_the_new_last_step", "10 steps", Command::ImportFiveSteps, 0, "import piec.csv" },
    { "import_below_the_new_last_step", "3 steps K1", Command::ImportFiveSteps, 0, "import piec.csv" },
    { "import_after_nowy", "nowy", Command::ImportFiveSteps, 0, "import piec.csv" },
};

class RoundTrips : public HistoryTest, public ::testing::WithParamInterface<RoundTripCase> {
protected:
    void perform(const RoundTripCase& c)
    {
        switch (c.command) {
        case Command::Dodaj:
            return history.dodaj();
        case Command::Zapetl:
            return history.zapetl();
        case Command::Reset:
            return history.reset();
        case Command::Nowy:
            return history.nowy();
        case Command::LoadFiveSteps:
            return history.load(fileOfSteps(QStringLiteral("piec.seq"), 5));
        case Command::ImportFiveSteps:
            return history.importSteps(fileOfSteps(QStringLiteral("piec.csv"), 5));
        }
    }
};

TEST_P(RoundTrips, UndoGivesTheStateBeforeAndRedoTheStateAfter)
{
    const RoundTripCase& c = GetParam();
    run(c.start);
    const EditorState before = state();
    perform(c);
    const EditorState after = state();
    ASSERT_NE(after, before) << "the command changes something";
    EXPECT_EQ(undoText(), c.text);

    history.undo();
    EXPECT_EQ(state(), before);
    EXPECT_EQ(redoText(), c.text);
    EXPECT_TRUE(undoText().isEmpty());
    history.redo();
    EXPECT_EQ(state(), after);
    history.undo();
    EXPECT_EQ(state(), before) << "a second undo";
}

INSTANTIATE_TEST_SUITE_P(History, RoundTrips, ::testing::ValuesIn(roundTripCases),
    [](const auto& info) { return std::string(info.param.name); });

// A chain of commands, slider moves between them, taken back one by one to
// the start and done again to the end.
TEST_F(HistoryTest, AChainOfCommandsUndoesStepByStepAndRedoesToTheEnd)
{
    const QString file = fileOfSteps(QStringLiteral("dwa.seq"), 2);
    const std::pair<const char*, std::function<void()>> chain[] = {
        { "A100 T5", [&] { history.dodaj(); } },
        { "A200 T3", [&] { history.dodaj(); } },
        { "B7", [&] { history.reset(); } },
        { "", [&] { history.zapetl(); } },
        { "C9", [&] { history.load(file); } },
        { "K1", [&] { history.reset(); } },
        { "D4", [&] { history.dodaj(); } },
        { "", [&] { history.nowy(); } },
    };
    std::vector<EditorState> before, after;
    for (const auto& [moves, command] : chain) {
        run(moves);
        before.push_back(state());
        command();
        after.push_back(state());
    }
    for (std::size_t k = std::size(chain); k-- > 0;) {
        history.undo();
        EXPECT_EQ(state(), before[k]) << "undo of command " << k;
    }
    EXPECT_FALSE(history.stack().canUndo());
    for (std::size_t k = 0; k < std::size(chain); ++k) {
        history.redo();
        EXPECT_EQ(state(), after[k]) << "redo of command " << k;
    }
    EXPECT_FALSE(history.stack().canRedo());
}

// ----- The frame: it follows the servo sliders as navigation makes it follow.

TEST_F(HistoryTest, TheFrameAfterUndoIsTheFrameNavigationBuilds)
{
    run("A100 T5 dodaj A200 T3 dodaj K1 J3");
    history.reset(); // navigation to step 0: A 200 -> 100
    run("J-2"); // the trim is not part of undo; the frame carries it as it stands
    history.undo();
    EXPECT_EQ(editor.ScrollBar3.Position(), 200);
    EXPECT_EQ(editor.ScrollBar11.Position(), -2);
    const QByteArray afterUndo = frame.OutFrame;
    run("K0 K1"); // navigation to the same step
    EXPECT_EQ(afterUndo, frame.OutFrame);
    EXPECT_EQ(static_cast<unsigned char>(afterUndo.at(2)), 200);
}

TEST_F(HistoryTest, TheFrameStaysWhenNoServoSliderMoves)
{
    run("A100 T5 dodaj"); // step 1 is a copy of step 0
    history.reset(); // navigation to step 0 moves no servo slider
    const QByteArray playbackFrame("written last by the playback");
    frame.OutFrame = playbackFrame;
    history.undo();
    EXPECT_EQ(frame.OutFrame, playbackFrame);
    history.redo();
    EXPECT_EQ(frame.OutFrame, playbackFrame);
}

// Each servo slider that moves rebuilds the frame once; one that stays, never.
TEST_F(HistoryTest, UndoRunsTheHandlerOfEachServoSliderThatMovesOnce)
{
    run("A100 B50 T5 dodaj A300 dodaj");
    history.reset(); // navigation to step 0: only A moves, 300 -> 100
    int rebuilt = 0;
    QObject::connect(&editor, &SequenceEditor::sliderChanged, [&](EditorSlider which) {
        if (which >= EditorSlider::ServoA && which <= EditorSlider::ServoH)
            ++rebuilt;
    });
    history.undo();
    EXPECT_EQ(rebuilt, 1);
    EXPECT_EQ(editor.ScrollBar3.Position(), 300);
    EXPECT_EQ(editor.ScrollBar4.Position(), 50);
}

// ----- What is an undo step and what is not.

TEST_F(HistoryTest, SliderMovesAndCommandsThatChangeNothingAreNoSteps)
{
    run("A100 B20 T9 J3 K0");
    EXPECT_FALSE(history.stack().canUndo());
    run("3 steps");
    history.zapetl();
    ASSERT_EQ(history.stack().count(), 1);
    history.zapetl(); // copies step 0 onto itself: nothing changes
    editor.goToStep(1); // choosing a step changes none
    EXPECT_EQ(history.stack().count(), 1);
    EXPECT_EQ(undoText(), "zapętl");
}

TEST_F(HistoryTest, AFailedCommandThatChangedNothingLeavesNoStepAndKeepsRedo)
{
    run("3 steps");
    history.dodaj();
    history.undo();
    const EditorState before = state();
    QFile partial(path(QStringLiteral("zly.seq")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(45, 'x'));
    partial.close();

    EXPECT_THROW(history.load(partial.fileName()), InOutError);
    EXPECT_THROW(history.removeSteps({ StepCapacity }), RunError);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(history.stack().count(), 1);
    EXPECT_EQ(redoText(), "dodaj");
}

// A command stored step 0 and its copy, then failed: undo takes both back.
class FailsAfterDodaj : public EditCommand {
public:
    explicit FailsAfterDodaj(SequenceEditor& editor)
        : EditCommand(editor, QStringLiteral("dodaj"))
    {
    }

private:
    void run() override
    {
        editor().Button2Click();
        throw RunError("Scrollbar property out of range");
    }
};

TEST_F(HistoryTest, AFailedCommandThatChangedSomethingLeavesAStepAndPassesTheFailureOn)
{
    run("A100 T5");
    const EditorState before = state();
    EXPECT_THROW(history.execute(std::make_unique<FailsAfterDodaj>(editor)), RunError);
    const EditorState failed = state();
    ASSERT_NE(failed, before);
    EXPECT_EQ(undoText(), "dodaj");
    history.undo();
    EXPECT_EQ(state(), before);
    history.redo();
    EXPECT_EQ(state(), failed);
}

TEST_F(HistoryTest, ACommandAfterUndoDropsWhatCouldBeRedone)
{
    run("A100 dodaj");
    history.dodaj();
    history.undo();
    history.reset();
    EXPECT_FALSE(history.stack().canRedo());
    EXPECT_EQ(undoText(), "reset");
}

// The trim and the status text belong to the moment: undo leaves them.
TEST_F(HistoryTest, UndoLeavesTheTrimAndTheStatusText)
{
    for (int i = 0; i < LastStepIndex; ++i)
        editor.Button2Click();
    history.dodaj(); // the table is full
    EXPECT_EQ(editor.text(EditorText::Status), SequenceEditor::TableFullMessage);
    run("J4");
    history.undo();
    EXPECT_EQ(editor.text(EditorText::Status), SequenceEditor::TableFullMessage);
    EXPECT_EQ(editor.ScrollBar11.Position(), 4);
}

// ----- Memory: what a step keeps, and how many steps are kept.

TEST_F(HistoryTest, DodajKeepsTheRecordsItChangedNotTheTable)
{
    for (int i = 0; i < StepCapacity; ++i) {
        editor.ScrollBar3.setPosition(i % 512);
        history.dodaj();
    }
    ASSERT_EQ(history.stack().count(), StepCapacity);
    for (int k = 0; k < history.stack().count(); ++k) {
        const auto* command = dynamic_cast<const EditCommand*>(history.stack().command(k));
        ASSERT_NE(command, nullptr);
        ASSERT_LE(command->changedRecords(), 2) << "step " << k;
    }
}

TEST_F(HistoryTest, TheOldestStepsGoPastTheLimit)
{
    run("A1");
    history.dodaj(); // the step that goes
    const EditorState afterFirst = state();
    for (int i = 0; i < EditHistory::UndoLimit; ++i)
        history.setStepValues({ 0 }, 0, 5 + i % 2, 0);
    EXPECT_EQ(history.stack().count(), EditHistory::UndoLimit);
    while (history.stack().canUndo())
        history.undo();
    EXPECT_EQ(state(), afterFirst);
}

// ----- The unsaved state follows undo and redo.

TEST_F(HistoryTest, UndoingBackToTheSavedSequenceCountsAsSaved)
{
    std::vector<bool> reports; // the unsaved state whenever the document tells of itself
    QObject::connect(&document, &SequenceDocument::changed, [&](const SequenceChange& change) {
        if (change.kind == SequenceChange::Kind::Document)
            reports.push_back(document.isModified());
    });
    run("A100 T5");
    history.dodaj();
    editor.SaveFile(path(QStringLiteral("taniec")));
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(undoText(), "dodaj"); // saving is not a step and keeps the history
    run("A200");
    history.dodaj();
    EXPECT_TRUE(editor.isModified());
    history.undo();
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(reports.back(), false);
    history.undo(); // before the save: the file holds more than this
    EXPECT_TRUE(editor.isModified());
    history.redo();
    EXPECT_FALSE(editor.isModified());
    history.redo();
    EXPECT_TRUE(editor.isModified());
    EXPECT_EQ(reports.back(), true);
}

// Loading and "Nowy" change what the sequence is compared with; undoing them
// brings back the document before, name and saved sequence. A later save
// names the document; undoing an edit made before it keeps that name.
TEST_F(HistoryTest, UndoingALoadOrNowyBringsBackTheDocumentBefore)
{
    run("A100 dodaj");
    editor.SaveFile(path(QStringLiteral("taniec")));
    history.nowy();
    history.undo();
    EXPECT_EQ(editor.text(EditorText::ProgramName), "taniec.seq");
    EXPECT_FALSE(editor.isModified());
    history.load(fileOfSteps(QStringLiteral("piec.seq"), 5));
    history.undo();
    EXPECT_EQ(editor.text(EditorText::ProgramName), "taniec.seq");
    EXPECT_FALSE(editor.isModified());

    run("A300");
    history.dodaj();
    editor.SaveFile(path(QStringLiteral("walc")));
    history.undo();
    EXPECT_EQ(editor.text(EditorText::ProgramName), "walc.seq");
    EXPECT_EQ(editor.proposedSaveName(), "walc.seq");
    EXPECT_TRUE(editor.isModified());
    history.redo();
    EXPECT_FALSE(editor.isModified());
}

// An import takes the records as a load does: the step slider moves down to
// the new last step and shows it. The imported sequence has no .seq file: it
// counts as unsaved, even where it equals the one last saved, until it is
// saved; undo brings back the document before it, redo the unsaved import.
TEST_F(HistoryTest, AnImportIsUnsavedUntilSavedAndUndoBringsBackTheDocument)
{
    const QString csv = fileOfSteps(QStringLiteral("piec.csv"), 5);
    run("10 steps");
    history.importSteps(csv);
    EXPECT_EQ(editor.ScrollBar1.Max(), 4);
    EXPECT_EQ(editor.ScrollBar1.Position(), 4);
    EXPECT_EQ(editor.ScrollBar3.Position(), 304) << "step 4 is shown";
    EXPECT_EQ(editor.text(EditorText::Count), "4");
    EXPECT_EQ(editor.text(EditorText::ProgramName), "piec.csv");
    EXPECT_TRUE(editor.isModified());

    history.load(fileOfSteps(QStringLiteral("piec.seq"), 5));
    ASSERT_FALSE(editor.isModified());
    history.importSteps(csv);
    EXPECT_TRUE(editor.isModified()) << "the same steps, but from no .seq file";
    history.undo();
    EXPECT_EQ(editor.text(EditorText::ProgramName), "piec.seq");
    EXPECT_FALSE(editor.isModified());
    history.redo();
    EXPECT_TRUE(editor.isModified());
    editor.SaveFile(path(QStringLiteral("piec")));
    EXPECT_FALSE(editor.isModified());
    EXPECT_EQ(editor.text(EditorText::ProgramName), "piec.seq");
}

// A file name that does not print whole in a menu caption.
TEST_F(HistoryTest, ALoadIsNamedAfterItsFileInPrintableCharacters)
{
    const QString names[] = { QStringLiteral("taniec.seq"), QStringLiteral("dwa\nwiersze.seq"),
        QStringLiteral("ruch \U0001F916.seq"), QStringLiteral("odwr\u202Eqes.txt.seq") };
    const QString shown[] = { QStringLiteral("wczytanie taniec.seq"), QStringLiteral("wczytanie dwa\uFFFDwiersze.seq"),
        QStringLiteral("wczytanie ruch \U0001F916.seq"), QStringLiteral("wczytanie odwr\uFFFDqes.txt.seq") };
    for (std::size_t k = 0; k < std::size(names); ++k) {
        QFile::copy(fileOfSteps(QStringLiteral("zrodlo.seq"), static_cast<int>(k) + 2), path(names[k]));
        history.load(path(names[k]));
        EXPECT_EQ(undoText(), shown[k]);
    }
}

} // namespace
