// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"
#include "ui/AppIcon.h"
#include "ui/Unit5.h"
#include "ui/robot.h"

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using AboutWindow = ProgramFixture;

// Opens the about window by key and checks its place, size and closing, then grabs its pixels to
// see the icon drawn over the coloured square.
TEST_F(AboutWindow, F1ShowsItBesideAUsableMainWindowAndOkHidesIt)
{
    TForm5& about = windows.Form5;
    QTest::keyClick(&main, Qt::Key_F1);
    EXPECT_TRUE(about.isVisible());
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(about.windowTitle(), QStringLiteral("O programie"));
    EXPECT_EQ(about.size(), QSize(253, 94));
    EXPECT_EQ(about.Shape1->geometry(), QRect(1, 27, 32, 32));
    // Same rectangle as Shape1, so the icon lies exactly over the square; the pixel test below
    // rests on this.
    EXPECT_EQ(about.Image1->geometry(), QRect(1, 27, 32, 32));
    EXPECT_EQ(about.Button1->geometry(), QRect(1, 67, 75, 25));
    EXPECT_EQ(about.Button1->text(), QStringLiteral("OK"));

    QTest::mouseClick(about.Button1, Qt::LeftButton);
    EXPECT_FALSE(about.isVisible());
}

// The square's colour shows through the icon's transparent corner, and the
// icon's own pixels cover it.
TEST_F(AboutWindow, IconIsDrawnOverTheColouredSquare)
{
    TForm5& about = windows.Form5;
    about.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&about));
    const QImage shot = about.grab().toImage();
    // Both widgets start at (1, 27), so this is the icon's pixel (0, 0), which the end of the test
    // finds transparent, and the next check reads its pixel (16, 2).
    EXPECT_EQ(QColor(shot.pixel(1, 27)), TForm5::ShapeColour);
    EXPECT_EQ(QColor(shot.pixel(1 + 16, 27 + 2)), QColor(0xFF, 0xFF, 0x00)); // the antenna's light

    const QImage icon = AppIcon::pixmap().toImage();
    EXPECT_EQ(icon.size(), QSize(32, 32));
    EXPECT_EQ(qAlpha(icon.pixel(0, 0)), 0);
}
