// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ProgramFixture.h"
#include "support/VirtualDisplay.h"

#include <QTest>

#include <gtest/gtest.h>

extern VirtualDisplay* theVirtualDisplay;

namespace {

// The main window on an X display with no window manager: no frame is ever
// reported, as under a manager that draws none.
class WithoutWindowManager : public ProgramFixture {
protected:
    void SetUp() override
    {
        if (!theVirtualDisplay->ready())
            GTEST_SKIP() << theVirtualDisplay->reason().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&main));
    }
};

// Without a frame the window takes the whole outer size once; a size given
// later (by the user or by a tiling manager) stays.
TEST_F(WithoutWindowManager, TheWindowTakesTheOuterSizeOnceAndKeepsALaterOne)
{
    EXPECT_EQ(main.size(), QSize(358, 433));
    main.resize(500, 470);
    QTest::qWait(200);
    main.move(10, 20);
    QTest::qWait(200);
    EXPECT_EQ(main.size(), QSize(500, 470));
}

} // namespace
