// SPDX-License-Identifier: GPL-3.0-or-later
// The step list's commands through the history: what each makes of the
// sequence, the cursors, the step slider and the labels; undo and redo of
// each to the byte; paste refusals; the table's limit.
#include "editor/EditCommand.h"
#include "editor/EditHistory.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "support/EditorScript.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Everything a command may change, as a user or a saved file sees it.
struct ListState {
    QByteArray table; // all 1024 records, beyond LastStep too
    QByteArray saved; // what "Zapisz" writes
    int currentStep, lastStep;
    std::vector<int> sliders; // min, max, position of each slider
    QString stepText, countText;
    bool modified;
    bool operator==(const ListState&) const = default;
};

void PrintTo(const ListState& state, std::ostream* out)
{
    *out << "current " << state.currentStep << ", last " << state.lastStep << ", saved " << state.saved.size()
         << " bytes, texts '" << state.stepText.toStdString() << "' '" << state.countText.toStdString() << "'";
}

class StepListTest : public ::testing::Test {
protected:
    StepListTest() { editor.FormCreate(); }

    void run(const std::string& script) { runEditorScript(editor, script); }
    ListState state() const
    {
        const StepTable& table = editor.table();
        ListState state { QByteArray(reinterpret_cast<const char*>(table.Steps.data()), sizeof table.Steps),
            SequenceFile::encode(table, editor.document().rowCount()), editor.CurrentStep(), editor.LastStep(), {},
            editor.text(EditorText::Step), editor.text(EditorText::Count), editor.isModified() };
        for (int which = 0; which < EditorSliderCount; ++which) {
            const SliderValue& slider = editor.slider(static_cast<EditorSlider>(which));
            state.sliders.insert(state.sliders.end(), { slider.Min(), slider.Max(), slider.Position() });
        }
        return state;
    }
    // The rows as "A/time" words.
    std::string rows() const
    {
        std::string out;
        for (int row = 0; row < editor.document().rowCount(); ++row) {
            const TStep& step = editor.step(row);
            out += (row ? " " : "") + std::to_string(step.Servo[0]) + "/" + std::to_string(step.Time);
        }
        return out;
    }
    // The sliders show the step the editor stands on.
    void expectSlidersShow(int row)
    {
        const TStep& step = editor.step(row);
        EXPECT_EQ(editor.ScrollBar2.Position(), std::clamp(step.Time, 1, 255));
        for (int k = 0; k < ServoCount; ++k)
            EXPECT_EQ(editor.servoSliders()[static_cast<std::size_t>(k)]->Position(),
                std::clamp(int { step.Servo[k] }, 0, 511))
                << "servo " << k;
    }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };
};

// "3 steps" gives rows 0/1 10/2 20/3 20/3: three recorded, the last a copy.
struct ListCase {
    const char* name;
    const char* start; // a script on the editor
    std::vector<int> selection;
    int focus;
    std::function<StepSelection(EditHistory&, const std::vector<int>&, int)> command;
    const char* undoText;
    const char* rows; // afterwards, "A/time" per row
    int currentStep; // the focus afterwards: the step slider stands there
    std::vector<int> selected;
};

void PrintTo(const ListCase& c, std::ostream* out)
{
    *out << c.name;
}

StepSelection insert(EditHistory& h, const std::vector<int>&, int focus)
{
    return h.insertStep(focus);
}
StepSelection store(EditHistory& h, const std::vector<int>&, int focus)
{
    return h.storeSliders(focus);
}
StepSelection duplicate(EditHistory& h, const std::vector<int>& rows, int)
{
    return h.duplicateSteps(rows);
}
StepSelection remove(EditHistory& h, const std::vector<int>& rows, int)
{
    return h.removeSteps(rows);
}
StepSelection up(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.moveSteps(rows, -1, focus);
}
StepSelection down(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.moveSteps(rows, 1, focus);
}
StepSelection cut(EditHistory& h, const std::vector<int>& rows, int)
{
    return h.cutSteps(rows);
}
StepSelection pasteTwo(EditHistory& h, const std::vector<int>&, int focus)
{
    return h.pasteSteps(focus, "krok;A;B;C;D;E;F;G;H;czas\r\n7;300;0;0;0;0;0;0;0;9\r\n3;400;0;0;0;0;0;0;0;8\r\n");
}
StepSelection pasteTwoAfter(EditHistory& h, const std::vector<int>&, int focus)
{
    return h.pasteStepsAfter(focus, "7;300;0;0;0;0;0;0;0;9\r\n3;400;0;0;0;0;0;0;0;8\r\n");
}
StepSelection setTime(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.setStepValues(rows, TimeField, 200, focus);
}
StepSelection setA(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.setStepValues(rows, 0, 511, focus);
}

StepSelection nudgeA(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.nudgeStepValues(rows, 0, 1, focus);
}
StepSelection nudgeTimeDownTen(EditHistory& h, const std::vector<int>& rows, int focus)
{
    return h.nudgeStepValues(rows, TimeField, -10, focus);
}

const ListCase listCases[] = {
    // The sliders' pose (A 77, time 9) goes in before row 1; later rows move down.
    { "insert_inside", "3 steps K1 A77 T9", { 1 }, 1, insert, "Wstaw krok", "0/1 77/9 10/2 20/3 20/3", 1, { 1 } },
    { "insert_before_step_0", "3 steps A77 T9", { 0 }, 0, insert, "Wstaw krok", "77/9 0/1 10/2 20/3 20/3", 0, { 0 } },
    { "insert_after_the_last", "3 steps A77 T9", {}, 4, insert, "Wstaw krok", "0/1 10/2 20/3 20/3 77/9", 4, { 4 } },
    // Only the focused row takes the sliders; its neighbours stay.
    { "store_sliders", "3 steps K1 A88 T7", { 1 }, 1, store, "Zapisz suwaki w kroku", "0/1 88/7 20/3 20/3", 1, { 1 } },
    { "duplicate_one", "3 steps K1", { 1 }, 1, duplicate, "Powiel", "0/1 10/2 10/2 20/3 20/3", 2, { 2 } },
    { "duplicate_apart", "3 steps K1", { 0, 2 }, 2, duplicate, "Powiel", "0/1 10/2 20/3 0/1 20/3 20/3", 3, { 3, 4 } },
    { "remove_one", "3 steps K1", { 1 }, 1, remove, "Usuń", "0/1 20/3 20/3", 1, { 1 } },
    // Step 0 can go: step 1 becomes the start.
    { "remove_step_0", "3 steps", { 0 }, 0, remove, "Usuń", "10/2 20/3 20/3", 0, { 0 } },
    { "remove_the_last_two", "3 steps K3", { 2, 3 }, 3, remove, "Usuń", "0/1 10/2", 1, { 1 } },
    { "remove_apart", "4 steps", { 0, 2, 4 }, 2, remove, "Usuń", "10/2 30/4", 0, { 0 } },
    { "up_one", "3 steps K2", { 2 }, 2, up, "W górę", "0/1 20/3 10/2 20/3", 1, { 1 } },
    { "up_two_runs", "4 steps K2", { 1, 2, 4 }, 2, up, "W górę", "10/2 20/3 0/1 30/4 30/4", 1, { 0, 1, 3 } },
    { "down_one", "3 steps K1", { 1 }, 1, down, "W dół", "0/1 20/3 10/2 20/3", 2, { 2 } },
    { "down_two_runs", "4 steps K0", { 0, 2, 3 }, 0, down, "W dół", "10/2 0/1 30/4 20/3 30/4", 1, { 1, 3, 4 } },
    { "cut_two", "3 steps K1", { 1, 2 }, 1, cut, "Wytnij", "0/1 20/3", 1, { 1 } },
    // Pasted before the focused row; the steps' own numbers do not count.
    { "paste_inside", "3 steps K1", { 1 }, 1, pasteTwo, "Wklej", "0/1 300/9 400/8 10/2 20/3 20/3", 1, { 1, 2 } },
    { "paste_at_the_end", "3 steps", {}, 4, pasteTwo, "Wklej", "0/1 10/2 20/3 20/3 300/9 400/8", 4, { 4, 5 } },
    // "Wklej za": after the focused row, the last one included.
    { "paste_after_inside", "3 steps K1", { 1 }, 1, pasteTwoAfter, "Wklej za", "0/1 10/2 300/9 400/8 20/3 20/3", 2,
        { 2, 3 } },
    { "paste_after_the_last", "3 steps K3", { 3 }, 3, pasteTwoAfter, "Wklej za", "0/1 10/2 20/3 20/3 300/9 400/8", 4,
        { 4, 5 } },
    // One value into the same field of every selected row.
    { "set_time_of_three", "3 steps K1", { 0, 1, 3 }, 1, setTime, "Zmień wartość", "0/200 10/200 20/3 20/200", 1,
        { 0, 1, 3 } },
    { "set_a_of_one", "3 steps K2", { 2 }, 2, setA, "Zmień wartość", "0/1 10/2 511/3 20/3", 2, { 2 } },
    // A nudge key moves the field of every selected row, each within its range.
    { "nudge_a_of_two", "3 steps K1", { 1, 2 }, 1, nudgeA, "Zmień wartość", "0/1 11/2 21/3 20/3", 1, { 1, 2 } },
    { "nudge_time_down_to_one", "3 steps K2", { 0, 2 }, 2, nudgeTimeDownTen, "Zmień wartość", "0/1 10/2 20/1 20/3", 2,
        { 0, 2 } },
};

class ListCommands : public StepListTest, public ::testing::WithParamInterface<ListCase> { };

TEST_P(ListCommands, ChangeTheRowsAndLeaveTheEditorOnTheFocus)
{
    const ListCase& c = GetParam();
    run(c.start);
    const ListState before = state();
    const StepSelection selection = c.command(history, c.selection, c.focus);

    EXPECT_EQ(rows(), c.rows);
    const int last = editor.document().rowCount() - 1;
    EXPECT_EQ(editor.LastStep(), last);
    EXPECT_EQ(editor.CurrentStep(), c.currentStep);
    EXPECT_EQ(selection.focus, c.currentStep);
    EXPECT_EQ(selection.rows, c.selected);
    EXPECT_EQ(editor.ScrollBar1.Min(), 0);
    EXPECT_EQ(editor.ScrollBar1.Max(), last);
    EXPECT_EQ(editor.ScrollBar1.Position(), c.currentStep);
    EXPECT_EQ(editor.text(EditorText::Step), QString::number(c.currentStep));
    EXPECT_EQ(editor.text(EditorText::Count), QString::number(last));
    EXPECT_TRUE(editor.isModified());
    expectSlidersShow(c.currentStep);
    EXPECT_EQ(history.stack().undoText(), c.undoText);

    // Undone and done again: the sequence to the byte, and the editor.
    const ListState after = state();
    history.undo();
    EXPECT_EQ(state(), before);
    history.redo();
    EXPECT_EQ(state(), after);
    history.undo();
    EXPECT_EQ(state(), before) << "a second undo";
    EXPECT_EQ(history.stack().count(), 1);
}

INSTANTIATE_TEST_SUITE_P(StepList, ListCommands, ::testing::ValuesIn(listCases),
    [](const auto& info) { return std::string(info.param.name); });

// Saved after the command, after its undo and after its redo: the files are
// those of the sequence before and after, byte for byte, and "dodaj" goes on
// from the focus as from a step reached with the step slider.
TEST_F(StepListTest, SavedFilesFollowUndoAndRedoByteForByte)
{
    QTemporaryDir dir;
    const auto saved = [&](const char* name) {
        const QString file = dir.filePath(QString::fromLatin1(name));
        editor.SaveFile(file);
        QFile read(file);
        EXPECT_TRUE(read.open(QIODevice::ReadOnly));
        return read.readAll();
    };
    run("4 steps");
    const QByteArray before = saved("przed.seq");
    history.insertStep(2);
    history.moveSteps({ 2 }, 1, 2);
    history.duplicateSteps({ 0, 1 });
    const QByteArray after = saved("po.seq");
    for (int i = 0; i < 3; ++i)
        history.undo();
    EXPECT_EQ(saved("cofniete.seq"), before);
    for (int i = 0; i < 3; ++i)
        history.redo();
    EXPECT_EQ(saved("ponowione.seq"), after);

    history.removeSteps({ 3 });
    run("A123 dodaj");
    EXPECT_EQ(editor.step(3).Servo[0], 123);
    EXPECT_EQ(editor.CurrentStep(), 4);
}

struct Nudge {
    std::vector<int> rows;
    int field;
    int by;
};

struct NudgeRun {
    const char* name;
    std::vector<Nudge> nudges; // on "3 steps K1", the focus on the first row given
    int undoSteps;
    const char* rows; // afterwards
};

// Whatever keeps rows of its own (the list, the curves, the rehearsal's run)
// follows the document's one notification alone: a copy of the rows that
// hears of nothing else stays the sequence through every command, undo and
// redo, and the unsaved state it is told of is the document's.
TEST_F(StepListTest, TheOneNotificationKeepsACopyOfTheRowsExact)
{
    struct RowsCopy {
        const SequenceDocument& document;
        std::vector<TStep> rows;
        void stepsChanged(int first, int last)
        {
            for (int row = first; row <= last && row < static_cast<int>(rows.size()); ++row)
                rows[static_cast<std::size_t>(row)] = document.step(row);
        }
        void stepsInserted(int first, int count)
        {
            for (int k = 0; k < count; ++k)
                rows.insert(rows.begin() + first + k, document.step(first + k));
        }
        void stepsRemoved(int first, int count) { rows.erase(rows.begin() + first, rows.begin() + first + count); }
        void stepMoved(int from, int to)
        {
            const TStep moved = rows[static_cast<std::size_t>(from)];
            rows.erase(rows.begin() + from);
            rows.insert(rows.begin() + to, moved);
        }
    } copy { document, { document.step(0) } };
    bool modifiedTold = document.isModified();
    QObject::connect(&document, &SequenceDocument::changed, [&](const SequenceChange& change) {
        change.passRowsTo(copy);
        if (change.kind == SequenceChange::Kind::Document)
            modifiedTold = document.isModified();
    });
    const auto fileOf = [](const std::vector<TStep>& rows) {
        StepTable table;
        std::copy(rows.begin(), rows.end(), table.Steps.begin());
        return SequenceFile::encode(table, static_cast<int>(rows.size()));
    };
    const ServoPositions pose { 1, 2, 3, 4, 5, 6, 7, 8 };
    const std::pair<const char*, std::function<void()>> commands[] = {
        { "dodaj", [&] { run("A50 T4 dodaj A60 dodaj A70 dodaj"); } },
        { "zapętl", [&] { history.zapetl(); } },
        { "reset", [&] { history.reset(); } },
        { "a raise by the step slider", [&] { editor.goToStep(1); } },
        { "Wstaw krok", [&] { history.insertStep(1); } },
        { "Powiel",
            [&] {
                history.duplicateSteps({ 0, 2 });
            } },
        { "W dół",
            [&] {
                history.moveSteps({ 0, 1 }, 1, 0);
            } },
        { "W górę", [&] { history.moveSteps({ 3 }, -1, 3); } },
        { "Usuń",
            [&] {
                history.removeSteps({ 1, 3 });
            } },
        { "Wklej", [&] { history.pasteSteps(1, "0;300;0;0;0;0;0;0;0;9\r\n0;301;0;0;0;0;0;0;0;9\r\n"); } },
        { "a value",
            [&] {
                history.setStepValues({ 0, 2 }, 5, 99, 0);
            } },
        { "nudges", [&] { history.nudgeStepValues({ 1 }, TimeField, 3, 1); } },
        { "a drag", [&] { history.dragStepValues({ 2 }, 0, { 17 }, 2, 1); } },
        { "a split", [&] { history.splitMove(1, pose, 2, 3); } },
        { "undo",
            [&] {
                for (int k = 0; k < 5; ++k)
                    history.undo();
            } },
        { "redo", [&] { history.redo(); } },
        { "Nowy", [&] { history.nowy(); } },
        { "undo of Nowy", [&] { history.undo(); } },
    };
    for (const auto& [name, command] : commands) {
        SCOPED_TRACE(name);
        command();
        EXPECT_EQ(fileOf(copy.rows), SequenceFile::encode(editor.table(), document.rowCount()));
        EXPECT_EQ(modifiedTold, document.isModified());
    }
}

// The document's value commands keep the range their caller gives, whatever
// the sliders allow: a typed value outside it is refused, a nudge stops at
// its end, and one beyond it already only comes back into it.
TEST_F(StepListTest, TheDocumentKeepsTheRangeItsCallerGives)
{
    run("3 steps"); // A: 0 10 20 20
    const SequenceDocument::ValueRange range { 5, 15 };
    EXPECT_THROW(document.setStepValues({ 1 }, 0, 16, range, 1), RunError);
    EXPECT_THROW(document.setStepValues({ 1 }, 0, 4, range, 1), RunError);
    EXPECT_EQ(rows(), "0/1 10/2 20/3 20/3");
    document.setStepValues({ 1 }, 0, 15, range, 1);
    EXPECT_EQ(rows(), "0/1 15/2 20/3 20/3");
    document.nudgeStepValues({ 0, 1, 2 }, 0, 3, range, 1);
    EXPECT_EQ(rows(), "5/1 15/2 20/3 20/3"); // up into the range, at its end, beyond it: stays
    document.nudgeStepValues({ 0, 1, 2 }, 0, -3, range, 1);
    EXPECT_EQ(rows(), "5/1 12/2 15/3 20/3"); // from beyond it, into it
}

// Nudges one after another on the same cells are one undo step; another
// field, other rows or a save between them start another.
TEST_F(StepListTest, NudgesOnTheSameCellsMergeIntoOneUndoStep)
{
    const NudgeRun runs[] = {
        { "repeated", { { { 1 }, 0, 1 }, { { 1 }, 0, 1 }, { { 1 }, 0, 10 }, { { 1 }, 0, -1 } }, 1,
            "0/1 21/2 20/3 20/3" },
        { "another_field", { { { 1 }, 0, 1 }, { { 1 }, TimeField, 1 }, { { 1 }, TimeField, 1 } }, 2,
            "0/1 11/4 20/3 20/3" },
        { "other_rows", { { { 1 }, 0, 1 }, { { 1, 2 }, 0, 1 }, { { 2, 1 }, 0, 1 } }, 2, "0/1 13/2 22/3 20/3" },
        { "back_where_it_began", { { { 1 }, 0, 10 }, { { 1 }, 0, -10 } }, 0, "0/1 10/2 20/3 20/3" },
        // At the top of its range a value stays, and no step is kept for it.
        { "clamped", { { { 2 }, 0, 500 }, { { 2 }, 0, 10 } }, 1, "0/1 10/2 511/3 20/3" },
    };
    for (const NudgeRun& r : runs) {
        SCOPED_TRACE(r.name);
        editor.nowy1Click();
        run("3 steps K1");
        const int stepsBefore = history.stack().count();
        const ListState before = state();
        for (const Nudge& nudge : r.nudges)
            history.nudgeStepValues(nudge.rows, nudge.field, nudge.by, nudge.rows.front());
        EXPECT_EQ(rows(), r.rows);
        EXPECT_EQ(history.stack().count() - stepsBefore, r.undoSteps);
        const ListState after = state();
        for (int k = 0; k < r.undoSteps; ++k)
            history.undo();
        EXPECT_EQ(state(), before);
        for (int k = 0; k < r.undoSteps; ++k)
            history.redo();
        EXPECT_EQ(state(), after);
    }
}

// However often a held key repeats, the step keeps each record once; a save
// between nudges ends the step, so undo comes back to what was saved.
TEST_F(StepListTest, AMergedNudgeKeepsEachRecordOnceAndStopsAtASave)
{
    QTemporaryDir dir;
    run("5 steps K1");
    for (int i = 0; i < 1000; ++i)
        history.nudgeStepValues({ 1, 3 }, 2, i % 3 == 2 ? -1 : 1, 1);
    ASSERT_EQ(history.stack().count(), 1);
    const auto* command = dynamic_cast<const EditCommand*>(history.stack().command(0));
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->changedRecords(), 2);
    EXPECT_LE(command->heapBytes(), 256u);

    editor.SaveFile(dir.filePath(QStringLiteral("taniec.seq")));
    const QByteArray saved = SequenceFile::encode(editor.table(), editor.document().rowCount());
    history.nudgeStepValues({ 1, 3 }, 2, 1, 1);
    EXPECT_EQ(history.stack().count(), 2);
    history.undo();
    EXPECT_EQ(SequenceFile::encode(editor.table(), editor.document().rowCount()), saved);
    EXPECT_FALSE(editor.isModified());

    // Adjacent rows held on until one after another stops at 511: the rows
    // still moving are written fewer each time, and the step keeps each
    // record once all the same.
    const int steps = history.stack().index();
    for (int i = 0; i < 600; ++i)
        history.nudgeStepValues({ 1, 2, 3 }, 0, 1, 1);
    ASSERT_EQ(history.stack().index(), steps + 1);
    const auto* held = dynamic_cast<const EditCommand*>(history.stack().command(steps));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(rows().substr(0, 20), "0/1 511/2 511/3 511/");
    EXPECT_EQ(held->changedRecords(), 3);
    EXPECT_LE(held->heapBytes(), 256u);
    history.undo();
    EXPECT_EQ(SequenceFile::encode(editor.table(), editor.document().rowCount()), saved);
}

// Refused whole: the rows, the editor and the history stay.
TEST_F(StepListTest, RefusedCommandsChangeNothing)
{
    run("3 steps");
    history.dodaj();
    const ListState before = state();
    const struct {
        const char* name;
        std::function<void()> command;
        QString message;
    } refusals[] = {
        { "removing every step",
            [&] {
                history.removeSteps({ 0, 1, 2, 3, 4 });
            },
            SequenceEditor::LastStepStaysMessage },
        { "a row past the end", [&] { history.storeSliders(5); }, QStringLiteral("Range check error") },
        { "a value past the slider", [&] { history.setStepValues({ 1 }, 0, 512, 1); },
            QStringLiteral("Range check error") },
        { "a time of 0", [&] { history.setStepValues({ 1 }, TimeField, 0, 1); }, QStringLiteral("Range check error") },
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.name);
        try {
            refusal.command();
            ADD_FAILURE() << "not refused";
        } catch (const RunError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), refusal.message);
        }
        EXPECT_EQ(state(), before);
        EXPECT_EQ(history.stack().count(), 1);
    }
    // A move at the edge moves nothing and is no step.
    history.moveSteps({ 0, 1 }, -1, 0);
    history.moveSteps({ 4 }, 1, 4);
    EXPECT_EQ(state(), before);
    EXPECT_EQ(history.stack().count(), 1);
}

// Text that is no steps table is refused whole, naming the line and the
// field; the step numbers are not checked, everything else as an import.
TEST_F(StepListTest, PasteRefusesWhatIsNoStepsTable)
{
    run("3 steps K1");
    const ListState before = state();
    const struct {
        const char* text;
        const char* message;
    } refusals[] = {
        { "", "Wiersz 1, pole „krok”: plik jest pusty, nie ma w nim kroków" },
        { "krok;A;B;C;D;E;F;G;H;czas\r\n", "Wiersz 2, pole „krok”: brak kroków, plik ma tylko nagłówek" },
        { "Serwo A ma 100", "Wiersz 1, pole „A”: brak pola (pól w wierszu: 1 zamiast 10)" },
        { "0;1;2;3;4;5;6;7;8;9\n1;1;2;3;4;5;6;7;8\n",
            "Wiersz 2, pole „czas”: brak pola (pól w wierszu: 9 zamiast 10)" },
        { "0;1;2;3;4;5x;6;7;8;9\n", "Wiersz 1, pole „E”: „5x” nie jest liczbą" },
        { "0;1;2;3;4;5;6;7;70000;9\n", "Wiersz 1, pole „H”: „70000” poza zakresem 0…65535" },
        { "0;1;2;3;4;5;6;7;8;1.5\n", "Wiersz 1, pole „czas”: „1.5” nie jest liczbą całkowitą" },
        { "krok;A;B;C;D;E;F;G;H;takt\n0;1;2;3;4;5;6;7;8;9\n", "Wiersz 1, pole „czas”: nagłówek „takt” zamiast „czas”" },
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.text);
        try {
            history.pasteSteps(1, refusal.text);
            ADD_FAILURE() << "not refused";
        } catch (const RunError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), QString::fromUtf8(refusal.message));
        }
        EXPECT_EQ(state(), before);
        EXPECT_FALSE(history.stack().canUndo());
    }
}

// What a spreadsheet puts on the clipboard: tabs, no header, any numbers.
TEST_F(StepListTest, PasteReadsWhatTheImportReads)
{
    run("1 steps");
    history.pasteSteps(1, "9\t100\t0\t0\t0\t0\t0\t0\t5\t3\n9\t200\t0\t0\t0\t0\t0\t0\t6\t4\n");
    history.pasteSteps(0, "krok,a,b,c,d,e,f,g,h,czas\n1,\"50\",0,0,0,0,0,0,0,2\n");
    EXPECT_EQ(rows(), "50/2 0/1 100/3 200/4 0/1");
    EXPECT_EQ(editor.step(2).Servo[7], 5);
}

// Copy gives the steps as the export writes them, numbered as in the sequence.
TEST_F(StepListTest, CopyGivesTheExportFormatWithTheSequenceNumbers)
{
    run("3 steps");
    EXPECT_EQ(editor.document().copySteps({ 2, 0 }),
        "krok;A;B;C;D;E;F;G;H;czas\r\n0;0;0;0;0;0;0;0;0;1\r\n2;20;0;0;0;0;0;0;0;3\r\n");
    // Pasted back, the copies read as they were.
    history.pasteSteps(0, editor.document().copySteps({ 1, 2 }));
    EXPECT_EQ(rows(), "10/2 20/3 0/1 10/2 20/3 20/3");
}

// More than 1024 steps are refused whole with the table's message.
TEST_F(StepListTest, TheTableNeverGoesPast1024Steps)
{
    run("1020 steps"); // 1021 rows
    ASSERT_EQ(editor.document().rowCount(), 1021);
    history.duplicateSteps({ 0, 1 });
    history.insertStep(0);
    ASSERT_EQ(editor.document().rowCount(), StepCapacity);
    const ListState full = state();
    const int steps = history.stack().count();
    const std::function<void()> refused[] = {
        [&] { history.insertStep(5); },
        [&] { history.duplicateSteps({ 3 }); },
        [&] { history.pasteSteps(0, editor.document().copySteps({ 7 })); },
    };
    for (const auto& command : refused) {
        try {
            command();
            ADD_FAILURE() << "not refused";
        } catch (const RunError& error) {
            EXPECT_EQ(QString::fromStdString(error.what()), QStringLiteral("Tablica kroków pełna (1024 kroki)"));
        }
        EXPECT_EQ(state(), full);
        EXPECT_EQ(history.stack().count(), steps);
    }
}

// A cell edit keeps the record it changed, whatever the size of the table.
TEST_F(StepListTest, AnEditKeepsTheChangeNotTheTable)
{
    run("1000 steps");
    for (int i = 0; i < 100; ++i)
        history.setStepValues({ (i * 37) % 1001 }, i % ServoCount, 300 + i, 0);
    history.insertStep(0);
    for (int k = 0; k < history.stack().count(); ++k) {
        const auto* command = dynamic_cast<const EditCommand*>(history.stack().command(k));
        ASSERT_NE(command, nullptr);
        EXPECT_LE(command->heapBytes(), 256u) << "step " << k;
    }
}

// Choosing a row moves the editor as the step slider would and is no undo step.
TEST_F(StepListTest, ChoosingARowIsNoUndoStep)
{
    run("3 steps");
    history.dodaj();
    editor.goToStep(1);
    EXPECT_EQ(editor.CurrentStep(), 1);
    expectSlidersShow(1);
    EXPECT_EQ(history.stack().count(), 1);
    history.undo();
    EXPECT_EQ(editor.CurrentStep(), 3);
}

} // namespace
