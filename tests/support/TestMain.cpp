#include "support/TestEnvironment.h"
#include "ui/ErrorBoundary.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    prepareTestEnvironment();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    ErrorBoundary::setReporter(
        [](const QString& text) { ADD_FAILURE() << "unexpected error box: " << text.toStdString(); });
    return RUN_ALL_TESTS();
}
