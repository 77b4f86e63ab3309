// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCheck.h"
#include "support/BoxAnswer.h"
#include "support/ProgramFixture.h"
#include "support/RobotOnPort.h"
#include "support/ScrollBarParts.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/mainwindow/ElidedLabel.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/robot.h"
#include "ui/shared/AutoLabel.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Gives the window tests short ways to press a slider's keys and read the frame built last. The
// window, the editor and the core come from ProgramFixture.
class MainWindowTest : public ProgramFixture {
protected:
    int lastFrameByte(int offset) const { return frameByte(offset); }
    // Keys go where the user's keys go: to the slider that has the focus.
    void keyOn(Slider* slider, Qt::Key key)
    {
        // Focus is set first, but the key is sent to the slider's inner bar, which is the widget
        // that handles it.
        slider->setFocus();
        QTest::keyClick(barOf(slider), key);
    }

    // Points to the fixture's own window, so it must not be deleted.
    TForm1* form = &main;
};

TEST_F(MainWindowTest, ControlsStandAtTheirListedPlaces)
{
    // Each rectangle is left, top, width and height within the control's parent, and all four must
    // match exactly.
    const std::pair<QWidget*, QRect> places[] = {
        { form->ScrollBar1, { 189, 94, 97, 9 } },
        { form->ScrollBar2, { 190, 37, 97, 10 } },
        { form->ScrollBar3, { 64, 40, 97, 11 } },
        { form->ScrollBar4, { 64, 80, 97, 10 } },
        { form->ScrollBar5, { 64, 112, 97, 11 } },
        { form->ScrollBar6, { 64, 152, 97, 10 } },
        { form->ScrollBar7, { 64, 192, 97, 9 } },
        { form->ScrollBar8, { 64, 232, 97, 10 } },
        { form->ScrollBar9, { 64, 272, 97, 10 } },
        { form->ScrollBar10, { 64, 312, 97, 10 } },
        { form->ScrollBar11, { 192, 312, 60, 10 } },
        { form->Button1, { 182, 118, 59, 20 } },
        { form->Button2, { 246, 118, 46, 46 } },
        { form->button3, { 182, 144, 59, 20 } },
        { form->Button4, { 184, 259, 108, 27 } },
        { form->Bevel1, { 182, 67, 110, 46 } },
        { form->Bevel2, { 176, 16, 118, 41 } },
        { form->Bevel3, { 56, 16, 110, 321 } },
        { form->Bevel4, { 176, 64, 119, 104 } },
        { form->Bevel6, { 176, 182, 119, 107 } },
    };
    for (const auto& [control, place] : places)
        EXPECT_EQ(control->geometry(), place) << control->metaObject()->className();

    // Labels fit their text in our font: a right-aligned one keeps its listed
    // right edge, the others their listed left edge; all keep their top.
    const std::pair<AutoLabel*, QRect> labels[] = {
        { form->Label1, { 189, 74, 41, 16 } },
        { form->Label2, { 231, 74, 7, 16 } },
        { form->Label3, { 190, 18, 66, 16 } },
        { form->Label4, { 264, 18, 7, 16 } },
        { form->Label5, { 64, 24, 50, 16 } },
        { form->Label6, { 144, 24, 15, 16 } },
        { form->Label11, { 64, 136, 51, 16 } },
        { form->Label23, { 64, 296, 57, 16 } },
        { form->Label24, { 144, 296, 15, 16 } },
        { form->Label25, { 192, 320, 73, 17 } },
        { form->Label26, { 219, 296, 6, 13 } },
        { form->Label13, { 202, 189, 69, 16 } },
        { form->Label14, { 182, 206, 37, 16 } },
        { form->Label16, { 184, 227, 25, 16 } },
        { form->Label15, { 224, 227, 43, 16 } },
    };
    for (const auto& [label, place] : labels) {
        EXPECT_EQ(label->y(), place.y()) << label->caption().toStdString();
        // QRect::right() is left + width - 1, so a listed left of 231 and width of 7 give a right
        // edge of 237. Comparing that edge lets the width follow the font.
        if (label->alignment() & Qt::AlignRight)
            EXPECT_EQ(label->geometry().right(), place.right()) << label->caption().toStdString();
        else
            EXPECT_EQ(label->x(), place.x()) << label->caption().toStdString();
    }

    EXPECT_EQ(form->windowTitle(), "Kinetar");
    // The frame geometry takes in the title bar and borders, so this position and size are those
    // of the whole window on the screen.
    EXPECT_EQ(form->frameGeometry().topLeft(), QPoint(232, 49));
    EXPECT_EQ(form->frameGeometry().size(), QSize(358, 433));
    EXPECT_EQ(form->StatusBar1->geometry().bottom(), form->centralWidget()->height() - 1);
    // The test ports lead nowhere, so detection reports no robot.
    EXPECT_EQ(form->StatusBar1->SimpleText(), "Nie znaleziono kelMARA");
    EXPECT_EQ(form->Label14->caption(), " nowy ");
    EXPECT_EQ(form->Button1->text(), "zapętl");
}

TEST_F(MainWindowTest, StartsWithTheStepSliderFixedAtZero)
{
    EXPECT_EQ(form->ScrollBar1->Min(), 0);
    // With a single step the range is 0 to 0, which leaves the slider nowhere to move.
    EXPECT_EQ(form->ScrollBar1->Max(), 0);
    EXPECT_EQ(editor.CurrentStep(), 0);
    EXPECT_EQ(editor.LastStep(), 0);
    EXPECT_TRUE(core.frame.OutFrame.isEmpty()); // nothing built before a slider moves
    EXPECT_EQ(form->ScrollBar2->Min(), 1);
    EXPECT_EQ(form->ScrollBar11->Min(), -5);
    EXPECT_EQ(form->ScrollBar11->Max(), 5);
}

TEST_F(MainWindowTest, DraggingServoALabelsEveryMovementAndEndsInTheFrame)
{
    Slider* slider = form->ScrollBar3;
    QStringList labelTexts;
    // The caption is read while the signal is being handled, so the list shows that the label is
    // already up to date at each movement, not just after the drag.
    QObject::connect(&editor, &SequenceEditor::sliderChanged, form, [&](EditorSlider which) {
        if (which == EditorSlider::ServoA)
            labelTexts.append(form->Label6->caption());
    });

    QScrollBar* bar = barOf(slider);
    // The style works out where the thumb and groove lie, so the press hits the thumb whatever its
    // size.
    const QRect thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    const QPoint start = thumb.center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    int x = start.x();
    // Moves one pixel at a time. The groove's right edge bounds the loop, which would otherwise
    // run on if 300 were never reached.
    while (slider->Position() < 300 && x < groove.right()) {
        QTest::mouseMove(bar, QPoint(++x, start.y()));
    }
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(x, start.y()));
    // Pixel steps land near 300; arrow keys finish the job exactly.
    while (slider->Position() > 300)
        QTest::keyClick(bar, Qt::Key_Left);

    ASSERT_GE(labelTexts.size(), 5);
    EXPECT_EQ(form->Label6->caption(), "300");
    EXPECT_EQ(labelTexts.back(), "300");
    // 300 is 0x12C: the low byte 0x2C goes to offset 2, and the ninth bit goes to byte 18, where
    // servo A has bit 0. Byte 20 is 247 because the trim is 0.
    EXPECT_EQ(lastFrameByte(2), 300 & 0xFF);
    EXPECT_EQ(lastFrameByte(18), 0x01);
    EXPECT_EQ(lastFrameByte(20), 247);
}

TEST_F(MainWindowTest, KeysOnServoCMoveItAndRebuildTheFrame)
{
    // End goes to the maximum of 511 and Left steps back to 510, or 0x1FE. Offset 6 gets 0xFE, and
    // servo C's ninth bit is bit 2 of byte 18, 0x04.
    keyOn(form->ScrollBar5, Qt::Key_End);
    keyOn(form->ScrollBar5, Qt::Key_Left);
    EXPECT_EQ(form->Label10->caption(), "510");
    EXPECT_EQ(lastFrameByte(6), 510 & 0xFF);
    EXPECT_EQ(lastFrameByte(18), 0x04);
}

TEST_F(MainWindowTest, TrimAtMinusFiveShowsAndEndsTheFrameWith242)
{
    // Home goes to the slider's minimum of -5. Moving the trim alone builds a whole 21-byte frame,
    // whose last byte is 247 - 5 = 242.
    keyOn(form->ScrollBar11, Qt::Key_Home);
    EXPECT_EQ(form->Label26->caption(), "-5");
    ASSERT_EQ(core.frame.OutFrame.size(), 21);
    EXPECT_EQ(lastFrameByte(20), 242);
}

TEST_F(MainWindowTest, ServoSetFromCodeTo600Stores511)
{
    // The value is set on the editor's slider and read from the window's, so this covers both the
    // limit of 511 and the way between them. The ninth bit of this servo is bit 7 of byte 18,
    // 0x80.
    editor.ScrollBar10.setPosition(600);
    EXPECT_EQ(form->ScrollBar10->Position(), 511);
    EXPECT_EQ(form->Label24->caption(), "511");
    EXPECT_EQ(lastFrameByte(18), 0x80);
}

// A step time is not part of a pose, so moving its slider must leave the outgoing frame empty.
TEST_F(MainWindowTest, StepTimeSliderWritesItsLabelWithoutAFrame)
{
    keyOn(form->ScrollBar2, Qt::Key_End);
    EXPECT_EQ(form->Label4->caption(), "255");
    EXPECT_TRUE(core.frame.OutFrame.isEmpty());
}

TEST_F(MainWindowTest, MenuCaptionsAndF10Closes)
{
    EXPECT_EQ(form->zbir1->title(), "&Zbiór");
    EXPECT_EQ(form->zapiszjako1->text(), "Za&pisz jako");
    EXPECT_EQ(form->Koniec1->shortcut(), QKeySequence(Qt::Key_F10));
    EXPECT_EQ(form->Oprogramie1->shortcut(), QKeySequence(Qt::Key_F1));
    // A shortcut works only in the active window, so without this the F10 key could go unheard.
    form->activateWindow();
    QTest::keyClick(form, Qt::Key_F10);
    EXPECT_FALSE(form->isVisible());
}

// Tab walks the controls in the listed order, each showing the focus where
// its keys go.
TEST_F(MainWindowTest, TabFollowsTheListedOrder)
{
    QWidget* expected[] = { form->ScrollBar1, form->ScrollBar2, form->ScrollBar3, form->ScrollBar4, form->ScrollBar5,
        form->ScrollBar6, form->Button1, form->Button2, form->button3, form->Button4, form->ScrollBar7,
        form->ScrollBar8, form->ScrollBar9, form->ScrollBar10, form->ScrollBar11 };
    // A slider passes its focus on to its inner bar, so the widget that really gets the focus is
    // the proxy where there is one.
    const auto target = [](QWidget* control) { return control->focusProxy() ? control->focusProxy() : control; };
    form->activateWindow();
    expected[0]->setFocus();
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        // Stops at the first wrong control, since every later comparison would then be off as
        // well.
        ASSERT_EQ(QApplication::focusWidget(), target(expected[i])) << i;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), target(expected[0])); // round again
}

// The window draws the editor's commands: a click on "dodaj" shows the new
// step and count; "Nowy" from the menu names the program.
TEST_F(MainWindowTest, ButtonsAndMenuReachTheEditorAndTheWindowFollows)
{
    // The pose with 100 must be set before the click on Button2, because the last check on Button1
    // expects to find it in step 0.
    editor.ScrollBar3.setPosition(100);
    click(form->Button2);
    EXPECT_EQ(editor.LastStep(), 1);
    EXPECT_EQ(form->Label2->caption(), "1");
    EXPECT_EQ(form->Label16->caption(), "1");
    // The new step widens the slider's range from 0..0 to 0..1. The inner bar is checked as well,
    // since it is what the user sees and moves.
    EXPECT_EQ(form->ScrollBar1->Max(), 1);
    EXPECT_EQ(barOf(form->ScrollBar1)->maximum(), 1);
    EXPECT_EQ(barOf(form->ScrollBar1)->value(), 1);

    // Takes the added step away again, so both the count and the current step fall back to 0.
    click(form->button3);
    EXPECT_EQ(form->Label16->caption(), "0");
    EXPECT_EQ(form->Label2->caption(), "0");
    // Moves the slider off the stored pose, so that the 100 seen after the click can only have
    // come from step 0.
    editor.ScrollBar3.setPosition(5);
    click(form->Button1);
    EXPECT_EQ(form->Label6->caption(), "100"); // step 0's pose
    {
        // Made before the trigger so that the answer is ready when the question appears, and kept
        // in this block so that it ends with it.
        BoxAnswer letGo(QStringLiteral("Nie zapisuj")); // unsaved steps: "Nowy" asks first
        form->nowy1->trigger();
    }
    // Without the spaces around it, unlike the caption " nowy " the window starts with.
    EXPECT_EQ(form->Label14->caption(), "nowy");
    EXPECT_EQ(form->Label6->caption(), "0");
    EXPECT_EQ(barOf(form->ScrollBar3)->value(), 0);
}

// The robot on COM1, present before the program starts and finds it.
struct RobotOnCom1 {
    // Runs after both members are set up and points COM2 at a path that does not exist, so only
    // COM1 has a robot.
    RobotOnCom1() { ports.point(2, QStringLiteral("/nonexistent/kinetar-com2")); }
    // Must be declared before com1, which is built from it; members are set up in the order they
    // are declared.
    PortEnvironment ports;
    DetectedDevice com1 { ports, 1, DetectedDevice::Greets };
};

// The windows that are seldom opened exist from the start as bare frames
// (caption, size, place): their controls are built when a window is first
// shown, or when something reaches one of them, which leaves it hidden.
TEST_F(MainWindowTest, SeldomOpenedWindowsBuildTheirControlsWhenFirstNeeded)
{
    // The window and its controls are the same object seen through two of its base classes, held
    // by reference so that nothing is copied.
    struct Case {
        const char* name;
        QWidget& window;
        BuiltOnFirstUse& controls;
        bool shown; // else a control is reached
        // Kept as a function because reaching the control is what builds it: calling it while the
        // list is made would spoil the checks that nothing is built yet.
        std::function<QWidget*()> control;
    };
    const Case cases[] = {
        { "open dialog", windows.Form2, windows.Form2, false, [this] { return windows.Form2.Edit1.get(); } },
        { "save dialog", windows.Form3, windows.Form3, true, [this] { return windows.Form3.FileListBox1.get(); } },
        { "playback window", windows.Form4, windows.Form4, false, [this] { return windows.Form4.label2.get(); } },
        { "About window", windows.Form5, windows.Form5, true, [this] { return windows.Form5.Button1.get(); } },
    };
    // All windows are checked before one is touched, so building one cannot hide that another was
    // built too early.
    for (const Case& c : cases) {
        EXPECT_FALSE(c.controls.controlsBuilt()) << c.name;
        EXPECT_TRUE(c.window.findChildren<QWidget*>().isEmpty()) << c.name;
    }
    for (const Case& c : cases) {
        // Showing must build the controls by itself, so this is checked before the control is
        // reached below.
        if (c.shown) {
            c.window.show();
            EXPECT_TRUE(c.controls.controlsBuilt()) << c.name;
        }
        QWidget* control = c.control();
        ASSERT_NE(control, nullptr) << c.name;
        EXPECT_TRUE(c.controls.controlsBuilt()) << c.name;
        EXPECT_EQ(control->window(), &c.window) << c.name;
        // A control that was merely reached exists but stays hidden together with its window.
        EXPECT_EQ(control->isVisible(), c.shown) << c.name;
        EXPECT_EQ(c.window.isVisible(), c.shown) << c.name;
        c.window.close();
    }
}

// The status field never cuts a text silently: what does not fit ends in
// "…" with the whole text in its tooltip; what fits shows whole, with no
// tooltip of its own over the status bar's (what was found on each port).
// A wider window shows more.
TEST_F(MainWindowTest, StatusTextTooLongForItsFieldEndsInAnEllipsisAndIsWholeInTheTooltip)
{
    main.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    const auto* field = main.StatusBar1->findChild<ElidedLabel*>();
    ASSERT_NE(field, nullptr);
    struct Case {
        const char* name;
        StatusSource source;
        QString text;
        bool fits;
    };
    for (const Case& c : { Case { "saved", StatusSource::Save, QStringLiteral("Zapisano do pliku taniec.seq"), true },
             Case { "the guard clamping", StatusSource::Guard,
                 QStringLiteral("Ochrona serw: kanał A przycięty do 400, kanał B przycięty do 100, zmiana ograniczona "
                                "do 32 na takt"),
                 false },
             Case { "a robot on a long path", StatusSource::Link,
                 QStringLiteral("Znaleziono kelMAR na /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0"),
                 false } }) {
        SCOPED_TRACE(c.name);
        editor.status().set(c.source, c.text);
        EXPECT_EQ(main.StatusBar1->SimpleText(), c.text);
        const QString shown = field->shownText();
        EXPECT_LE(field->fontMetrics().horizontalAdvance(shown), field->contentsRect().width());
        if (c.fits) {
            EXPECT_EQ(shown, c.text);
            EXPECT_TRUE(field->toolTip().isEmpty());
        } else {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(c.text.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GT(shown.size(), 20) << "as much as fits";
            EXPECT_EQ(field->toolTip(), c.text);
        }
    }

    // The status bar follows the window's width; the field shows more of the text.
    const QString before = field->shownText();
    main.resize(main.width() + 400, main.height());
    QApplication::processEvents();
    EXPECT_GT(field->shownText().size(), before.size());
}

// The order of the bases matters: the robot's port is set up before ProgramFixture starts the
// program, and is taken down after the program has ended.
class MainWindowWithRobot : public RobotOnCom1, public ProgramFixture { };

// The road of a slider move: a key on "Serwo C" goes into the frame that
// answers the robot's next request; F10 lets the port go.
TEST_F(MainWindowWithRobot, KeysReachTheRobotAndF10LetsThePortGo)
{
    // Detection answers from the event loop; the greeting comes once the
    // program has the port open.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
    ASSERT_TRUE(com1.finish());
    EXPECT_EQ(main.StatusBar1->SimpleText(), QStringLiteral("Znaleziono kelMAR na com1"));
    main.ScrollBar5->setFocus();
    QTest::keyClick(barOf(main.ScrollBar5), Qt::Key_End);
    com1.robot->send("R");
    const QList<ReplyCheck> replies = CheckReply(collectWhileRunning(*com1.robot, 21));
    ASSERT_EQ(replies.size(), 1);
    EXPECT_EQ(replies.first().positions[2], 511);

    main.activateWindow();
    QTest::keyClick(&main, Qt::Key_F10);
    EXPECT_FALSE(core.robot.CommPortDriver1.Connected());
    EXPECT_TRUE(com1.robot->waitForHangUp(std::chrono::seconds(5)));
}

} // namespace
