// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommandFrame.h"

#include <gtest/gtest.h>

namespace {

// Compares encoded frames with the expected bytes, one table row per case, then checks the trim
// range and that encoding again replaces the old frame. The rows show the layout: 50, then the
// markers 61 to 68 each with a position's low byte, 69 with the high bits (first position in bit
// 0, eighth in bit 7) and 6A with the trim byte.
struct FrameCase {
    const char* name;
    ServoPositions positions;
    int trim;
    const char* hex; // the whole frame
};

// 300 is 0x12C: 2C follows marker 61, and the high part 1 sets bit 0 after 69. In
// mixed_high_values only 256 and 511 have the high part 1, so bits 0 and 4 give 11.
const FrameCase frameCases[] = {
    { "all_zero_trim_0", { 0, 0, 0, 0, 0, 0, 0, 0 }, 0, "50610062006300640065006600670068006900 6AF7" },
    { "a_300", { 300, 0, 0, 0, 0, 0, 0, 0 }, 0, "50612C62006300640065006600670068006901 6AF7" },
    { "all_511_trim_5", { 511, 511, 511, 511, 511, 511, 511, 511 }, 5, "5061FF62FF63FF64FF65FF66FF67FF68FF69FF 6AFC" },
    { "h_256_trim_minus_5", { 0, 0, 0, 0, 0, 0, 0, 256 }, -5, "50610062006300640065006600670068006980 6AF2" },
    // 512 and above carry no high bit: only bits 8-15 equal to 1 set it.
    { "loaded_600_and_512", { 600, 512, 0, 0, 0, 0, 0, 0 }, 0, "50615862006300640065006600670068006900 6AF7" },
    { "mixed_high_values", { 256, 767, 1023, 65535, 511, 0, 0, 0 }, 1, "50610062FF63FF64FF65FF66006700680069 11 6AF8" },
    // Data bytes are never escaped, flow-control characters included.
    { "xon_xoff_values", { 0x11, 0x13, 0x111, 0x113, 0, 0, 0, 0 }, -2, "506111621363116413650066006700680069 0C 6AF5" },
};

class EncodeFrameTest : public ::testing::TestWithParam<FrameCase> { };

TEST_P(EncodeFrameTest, BuildsTheWholeFrame)
{
    const FrameCase& c = GetParam();
    CommandFrame frame;
    EncodeFrame(frame, c.positions, c.trim);
    const QByteArray expected = QByteArray::fromHex(QByteArray(c.hex).replace(' ', ""));
    ASSERT_EQ(expected.size(), FrameLength);
    EXPECT_EQ(frame.OutFrame.toHex(' ').toStdString(), expected.toHex(' ').toStdString());
}

INSTANTIATE_TEST_SUITE_P(Cases, EncodeFrameTest, ::testing::ValuesIn(frameCases),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrimByte, ElevenTrimsGive242To252)
{
    for (int trim = -5; trim <= 5; ++trim)
        EXPECT_EQ(TrimByte(trim), 247 + trim) << "trim " << trim;
}

TEST(CommandFrame, EmptyUntilBuiltThenReplacedWhole)
{
    CommandFrame frame;
    EXPECT_TRUE(frame.OutFrame.isEmpty());
    EncodeFrame(frame, { 511, 0, 0, 0, 0, 0, 0, 0 }, 0);
    EncodeFrame(frame, { 1, 0, 0, 0, 0, 0, 0, 0 }, 0);
    ASSERT_EQ(frame.OutFrame.size(), FrameLength);
    EXPECT_EQ(static_cast<unsigned char>(frame.OutFrame[2]), 1);
    // 511 had set bit 0 here; encoding 1 must clear it.
    EXPECT_EQ(static_cast<unsigned char>(frame.OutFrame[18]), 0);
}

} // namespace
