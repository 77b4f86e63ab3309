// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/Slider.h"
#include "editor/SliderValue.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"
#include "support/ScrollBarParts.h"

#include <QKeySequence>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QWidget>

#include <cmath>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// A slider widget in a shown window, over a value whose handler records
// the position it saw; the widget redraws whenever the value changes, as
// the main window makes it.
class SliderTest : public ::testing::Test {
protected:
    SliderTest()
    {
        window.resize(300, 60);
        slider = new Slider(&window, value);
        slider->setGeometry(10, 10, 200, 16);
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        slider->setFocus();
        bar = barOf(slider);
    }

    std::vector<int> seen; // the position each handler run saw
    std::function<void()> handler = [this] { seen.push_back(value.Position()); };
    Slider* slider = nullptr;
    SliderValue value { 0, 511, 0, [this] { slider->showValue(); }, [this] { handler(); } };
    QWidget window;
    QScrollBar* bar = nullptr;
};

TEST_F(SliderTest, KeysMoveByOneWithRightIncreasing)
{
    value.setPosition(10);
    seen.clear();
    for (Qt::Key key : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_End,
             Qt::Key_End, Qt::Key_Home, Qt::Key_Left })
        QTest::keyClick(bar, key);
    // Page Up goes towards Min like Left, Page Down towards Max like Right;
    // End again at the end and Left at the minimum run nothing.
    EXPECT_EQ(seen, (std::vector<int> { 11, 12, 11, 10, 11, 511, 0 }));
}

// Keys that point the same way move the value the same way, as on a Windows
// scroll bar: up and left towards Min, down and right towards Max, from the
// keypad too.
TEST_F(SliderTest, KeysPointingUpOrLeftLowerAndDownOrRightRaise)
{
    struct KeyMove {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int after;
    };
    for (const KeyMove& move :
        { KeyMove { Qt::Key_Up, {}, 9 }, KeyMove { Qt::Key_PageUp, {}, 9 }, KeyMove { Qt::Key_Left, {}, 9 },
            KeyMove { Qt::Key_Down, {}, 11 }, KeyMove { Qt::Key_PageDown, {}, 11 }, KeyMove { Qt::Key_Right, {}, 11 },
            KeyMove { Qt::Key_Up, Qt::KeypadModifier, 9 }, KeyMove { Qt::Key_Down, Qt::KeypadModifier, 11 } }) {
        SCOPED_TRACE(QKeySequence(move.key | move.modifiers).toString().toStdString());
        value.setPosition(10);
        seen.clear();
        QTest::keyClick(bar, move.key, move.modifiers);
        EXPECT_EQ(seen, std::vector<int> { move.after });
        EXPECT_EQ(bar->value(), move.after);
    }
    // At the ends of the range they run nothing.
    value.setPosition(0);
    seen.clear();
    QTest::keyClick(bar, Qt::Key_Up);
    EXPECT_TRUE(seen.empty());
    value.setPosition(511);
    seen.clear();
    QTest::keyClick(bar, Qt::Key_Down);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SliderTest, ArrowButtonsAndTrackClicksMoveByOne)
{
    value.setPosition(100);
    seen.clear();
    QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarAddLine).center());
    QTest::mouseClick(bar, Qt::LeftButton, {}, scrollBarPart(bar, QStyle::SC_ScrollBarSubLine).center());
    const QRect addPage = scrollBarPart(bar, QStyle::SC_ScrollBarAddPage);
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(addPage.right() - 2, addPage.center().y()));
    EXPECT_EQ(seen, (std::vector<int> { 101, 100, 101 }));
}

TEST_F(SliderTest, DragRunsTheHandlerAtEveryMovement)
{
    const QRect groove = scrollBarPart(bar, QStyle::SC_ScrollBarGroove);
    const QPoint start = scrollBarPart(bar, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(bar, Qt::LeftButton, {}, start);
    for (int x = start.x() + 10; x <= groove.right() + 20; x += 10)
        QTest::mouseMove(bar, QPoint(x, start.y()));
    QTest::mouseRelease(bar, Qt::LeftButton, {}, QPoint(groove.right() + 20, start.y()));
    ASSERT_GE(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 511);
    EXPECT_EQ(slider->Position(), 511);
}

TEST_F(SliderTest, UserMoveFailureIsShownAndLeavesThePosition)
{
    ErrorRecorder errors;
    handler = [] { throw RunError("Floating point division by zero"); };
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_EQ(value.Position(), 1);
    EXPECT_EQ(bar->value(), 1);
}

// The widget only ever shows the value's range: a range error leaves it, and
// a change made behind the value's back is undone at once.
TEST_F(SliderTest, TheWidgetsRangeCannotLeaveTheValues)
{
    value.setPosition(7);
    EXPECT_THROW(value.setMax(-1), RunError);
    EXPECT_EQ(bar->maximum(), 511);
    value.setMax(300);
    EXPECT_EQ(bar->maximum(), 300);

    bar->setRange(0, 5);
    EXPECT_EQ(bar->minimum(), 0);
    EXPECT_EQ(bar->maximum(), 300);
    EXPECT_EQ(bar->value(), 7);
    EXPECT_EQ(value.Position(), 7);
    bar->setValue(1000); // as a user's move: clamped by the value
    EXPECT_EQ(value.Position(), 300);
    EXPECT_EQ(bar->value(), 300);
}

// WCAG's relative luminance and contrast ratio.
double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) + 0.0722 * channel(qBlue(colour));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// On the bar as drawn: the thumb stands out from its track by at least 3:1,
// focused or not, and a focused bar looks different from an unfocused one.
TEST_F(SliderTest, TheThumbStandsOutAndTheFocusShows)
{
    value.setPosition(255);
    const QRect thumb = scrollBarPart(bar, QStyle::SC_ScrollBarSlider);
    const QRect track = scrollBarPart(bar, QStyle::SC_ScrollBarAddPage);
    ASSERT_FALSE(thumb.isEmpty());
    ASSERT_FALSE(track.isEmpty());
    const auto shot = [this] { return bar->grab().toImage(); };

    window.activateWindow();
    bar->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return bar->hasFocus(); }));
    const QImage focused = shot();
    bar->clearFocus();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !bar->hasFocus(); }));
    const QImage unfocused = shot();

    for (const QImage& image : { focused, unfocused }) {
        const QRgb thumbColour = image.pixel(thumb.center());
        const QRgb trackColour = image.pixel(track.center());
        EXPECT_GE(contrast(thumbColour, trackColour), 3.0)
            << std::hex << thumbColour << " on " << trackColour << (&image == &focused ? " (focused)" : "");
    }
    EXPECT_NE(focused, unfocused);
    EXPECT_NE(focused.pixel(track.center()), unfocused.pixel(track.center()));
}

} // namespace
