#include "ui/Slider.h"
#include "model/RunError.h"
#include "support/ErrorRecorder.h"
#include "support/ScrollBarParts.h"

#include <QStyle>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A slider in a shown window, with a handler that records what it saw.
class SliderTest : public ::testing::Test {
protected:
    SliderTest()
    {
        window.resize(300, 60);
        slider = new Slider(&window, 0, 511, 0);
        slider->setGeometry(10, 10, 200, 16);
        slider->OnChange = [this] { seen.push_back(slider->Position()); };
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        slider->setFocus();
    }

    QWidget window;
    Slider* slider;
    std::vector<int> seen; // the position each handler run saw
};

TEST_F(SliderTest, SettingPositionClampsAndRunsHandlerOncePerRealChange)
{
    slider->setPosition(600);
    slider->setPosition(511);
    slider->setPosition(-4);
    slider->setPosition(0);
    EXPECT_EQ(seen, (std::vector<int> { 511, 0 }));
}

TEST_F(SliderTest, HandlerRunsBeforeTheSetterReturns)
{
    bool ranInside = false;
    bool inSetter = false;
    slider->OnChange = [&] { ranInside = inSetter; };
    inSetter = true;
    slider->setPosition(5);
    inSetter = false;
    EXPECT_TRUE(ranInside);
}

TEST_F(SliderTest, RangeBelowMinimumFailsAndChangesNothing)
{
    slider->setPosition(7);
    seen.clear();
    EXPECT_THROW(slider->setMax(-1), RunError);
    EXPECT_THROW(slider->setMin(512), RunError);
    try {
        slider->setMax(-1);
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Scrollbar property out of range");
    }
    EXPECT_EQ(slider->Min(), 0);
    EXPECT_EQ(slider->Max(), 511);
    EXPECT_EQ(slider->Position(), 7);
    EXPECT_EQ(slider->maximum(), 511); // the widget mirrors the unchanged range
    EXPECT_TRUE(seen.empty());
}

TEST_F(SliderTest, NarrowingTheRangeClampsAndTheHandlerSeesTheNewRange)
{
    slider->setPosition(10);
    seen.clear();
    int maxSeen = -1;
    slider->OnChange = [&] {
        maxSeen = slider->Max();
        seen.push_back(slider->Position());
    };
    slider->setMax(4);
    EXPECT_EQ(seen, (std::vector<int> { 4 }));
    EXPECT_EQ(maxSeen, 4);
    slider->setMax(4); // no move, no run
    slider->setMax(20); // widening never moves it
    slider->setMin(4); // equal to the position: allowed, no run
    slider->setMax(4); // Max equal to Min is allowed
    EXPECT_EQ(seen, (std::vector<int> { 4 }));
}

TEST_F(SliderTest, KeysMoveByOneWithRightIncreasing)
{
    slider->setPosition(10);
    seen.clear();
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Right);
    QTest::keyClick(slider, Qt::Key_Left);
    QTest::keyClick(slider, Qt::Key_PageUp);
    QTest::keyClick(slider, Qt::Key_PageDown);
    QTest::keyClick(slider, Qt::Key_End);
    QTest::keyClick(slider, Qt::Key_End); // already there: nothing runs
    QTest::keyClick(slider, Qt::Key_Home);
    QTest::keyClick(slider, Qt::Key_Left); // at the minimum: nothing runs
    const int pageUp = seen.size() > 3 ? seen[3] : -1;
    EXPECT_EQ(seen.size(), 7u);
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 3), (std::vector<int> { 11, 12, 11 }));
    EXPECT_EQ(std::abs(pageUp - 11), 1); // a page is one step either way
    EXPECT_EQ(seen[5], 511);
    EXPECT_EQ(seen[6], 0);
}

TEST_F(SliderTest, ArrowButtonsAndTrackClicksMoveByOne)
{
    slider->setPosition(100);
    seen.clear();
    QTest::mouseClick(slider, Qt::LeftButton, {}, scrollBarPart(slider, QStyle::SC_ScrollBarAddLine).center());
    QTest::mouseClick(slider, Qt::LeftButton, {}, scrollBarPart(slider, QStyle::SC_ScrollBarSubLine).center());
    const QRect addPage = scrollBarPart(slider, QStyle::SC_ScrollBarAddPage);
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(addPage.right() - 2, addPage.center().y()));
    EXPECT_EQ(seen, (std::vector<int> { 101, 100, 101 }));
}

TEST_F(SliderTest, DragRunsTheHandlerAtEveryMovement)
{
    const QRect groove = scrollBarPart(slider, QStyle::SC_ScrollBarGroove);
    const QPoint start = scrollBarPart(slider, QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    for (int x = start.x() + 10; x <= groove.right() + 20; x += 10)
        QTest::mouseMove(slider, QPoint(x, start.y()));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(groove.right() + 20, start.y()));
    ASSERT_GE(seen.size(), 5u);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.back(), 511);
    EXPECT_EQ(slider->Position(), 511);
}

TEST_F(SliderTest, UserMoveFailureIsShownAndLeavesThePosition)
{
    ErrorRecorder errors;
    slider->OnChange = [] { throw RunError("Floating point division by zero"); };
    QTest::keyClick(slider, Qt::Key_Right);
    EXPECT_EQ(errors.messages(), QStringList { "Floating point division by zero" });
    EXPECT_EQ(slider->Position(), 1);
}

} // namespace
