// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/CommandLine.h"
#include "support/ProgramFixture.h"
#include "ui/about/Unit5.h"
#include "ui/mainwindow/robot.h"
#include "ui/shared/AppIcon.h"

#include <QAction>
#include <QApplication>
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

// Escape and Enter close it too, wherever its focus is; a key with Ctrl does not.
TEST_F(AboutWindow, EscapeAndEnterCloseIt)
{
    TForm5& about = windows.Form5;
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool closes;
    };
    for (const Case& c : { Case { "Escape", Qt::Key_Escape, Qt::NoModifier, true },
             Case { "Enter", Qt::Key_Return, Qt::NoModifier, true },
             Case { "Enter of the keypad", Qt::Key_Enter, Qt::KeypadModifier, true },
             Case { "Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, false } }) {
        SCOPED_TRACE(c.name);
        main.Oprogramie1->trigger();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&about));
        ASSERT_TRUE(about.isVisible());
        // Keys go to the control with the focus, or to the window when none has it.
        QWidget* focused = QApplication::focusWidget() ? QApplication::focusWidget() : &about;
        ASSERT_EQ(focused->window(), &about);
        QTest::keyClick(focused, c.key, c.modifiers);
        EXPECT_EQ(about.isVisible(), !c.closes);
        about.hide();
    }
}

// The line of authors and date names the version `kinetar --version` prints,
// whole within the window.
TEST_F(AboutWindow, ItsAuthorsLineCarriesTheProgramsVersion)
{
    const CommandLine asked({ QStringLiteral("kinetar"), QStringLiteral("--version") });
    const QString version = asked.standardOutput().trimmed().section(QLatin1Char(' '), 1);
    ASSERT_FALSE(version.isEmpty()) << asked.standardOutput().toStdString();
    TForm5& about = windows.Form5;
    about.show();
    EXPECT_TRUE(about.Label1->text().contains(QLatin1Char(' ') + version + QLatin1Char(' ')))
        << about.Label1->text().toStdString();
    EXPECT_LE(about.Label1->fontMetrics().horizontalAdvance(about.Label1->text()), about.Label1->width());
    EXPECT_LE(about.Label1->geometry().right(), about.width() - 1);
}
