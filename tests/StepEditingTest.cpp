/*
 * Drives the main window through its buttons and sliders and checks what the widgets show against
 * the step table and the output frame in the session behind it. Moving a slider runs its handler
 * at once, while the table's steps are written by commands such as "dodaj". Several tests turn on
 * numbers that may differ: the step slider's position and range, the table's current and last
 * step, and the count on the label. Each test starts from its own session and window.
 */
#include "ui/AutoLabel.h"
#include "ui/Slider.h"
#include "ui/StatusBar.h"
#include "ui/robot.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The main window on a fresh session, with helpers that act as the user does.
class StepEditingTest : public ::testing::Test {
protected:
    // Uses EXPECT because ASSERT returns from the function, which a constructor does not allow.
    StepEditingTest()
        : form(std::make_unique<TForm1>(session))
    {
        form->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    void click(QPushButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    void dodaj() { click(form->Button2); }
    // Moves just the sliders for A and the time; nothing is stored in the table until a command
    // such as "dodaj" follows.
    void pose(int a, int time)
    {
        form->ScrollBar3->setPosition(a);
        form->ScrollBar2->setPosition(time);
    }
    // Records steps 0..count-1 with A = 10 * index, time index + 1.
    void recordSteps(int count)
    {
        // Each "dodaj" also moves on and prefills the next step, so the editor ends on step
        // "count", which holds a copy of the last one recorded.
        for (int i = 0; i < count; ++i) {
            pose(10 * i, i + 1);
            dodaj();
        }
    }
    // Refers to the live table, so a reference taken before a command shows the values after it.
    const TStep& step(int index) const { return session.table.Steps[static_cast<std::size_t>(index)]; }
    // The cast keeps positions above 127 from turning negative where char is signed. The frame
    // must already be filled, as at() needs the byte to exist.
    int frameA() const { return static_cast<unsigned char>(session.frame.OutFrame.at(2)); }

    Session session;
    // Declared after the session it works on, so it is built later and destroyed earlier.
    std::unique_ptr<TForm1> form;
};

TEST_F(StepEditingTest, DodajStoresTheSlidersAndMovesToAPrefilledCopy)
{
    pose(100, 5);
    dodaj();
    EXPECT_EQ(step(0).Servo[0], 100);
    EXPECT_EQ(step(0).Time, 5);
    EXPECT_EQ(step(1).Servo[0], 100);
    EXPECT_EQ(step(1).Time, 5);
    EXPECT_EQ(form->ScrollBar1->Max(), 1);
    EXPECT_EQ(form->ScrollBar1->Position(), 1);
    EXPECT_EQ(form->Label2->caption(), "1");
    EXPECT_EQ(form->Label16->caption(), "1");
    EXPECT_EQ(session.table.LastStep, 1);
    EXPECT_EQ(session.table.CurrentStep, 1);

    pose(200, 3);
    dodaj();
    EXPECT_EQ(step(1).Servo[0], 200);
    EXPECT_EQ(step(1).Time, 3);
    // Compares the whole step, so the channels not set here must have been copied too.
    EXPECT_EQ(std::memcmp(&step(1), &step(2), sizeof(TStep)), 0);
    EXPECT_EQ(session.table.LastStep, 2);
    EXPECT_EQ(form->Label16->caption(), "2");

    // Back to step 0: its pose and time come back, and the frame follows.
    form->ScrollBar1->setPosition(0);
    EXPECT_EQ(form->ScrollBar3->Position(), 100);
    EXPECT_EQ(form->Label6->caption(), "100");
    EXPECT_EQ(form->ScrollBar2->Position(), 5);
    EXPECT_EQ(form->Label4->caption(), "5");
    EXPECT_EQ(frameA(), 100);
    EXPECT_EQ(session.table.CurrentStep, 0);
}

TEST_F(StepEditingTest, DodajInsideTheSequenceShrinksTheSliderRangeButKeepsLastStep)
{
    recordSteps(5); // steps 0..4 written, editor on step 5
    ASSERT_EQ(session.table.LastStep, 5);
    // From here "dodaj" writes step 2 and its copy into step 3. The slider's maximum drops from 5
    // to 3, while steps 4 and 5 stay in the sequence.
    form->ScrollBar1->setPosition(2);
    pose(77, 9);
    dodaj();
    EXPECT_EQ(step(2).Servo[0], 77);
    EXPECT_EQ(step(3).Servo[0], 77);
    EXPECT_EQ(step(4).Servo[0], 40); // untouched, still part of the sequence
    EXPECT_EQ(session.table.CurrentStep, 3);
    EXPECT_EQ(form->ScrollBar1->Max(), 3);
    EXPECT_EQ(form->ScrollBar1->Position(), 3);
    EXPECT_EQ(form->Label2->caption(), "3");
    EXPECT_EQ(session.table.LastStep, 5);
    EXPECT_EQ(form->Label16->caption(), "5");
}

TEST_F(StepEditingTest, NavigationShowsStoredValuesClampedToTheSliders)
{
    click(form->button3); // widens the step slider to 0..1
    struct Case {
        std::int32_t time;
        std::uint16_t servoA;
        int shownTime;
        int shownA;
    };
    // A never-written step, a file's out-of-range values, a negative time.
    const Case cases[]
        = { { 0, 0, 1, 0 }, { 300, 600, 255, 511 }, { static_cast<std::int32_t>(0x80000005u), 7, 1, 7 } };
    // The time 0x80000005 is a large negative number as a signed 32-bit value, so it shows as 1,
    // the slider's minimum.
    for (const Case& c : cases) {
        session.table.Steps[1].Time = c.time;
        session.table.Steps[1].Servo[0] = c.servoA;
        // Goes to step 0 first because setting a position the slider already has runs nothing, and
        // the values just written would not be shown.
        form->ScrollBar1->setPosition(0);
        form->ScrollBar1->setPosition(1);
        EXPECT_EQ(form->ScrollBar2->Position(), c.shownTime) << c.time;
        EXPECT_EQ(form->Label4->caption(), QString::number(c.shownTime));
        EXPECT_EQ(form->ScrollBar3->Position(), c.shownA);
        EXPECT_EQ(form->Label6->caption(), QString::number(c.shownA));
    }
    EXPECT_EQ(session.table.Steps[1].Servo[0], 7); // showing never writes back
}

TEST_F(StepEditingTest, NavigationWithoutAServoMoveLeavesTheFrameAlone)
{
    click(form->button3);
    form->ScrollBar2->setPosition(9);
    form->ScrollBar1->setPosition(1); // step 1 is all zero, like the sliders
    // The servo sliders already stood at zero, so none of them changed and none filled a frame.
    // Changing the time does not fill one either.
    EXPECT_TRUE(session.frame.OutFrame.isEmpty());
    EXPECT_EQ(form->ScrollBar2->Position(), 1);
}

TEST_F(StepEditingTest, ZapetlTwiceCopiesStepZeroOnceAndLeavesTheStepSlider)
{
    recordSteps(3); // steps 0..2, editor on step 3 holding a copy of step 2
    // Moves the sliders away from what is stored, so the checks below can tell that step 0 was
    // really loaded back into them: A = 0 and time 1.
    pose(300, 8);
    click(form->Button1);
    EXPECT_EQ(std::memcmp(&step(3), &step(0), sizeof(TStep)), 0);
    EXPECT_EQ(form->ScrollBar1->Position(), 3);
    EXPECT_EQ(form->ScrollBar3->Position(), 0);
    EXPECT_EQ(form->ScrollBar2->Position(), 1);
    EXPECT_EQ(form->Label2->caption(), "3");
    // The slider still stands at 3 while the editor is on step 0, so the slider's position is not
    // a reliable guide to the current step here.
    EXPECT_EQ(session.table.CurrentStep, 0);

    // A full copy, since the second click works on the live table.
    const StepTable before = session.table;
    click(form->Button1);
    EXPECT_EQ(std::memcmp(&before.Steps, &session.table.Steps, sizeof before.Steps), 0);
    EXPECT_EQ(form->ScrollBar1->Position(), 3);
    EXPECT_EQ(session.table.CurrentStep, 0);

    pose(5, 2);
    dodaj(); // the next "dodaj" stores into step 0 and continues from step 1
    EXPECT_EQ(step(0).Servo[0], 5);
    EXPECT_EQ(session.table.CurrentStep, 1);
    EXPECT_EQ(form->ScrollBar1->Position(), 1);
}

TEST_F(StepEditingTest, ResetAfterFiveStepsLeavesOneMoveAndACountOfZero)
{
    recordSteps(5);
    click(form->button3);
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
    EXPECT_EQ(form->ScrollBar1->Max(), 1);
    EXPECT_EQ(form->Label16->caption(), "0");
    // The label counts 0 after "reset" although the table's last step is 1.
    EXPECT_EQ(session.table.LastStep, 1);
    EXPECT_EQ(session.table.CurrentStep, 0);
    EXPECT_EQ(form->ScrollBar3->Position(), 0); // step 0 shown
    EXPECT_EQ(step(4).Servo[0], 40); // the table is not changed
}

TEST_F(StepEditingTest, NowyFromStepThreeZeroesStepZeroAndTheSliders)
{
    recordSteps(4);
    form->ScrollBar1->setPosition(3);
    form->ScrollBar4->setPosition(50);
    form->ScrollBar11->setPosition(2);
    form->StatusBar1->setSimpleText("kept");
    form->nowy1->trigger();
    EXPECT_EQ(form->ScrollBar1->Position(), 0);
    EXPECT_EQ(form->ScrollBar1->Max(), 0);
    for (Slider* slider : form->servoSliders())
        EXPECT_EQ(slider->Position(), 0);
    EXPECT_EQ(form->ScrollBar2->Position(), 1);
    EXPECT_EQ(form->Label14->caption(), "nowy");
    EXPECT_EQ(form->Label16->caption(), "0");
    EXPECT_EQ(session.table.LastStep, 0);
    // An emptied step 0 gets time 1, the lowest the slider can show, and not 0.
    EXPECT_EQ(step(0).Time, 1);
    EXPECT_EQ(step(0).Servo[0], 0);
    EXPECT_EQ(step(2).Servo[0], 20); // later steps keep their contents
    EXPECT_EQ(form->ScrollBar11->Position(), 2);
    EXPECT_EQ(form->StatusBar1->SimpleText(), "kept");
}

TEST_F(StepEditingTest, DodajAtTheLastStepOfTheTableStoresAndStays)
{
    // Starts at step 0 and moves on by one each time, so the editor ends exactly on the last index
    // of the table.
    for (int i = 0; i < LastStepIndex; ++i)
        form->Button2Click();
    ASSERT_EQ(session.table.CurrentStep, LastStepIndex);
    ASSERT_EQ(form->ScrollBar1->Max(), LastStepIndex);
    pose(123, 7);
    dodaj();
    EXPECT_EQ(step(LastStepIndex).Servo[0], 123);
    EXPECT_EQ(step(LastStepIndex).Time, 7);
    // There is no next step to prefill, so the values are stored, the editor stays where it is,
    // and the status bar says that the table is full.
    EXPECT_EQ(session.table.CurrentStep, LastStepIndex);
    EXPECT_EQ(session.table.LastStep, LastStepIndex);
    EXPECT_EQ(form->ScrollBar1->Max(), LastStepIndex);
    EXPECT_EQ(form->ScrollBar1->Position(), LastStepIndex);
    EXPECT_EQ(form->Label16->caption(), QString::number(LastStepIndex));
    EXPECT_EQ(form->StatusBar1->SimpleText(), TForm1::TableFullMessage);
}

} // namespace
