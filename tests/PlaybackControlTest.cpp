// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PlaybackControl.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "support/ErrorRecorder.h"
#include "support/SequenceFixtures.h"

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The playback over an editor's sequence, as the playback window drives it.
// Ticks are driven by calling the timer's handler, as the timer would.
class PlaybackControlTest : public ::testing::Test {
protected:
    PlaybackControlTest() { editor.FormCreate(); }

    void loadSequence(std::initializer_list<std::pair<std::uint16_t, std::int32_t>> steps)
    {
        loadTable(editor, tableOf(steps));
    }

    void tick() { playback.Timer1.OnTimer(); }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    int sentA() const { return static_cast<unsigned char>(frame.OutFrame.at(2)); }

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    PlaybackControl playback { editor, composer };
};

TEST_F(PlaybackControlTest, StartWithLastStepZeroDoesNothing)
{
    ErrorRecorder errors; // a set-up would fail on step 1's time of 0, so it must not run
    EXPECT_FALSE(playback.START());
    EXPECT_EQ(playback.state().PlayStep, 0);
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(PlaybackControlTest, StartSetsUpWithoutStartingAndPlaysToTheEnd)
{
    loadSequence({ { 100, 2 } });
    frame.OutFrame.clear();
    EXPECT_TRUE(playback.START());
    EXPECT_FALSE(playback.Timer1.Enabled());
    EXPECT_EQ(playback.stepText(), "1");
    EXPECT_EQ(playback.state().PlayTicks, 40);
    EXPECT_TRUE(frame.OutFrame.isEmpty());

    playback.Button1Click();
    playback.Button1Click(); // twice: still the one 50 ms timer
    EXPECT_TRUE(playback.Timer1.Enabled());
    EXPECT_EQ(playback.Timer1.Interval(), 50);
    ticks(40);
    EXPECT_EQ(sentA(), 100);
    EXPECT_EQ(playback.stepText(), "Koniec");
    EXPECT_FALSE(playback.Timer1.Enabled());

    // START again: the label keeps "Koniec" until the first tick.
    EXPECT_TRUE(playback.START());
    EXPECT_EQ(playback.stepText(), "Koniec");
    EXPECT_FALSE(playback.Timer1.Enabled());
}

TEST_F(PlaybackControlTest, ASetUpErrorReachesTheCaller)
{
    loadSequence({ { 100, 0 } });
    try {
        playback.START();
        ADD_FAILURE() << "no error";
    } catch (const std::exception& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
}

TEST_F(PlaybackControlTest, StopKeepsThePlaceAndStartGoesOn)
{
    loadSequence({ { 100, 2 } });
    playback.START();
    playback.Button1Click();
    ticks(3);
    playback.Button2Click();
    EXPECT_FALSE(playback.Timer1.Enabled());
    playback.Button1Click();
    tick();
    EXPECT_EQ(sentA(), 10); // tick 4 of the move
}

TEST_F(PlaybackControlTest, ResetWhilePlayingRestartsAtStepOneWithoutStopping)
{
    loadSequence({ { 100, 2 } });
    playback.START();
    playback.Button1Click();
    ticks(5);
    playback.Button3Click();
    EXPECT_EQ(playback.stepText(), "1");
    EXPECT_TRUE(playback.Timer1.Enabled());
    EXPECT_EQ(playback.state().PlayTick, 0);
    tick();
    EXPECT_EQ(sentA(), 2); // tick 1 again
}

TEST_F(PlaybackControlTest, ATickErrorIsReportedAndTheTimerGoesOn)
{
    loadSequence({ { 100, 2 }, { 7, 0 } });
    playback.START();
    playback.Button1Click();
    ErrorRecorder errors;
    ticks(40);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_TRUE(playback.Timer1.Enabled());
    tick();
    EXPECT_EQ(sentA(), 7);
    EXPECT_EQ(playback.stepText(), "Koniec");
}

TEST_F(PlaybackControlTest, FramesCarryTheEditorsTrim)
{
    loadSequence({ { 100, 2 } });
    editor.ScrollBar11.setPosition(5);
    playback.START();
    tick();
    EXPECT_EQ(static_cast<unsigned char>(frame.OutFrame.at(20)), 252);
    EXPECT_EQ(sentA(), 2);
}

// The one test on the real clock: "start" twice keeps a single 50 ms timer,
// so ticks never outnumber the 50 ms deadlines passed.
TEST_F(PlaybackControlTest, StartTwiceDoesNotDoubleTheTicksInRealTime)
{
    loadSequence({ { 100, 255 } });
    playback.START();
    int count = 0;
    const auto tickHandler = playback.Timer1.OnTimer;
    playback.Timer1.OnTimer = [&] {
        ++count;
        tickHandler();
    };
    QElapsedTimer clock;
    clock.start();
    playback.Button1Click();
    playback.Button1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return count >= 6; }, 20'000));
    const int seen = count; // every one of them came before this reading
    const qint64 elapsed = clock.elapsed();
    playback.Button2Click();
    EXPECT_LE(seen, elapsed / 50 + 1);
    EXPECT_EQ(playback.state().PlayTick, count);
}

} // namespace
