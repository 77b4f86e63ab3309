// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QTest>

// Shows the main window before a test's body runs, then lets the test work the program through
// simulated keys and clicks and read back the frame held in the core.
ProgramFixture::ProgramFixture()
{
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
}

ProgramFixture::~ProgramFixture() = default;

void ProgramFixture::openSequenceView()
{
    SequenceView& view = windows.sequenceView;
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::keyClick(&main, Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([&view] { return view.isVisible(); }));
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // One pass of the event loop, so that painting still queued after the activation is done
    // before the caller goes on.
    QTest::qWait(0);
}

void ProgramFixture::click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

int ProgramFixture::frameByte(int offset) const
{
    // Where char is signed, a byte such as 252 would otherwise come back as -4.
    return static_cast<unsigned char>(core.frame.OutFrame.at(offset));
}
