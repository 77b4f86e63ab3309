// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ErrorRecorder.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"
#include "ui/shared/AutoLabel.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// The main window and the playback window as the program entry makes them.
class PlaybackWindowTest : public ProgramFixture {
protected:
    // Step 1: A 100 reached in 'time' seconds; LastStep 1.
    void recordOneMove(std::int32_t time = 2) { loadTable(editor, tableOf({ { 100, time } })); }

    // Calls the timer's handler directly, so a test plays any number of ticks at once, without an
    // event loop and without waiting out the 100 ms interval.
    void tick() { core.playback.Timer1.OnTimer(); }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    int sentA() const { return frameByte(2); }
    QString stepLabel() const { return form4.label2->caption(); }

    // Both references name objects the base fixture already holds; base classes are built before
    // members, so the binding is valid here.
    TForm4& form4 = windows.Form4;
    TickTimer& timer = core.playback.Timer1;
};
TEST_F(PlaybackWindowTest, IsCreatedHiddenWithItsControlsInPlace)
{
    EXPECT_FALSE(form4.isVisible());
    EXPECT_EQ(form4.windowTitle(), "Wykonanie sekwencji");
    EXPECT_EQ(form4.size(), QSize(252, 92));
    EXPECT_EQ(form4.minimumSize(), form4.maximumSize()); // a fixed border
    // Qt ends the program when the last visible window with this attribute closes. With it off, an
    // open playback window does not keep the program alive, which the last test in this file
    // relies on.
    EXPECT_FALSE(form4.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(form4.windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(form4.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form4.font().pixelSize(), 10);

    const std::pair<QPushButton*, QString> buttons[] = {
        { form4.Button1, "start" },
        { form4.Button2, "stop" },
        { form4.Button3, "reset" },
        { form4.Button4, "zamknij" },
    };
    // The step of 60 is one less than the width of 61, so neighbours share a pixel column: the
    // buttons start at 2, 62, 122 and 182, and the last ends at 243 of 252.
    int left = 2;
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->geometry(), QRect(left, 43, 61, 42)) << caption.toStdString();
        left += 60;
    }
    EXPECT_EQ(form4.Label1->caption(), "Krok nr ");
    EXPECT_EQ(form4.Label1->x(), 12);
    EXPECT_EQ(form4.Label1->font().pixelSize(), 19);
    EXPECT_EQ(stepLabel(), "1");
    EXPECT_EQ(form4.label2->font().pixelSize(), 19);
    // The sum is the fixed right edge; x alone changes with the width of the caption.
    EXPECT_EQ(form4.label2->x() + form4.label2->width(), 135);
    EXPECT_EQ(form4.label2->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(timer.Interval(), 100);
}

TEST_F(PlaybackWindowTest, StartInTheMainWindowWithLastStepZeroOpensNothing)
{
    // No table has been loaded, so there is no step to play.
    click(main.Button4);
    EXPECT_FALSE(form4.isVisible());
}

// The buttons reach the playback; the label follows it and keeps its right edge.
TEST_F(PlaybackWindowTest, StartOpensItAndItsButtonsPlayToTheEnd)
{
    recordOneMove();
    click(main.Button4);
    EXPECT_TRUE(form4.isVisible());
    // The window is not modal, and opening it does not start the timer; that takes its own start
    // button.
    EXPECT_TRUE(main.isEnabled());
    EXPECT_FALSE(timer.Enabled());

    click(form4.Button1);
    EXPECT_TRUE(timer.Enabled());
    ticks(3);
    click(form4.Button2);
    EXPECT_FALSE(timer.Enabled());
    click(form4.Button3);
    EXPECT_EQ(core.playback.state().PlayTick, 0);
    click(form4.Button1);
    ticks(40);
    EXPECT_EQ(sentA(), 100);
    EXPECT_EQ(stepLabel(), "Koniec");
    EXPECT_EQ(form4.label2->x() + form4.label2->width(), 135);
}

TEST_F(PlaybackWindowTest, ASetUpErrorKeepsTheWindowClosed)
{
    // A move time of 0 makes the set-up divide by zero, and the window must not appear after that
    // error.
    recordOneMove(0);
    ErrorRecorder errors;
    click(main.Button4);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_FALSE(form4.isVisible());
}

TEST_F(PlaybackWindowTest, ClosingDuringPlaybackLetsItRunToTheEnd)
{
    recordOneMove();
    click(main.Button4);
    click(form4.Button1);
    ticks(2);
    click(form4.Button4);
    EXPECT_FALSE(form4.isVisible());
    // Closing only hides the window. The timer belongs to the playback, so the sequence goes on: A
    // is at 30 after 2 + 10 ticks.
    EXPECT_TRUE(timer.Enabled());
    ticks(10);
    EXPECT_EQ(sentA(), 30);

    // START while it runs: shown again, going on at once from the new set-up.
    click(main.Button4);
    EXPECT_TRUE(form4.isVisible());
    EXPECT_TRUE(timer.Enabled());
    form4.close(); // the close box hides it too
    EXPECT_FALSE(form4.isVisible());
    ticks(40);
    EXPECT_EQ(sentA(), 100);
    EXPECT_FALSE(timer.Enabled());
    EXPECT_EQ(stepLabel(), "Koniec");
}

TEST_F(PlaybackWindowTest, StepLabelKeepsItsRightEdge)
{
    // The captions grow to the longest 32-bit number and shrink again, so the label has to move
    // both ways.
    for (const char* text : { "1", "1023", "Koniec", "-2147483648", "7" }) {
        form4.label2->setCaption(text);
        EXPECT_EQ(form4.label2->x() + form4.label2->width(), 135) << text;
    }
}

TEST_F(PlaybackWindowTest, ClosingTheMainWindowEndsTheProgramWhileThisOneIsOpen)
{
    recordOneMove();
    click(main.Button4);
    ASSERT_TRUE(form4.isVisible());
    QTimer giveUp; // only if the program failed to end
    giveUp.setSingleShot(true);
    // Exit code 1 tells a timeout from the normal end, which returns 0.
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
    giveUp.start(20'000);
    // Queued so that the close happens inside exec(); a quit before the event loop runs would have
    // no effect.
    QTimer::singleShot(0, &main, [this] { main.close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

} // namespace
