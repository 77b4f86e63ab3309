// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"
#include "ui/about/Unit5.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/shared/AutoLabel.h"
#include "ui/shared/LanguageChoice.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Every text a window shows: its caption, its labels and buttons, their tooltips.
QStringList shownTexts(const QWidget& window)
{
    QStringList texts { window.windowTitle() };
    for (const QWidget* widget : window.findChildren<QWidget*>()) {
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts.append(label->text());
        else if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts.append(button->text());
        texts.append(widget->toolTip());
    }
    texts.removeAll(QString());
    return texts;
}

QStringList stillPolish(const QWidget& window)
{
    static const QRegularExpression polishLetter(QStringLiteral("[ąćęłńóśźżĄĆĘŁŃÓŚŹŻ]"));
    return shownTexts(window).filter(polishLetter);
}

class Languages : public ProgramFixture {
protected:
    ~Languages() override { choice.choose(Language::Polish); }
    LanguageChoice choice { *QCoreApplication::instance() };
};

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
