// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"

#include <QAbstractButton>
#include <QTest>

// Shows the main window and waits until it is exposed before a test body runs, then offers clicks
// and a view of the outgoing frame.
ProgramFixture::ProgramFixture()
{
    main.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&main));
}

ProgramFixture::~ProgramFixture() = default;

void ProgramFixture::click(QAbstractButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton);
}

int ProgramFixture::frameByte(int offset) const
{
    // Without the cast, a byte of 255 would read as -1 where char is signed.
    return static_cast<unsigned char>(core.frame.OutFrame.at(offset));
}
