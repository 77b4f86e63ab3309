// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/SequenceFile.h"
#include "support/BoxAnswer.h"
#include "support/FileDialogAnswer.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The commands that replace or drop the sequence.
enum class Command { Koniec, CloseBox, Nowy, Otworz, Importuj };
// What the user answers the question with, and then does in the save dialog.
enum class Answer { SaveAndSave, SaveButCancel, DontSave, Cancel, CloseTheBox };

// One row of the test table. saved and done are separate outcomes: "Nie zapisuj" writes no file
// yet lets the command go on, while a cancelled save dialog gives false for both.
struct UnsavedCase {
    std::string name;
    Command command;
    bool changes; // the sequence has unsaved changes
    // With changes false no box is expected, but the test still reads this to decide whether to
    // work the save dialog, so such a row must not hold a save answer.
    Answer answer; // given when asked
    bool saved; // the file is written
    bool done; // the command went on
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// UnsavedCase.
void PrintTo(const UnsavedCase& c, std::ostream* out)
{
    *out << c.name;
}

// Crosses the five commands with six situations, giving 30 cases. The names become test names, so
// they must be unique and hold only letters, digits and underscores, as in "koniec_box_closed".
std::vector<UnsavedCase> unsavedCases()
{
    const std::pair<Command, const char*> commands[]
        = { { Command::Koniec, "koniec" }, { Command::CloseBox, "close_box" }, { Command::Nowy, "nowy" },
              { Command::Otworz, "otworz" }, { Command::Importuj, "importuj" } };
    std::vector<UnsavedCase> cases;
    for (const auto& [command, name] : commands) {
        const std::string n = name;
        // Nothing unsaved: no question, the command goes on at once.
        cases.push_back({ n + "_nothing_unsaved", command, false, Answer::DontSave, false, true });
        cases.push_back({ n + "_zapisz_then_saved", command, true, Answer::SaveAndSave, true, true });
        cases.push_back({ n + "_zapisz_then_save_cancelled", command, true, Answer::SaveButCancel, false, false });
        cases.push_back({ n + "_nie_zapisuj", command, true, Answer::DontSave, false, true });
        cases.push_back({ n + "_anuluj", command, true, Answer::Cancel, false, false });
        cases.push_back({ n + "_box_closed", command, true, Answer::CloseTheBox, false, false });
    }
    return cases;
}

// The caption of the button to press, spelled as in the button list the test expects. CloseTheBox
// has no button and falls through to the empty string.
QString buttonFor(Answer answer)
{
    switch (answer) {
    case Answer::SaveAndSave:
    case Answer::SaveButCancel:
        return QStringLiteral("Zapisz");
    case Answer::DontSave:
        return QStringLiteral("Nie zapisuj");
    case Answer::Cancel:
        return QStringLiteral("Anuluj");
    case Answer::CloseTheBox:
        break;
    }
    return {};
}

// Bases are built in the order listed, so the temporary directory exists before the program and
// outlasts it.
class UnsavedWork : public InTemporaryDirectory,
                    public ProgramFixture,
                    public ::testing::WithParamInterface<UnsavedCase> {
protected:
    void give(Command command)
    {
        switch (command) {
        case Command::Koniec:
            main.Koniec1->trigger();
            break;
        case Command::CloseBox:
            main.close(); // what the window manager's close box asks
            break;
        case Command::Nowy:
            main.nowy1->trigger();
            break;
        case Command::Otworz:
            main.otwrz1->trigger();
            break;
        case Command::Importuj:
            main.importuj1->trigger();
            break;
        }
    }

    // Tells by a visible effect whether the command went on. Otworz and Importuj count as done
    // once their dialog has come up, not when a file is loaded. Nowy also needs LastStep() back at
    // 0, because the changed sequence is called "nowy" as well.
    bool done(Command command) const
    {
        switch (command) {
        case Command::Koniec:
        case Command::CloseBox:
            return !main.isVisible();
        case Command::Nowy:
            return main.Label14->caption() == QStringLiteral("nowy") && editor.LastStep() == 0;
        case Command::Otworz:
            return windows.Form2.isVisible();
        case Command::Importuj:
            return importDialog.asked();
        }
        return false;
    }

    FileDialogAnswer importDialog { {} }; // cancelled once it has come up
};

TEST_P(UnsavedWork, IsAskedForAndKeptAsAnswered)
{
    const UnsavedCase& c = GetParam();
    if (c.changes) {
        // 123 is the value looked for in Servo[0] of step 0 at the end, when the command was held
        // back.
        editor.ScrollBar3.setPosition(123);
        editor.Button2Click();
    }
    ASSERT_EQ(editor.isModified(), c.changes);
    // Encoded before the command runs, since a command that goes on may replace the table.
    // LastStep() is an index, so the count is one more.
    const QByteArray sequence = SequenceFile::encode(editor.table(), editor.LastStep() + 1);
    const QString file = path(QStringLiteral("praca.seq"));

    // Has to be in place before give(), which brings the box up.
    BoxAnswer answer(buttonFor(c.answer));
    give(c.command);
    EXPECT_EQ(answer.asked(), c.changes);
    if (answer.asked()) {
        EXPECT_EQ(answer.caption(), QStringLiteral("Kinetar"));
        EXPECT_EQ(answer.text(), QStringLiteral("Sekwencja „nowy” ma niezapisane zmiany. Zapisać je?"));
        EXPECT_EQ(answer.buttons(), (QStringList { "Zapisz", "Nie zapisuj", "Anuluj" }));
    }
    if (c.answer == Answer::SaveAndSave || c.answer == Answer::SaveButCancel) {
        // "Zapisz" opens the save dialog as the menu's "Zapisz" does.
        ASSERT_TRUE(windows.Form3.isVisible());
        EXPECT_EQ(windows.Form3.Edit1->text(), QStringLiteral(" nowy .seq"));
        EXPECT_FALSE(done(c.command)) << "the command went on before the save";
        if (c.answer == Answer::SaveAndSave) {
            windows.Form3.Edit1->setText(file);
            QTest::mouseClick(windows.Form3.Button1, Qt::LeftButton);
        } else {
            QTest::mouseClick(windows.Form3.Button2, Qt::LeftButton);
        }
    }

    // Checked after the save dialog is finished with, so a save that went through must also have
    // resumed the waiting command.
    EXPECT_EQ(done(c.command), c.done);
    QFile written(file);
    EXPECT_EQ(written.exists(), c.saved);
    if (c.saved) {
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), sequence);
    }
    // A command held back must leave everything as it was: still modified, the recorded value
    // intact, and the main window usable again.
    if (!c.done) {
        EXPECT_EQ(editor.isModified(), c.changes);
        EXPECT_EQ(editor.step(0).Servo[0], c.changes ? 123 : 0);
        EXPECT_TRUE(main.isEnabled());
    }
}

// The name becomes the last part of the test's full name, such as
// Commands/UnsavedWork.IsAskedForAndKeptAsAnswered/nowy_anuluj, which can be used to filter for
// one case.
INSTANTIATE_TEST_SUITE_P(Commands, UnsavedWork, ::testing::ValuesIn(unsavedCases()),
    [](const ::testing::TestParamInfo<UnsavedCase>& info) { return info.param.name; });

} // namespace
