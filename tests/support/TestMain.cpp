// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/ErrorRecorder.h"
#include "support/TestEnvironment.h"

#include <QApplication>

#include <gtest/gtest.h>

// QApplication picks its platform plugin when constructed, so the environment must be set before
// it.
int main(int argc, char** argv)
{
    prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    failOnAnyError();
    return RUN_ALL_TESTS();
}
