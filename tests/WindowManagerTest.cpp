// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"
#include "support/VirtualDisplay.h"
#include "ui/StatusBar.h"

#include <QAction>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

extern VirtualDisplay* theVirtualDisplay;

namespace {

// Runs an X tool on the test's display and returns what it printed.
QString x11(const QString& tool, const QStringList& arguments)
{
    QProcess process;
    process.start(tool, arguments);
    process.waitForFinished(5000);
    return QString::fromLatin1(process.readAllStandardOutput());
}

// The windows the window manager keeps, bottom first.
QList<WId> stackingOrder()
{
    const QString listing
        = x11(QStringLiteral("xprop"), { QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING") });
    QList<WId> windows;
    const QRegularExpression id(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto match = id.globalMatch(listing); match.hasNext();)
        windows.append(match.next().captured().toULongLong(nullptr, 16));
    return windows;
}

// Where the window manager has put a window's frame, as the X server
// tells it: the client's place and size with the frame's extents around it.
QRect frameOnScreen(WId window)
{
    const QString info = x11(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    const auto number = [&](const QString& label) {
        const QRegularExpression line(label + QStringLiteral(":\\s+(-?\\d+)"));
        return line.match(info).captured(1).toInt();
    };
    const QRect client(number(QStringLiteral("Absolute upper-left X")), number(QStringLiteral("Absolute upper-left Y")),
        number(QStringLiteral("Width")), number(QStringLiteral("Height")));
    const QString extents = x11(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_FRAME_EXTENTS") });
    const QRegularExpression four(QStringLiteral("(\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch sides = four.match(extents);
    const int left = sides.captured(1).toInt();
    const int right = sides.captured(2).toInt();
    const int top = sides.captured(3).toInt();
    const int bottom = sides.captured(4).toInt();
    return client.adjusted(-left, -top, right, bottom);
}

// A click of the real mouse at a point of the screen, as a user's.
void clickAt(const QPoint& screenPoint)
{
    x11(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(screenPoint.x()), QString::number(screenPoint.y()),
            QStringLiteral("click"), QStringLiteral("1") });
    QTest::qWait(300); // the window manager's answer comes by the event loop
}

// The program's windows under a real window manager.
class UnderWindowManager : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (!theVirtualDisplay->ready())
            GTEST_SKIP() << theVirtualDisplay->reason().toStdString();
        // The frame comes once the window manager has framed the window.
        ASSERT_TRUE(QTest::qWaitFor([this] { return main.frameGeometry().size() != main.size(); }, 5000))
            << "the window manager never framed the main window";
    }

    void openTheOpenDialog()
    {
        main.otwrz1->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&windows.Form2));
        ASSERT_FALSE(main.isEnabled());
    }
};

// 358 x 433 is the outer size, frame and title bar included, at 232, 49.
TEST_F(UnderWindowManager, TheOuterSizeAndPlaceHoldTheFrame)
{
    const QRect wanted(232, 49, 358, 433);
    QRect frame;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (frame = frameOnScreen(main.winId())) == wanted; }, 5000))
        << "frame at " << frame.x() << ", " << frame.y() << ", " << frame.width() << " x " << frame.height();
    EXPECT_LT(main.height(), 433);
    // No empty band: the status bar ends at the window's bottom edge.
    EXPECT_EQ(main.StatusBar1->geometry().bottom(), main.centralWidget()->height() - 1);
}

// A click on the disabled main window must not bury the dialog under it.
TEST_F(UnderWindowManager, TheOpenDialogStaysAboveTheMainWindowAfterAClickOnIt)
{
    openTheOpenDialog();
    const QRect dialog = windows.Form2.frameGeometry();
    const QPoint uncovered = main.mapToGlobal(QPoint(main.width() - 20, main.height() - 60));
    ASSERT_FALSE(dialog.contains(uncovered));
    clickAt(uncovered);

    const QList<WId> order = stackingOrder();
    const qsizetype mainAt = order.indexOf(main.winId());
    const qsizetype dialogAt = order.indexOf(windows.Form2.winId());
    ASSERT_GE(mainAt, 0);
    ASSERT_GE(dialogAt, 0);
    EXPECT_GT(dialogAt, mainAt) << "the dialog went under the main window";
    EXPECT_TRUE(windows.Form2.isVisible());
}

// While a dialog is up the main window ignores its close box like all else;
// afterwards the close box works again.
TEST_F(UnderWindowManager, TheCloseBoxOfTheDisabledMainWindowDoesNothing)
{
    openTheOpenDialog();
    const QRect frame = main.frameGeometry();
    const int titleBar = main.geometry().top() - frame.top();
    const QPoint closeBox(frame.right() - titleBar / 2, frame.top() + titleBar / 2);
    clickAt(closeBox);
    EXPECT_TRUE(main.isVisible());
    EXPECT_TRUE(windows.Form2.isVisible());

    windows.Form2.close();
    ASSERT_TRUE(main.isEnabled());
    clickAt(closeBox);
    EXPECT_TRUE(QTest::qWaitFor([this] { return !main.isVisible(); }, 2000)) << "the close box was missed";
}

} // namespace
