// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ErrorRecorder.h"
#include "support/TestEnvironment.h"
#include "support/VirtualDisplay.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <cstdlib>

VirtualDisplay* theVirtualDisplay = nullptr;

// The windows on a display of their own under a real window manager (or,
// built with KINETAR_WITHOUT_WINDOW_MANAGER, with none); when there is no
// such display to be had, every test says why and is skipped.
int main(int argc, char** argv)
{
    prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    if (::testing::GTEST_FLAG(list_tests))
        return RUN_ALL_TESTS();
#ifdef KINETAR_WITHOUT_WINDOW_MANAGER
    VirtualDisplay display(VirtualDisplay::Manager::None);
#else
    VirtualDisplay display;
#endif
    theVirtualDisplay = &display;
    if (display.ready()) {
        setenv("DISPLAY", display.name().toLatin1().constData(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    QApplication app(argc, argv);
    failOnAnyError();
    return RUN_ALL_TESTS();
}
