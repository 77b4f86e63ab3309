// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SequenceFile.h"
#include "support/BoxAnswer.h"
#include "support/ProgramFixture.h"
#include "ui/mainwindow/Slider.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Drives undo and redo the way a user does, by keys, button clicks and menu actions, and reads the
// outcome from the action texts, their enabled states and the window's labels. Googletest builds a
// new fixture for each test, so each history starts empty. The steps inside a test build on one
// another: every undo or redo depends on the commands recorded before it, so their order matters.
class EditMenuTest : public ProgramFixture {
protected:
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        // Qt matches a window's shortcuts only while that window is active, so the key click must
        // wait for activation.
        main.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&main)); // also once a box has come and gone
        QTest::keyClick(&main, key, modifiers);
    }
};

TEST_F(EditMenuTest, EdycjaStandsBetweenZbiorAndWidokAndStartsWithNothingToUndo)
{
    QStringList titles;
    for (QAction* menu : main.MainMenu1->actions())
        titles.append(menu->text());
    EXPECT_EQ(titles, (QStringList { "&Zbiór", "&Edycja", "&Widok", "&Robot", "&Pomoc" }));
    EXPECT_EQ(main.edycja1->actions(), (QList<QAction*> { main.cofnij1, main.ponw1 }));
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij");
    EXPECT_EQ(main.ponw1->text(), "&Ponów");
    EXPECT_FALSE(main.cofnij1->isEnabled());
    EXPECT_FALSE(main.ponw1->isEnabled());
    EXPECT_EQ(main.cofnij1->shortcut(), QKeySequence(QStringLiteral("Ctrl+Z")));
    // The lists are compared in order, so Ctrl+Shift+Z has to stay the first of the two.
    EXPECT_EQ(main.ponw1->shortcuts(),
        (QList<QKeySequence> { QKeySequence(QStringLiteral("Ctrl+Shift+Z")), QKeySequence(QStringLiteral("Ctrl+Y")) }));
}

// "dodaj" clicked, then taken back with Ctrl+Z and done again with Ctrl+Y
// and Ctrl+Shift+Z; the window shows each state and the menu names the command.
TEST_F(EditMenuTest, CtrlZAndCtrlYTakeBackAndRedoTheButtonsCommands)
{
    editor.ScrollBar3.setPosition(100);
    click(main.Button2);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: dodaj");
    EXPECT_TRUE(main.cofnij1->isEnabled());
    EXPECT_EQ(main.Label16->caption(), "1");

    // Moves the slider away from 100 after the command; the 100 expected below can then only come
    // from the undo, not from a slider left where it was.
    editor.ScrollBar3.setPosition(250);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main.Label16->caption(), "0");
    EXPECT_EQ(main.Label2->caption(), "0");
    EXPECT_EQ(main.ScrollBar1->Max(), 0);
    EXPECT_EQ(main.Label6->caption(), "100"); // the sliders as "dodaj" found them
    EXPECT_EQ(frameByte(2), 100);
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij");
    EXPECT_FALSE(main.cofnij1->isEnabled());
    EXPECT_EQ(main.ponw1->text(), "&Ponów: dodaj");
    EXPECT_TRUE(main.ponw1->isEnabled());

    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(main.Label16->caption(), "1");
    EXPECT_EQ(main.ScrollBar1->Position(), 1);
    EXPECT_FALSE(main.ponw1->isEnabled());

    // Recorded as "reset", which shows only further down, once the "Nowy" on top of it has been
    // undone.
    click(main.button3);
    {
        // Must exist before the trigger, because the question comes up while the trigger is still
        // running.
        BoxAnswer letGo(QStringLiteral("Nie zapisuj")); // "Nowy" asks about the unsaved steps
        main.nowy1->trigger();
        EXPECT_TRUE(letGo.asked());
    }
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: Nowy");
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(main.Label14->caption(), " nowy ");
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: reset");
    // This undo takes back "reset", leaving "reset" and then "Nowy" to redo. Ctrl+Shift+Z redoes
    // "reset", so "Nowy" is the next one named.
    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(main.ponw1->text(), "&Ponów: Nowy");
}

// The open dialog loads through the history; a "&" in the file's name is
// shown, not taken for a mnemonic.
TEST_F(EditMenuTest, LoadingFromTheOpenDialogCanBeUndone)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("rock&roll.seq"));
    StepTable table;
    table.Steps[1].Servo[0] = 300;
    table.LastStep = 1;
    SequenceFile::save(file, table);

    main.otwrz1->trigger();
    windows.Form2.Edit1->setText(file);
    click(windows.Form2.Button2);
    ASSERT_TRUE(main.isEnabled());
    EXPECT_EQ(main.Label14->caption(), "rock&roll.seq");
    // In an action's text "&&" draws one "&", while the single "&" before "C" marks the mnemonic.
    EXPECT_EQ(main.cofnij1->text(), "&Cofnij: wczytanie rock&&roll.seq");

    main.cofnij1->trigger();
    EXPECT_EQ(main.Label14->caption(), " nowy ");
    EXPECT_EQ(main.ponw1->text(), "&Ponów: wczytanie rock&&roll.seq");
}

} // namespace
