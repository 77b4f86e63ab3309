// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCheck.h"
#include "link/CommandFrame.h"

#include <gtest/gtest.h>

namespace {

// The simulator must read our frames back exactly and flag everything else,
// or the link tests would prove nothing.
TEST(FrameCheck, ReadsBackWhatTheProgramEncodes)
{
    // Positions above 255 need a ninth bit, so 255, 256, 300 and 511 test both sides of that
    // border. The trims -5 and 5 are the ends of the trim slider's range.
    const struct {
        ServoPositions positions;
        int trim;
    } poses[] = {
        { { 0, 0, 0, 0, 0, 0, 0, 0 }, 0 },
        { { 300, 1, 255, 256, 511, 17, 19, 0 }, -5 },
        { { 511, 511, 511, 511, 511, 511, 511, 511 }, 5 },
    };
    for (const auto& pose : poses) {
        CommandFrame frame;
        EncodeFrame(frame, pose.positions, pose.trim);
        const ReplyCheck reply = CheckFrame(frame.OutFrame);
        ASSERT_TRUE(reply.wellFormed) << reply.problem.toStdString();
        for (std::size_t k = 0; k < 8; ++k)
            EXPECT_EQ(reply.positions[k], pose.positions[k]);
        EXPECT_EQ(reply.trim, pose.trim);
    }
}

// Each bad reply is a sound frame spoilt in one way: cut short, lengthened, given a wrong byte, or
// shifted by one.
TEST(FrameCheck, FlagsRepliesThatAreNotWholeFrames)
{
    CommandFrame frame;
    EncodeFrame(frame, { 1, 2, 3, 4, 5, 6, 7, 8 }, 0);
    const QByteArray good = frame.OutFrame;
    QByteArray wrongMarker = good;
    wrongMarker[7] = 'x';
    QByteArray wrongTrim = good;
    // The last byte carries 247 plus the trim, so valid values run from 242 to 252 and 0 is
    // outside them.
    wrongTrim[20] = 0;

    const QByteArray bad[]
        = { good.left(20), good + "R", wrongMarker, wrongTrim, good + wrongMarker, good.mid(1) + "P" };
    for (const QByteArray& reply : bad) {
        const QList<ReplyCheck> checks = CheckReply(reply);
        // Even a good frame followed by a bad one must give a single bad result for the whole
        // reply.
        ASSERT_EQ(checks.size(), 1) << reply.toHex().toStdString();
        EXPECT_FALSE(checks.first().wellFormed) << reply.toHex().toStdString();
        EXPECT_TRUE(DescribeReply(checks.first()).startsWith("BAD reply"));
    }
    EXPECT_EQ(CheckReply(good + good).size(), 2);
}

} // namespace
