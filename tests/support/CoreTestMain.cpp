// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ErrorRecorder.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

// The core's tests run without a display: no widget library is linked.
int main(int argc, char** argv)
{
    prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    failOnAnyError();
    return RUN_ALL_TESTS();
}
