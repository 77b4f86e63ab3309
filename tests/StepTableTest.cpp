// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StepTable.h"

#include <gtest/gtest.h>

#include <cstring>

// Pins the memory image of a step: a fresh table is zero in every byte, and a record's 20 bytes
// are eight 16-bit positions, low byte first, followed by a 32-bit time.
TEST(StepTable, FreshTableIsAllZero)
{
    const StepTable table;
    EXPECT_EQ(table.CurrentStep, 0);
    EXPECT_EQ(table.LastStep, 0);
    static const TStep zero {};
    for (const TStep& step : table.Steps)
        ASSERT_EQ(std::memcmp(&step, &zero, sizeof zero), 0);
}

TEST(StepTable, RecordBytesAreTheFileRecord)
{
    TStep step {};
    step.Servo[0] = 0x0201;
    step.Servo[7] = 0x1009;
    step.Time = -2;
    unsigned char bytes[sizeof(TStep)];
    std::memcpy(bytes, &step, sizeof step);
    EXPECT_EQ(bytes[0], 0x01);
    EXPECT_EQ(bytes[1], 0x02);
    EXPECT_EQ(bytes[14], 0x09);
    EXPECT_EQ(bytes[15], 0x10);
    // -2 is 0xFFFFFFFE, so its low byte 0xFE comes first.
    for (int i = 16; i < 20; ++i)
        EXPECT_EQ(bytes[i], i == 16 ? 0xFE : 0xFF);
}
