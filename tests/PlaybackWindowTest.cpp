#include "playback/Unit4.h"
#include "support/ErrorRecorder.h"
#include "ui/AutoLabel.h"
#include "ui/Slider.h"
#include "ui/robot.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window and the playback window as the program entry makes them.
// Ticks are driven by calling the timer's handler, as the timer would.
class PlaybackWindowTest : public ::testing::Test {
protected:
    PlaybackWindowTest()
        : form1(std::make_unique<TForm1>(session))
        , form4(std::make_unique<TForm4>(session, *form1))
    {
        form1->Form4 = form4.get();
        form1->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form1.get()));
    }

    ~PlaybackWindowTest() override
    {
        form1->Form4 = nullptr;
        form4.reset();
    }

    // Step 1: A 100 reached in 'time' seconds; LastStep 1.
    void recordOneMove(std::int32_t time = 2)
    {
        session.table.Steps[1].Servo[0] = 100;
        session.table.Steps[1].Time = time;
        session.table.LastStep = 1;
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void tick() { form4->Timer1.OnTimer(); }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            tick();
    }
    int sentA() const { return static_cast<unsigned char>(session.frame.OutFrame.at(2)); }
    QString stepLabel() const { return form4->label2->caption(); }

    Session session;
    std::unique_ptr<TForm1> form1;
    std::unique_ptr<TForm4> form4;
};

TEST_F(PlaybackWindowTest, IsCreatedHiddenWithItsControlsInPlace)
{
    EXPECT_FALSE(form4->isVisible());
    EXPECT_EQ(form4->windowTitle(), "Wykonanie sekwencji");
    EXPECT_EQ(form4->size(), QSize(252, 92));
    EXPECT_EQ(form4->minimumSize(), form4->maximumSize()); // a fixed border
    EXPECT_FALSE(form4->testAttribute(Qt::WA_QuitOnClose));
    EXPECT_FALSE(form4->windowFlags() & Qt::WindowMinMaxButtonsHint);
    EXPECT_TRUE(form4->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_EQ(form4->font().pixelSize(), 10);

    const std::pair<QPushButton*, QString> buttons[] = {
        { form4->Button1, "start" },
        { form4->Button2, "stop" },
        { form4->Button3, "reset" },
        { form4->Button4, "zamknij" },
    };
    int left = 2;
    for (const auto& [button, caption] : buttons) {
        EXPECT_EQ(button->text(), caption);
        EXPECT_EQ(button->geometry(), QRect(left, 43, 61, 42)) << caption.toStdString();
        left += 60;
    }
    EXPECT_EQ(form4->Label1->caption(), "Krok nr ");
    EXPECT_EQ(form4->Label1->x(), 12);
    EXPECT_EQ(form4->Label1->font().pixelSize(), 19);
    EXPECT_EQ(stepLabel(), "1");
    EXPECT_EQ(form4->label2->font().pixelSize(), 19);
    EXPECT_EQ(form4->label2->x() + form4->label2->width(), 135);
    EXPECT_EQ(form4->label2->palette().color(QPalette::Window), QColor(255, 255, 0));
    EXPECT_FALSE(form4->Timer1.Enabled());
    EXPECT_EQ(form4->Timer1.Interval(), 100);
}

TEST_F(PlaybackWindowTest, StartInTheMainWindowWithLastStepZeroOpensNothing)
{
    session.table.Steps[1].Time = 0; // a set-up would fail, so it must not run
    click(form1->Button4);
    EXPECT_FALSE(form4->isVisible());
    EXPECT_EQ(session.playback.PlayStep, 0);
}

TEST_F(PlaybackWindowTest, StartInTheMainWindowSetsUpAndOpensWithoutStarting)
{
    recordOneMove();
    click(form1->Button4);
    EXPECT_TRUE(form4->isVisible());
    EXPECT_TRUE(form1->isEnabled());
    EXPECT_FALSE(form4->Timer1.Enabled());
    EXPECT_EQ(stepLabel(), "1");
    EXPECT_EQ(session.playback.PlayTicks, 40);
    EXPECT_TRUE(session.frame.OutFrame.isEmpty());

    click(form4->Button1);
    click(form4->Button1); // twice: still the one 50 ms timer
    EXPECT_TRUE(form4->Timer1.Enabled());
    EXPECT_EQ(form4->Timer1.Interval(), 50);
    ticks(40);
    EXPECT_EQ(sentA(), 100);
    EXPECT_EQ(stepLabel(), "Koniec");
    EXPECT_FALSE(form4->Timer1.Enabled());
    EXPECT_EQ(form4->label2->x() + form4->label2->width(), 135);

    // START again: the label keeps "Koniec" until the first tick.
    click(form1->Button4);
    EXPECT_EQ(stepLabel(), "Koniec");
    EXPECT_FALSE(form4->Timer1.Enabled());
}

TEST_F(PlaybackWindowTest, ASetUpErrorKeepsTheWindowClosed)
{
    recordOneMove(0);
    ErrorRecorder errors;
    click(form1->Button4);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_FALSE(form4->isVisible());
}

TEST_F(PlaybackWindowTest, StopKeepsThePlaceAndStartGoesOn)
{
    recordOneMove();
    click(form1->Button4);
    click(form4->Button1);
    ticks(3);
    click(form4->Button2);
    EXPECT_FALSE(form4->Timer1.Enabled());
    click(form4->Button1);
    tick();
    EXPECT_EQ(sentA(), 10); // tick 4 of the move
}

TEST_F(PlaybackWindowTest, ResetWhilePlayingRestartsAtStepOneWithoutStopping)
{
    recordOneMove();
    click(form1->Button4);
    click(form4->Button1);
    ticks(5);
    click(form4->Button3);
    EXPECT_EQ(stepLabel(), "1");
    EXPECT_TRUE(form4->Timer1.Enabled());
    EXPECT_EQ(session.playback.PlayTick, 0);
    tick();
    EXPECT_EQ(sentA(), 2); // tick 1 again
}

TEST_F(PlaybackWindowTest, ClosingDuringPlaybackLetsItRunToTheEnd)
{
    recordOneMove();
    click(form1->Button4);
    click(form4->Button1);
    ticks(2);
    click(form4->Button4);
    EXPECT_FALSE(form4->isVisible());
    EXPECT_TRUE(form4->Timer1.Enabled());
    ticks(10);
    EXPECT_EQ(sentA(), 30);

    // START while it runs: shown again, going on at once from the new set-up.
    click(form1->Button4);
    EXPECT_TRUE(form4->isVisible());
    EXPECT_TRUE(form4->Timer1.Enabled());
    EXPECT_EQ(stepLabel(), "1");
    form4->close(); // the close box hides it too
    EXPECT_FALSE(form4->isVisible());
    ticks(40);
    EXPECT_EQ(sentA(), 100);
    EXPECT_FALSE(form4->Timer1.Enabled());
    EXPECT_EQ(stepLabel(), "Koniec");
}

TEST_F(PlaybackWindowTest, ATickErrorShowsABoxAndTheTimerGoesOn)
{
    recordOneMove();
    session.table.Steps[2].Time = 0;
    session.table.Steps[2].Servo[0] = 7;
    session.table.LastStep = 2;
    click(form1->Button4);
    click(form4->Button1);
    ErrorRecorder errors;
    ticks(40);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_TRUE(form4->Timer1.Enabled());
    tick();
    EXPECT_EQ(sentA(), 7);
    EXPECT_EQ(stepLabel(), "Koniec");
}

TEST_F(PlaybackWindowTest, TheTrimSliderGoesIntoPlaybackFrames)
{
    recordOneMove();
    form1->ScrollBar11->setPosition(5);
    click(form1->Button4);
    tick();
    EXPECT_EQ(static_cast<unsigned char>(session.frame.OutFrame.at(20)), 252);
}

TEST_F(PlaybackWindowTest, StepLabelKeepsItsRightEdge)
{
    for (const char* text : { "1", "1023", "Koniec", "-2147483648", "7" }) {
        form4->label2->setCaption(text);
        EXPECT_EQ(form4->label2->x() + form4->label2->width(), 135) << text;
    }
}

TEST_F(PlaybackWindowTest, ClosingTheMainWindowEndsTheProgramWhileThisOneIsOpen)
{
    recordOneMove();
    click(form1->Button4);
    ASSERT_TRUE(form4->isVisible());
    QTimer giveUp; // only if the program failed to end
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QApplication::exit(1); });
    giveUp.start(20'000);
    QTimer::singleShot(0, form1.get(), [this] { form1->close(); });
    EXPECT_EQ(QApplication::exec(), 0);
}

// The one test on the real clock: "start" twice keeps a single 50 ms timer,
// so ticks never outnumber the 50 ms deadlines passed.
TEST_F(PlaybackWindowTest, StartTwiceDoesNotDoubleTheTicksInRealTime)
{
    recordOneMove(255);
    click(form1->Button4);
    int count = 0;
    const auto tickHandler = form4->Timer1.OnTimer;
    form4->Timer1.OnTimer = [&] {
        ++count;
        tickHandler();
    };
    QElapsedTimer clock;
    clock.start();
    click(form4->Button1);
    click(form4->Button1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return count >= 6; }, 20'000));
    const int seen = count; // every one of them came before this reading
    const qint64 elapsed = clock.elapsed();
    click(form4->Button2);
    EXPECT_LE(seen, elapsed / 50 + 1);
    EXPECT_EQ(session.playback.PlayTick, count);
}

} // namespace
