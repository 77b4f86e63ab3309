// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/WindowPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <ostream>

// Checks where a window is put on a screen, first by the static rules of WindowPlacement and then
// with a live window. Two tables drive the rules: one for a place beside an anchor, the other for
// pulling a given frame back within a screen, each row holding its input and the exact rectangle
// expected. Another test tries isOnAScreen around the primary screen's edges, and the last goes
// through stored settings, show and hide. The operator prints rectangles in failure messages and
// stands outside the unnamed namespace because lookup by argument searches QRect's own namespace,
// the global one.
std::ostream& operator<<(std::ostream& out, const QRect& r)
{
    return out << r.width() << " x " << r.height() << " at " << r.x() << ", " << r.y();
}

namespace {

struct PlacementCase {
    // Becomes the end of the test's name, so it must be unique in its table and free of spaces and
    // punctuation, or GoogleTest refuses it.
    const char* name;
    QRect anchor;
    QSize wanted;
    // The window may be shrunk from the wanted size to get room, but not below this.
    QSize smallest;
    QRect available;
    QRect placed;
};

// The main window's outer rectangle on a 1280 x 1024 screen, and the view's.
constexpr QRect MainWindow { 232, 49, 358, 433 };
constexpr QRect Screen { 0, 0, 1280, 1024 };

// The right side starts at 232 + 358 = 590 and the space below at 49 + 433 = 482. A 1000 wide
// window would end at 1590 on the right, past 1280, so it goes below; there 1024 - 482 = 542 is
// left, which cuts a height of 680 to 542.
const PlacementCase placementCases[] = {
    { "RightWhereItFits", MainWindow, { 600, 400 }, { 300, 200 }, Screen, { 590, 49, 600, 400 } },
    { "RightAndUpToKeepItsBottomOnTheScreen", { 232, 800, 358, 200 }, { 600, 400 }, { 300, 200 }, Screen,
        { 590, 624, 600, 400 } },
    { "BelowWhereTheRightHasNoRoom", MainWindow, { 1000, 500 }, { 800, 300 }, Screen, { 232, 482, 1000, 500 } },
    { "BelowAndLeftToKeepItsRightEdgeOnTheScreen", MainWindow, { 1200, 500 }, { 800, 300 }, Screen,
        { 80, 482, 1200, 500 } },
    { "BelowShrunkWhereNeitherSideTakesItWhole", MainWindow, { 1000, 680 }, { 810, 304 }, Screen,
        { 232, 482, 1000, 542 } },
    { "RightShrunkWhereThatLeavesItLarger", MainWindow, { 680, 1000 }, { 300, 300 }, Screen, { 590, 24, 680, 1000 } },
    { "TheScreensFreeAreaOnly", MainWindow, { 600, 400 }, { 300, 200 }, { 0, 30, 1280, 994 }, { 590, 49, 600, 400 } },
    { "AtTheRightEdgeWhereNoSideHasRoom", { 100, 100, 600, 500 }, { 500, 400 }, { 300, 200 }, { 0, 0, 800, 600 },
        { 300, 100, 500, 400 } },
    { "WholeFromTheTopLeftOnAScreenSmallerThanIt", { 0, 0, 400, 300 }, { 1000, 680 }, { 810, 304 }, { 0, 0, 800, 600 },
        { 0, 0, 1000, 680 } },
    { "AnAnchorPastTheScreensEdge", { 1200, 900, 358, 433 }, { 600, 400 }, { 300, 200 }, Screen,
        { 680, 624, 600, 400 } },
};

class WindowPlacementRule : public ::testing::TestWithParam<PlacementCase> { };

TEST_P(WindowPlacementRule, BesideTheAnchorWithinTheScreen)
{
    const PlacementCase& c = GetParam();
    const QRect placed = WindowPlacement::beside(c.anchor, c.wanted, c.smallest, c.available);
    EXPECT_EQ(placed, c.placed) << placed;
    EXPECT_GE(placed.width(), c.smallest.width());
    EXPECT_GE(placed.height(), c.smallest.height());
    // A window wanted larger than the free area may hang over it: 1000 x 680 on 800 x 600 stays
    // whole at 0, 0.
    if (c.wanted.width() <= c.available.width() && c.wanted.height() <= c.available.height()) {
        EXPECT_TRUE(c.available.contains(placed)) << placed;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlacementRule, ::testing::ValuesIn(placementCases),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return info.param.name; });

// Enough of a window on a screen to take it by its title bar, or not.
TEST(WindowPlacementScreens, APlaceIsKeptOnlyWhereTheUserCanReachIt)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(WindowPlacement::isOnAScreen(QRect(screen.topLeft() + QPoint(10, 10), QSize(800, 500))));
    // QRect's right() is the last column inside, so right() - 99 leaves 100 columns on the screen,
    // and bottom() - 49 leaves 50 rows.
    EXPECT_TRUE(WindowPlacement::isOnAScreen(QRect(screen.right() - 99, screen.bottom() - 49, 800, 500)));
    // Only 21 columns are left on the screen, too few although the top edge is in full reach.
    EXPECT_FALSE(WindowPlacement::isOnAScreen(QRect(screen.right() - 20, screen.top(), 800, 500)));
    EXPECT_FALSE(WindowPlacement::isOnAScreen(QRect(screen.right() + 500, screen.bottom() + 500, 800, 500)));
    EXPECT_TRUE(WindowPlacement::isOnAScreen(QRect(screen.topLeft(), QSize(40, 30)))); // small, and all on it
}

struct WithinCase {
    const char* name;
    QRect frame;
    QSize smallest;
    QRect kept;
};

// A frame is moved before it is cut: 600 x 400 at 1000, 900 goes to 1280 - 600 = 680 and 1024 -
// 400 = 624 with its size kept. The smallest size enlarges a frame, yet the screen has the last
// word over both.
const WithinCase withinCases[] = {
    { "OnTheScreenStays", { 100, 80, 600, 400 }, { 300, 200 }, { 100, 80, 600, 400 } },
    { "LargerThanTheScreenShrinksToIt", { 0, 0, 30000, 30000 }, { 300, 200 }, Screen },
    { "HangingOverAnEdgeMovesBack", { 1000, 900, 600, 400 }, { 300, 200 }, { 680, 624, 600, 400 } },
    { "TallerOnlyKeepsItsWidth", { 50, -100, 600, 3000 }, { 300, 200 }, { 50, 0, 600, 1024 } },
    { "NeverSmallerThanItsSmallest", { 10, 10, 100, 50 }, { 300, 200 }, { 10, 10, 300, 200 } },
    { "TheSmallestBoundedByTheScreen", { 10, 10, 100, 50 }, { 2000, 2000 }, Screen },
};

class WindowPlacementWithin : public ::testing::TestWithParam<WithinCase> { };

TEST_P(WindowPlacementWithin, KeepsAPlaceWithinTheScreen)
{
    const WithinCase& c = GetParam();
    EXPECT_EQ(WindowPlacement::withinScreen(c.frame, c.smallest, Screen), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowPlacementWithin, ::testing::ValuesIn(withinCases),
    [](const ::testing::TestParamInfo<WithinCase>& info) { return info.param.name; });

// A remembered size far larger than any screen (an edited settings file, a
// screen that went): the window comes up within the screen, and what is
// remembered when it goes is what it had there.
TEST(WindowPlacementScreens, AHugeRememberedSizeIsNeitherTakenNorSavedAgain)
{
    const QString key = QStringLiteral("huge");
    // Must be stored under the same names and key that the placement uses, and before the window
    // is shown.
    QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
        .setValue(key + QStringLiteral("/geometry"), QRect(20, 20, 30000, 30000));
    QWidget anchor;
    anchor.show();
    QWidget window;
    window.resize(300, 200);
    new WindowPlacement(window, anchor, key);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QRect screen = window.screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(window.frameGeometry())) << window.frameGeometry() << " on " << screen;
    // Hiding is what brings the save, so the settings are read only after it.
    window.hide();
    const QRect saved = QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"))
                            .value(key + QStringLiteral("/geometry"))
                            .toRect();
    // Also shows that something was written: the old 30000 x 30000 would not fit, and a missing
    // value would give a null rectangle, which contains() refuses.
    EXPECT_TRUE(screen.contains(saved)) << saved << " on " << screen;
}

} // namespace
