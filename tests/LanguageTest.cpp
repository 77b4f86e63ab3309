// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/MusicTrack.h"
#include "editor/PictureTemplate.h"
#include "support/BoxAnswer.h"
#include "support/FileDialogAnswer.h"
#include "support/InTemporaryDirectory.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/about/Unit5.h"
#include "ui/filedialogs/ExportImportDialog.h"
#include "ui/filedialogs/FilterComboBox.h"
#include "ui/filedialogs/Unit2.h"
#include "ui/filedialogs/Unit3.h"
#include "ui/mainwindow/OtherPortDialog.h"
#include "ui/mainwindow/RobotMenu.h"
#include "ui/mainwindow/ServoGuardDialog.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/profile/ProfileDialog.h"
#include "ui/sequenceview/ChartAxis.h"
#include "ui/sequenceview/MusicControls.h"
#include "ui/sequenceview/RehearsalControls.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/LanguageChoice.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QStatusBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The status bar shows the core's texts (what the editor and the robot link
// say), which are not the windows' own.
bool inStatusBar(const QWidget* widget)
{
    for (; widget; widget = widget->parentWidget()) {
        if (qobject_cast<const QStatusBar*>(widget))
            return true;
    }
    return false;
}

// Every text a window shows: its caption, its labels and buttons, their
// tooltips, its menus and their items, the entries of its lists and the
// headings of its tables.
QStringList shownTexts(const QWidget& window)
{
    QStringList texts { window.windowTitle() };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (inStatusBar(widget))
            continue;
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        else if (const auto* menu = qobject_cast<const QMenu*>(widget))
            texts.append(menu->title());
        else if (const auto* list = qobject_cast<const QComboBox*>(widget)) {
            for (int i = 0; i < list->count(); ++i)
                texts.append(list->itemText(i));
        } else if (const auto* table = qobject_cast<const QTableWidget*>(widget)) {
            for (int column = 0; column < table->columnCount(); ++column) {
                if (const QTableWidgetItem* heading = table->horizontalHeaderItem(column))
                    texts.append(heading->text());
            }
        } else if (const auto* view = qobject_cast<const QTableView*>(widget); view && view->model()) {
            // A model's headings and what they tell under the pointer.
            for (int column = 0; column < view->model()->columnCount(); ++column) {
                for (const int role : { int(Qt::DisplayRole), int(Qt::ToolTipRole) })
                    texts.append(view->model()->headerData(column, Qt::Horizontal, role).toString());
            }
        }
        texts.append(widget->toolTip());
    }
    for (const QAction* action : window.findChildren<QAction*>())
        texts << action->text() << action->toolTip();
    texts.removeAll(QString());
    return texts;
}

// Texts the core makes, not the windows: they are translated later.
QStringList coreTexts()
{
    QStringList texts;
    for (const PictureTemplate shape :
        { PictureTemplate::None, PictureTemplate::Biped, PictureTemplate::Quadruped, PictureTemplate::Arm })
        texts.append(PictureTemplates::caption(shape));
    return texts;
}

QStringList stillPolish(const QWidget& window)
{
    static const QRegularExpression polishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    QStringList polish = shownTexts(window).filter(polishLetter);
    for (const QString& text : coreTexts())
        polish.removeAll(text);
    return polish;
}

// The English texts that are still the Polish ones, but for those the same
// in both languages, those the core makes and those given from outside.
QStringList leftUntranslated(const QStringList& english, const QStringList& polish, const QStringList& given = {})
{
    QStringList alike { QStringLiteral("Kinetar"), QStringLiteral("OK"), QStringLiteral("PROGRAM"),
        QStringLiteral("START"), QStringLiteral("reset"), QStringLiteral("&Robot"), QStringLiteral("Robot"),
        QStringLiteral("Język / Language"), QStringLiteral("Polski"), QStringLiteral("English"), QStringLiteral("—"),
        QStringLiteral(" nowy ") };
    alike << coreTexts() << given;
    // A channel's letter, a number, a dash.
    static const QRegularExpression noWords(QStringLiteral("^(\\p{L}|[^\\p{L}]*)$"));
    QStringList left;
    for (const QString& text : english) {
        if (polish.contains(text) && !alike.contains(text) && !noWords.match(text).hasMatch()
            && !QFileInfo(text).isAbsolute())
            left.append(text);
    }
    return left;
}

// What a window shows: its texts and where its labels placed by hand are (a
// label fits its text; a layout places the others).
struct Shown {
    QStringList texts;
    QList<QRect> labelPlaces;
    bool operator==(const Shown&) const = default;
};

Shown shownBy(const QWidget& window)
{
    Shown shown { shownTexts(window), {} };
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        if (!label->parentWidget()->layout())
            shown.labelPlaces.append(label->geometry());
    }
    return shown;
}

// The language change reaches every widget through posted events, and a
// dialog names its buttons once its button box has named them its way.
void settle()
{
    for (int pass = 0; pass < 3; ++pass)
        QCoreApplication::processEvents();
}

class Languages : public ProgramFixture {
protected:
    ~Languages() override { choice.choose(Language::Polish); }
    LanguageChoice choice { *QCoreApplication::instance() };
};

// The names a profile gives its channels, groups and poses, which are the
// user's and never translated; a song's tempo, a number.
const QStringList GivenNames { QStringLiteral("lewe ramię"), QStringLiteral("prawe ramię"), QStringLiteral("ręce"),
    QStringLiteral("ukłon"), QStringLiteral("BPM") };

// The sequence view's words that English shares.
const QStringList SameInBoth { QStringLiteral("Tempo…"), QStringLiteral("Tempo ×2"), QStringLiteral("Tempo ÷2") };

RobotProfile namedProfile()
{
    RobotProfile profile;
    profile.channels[0].name = GivenNames[0];
    profile.channels[1].name = GivenNames[1];
    profile.channels[0].mirror = 1;
    profile.channels[1].mirror = 0;
    profile.groups.append(ChannelGroup { GivenNames[2], 0b0011u });
    profile.poses.append(NamedPose { GivenNames[3], { 100, 101, 102, 103, 104, 105, 106, 107 } });
    return profile;
}

QStringList withoutGivenNames(QStringList texts)
{
    texts.removeIf([](const QString& text) {
        return std::any_of(
            GivenNames.begin(), GivenNames.end(), [&text](const QString& name) { return text.contains(name); });
    });
    return texts;
}

// The sequence view with a profile that names its channels and a song's
// tempo that times the steps in beats.
class SequenceViewLanguages : public Languages {
protected:
    SequenceViewLanguages()
    {
        core.useProfile(namedProfile(), {});
        loadTable(editor, tableOf({ { 100, 10 }, { 400, 10 }, { 200, 1 } }));
        core.music.setBpm(120);
        core.music.setUnit(StepUnit::Beat);
    }

    // Every text the view shows, its chart's drawn titles too.
    QStringList viewTexts() const
    {
        QStringList texts = shownTexts(view);
        texts << view.chart->timeAxis()->titleText() << view.chart->positionAxis()->titleText();
        return texts;
    }

    SequenceView& view = windows.sequenceView;
};

// The export and import dialogs show the current directory: a small one.
class LanguagesInAFolder : public InTemporaryDirectory, public Languages { };

} // namespace

// The windows open in English, switch back to their Polish texts byte for
// byte, and switch again while open; a window first built in English is
// English too.
TEST_F(Languages, TheWindowsSwitchAtOnceBothWays)
{
    TForm4& playback = windows.Form4;
    TForm5& about = windows.Form5;
    about.show(); // built in Polish, switched while open
    choice.choose(Language::English);
    playback.show(); // built in English
    QCoreApplication::processEvents();

    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Kinetar"));
    EXPECT_EQ(about.Button1->text(), QStringLiteral("OK"));
    EXPECT_TRUE(about.Label1->text().endsWith(QStringLiteral("the Kinetar team, 2026")))
        << about.Label1->text().toStdString();
    EXPECT_EQ(playback.windowTitle(), QStringLiteral("Sequence Playback"));
    EXPECT_EQ(playback.Label1->text(), QStringLiteral("Step "));
    EXPECT_EQ(playback.Button4->text(), QStringLiteral("close"));
    for (const QWidget* window : { static_cast<const QWidget*>(&about), static_cast<const QWidget*>(&playback) })
        EXPECT_EQ(stillPolish(*window), QStringList()) << window->windowTitle().toStdString();

    choice.choose(Language::Polish);
    QCoreApplication::processEvents();
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(about.Label1->text(), TForm5::authorsLine());
    EXPECT_TRUE(TForm5::authorsLine().endsWith(QStringLiteral("— zespół Kinetar, 2026")));
    EXPECT_EQ(playback.windowTitle(), QStringLiteral("Wykonanie sekwencji"));
    const QStringList polish { playback.Label1->text(), playback.Button1->text(), playback.Button2->text(),
        playback.Button3->text(), playback.Button4->text() };
    EXPECT_EQ(polish,
        (QStringList { QStringLiteral("Krok nr "), QStringLiteral("start"), QStringLiteral("stop"),
            QStringLiteral("reset"), QStringLiteral("zamknij") }));
    // The label fits its text again, as it does when the window is built.
    EXPECT_EQ(
        playback.Label1->width(), QFontMetrics(playback.Label1->font()).horizontalAdvance(QStringLiteral("Krok nr ")));
}

// "Pomoc → Język / Language" offers both, checks the one in use, and a
// choice switches the windows at once.
TEST_F(Languages, TheHelpMenuOffersBothAndSwitches)
{
    std::optional<Language> chosen;
    main.offerLanguages(choice.language(), [&](Language language) {
        chosen = language;
        choice.choose(language);
    });
    ASSERT_NE(main.Jezyk1, nullptr);
    EXPECT_EQ(main.Jezyk1->title(), QStringLiteral("Język / Language"));
    EXPECT_EQ(main.pomoc1->actions().last(), main.Jezyk1->menuAction());
    EXPECT_TRUE(main.Polski1->isChecked());
    EXPECT_FALSE(main.English1->isChecked());

    windows.Form5.show();
    main.English1->trigger();
    EXPECT_EQ(chosen, Language::English);
    EXPECT_TRUE(main.English1->isChecked());
    EXPECT_FALSE(main.Polski1->isChecked());
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.Form5.windowTitle(), QStringLiteral("About Kinetar"));
    EXPECT_EQ(main.Jezyk1->title(), QStringLiteral("Język / Language")) << "named in both, it is never translated";

    main.Polski1->trigger();
    QCoreApplication::processEvents();
    EXPECT_EQ(windows.Form5.windowTitle(), QStringLiteral("O programie"));
}

TEST(LanguageCodes, AreTheSettingsOwn)
{
    EXPECT_EQ(LanguageChoice::code(Language::Polish), QStringLiteral("pl"));
    EXPECT_EQ(LanguageChoice::code(Language::English), QStringLiteral("en"));
    EXPECT_EQ(LanguageChoice::fromCode(QStringLiteral("en")), Language::English);
    EXPECT_EQ(LanguageChoice::fromCode(QStringLiteral("pl")), Language::Polish);
    for (const char* other : { "", "EN", "de", "pl_PL" })
        EXPECT_EQ(LanguageChoice::fromCode(QString::fromLatin1(other)), std::nullopt) << other;
}

// The main window, the open and save-as dialogs and the dialogs of the
// "Robot" menu, open while the language changes: English throughout, then
// back to the Polish they showed, byte for byte and place for place.
TEST_F(Languages, TheMainWindowAndItsDialogsSwitchWhileOpen)
{
    ServoGuardDialog servos;
    OtherPortDialog port(core.robot, nullptr);
    ProfileDialog profile;
    windows.Form2.show();
    windows.Form3.show();
    for (QDialog* dialog :
        { static_cast<QDialog*>(&servos), static_cast<QDialog*>(&port), static_cast<QDialog*>(&profile) })
        dialog->show(); // modeless here, so that the switch finds them open
    QCoreApplication::processEvents();
    const QList<const QWidget*> open { &main, &windows.Form2, &windows.Form3, &servos, &port, &profile };
    QList<Shown> polish;
    for (const QWidget* window : open)
        polish.append(shownBy(*window));

    choice.choose(Language::English);
    settle();
    for (qsizetype i = 0; i < open.size(); ++i) {
        const QWidget& window = *open[i];
        EXPECT_EQ(stillPolish(window), QStringList()) << window.windowTitle().toStdString();
        EXPECT_EQ(leftUntranslated(shownTexts(window), polish[i].texts), QStringList())
            << window.windowTitle().toStdString();
    }
    EXPECT_EQ(main.zbir1->title(), QStringLiteral("&File"));
    EXPECT_EQ(main.Koniec1->text(), QStringLiteral("E&xit"));
    EXPECT_EQ(main.cofnij1->text(), QStringLiteral("&Undo"));
    EXPECT_EQ(main.Robot1->Szukajrobota1->text(), QStringLiteral("&Find Robot"));
    EXPECT_EQ(main.Label3->text(), QStringLiteral("Step time"));
    EXPECT_EQ(main.Label3->width(), QFontMetrics(main.Label3->font()).horizontalAdvance(QStringLiteral("Step time")))
        << "a label fits its new text";
    EXPECT_EQ(windows.Form2.windowTitle(), QStringLiteral("Open"));
    EXPECT_EQ(windows.Form3.Button1->text(), QStringLiteral("Save"));
    EXPECT_EQ(windows.Form2.FilterComboBox1->itemText(1), QStringLiteral("All files (*.*)"));
    EXPECT_EQ(windows.Form2.FilterComboBox1->Mask(), QStringLiteral("*.seq")) << "the masks stay";
    EXPECT_EQ(servos.windowTitle(), QStringLiteral("Servo Settings"));
    EXPECT_EQ(profile.windowTitle(), QStringLiteral("Robot Profile"));

    choice.choose(Language::Polish);
    settle();
    for (qsizetype i = 0; i < open.size(); ++i) {
        const Shown shown = shownBy(*open[i]);
        EXPECT_EQ(shown.texts, polish[i].texts) << open[i]->windowTitle().toStdString();
        EXPECT_EQ(shown.labelPlaces, polish[i].labelPlaces) << open[i]->windowTitle().toStdString();
    }
    EXPECT_EQ(servos.windowTitle(), ServoGuardDialog::Caption);
    EXPECT_EQ(port.windowTitle(), OtherPortDialog::Caption);
    EXPECT_EQ(profile.windowTitle(), ProfileDialog::Caption);
    EXPECT_EQ(FilterComboBox::parse(TForm3::Filter).value(1).first, windows.Form3.FilterComboBox1->itemText(1));
}

// Dialogs made while English is chosen are English from the start, the
// export and import dialog's own texts included; made in Polish, they show
// what they always did.
TEST_F(Languages, DialogsMadeInEnglishAreEnglish)
{
    const QStringList given { QStringLiteral("Kinetar"), QStringLiteral("CSV (*.csv)"), QStringLiteral("OK") };
    const auto made = [this, &given] {
        std::vector<std::unique_ptr<QWidget>> dialogs;
        dialogs.push_back(std::make_unique<ServoGuardDialog>());
        dialogs.push_back(std::make_unique<OtherPortDialog>(core.robot, nullptr));
        dialogs.push_back(std::make_unique<ProfileDialog>());
        dialogs.push_back(std::make_unique<ExportImportDialog>(
            nullptr, given[0], ExportImportDialog::Purpose::Save, QStringList { given[1] }, given[2]));
        return dialogs;
    };
    const auto polishDialogs = made();
    choice.choose(Language::English);
    const auto englishDialogs = made();
    for (std::size_t i = 0; i < englishDialogs.size(); ++i) {
        const QWidget& dialog = *englishDialogs[i];
        EXPECT_EQ(stillPolish(dialog), QStringList()) << i;
        EXPECT_EQ(leftUntranslated(shownTexts(dialog), shownTexts(*polishDialogs[i]), given), QStringList()) << i;
    }
    const QStringList exportTexts = shownTexts(*englishDialogs.back());
    for (const char* text : { "Look in:", "File &name:", "Files of type:", "Cancel" })
        EXPECT_TRUE(exportTexts.contains(QString::fromUtf8(text))) << text;
    EXPECT_TRUE(shownTexts(*polishDialogs.back()).contains(QStringLiteral("Nazwa &pliku:")));
}

// The main window's own question, in English; the sequence's name stays as it is.
TEST_F(Languages, TheMainWindowAsksInEnglish)
{
    choice.choose(Language::English);
    editor.ScrollBar3.setPosition(123);
    editor.Button2Click();
    BoxAnswer answer(QStringLiteral("Cancel"));
    main.nowy1->trigger();
    ASSERT_TRUE(answer.asked());
    EXPECT_EQ(answer.text(), QStringLiteral("The sequence “nowy” has unsaved changes. Save them?"));
    EXPECT_EQ(answer.buttons(), (QStringList { "Save", "Don’t Save", "Cancel" }));
    EXPECT_TRUE(editor.isModified()) << "Cancel keeps the work";
}

// The import dialog, kept once used, comes up in the language chosen since.
TEST_F(LanguagesInAFolder, TheKeptImportDialogFollowsTheLanguage)
{
    const auto importShows = [this] {
        FileDialogAnswer answer({}); // cancelled
        QStringList polish;
        answer.lookWhenShown([&polish](ExportImportDialog& dialog) { polish = stillPolish(dialog); });
        main.importuj1->trigger();
        EXPECT_TRUE(answer.asked());
        return std::pair { answer.title(), polish };
    };
    EXPECT_EQ(importShows().first, QStringLiteral("Importuj"));
    choice.choose(Language::English);
    settle();
    const auto [title, polish] = importShows();
    EXPECT_EQ(title, QStringLiteral("Import"));
    EXPECT_EQ(polish, QStringList());
    choice.choose(Language::Polish);
    settle();
    EXPECT_EQ(importShows().first, QStringLiteral("Importuj"));
}

// The sequence view, open while the language changes: its menus, actions,
// tooltips, headings, labels and the chart's titles in English, the names
// the profile gives kept; back in Polish, what it showed byte for byte.
TEST_F(SequenceViewLanguages, TheSequenceViewSwitchesWhileOpen)
{
    openSequenceView();
    const QStringList polish = viewTexts();
    const QList<QRect> places = shownBy(view).labelPlaces;
    ASSERT_TRUE(polish.contains(QStringLiteral("A · lewe ramię"))) << "the profile's names are shown";

    choice.choose(Language::English);
    settle();
    const QStringList english = viewTexts();
    EXPECT_EQ(withoutGivenNames(stillPolish(view)), QStringList());
    EXPECT_EQ(leftUntranslated(withoutGivenNames(english), polish, SameInBoth), QStringList());
    EXPECT_TRUE(english.contains(QStringLiteral("A · lewe ramię"))) << "a channel's name is the user's";
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Sequence View — sekwencja.seq[*]")) << "the file's name stays";
    EXPECT_EQ(view.edycjaMenu->title(), QStringLiteral("&Edit"));
    EXPECT_EQ(view.wstawKrok->toolTip(), QStringLiteral("A new step from the sliders before the selected one (Ins)"));
    EXPECT_EQ(view.transport->play->text(), QStringLiteral("Play from Selected"));
    EXPECT_EQ(view.chart->timeAxis()->titleText(), QStringLiteral("time [s]"));
    EXPECT_TRUE(english.contains(QStringLiteral("Length [beats · s]")));
    EXPECT_TRUE(view.totalLabel->text().startsWith(QStringLiteral("Length: ")))
        << view.totalLabel->text().toStdString();
    // Numbers as English writes them, as Polish does back in Polish.
    const QString englishLength = view.totalLabel->text();
    const QRegularExpression point(QStringLiteral("\\d\\.\\d")), comma(QStringLiteral("\\d,\\d"));
    EXPECT_TRUE(englishLength.contains(point) && !englishLength.contains(comma)) << englishLength.toStdString();

    choice.choose(Language::Polish);
    settle();
    EXPECT_EQ(viewTexts(), polish);
    EXPECT_EQ(shownBy(view).labelPlaces, places);
    EXPECT_EQ(view.windowTitle(), QStringLiteral("Przebieg sekwencji — sekwencja.seq[*]"));
    EXPECT_EQ(view.transport->play->text(), RehearsalControls::PlayText);
    EXPECT_EQ(view.chart->timeAxis()->titleText(), QStringLiteral("czas [s]"));
    EXPECT_TRUE(view.totalLabel->text().contains(QRegularExpression(QStringLiteral("\\d,\\d"))))
        << view.totalLabel->text().toStdString();

    // Again in English, the chart's readout under the pointer in its words.
    choice.choose(Language::English);
    settle();
    const QPointF at = view.chart->plotArea().center();
    QMouseEvent move(
        QEvent::MouseMove, at, view.chart->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.chart->viewport(), &move);
    EXPECT_TRUE(view.hoverLabel->text().startsWith(QStringLiteral("tick "))) << view.hoverLabel->text().toStdString();
}

// First shown after English was chosen, the view is built in English.
TEST_F(SequenceViewLanguages, TheSequenceViewBuiltInEnglishIsEnglish)
{
    choice.choose(Language::English);
    settle();
    openSequenceView();
    EXPECT_EQ(withoutGivenNames(stillPolish(view)), QStringList());
    EXPECT_EQ(view.fitButton->text(), QStringLiteral("Fit"));
    EXPECT_EQ(view.chart->positionAxis()->titleText(), QStringLiteral("position"));
    EXPECT_EQ(view.music->menu->title(), QStringLiteral("&Music"));
}
