// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence view's step list as a user drives it with the keyboard and
// the mouse: moving the focus, selecting, editing in place and the list's
// commands, with the main window following.
#include "editor/EditHistory.h"
#include "model/SequenceFile.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/sequenceview/ClipboardReader.h"
#include "ui/sequenceview/StepListModel.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolBar>

#include <gtest/gtest.h>

#include <vector>

namespace {

class StepListKeysTest : public ProgramFixture {
protected:
    // Rows A = 10 x row, time row + 1 (rows 0..count-1).
    void loadRows(int count)
    {
        StepTable table;
        for (int row = 0; row < count; ++row) {
            table.Steps[static_cast<std::size_t>(row)].Servo[0] = static_cast<std::uint16_t>(10 * row);
            table.Steps[static_cast<std::size_t>(row)].Time = row + 1;
        }
        table.LastStep = count - 1;
        loadTable(editor, table);
    }
    // A key as the user presses it: to whatever has the focus in the view.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &view;
        QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
        QTest::qWait(0);
    }
    int focusedRow() const { return view.stepList->currentIndex().row(); }
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (const QModelIndex& index : view.stepList->selectionModel()->selectedRows())
            rows.push_back(index.row());
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    std::string rowsA() const
    {
        std::string out;
        for (int row = 0; row < editor.document().rowCount(); ++row)
            out += (row ? " " : "") + std::to_string(editor.step(row).Servo[0]);
        return out;
    }
    // The main window shows the step the editor stands on, and the list
    // focuses it.
    void expectMainWindowAt(int row) const
    {
        EXPECT_EQ(focusedRow(), row);
        EXPECT_EQ(editor.CurrentStep(), row);
        EXPECT_EQ(main.ScrollBar1->Position(), row);
        EXPECT_EQ(main.ScrollBar1->Max(), editor.LastStep());
        EXPECT_EQ(main.Label2->caption(), QString::number(row));
        EXPECT_EQ(main.Label16->caption(), QString::number(editor.LastStep()));
        EXPECT_EQ(main.ScrollBar3->Position(), std::min(int { editor.step(row).Servo[0] }, 511));
        EXPECT_EQ(main.Label6->caption(), QString::number(main.ScrollBar3->Position()));
    }

    SequenceView& view = windows.sequenceView;
};

TEST_F(StepListKeysTest, TheKeysMoveTheFocusAndTheMainWindowFollows)
{
    loadRows(40);
    openSequenceView();
    EXPECT_EQ(QApplication::focusWidget(), view.stepList);
    expectMainWindowAt(0); // where the step slider stands

    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        int row; // afterwards, or -1: anywhere between the two before
    } moves[] = {
        { "Ctrl+Home", Qt::Key_Home, Qt::ControlModifier, 0 },
        { "Down", Qt::Key_Down, {}, 1 },
        { "Down", Qt::Key_Down, {}, 2 },
        { "Up", Qt::Key_Up, {}, 1 },
        { "Ctrl+End", Qt::Key_End, Qt::ControlModifier, 39 },
        { "Home", Qt::Key_Home, {}, 0 },
        { "End", Qt::Key_End, {}, 39 },
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        press(move.key, move.modifiers);
        expectMainWindowAt(move.row);
    }
    press(Qt::Key_PageUp);
    const int afterPageUp = focusedRow();
    EXPECT_LT(afterPageUp, 39);
    expectMainWindowAt(afterPageUp);
    press(Qt::Key_PageDown);
    EXPECT_GT(focusedRow(), afterPageUp);
    expectMainWindowAt(focusedRow());

    // Shift extends the selection, Ctrl+A takes every row; neither is an undo step.
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(selectedRows(), (std::vector<int> { 0, 1, 2 }));
    expectMainWindowAt(2);
    press(Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selectedRows().size(), 40u);
    EXPECT_FALSE(core.history.stack().canUndo());

    // Ctrl+click adds a row to the selection.
    press(Qt::Key_Home, Qt::ControlModifier);
    const QModelIndex third = view.steps->index(3, StepListModel::StepColumn);
    QTest::mouseClick(
        view.stepList->viewport(), Qt::LeftButton, Qt::ControlModifier, view.stepList->visualRect(third).center());
    EXPECT_EQ(selectedRows(), (std::vector<int> { 0, 3 }));
    expectMainWindowAt(3);
}

// Each command by its key, one undo step each, named in "Cofnij".
TEST_F(StepListKeysTest, CommandKeysEditTheSequenceAndUndoRedoWorkHere)
{
    loadRows(4); // A: 0 10 20 30
    openSequenceView();
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down); // row 1
    const struct {
        const char* name;
        std::function<void()> keys;
        const char* rows; // A of every row afterwards
        int focus;
        const char* undo;
    } steps[] = {
        { "Insert", [&] { press(Qt::Key_Insert); }, "0 10 10 20 30", 1, "&Cofnij: Wstaw krok" },
        { "Ctrl+D", [&] { press(Qt::Key_D, Qt::ControlModifier); }, "0 10 10 10 20 30", 2, "&Cofnij: Powiel" },
        { "Alt+Down", [&] { press(Qt::Key_Down, Qt::AltModifier); }, "0 10 10 10 20 30", 3, "&Cofnij: W dół" },
        { "Delete", [&] { press(Qt::Key_Delete); }, "0 10 10 20 30", 3, "&Cofnij: Usuń" },
        { "Alt+Up", [&] { press(Qt::Key_Up, Qt::AltModifier); }, "0 10 20 10 30", 2, "&Cofnij: W górę" },
        { "Ctrl+Enter",
            [&] {
                editor.ScrollBar3.setPosition(222); // servo A moved in the main window
                press(Qt::Key_Return, Qt::ControlModifier);
            },
            "0 10 222 10 30", 2, "&Cofnij: Zapisz suwaki w kroku" },
        { "Ctrl+X", [&] { press(Qt::Key_X, Qt::ControlModifier); }, "0 10 10 30", 2, "&Cofnij: Wytnij" },
        { "Ctrl+Home, Ctrl+V",
            [&] {
                press(Qt::Key_Home, Qt::ControlModifier);
                press(Qt::Key_V, Qt::ControlModifier);
            },
            "222 0 10 10 30", 0, "&Cofnij: Wklej" },
        { "Ctrl+End, Ctrl+Shift+V",
            [&] {
                press(Qt::Key_End, Qt::ControlModifier);
                press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            },
            "222 0 10 10 30 222", 5, "&Cofnij: Wklej za" },
        { "Ctrl+Home, Ctrl+Shift+V",
            [&] {
                press(Qt::Key_Home, Qt::ControlModifier);
                press(Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
            },
            "222 222 0 10 10 30 222", 1, "&Cofnij: Wklej za" },
    };
    std::vector<QByteArray> files { SequenceFile::encode(editor.table(), editor.document().rowCount()) };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        step.keys();
        EXPECT_EQ(rowsA(), step.rows);
        expectMainWindowAt(step.focus);
        EXPECT_EQ(main.cofnij1->text(), step.undo);
        EXPECT_TRUE(editor.isModified());
        files.push_back(SequenceFile::encode(editor.table(), editor.document().rowCount()));
    }
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "krok;A;B;C;D;E;F;G;H;czas\r\n2;222;0;0;0;0;0;0;0;3\r\n");

    // Ctrl+Z and Ctrl+Y in the view take each back and do it again, to the byte.
    for (std::size_t k = files.size() - 1; k > 0; --k) {
        press(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(SequenceFile::encode(editor.table(), editor.document().rowCount()), files[k - 1]) << k;
        EXPECT_EQ(view.steps->rowCount(), editor.document().rowCount());
    }
    for (std::size_t k = 1; k < files.size(); ++k) {
        press(Qt::Key_Y, Qt::ControlModifier);
        EXPECT_EQ(SequenceFile::encode(editor.table(), editor.document().rowCount()), files[k]) << k;
    }
    expectMainWindowAt(1);
    // Ctrl+C copies without changing anything.
    press(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "krok;A;B;C;D;E;F;G;H;czas\r\n1;222;0;0;0;0;0;0;0;3\r\n");
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Wklej za");
}

// A paste larger than a full table's text is refused with the reason in the
// status bar, before it is read as steps: nothing changes, no undo step.
TEST_F(StepListKeysTest, APasteLargerThanAFullTableIsRefused)
{
    loadRows(3);
    openSequenceView();
    const QString undo = main.cofnij1->text();
    QGuiApplication::clipboard()->setText(QString(SequenceView::PasteLimit + 1, u'1'));
    for (const Qt::KeyboardModifiers modifiers :
        { Qt::KeyboardModifiers(Qt::ControlModifier), Qt::ControlModifier | Qt::ShiftModifier }) {
        editor.status().clear(StatusSource::Paste);
        press(Qt::Key_V, modifiers);
        EXPECT_EQ(editor.text(EditorText::Status), ClipboardReader::TooLargeText.arg(70));
        EXPECT_EQ(rowsA(), "0 10 20");
        EXPECT_EQ(main.cofnij1->text(), undo);
    }
}

// The same commands in the view's "Edycja", its context menu and its toolbar.
TEST_F(StepListKeysTest, CommandsAreInTheMenuTheContextMenuAndTheToolbar)
{
    loadRows(2);
    openSequenceView();
    ASSERT_NE(view.menuBar, nullptr);
    EXPECT_EQ(view.menuBar->actions().front()->text(), "&Edycja");
    QStringList texts;
    for (QAction* action : view.edycjaMenu->actions())
        if (!action->isSeparator())
            texts << action->text();
    EXPECT_EQ(texts,
        (QStringList { main.cofnij1->text(), main.ponw1->text(), "Wstaw krok", "Zapisz suwaki w kroku", "Powiel",
            "Usuń", "W górę", "W dół", "Kopiuj", "Wytnij", "Wklej", "Wklej za", "Odbij lewo↔prawo",
            "Kopiuj lewą stronę na prawą", "Kopiuj prawą stronę na lewą", "Przesuń stronę o pół cyklu", "Zapisz pozę…",
            "Wstaw pozę", "Nałóż pozę na grupę", "Robot podąża" }));
    const QList<QAction*> commands { view.wstawKrok, view.zapiszSuwaki, view.powiel, view.usun, view.wGore, view.wDol,
        view.kopiuj, view.wytnij, view.wklej, view.wklejZa };
    EXPECT_EQ(view.stepList->actions(), commands);
    EXPECT_EQ(view.stepList->contextMenuPolicy(), Qt::ActionsContextMenu);
    QList<QAction*> onToolBar;
    for (QAction* action : view.toolBar->actions())
        if (!action->isSeparator())
            onToolBar << action;
    EXPECT_EQ(onToolBar,
        (QList<QAction*> { view.wstawKrok, view.powiel, view.usun, view.wGore, view.wDol, view.robotFollows }));
    const std::pair<QAction*, QKeySequence> keys[] = {
        { view.wstawKrok, QKeySequence(Qt::Key_Insert) },
        { view.zapiszSuwaki, QKeySequence(Qt::CTRL | Qt::Key_Return) },
        { view.powiel, QKeySequence(Qt::CTRL | Qt::Key_D) },
        { view.usun, QKeySequence(Qt::Key_Delete) },
        { view.wGore, QKeySequence(Qt::ALT | Qt::Key_Up) },
        { view.wDol, QKeySequence(Qt::ALT | Qt::Key_Down) },
        { view.kopiuj, QKeySequence(Qt::CTRL | Qt::Key_C) },
        { view.wytnij, QKeySequence(Qt::CTRL | Qt::Key_X) },
        { view.wklej, QKeySequence(Qt::CTRL | Qt::Key_V) },
        { view.wklejZa, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V) },
    };
    for (const auto& [action, key] : keys)
        EXPECT_EQ(action->shortcut(), key) << action->text().toStdString();

    // The toolbar's button does what the key does.
    press(Qt::Key_Home, Qt::ControlModifier);
    view.toolBar->widgetForAction(view.powiel)->setFocus();
    QTest::mouseClick(view.toolBar->widgetForAction(view.powiel), Qt::LeftButton);
    EXPECT_EQ(rowsA(), "0 0 10");
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Powiel");
}

// F2, Enter or a double click opens a spin box over the cell in the slider's
// range; Enter commits to the column of every selected row, Escape cancels.
TEST_F(StepListKeysTest, CellsAreEditedInPlace)
{
    StepTable table = tableOf({ { 600, 2 }, { 7, 3 }, { 9, 4 } }); // A 600 comes from a file
    loadTable(editor, table);
    openSequenceView();
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Right); // column A
    press(Qt::Key_Down); // row 1: A 600
    press(Qt::Key_F2);
    auto* box = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->minimum(), 0);
    EXPECT_EQ(box->maximum(), 511);
    EXPECT_EQ(box->value(), 511);
    press(Qt::Key_Return); // nothing typed: the file's value stays
    EXPECT_EQ(editor.step(1).Servo[0], 600);
    EXPECT_FALSE(core.history.stack().canUndo());

    press(Qt::Key_Return); // Enter opens it too
    box = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    QTest::keyClicks(box, "123");
    press(Qt::Key_Escape);
    EXPECT_EQ(editor.step(1).Servo[0], 600);
    EXPECT_EQ(QApplication::focusWidget(), view.stepList);

    // Rows 1..3 selected, the time column: one value for all, one command.
    press(Qt::Key_Down, Qt::ShiftModifier);
    press(Qt::Key_Down, Qt::ShiftModifier);
    view.stepList->setCurrentIndex(view.steps->index(3, StepListModel::TimeColumn));
    view.stepList->selectionModel()->select(
        QItemSelection(view.steps->index(1, 0), view.steps->index(3, StepListModel::ColumnCount - 1)),
        QItemSelectionModel::ClearAndSelect);
    press(Qt::Key_F2);
    box = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->minimum(), 1);
    EXPECT_EQ(box->maximum(), 255);
    box->selectAll();
    QTest::keyClicks(box, "300"); // beyond the range: the spin box keeps 255 at most
    press(Qt::Key_Return);
    QTest::qWait(0);
    for (const int row : { 1, 2, 3 })
        EXPECT_LE(editor.step(row).Time, 255) << row;
    EXPECT_EQ(editor.step(1).Time, editor.step(3).Time);
    EXPECT_EQ(editor.step(2).Time, editor.step(3).Time);
    EXPECT_EQ(editor.step(0).Time, 0);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Zmień wartość");
    EXPECT_EQ(core.history.stack().count(), 1);
    EXPECT_EQ(selectedRows(), (std::vector<int> { 1, 2, 3 }));

    // A double click on a servo cell (its first click chooses the row).
    const QModelIndex cell = view.steps->index(2, StepListModel::FirstServoColumn + 3);
    QTest::mouseClick(view.stepList->viewport(), Qt::LeftButton, {}, view.stepList->visualRect(cell).center());
    QTest::mouseDClick(view.stepList->viewport(), Qt::LeftButton, {}, view.stepList->visualRect(cell).center());
    box = qobject_cast<QSpinBox*>(QApplication::focusWidget());
    ASSERT_NE(box, nullptr);
    box->selectAll();
    QTest::keyClicks(box, "44");
    press(Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(editor.step(2).Servo[3], 44);
    EXPECT_EQ(editor.step(3).Servo[3], 0);
    EXPECT_EQ(main.ScrollBar6->Position(), 44); // servo D of the focused step

    // The model is the road of a typed value: an integer for a cell with a
    // field, as one undo step; anything else changes nothing, and a value
    // past the range is refused in the error box.
    const int steps = core.history.stack().count();
    const QModelIndex a2 = view.steps->index(2, StepListModel::FirstServoColumn);
    ErrorRecorder errors;
    EXPECT_FALSE(view.steps->setData(view.steps->index(2, StepListModel::StepColumn), 5));
    EXPECT_FALSE(view.steps->setData(view.steps->index(2, StepListModel::TicksColumn), 5));
    EXPECT_FALSE(view.steps->setData(a2, QStringLiteral("pięć")));
    EXPECT_FALSE(view.steps->setData(a2, 5, Qt::DisplayRole));
    EXPECT_FALSE(view.steps->setData(a2, 512));
    EXPECT_EQ(errors.messages(), QStringList { "Range check error" });
    EXPECT_EQ(core.history.stack().count(), steps);
    EXPECT_TRUE(view.steps->setData(a2, 45));
    EXPECT_EQ(editor.step(2).Servo[0], 45);
    EXPECT_EQ(core.history.stack().count(), steps + 1);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Zmień wartość");
}

// The nudge keys on the focused cell's field of the selected rows; a held
// key is one undo step; in the step column and in an open spin box they do
// nothing of the kind.
TEST_F(StepListKeysTest, NudgeKeysMoveTheFocusedFieldOfTheSelectedRows)
{
    loadRows(4); // A: 0 10 20 30, time 1 2 3 4
    openSequenceView();
    press(Qt::Key_Home, Qt::ControlModifier);
    press(Qt::Key_Down);
    press(Qt::Key_Right); // row 1, column A
    press(Qt::Key_Down, Qt::ShiftModifier); // rows 1 and 2, the focus on 2
    const struct {
        const char* name;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char* rowsA;
    } keys[] = {
        { "]", Qt::Key_BracketRight, {}, "0 11 21 30" },
        { "Shift+] as }", Qt::Key_BraceRight, Qt::ShiftModifier, "0 21 31 30" },
        { "Shift+] as ] with Shift", Qt::Key_BracketRight, Qt::ShiftModifier, "0 31 41 30" },
        { "[", Qt::Key_BracketLeft, {}, "0 30 40 30" },
        { "Shift+[ as {", Qt::Key_BraceLeft, Qt::ShiftModifier, "0 20 30 30" },
    };
    for (const auto& key : keys) {
        SCOPED_TRACE(key.name);
        press(key.key, key.modifiers);
        EXPECT_EQ(rowsA(), key.rowsA);
        EXPECT_EQ(selectedRows(), (std::vector<int> { 1, 2 }));
        expectMainWindowAt(2);
    }
    EXPECT_EQ(core.history.stack().count(), 1);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Zmień wartość");
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rowsA(), "0 10 20 30");

    // The time column: 1..255, one step of its own.
    view.stepList->setCurrentIndex(view.steps->index(1, StepListModel::TimeColumn));
    for (int i = 0; i < 3; ++i)
        press(Qt::Key_BracketLeft);
    EXPECT_EQ(editor.step(1).Time, 1);
    EXPECT_EQ(core.history.stack().count(), 1) << "the undone step is replaced";

    // Where no field is, and while a spin box has the keys, nothing changes.
    view.stepList->setCurrentIndex(view.steps->index(2, StepListModel::StepColumn));
    press(Qt::Key_BracketRight);
    view.stepList->setCurrentIndex(view.steps->index(2, StepListModel::FirstServoColumn));
    press(Qt::Key_F2);
    press(Qt::Key_BracketRight);
    press(Qt::Key_Escape);
    EXPECT_EQ(rowsA(), "0 10 20 30");
    EXPECT_EQ(editor.step(1).Time, 1);
    EXPECT_EQ(core.history.stack().count(), 1);
}

// The list hears of rows as rows: inserted, removed and moved where they
// are, never the whole model again, so a row keeps its place in the view.
TEST_F(StepListKeysTest, TheListIsToldOfRowsWhereTheyChange)
{
    loadRows(4); // A: 0 10 20 30
    openSequenceView();
    QSignalSpy inserted(view.steps, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(view.steps, &QAbstractItemModel::rowsRemoved);
    QSignalSpy moved(view.steps, &QAbstractItemModel::rowsMoved);
    QSignalSpy reset(view.steps, &QAbstractItemModel::modelReset);
    const QPersistentModelIndex thirty(view.steps->index(3, StepListModel::FirstServoColumn));

    core.history.insertStep(0);
    core.history.removeSteps({ 1 });
    core.history.moveSteps({ 3 }, -1, 3);
    editor.goToStep(3);
    core.history.dodaj(); // at the last step: a row appears at the end
    QTest::qWait(0);

    ASSERT_EQ(inserted.size(), 2);
    EXPECT_EQ(inserted.at(0).at(1).toInt(), 0);
    EXPECT_EQ(inserted.at(0).at(2).toInt(), 0);
    EXPECT_EQ(inserted.at(1).at(1).toInt(), 4);
    ASSERT_EQ(removed.size(), 1);
    EXPECT_EQ(removed.at(0).at(1).toInt(), 1);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(reset.isEmpty());
    EXPECT_EQ(thirty.row(), 2);
    EXPECT_EQ(thirty.data().toInt(), 30);
    EXPECT_EQ(view.steps->rowCount(), editor.document().rowCount());
}

// More than 1024 steps: the error box, and nothing changes.
TEST_F(StepListKeysTest, AFullTableRefusesInAnErrorBox)
{
    StepTable table;
    table.LastStep = LastStepIndex;
    loadTable(editor, table);
    openSequenceView();
    const QByteArray before = SequenceFile::encode(editor.table(), StepCapacity);
    ErrorRecorder errors;
    press(Qt::Key_Insert);
    press(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(
        errors.messages(), (QStringList { "Tablica kroków pełna (1024 kroki)", "Tablica kroków pełna (1024 kroki)" }));
    EXPECT_EQ(SequenceFile::encode(editor.table(), StepCapacity), before);
    EXPECT_EQ(view.steps->rowCount(), StepCapacity);
    EXPECT_FALSE(core.history.stack().canUndo());
}

// F1, F3 and F10 of the main window work while the view has the keys.
TEST_F(StepListKeysTest, TheMainWindowsKeysWorkInTheView)
{
    openSequenceView();
    for (QAction* action : { main.Koniec1, main.Przebiegsekwencji1, main.Oprogramie1, main.cofnij1, main.ponw1 })
        EXPECT_TRUE(view.actions().contains(action)) << action->text().toStdString();
    press(Qt::Key_F1);
    EXPECT_TRUE(QTest::qWaitFor([this] { return windows.Form5.isVisible(); }));
    windows.Form5.close();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.stepList->clearFocus();
    press(Qt::Key_F3);
    EXPECT_EQ(QApplication::focusWidget(), view.stepList);
    press(Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main.isVisible(); }));
}

} // namespace
