#include <QCoreApplication>

#include <gtest/gtest.h>

// For tests of the core alone: no windows, no serial ports, only Qt Core
// (QProcess and QTemporaryDir want an application object).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
