// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/FrameComposer.h"
#include "editor/ProgramCore.h"
#include "editor/Rehearsal.h"
#include "editor/RobotProfile.h"
#include "editor/SequenceExporter.h"
#include "model/ErrorSink.h"
#include "model/TextRecipe.h"
#include "support/ErrorRecorder.h"
#include "support/ProgramFixture.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/profile/ProfileDialog.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/LanguageChoice.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Adds a language switch and a scratch folder to the program fixture. The tests expect Polish
// texts before their first switch, so each one relies on starting in Polish.
class CoreTexts : public ProgramFixture {
protected:
    // Runs while choice and the base fixture still exist, and also after a failed ASSERT has ended
    // a test in English, so the next test finds Polish again.
    ~CoreTexts() override { choice.choose(Language::Polish); }

    // Events posted by the switch are delivered before this returns, so the checks that follow see
    // windows that have already handled them.
    void choose(Language language)
    {
        choice.choose(language);
        QCoreApplication::processEvents();
    }
    // Reads the widget rather than core.status, so the checks cover the way from the status to the
    // window too.
    QString statusBar() const { return main.StatusBar1->SimpleText(); }
    // Writes the bytes as they are, so a test decides on line ends and encoding itself. The file
    // is closed on return, before anyone opens the path. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    QString file(const QString& name, const QByteArray& bytes) const
    {
        const QString path = folder.filePath(name);
        QFile out(path);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return path;
    }

    // Takes the application by reference, so one must exist before the fixture is built.
    LanguageChoice choice { *QCoreApplication::instance() };
    QTemporaryDir folder;
};

// The show functions all work on the same core, one after another, and a row may build on what the
// row before it left.
struct ShownCase {
    const char* name;
    std::function<void(ProgramCore&)> show;
    QString polish;
    QString english;
};

} // namespace

// A text that stays in the status bar follows a switch at once, both ways,
// and is the same Polish bytes again; names given by the user stay as they
// are, also when they hold what looks like a placeholder.
TEST_F(CoreTexts, TheStatusBarSwitchesWhileShown)
{
    // The order of the rows matters, as nothing is cleared between them. The export row sets the
    // link's text and then covers it with the progress; the next row only clears the export and
    // expects the link's text to come back.
    const std::vector<ShownCase> cases {
        { "ramp", [](ProgramCore& c) { c.status.set(StatusSource::Guard, Rehearsal::rampText(32)); },
            QStringLiteral("Ochrona serw: dojazd do pozycji po 32 na takt"),
            QStringLiteral("Servo guard: moving to the position by 32 per tick") },
        { "clamp of named channels",
            [](ProgramCore& c) { c.status.set(StatusSource::EndStops, FrameComposer::clampText("B · prawe ramię")); },
            QStringLiteral("Ochrona serw: kanał B · prawe ramię przycięty do granic"),
            QStringLiteral("Servo guard: channel B · prawe ramię clamped to its end stops") },
        { "export's progress over the found robot",
            [](ProgramCore& c) {
                // A recipe given as the argument of another: the inner text, "Znaleziono kelMAR na
                // com1", has to change language together with the sentence around it.
                c.status.set(StatusSource::Link,
                    ProgramCore::poseUnknownText(TextRecipe("RobotLink", RobotLink::FoundOnCom1Source)));
                // The "%2" in the file's name is the trap: if the name were filled in first and
                // the number into the result, it would read "taniec42.csv".
                c.status.setPassing(StatusSource::Export, SequenceExporter::progressText("taniec%2.csv", 42));
            },
            QStringLiteral("Eksport do pliku taniec%2.csv: 42%"),
            QStringLiteral("Exporting to the file taniec%2.csv: 42%") },
        { "the found robot back under it", [](ProgramCore& c) { c.status.clear(StatusSource::Export); },
            QStringLiteral("Znaleziono kelMAR na com1; pozycja robota nieznana do pierwszej pozy"),
            QStringLiteral("kelMAR found on com1; the robot’s position is unknown until its first pose") },
        { "a text that is not ours",
            [](ProgramCore& c) { c.status.set(StatusSource::Paste, QStringLiteral("Zażółć")); },
            QStringLiteral("Zażółć"), QStringLiteral("Zażółć") },
    };
    // Each row ends in Polish again, which is what the next row's first check needs.
    for (const ShownCase& shown : cases) {
        SCOPED_TRACE(shown.name);
        shown.show(core);
        EXPECT_EQ(statusBar(), shown.polish);
        choose(Language::English);
        EXPECT_EQ(statusBar(), shown.english);
        choose(Language::Polish);
        EXPECT_EQ(statusBar(), shown.polish);
    }

    // A save's text, and a text made while English is in use.
    editor.SaveFile(folder.filePath(QStringLiteral("taniec.seq")));
    EXPECT_EQ(statusBar(), QStringLiteral("Zapisano do pliku taniec.seq"));
    choose(Language::English);
    EXPECT_EQ(statusBar(), QStringLiteral("Saved to the file taniec.seq"));
    // Made while English is in use, yet it must turn Polish afterwards, so the status has to keep
    // the source and its number rather than the finished text.
    core.status.set(StatusSource::Guard, Rehearsal::rampText(8));
    EXPECT_EQ(statusBar(), QStringLiteral("Servo guard: moving to the position by 8 per tick"));
    choose(Language::Polish);
    EXPECT_EQ(statusBar(), Rehearsal::RampText.arg(8));
}

// "Cofnij" names the command in the language chosen, switched while the
// menu item stands; a file's name in it stays as it is.
TEST_F(CoreTexts, UndoNamesSwitchWhileShown)
{
    core.history.dodaj();
    EXPECT_EQ(main.cofnij1->text(), QStringLiteral("&Cofnij: dodaj"));
    choose(Language::English);
    // Only the end is compared, which leaves the English wording of the menu item's beginning
    // open.
    EXPECT_TRUE(main.cofnij1->text().endsWith(QStringLiteral(": add"))) << main.cofnij1->text().toStdString();
    // The stack's text stays Polish while the menu item is English, so the translation happens on
    // the way to the menu and a switch back loses nothing.
    EXPECT_EQ(core.history.stack().undoText(), QStringLiteral("dodaj")) << "the history keeps the source";

    // The file has to exist before load() below can open it. Its "&" would mark a shortcut letter
    // in a Qt menu, so the menu item must show it doubled, while the name itself holds just one.
    editor.SaveFile(folder.filePath(QStringLiteral("walc & tango.seq")));
    core.history.dodaj();
    core.history.load(folder.filePath(QStringLiteral("walc & tango.seq")));
    EXPECT_TRUE(main.cofnij1->text().endsWith(QStringLiteral(": open walc && tango.seq")))
        << main.cofnij1->text().toStdString();
    // Moves the load to the redo item and leaves the second "dodaj" as the next to undo, so the
    // switch below is checked on both menu items at once.
    core.history.undo();
    EXPECT_TRUE(main.ponw1->text().endsWith(QStringLiteral(": open walc && tango.seq")))
        << main.ponw1->text().toStdString();
    choose(Language::Polish);
    EXPECT_EQ(main.cofnij1->text(), QStringLiteral("&Cofnij: dodaj"));
    EXPECT_EQ(main.ponw1->text(), QStringLiteral("&Ponów: wczytanie walc && tango.seq"));
}

// The playback window's "Koniec", the robot link's state and its report follow a switch.
TEST_F(CoreTexts, TheStepLabelAndTheLinkStateSwitch)
{
    core.history.dodaj();
    ASSERT_TRUE(core.playback.START());
    // The timer's handler is called by hand, so the test does not wait for real time. The bound
    // keeps it from running forever if the end never comes, and the ASSERT after the loop tells
    // the two ways out apart. EndText is the Polish text, so this has to run before the switch.
    for (int tick = 0; tick < 100000 && core.playback.stepText() != PlaybackControl::EndText; ++tick)
        core.playback.Timer1Timer();
    ASSERT_EQ(core.playback.stepText(), QStringLiteral("Koniec"));
    windows.Form4.show();
    EXPECT_EQ(windows.Form4.label2->caption(), QStringLiteral("Koniec"));
    core.robot.disconnectPort();
    ASSERT_EQ(core.robot.stateText(), QStringLiteral("brak portu"));
    // What detection found of each port, the status bar's tooltip, too.
    const QString polishReport = core.robot.DetectionReport();
    ASSERT_FALSE(polishReport.isEmpty());
    ASSERT_NE(main.StatusBar1, nullptr);
    choose(Language::English);
    EXPECT_EQ(core.playback.stepText(), QStringLiteral("End"));
    EXPECT_EQ(windows.Form4.label2->caption(), QStringLiteral("End"));
    EXPECT_EQ(core.robot.stateText(), QStringLiteral("no port"));
    // Asks only that the report differs from the Polish one, without fixing its English words; the
    // tooltip is then compared with the report itself.
    EXPECT_NE(core.robot.DetectionReport(), polishReport) << polishReport.toStdString();
    EXPECT_EQ(main.StatusBar1->toolTip(), core.robot.DetectionReport());
    choose(Language::Polish);
    EXPECT_EQ(core.playback.stepText(), QStringLiteral("Koniec"));
    EXPECT_EQ(core.robot.stateText(), QStringLiteral("brak portu"));
    EXPECT_EQ(core.robot.DetectionReport(), polishReport);
    EXPECT_EQ(main.StatusBar1->toolTip(), polishReport);
}

// The error box's texts are made in the language in use: the importer's
// refusals, a file's reason, the step list's refusals, a robot profile's.
TEST_F(CoreTexts, TheErrorBoxSpeaksTheLanguageInUse)
{
    const QString badValue
        = file(QStringLiteral("taniec.csv"), "krok;A;B;C;D;E;F;G;H;czas\r\n0;1;5x;3;4;5;6;7;8;9\r\n");
    // A folder with a file's name: the path exists, but it cannot be read as a file.
    const QString folderName = folder.filePath(QStringLiteral("folder.csv"));
    ASSERT_TRUE(QDir().mkdir(folderName));
    ErrorRecorder errors;
    // Each refusal has its own guard, so one does not keep the next from being tried. Both imports
    // are refused, so the sequence still has its single step when removeSteps is asked to take it
    // away.
    const auto attempt = [&] {
        ErrorSink::guard([&] { core.history.importSteps(badValue); });
        ErrorSink::guard([&] { core.history.importSteps(folderName); });
        ErrorSink::guard([&] { core.history.removeSteps({ 0 }); });
        ErrorSink::guard([] { RobotProfile::parse("[A]\nmin=300\nmax=200\n", QStringLiteral("zly.ini")); });
    };
    attempt();
    choose(Language::English);
    attempt();
    // Read after the switch, yet the first four messages are still Polish: a message keeps the
    // language it was made in, unlike the status bar's texts. The order is that of the calls in
    // attempt. The parentheses around the list keep the macro from splitting it at its commas.
    EXPECT_EQ(errors.messages(),
        (QStringList { QStringLiteral("Wiersz 2, pole „B”: „5x” nie jest liczbą"),
            QStringLiteral("Nie można zaimportować pliku folder.csv: to jest folder"),
            QStringLiteral("Sekwencja musi mieć co najmniej jeden krok"),
            QStringLiteral("Profil robota „zly.ini” odrzucony: [A] min: 300 większe niż max 200"),
            QStringLiteral("Line 2, field “B”: “5x” is not a number"),
            QStringLiteral("Cannot import the file folder.csv: it is a folder"),
            QStringLiteral("A sequence must have at least one step"),
            QStringLiteral("The robot profile “zly.ini” was rejected: [A] min: 300 is greater than max 200") }));
}

// The profile dialog's picture templates are named in the language chosen,
// switched while it is open, and in the same Polish again.
TEST_F(CoreTexts, ThePictureTemplatesSwitchInTheProfileDialog)
{
    ProfileDialog dialog;
    // Reads the items afresh at each call, and the whole list is compared, so a switch that added
    // names instead of replacing them would show up as extra entries.
    const auto captions = [&] {
        QStringList shown;
        for (int item = 0; item < dialog.pictureTemplate->count(); ++item)
            shown.append(dialog.pictureTemplate->itemText(item));
        return shown;
    };
    const QStringList polish { QStringLiteral("brak"), QStringLiteral("dwunożny z rękami"),
        QStringLiteral("czworonożny"), QStringLiteral("ramię") };
    EXPECT_EQ(captions(), polish);
    choose(Language::English);
    EXPECT_EQ(captions(),
        (QStringList { QStringLiteral("none"), QStringLiteral("two-legged with arms"), QStringLiteral("four-legged"),
            QStringLiteral("arm") }));
    choose(Language::Polish);
    EXPECT_EQ(captions(), polish);
}

// A recipe fills its placeholders once: an argument's own "%1" stays.
TEST(TextRecipe, FillsEachPlaceholderOnce)
{
    // "%1" becomes "a%2" and "%2" becomes "%1b"; neither is searched again for placeholders. "%3"
    // has no argument and stays as it is.
    const TextRecipe recipe("SequenceExporter", "%1 i %2: %3%", { QStringLiteral("a%2"), QStringLiteral("%1b") });
    EXPECT_EQ(recipe.text(), QStringLiteral("a%2 i %1b: %3%"));
    // A recipe made from a text alone has nothing to fill in, so even a "%1" in it is kept.
    EXPECT_EQ(TextRecipe(QStringLiteral("%1 jak jest")).text(), QStringLiteral("%1 jak jest"));
    EXPECT_TRUE(TextRecipe().isEmpty());
    EXPECT_EQ(recipe, TextRecipe("SequenceExporter", "%1 i %2: %3%", { QStringLiteral("a%2"), QStringLiteral("%1b") }));
    // Both sides show the same text but are not equal: a recipe is compared by what it is made of,
    // not by what it reads as.
    EXPECT_FALSE(recipe == TextRecipe(QStringLiteral("a%2 i %1b: %3%")));
}
