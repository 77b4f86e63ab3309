// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SliderValue.h"
#include "model/RunError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A slider value whose callbacks record what they saw: "u" for an update
// the views are told of, the position for each run of the change handler
// ("4 of 0..4": it already sees the new range).
class SliderValueTest : public ::testing::Test {
protected:
    std::vector<std::string> seen;
    SliderValue value { 0, 511, 0, [this] { seen.push_back("u"); },
        [this] {
            seen.push_back(std::to_string(value.Position()) + " of " + std::to_string(value.Min()) + ".."
                + std::to_string(value.Max()));
        } };
};

TEST_F(SliderValueTest, SettingPositionClampsAndRunsTheHandlerOncePerRealChange)
{
    value.setPosition(600);
    value.setPosition(511);
    value.setPosition(-4);
    value.setPosition(0);
    EXPECT_EQ(seen, (std::vector<std::string> { "u", "511 of 0..511", "u", "0 of 0..511" }));
}

TEST_F(SliderValueTest, HandlerRunsBeforeTheSetterReturns)
{
    bool inSetter = false;
    bool ranInside = false;
    SliderValue watched { 0, 10, 0, {}, [&] { ranInside = inSetter; } };
    inSetter = true;
    watched.setPosition(5);
    inSetter = false;
    EXPECT_TRUE(ranInside);
}

TEST_F(SliderValueTest, RangeBelowTheMinimumFailsAndChangesNothing)
{
    value.setPosition(7);
    seen.clear();
    for (const auto& action : { +[](SliderValue& v) { v.setMax(-1); }, +[](SliderValue& v) { v.setMin(512); } }) {
        try {
            action(value);
            ADD_FAILURE() << "no error";
        } catch (const RunError& error) {
            EXPECT_STREQ(error.what(), "Scrollbar property out of range");
        }
    }
    EXPECT_EQ(value.Min(), 0);
    EXPECT_EQ(value.Max(), 511);
    EXPECT_EQ(value.Position(), 7);
    EXPECT_TRUE(seen.empty());
}

TEST_F(SliderValueTest, NarrowingTheRangeClampsAndTheHandlerSeesTheNewRange)
{
    value.setPosition(10);
    seen.clear();
    value.setMax(4);
    EXPECT_EQ(seen, (std::vector<std::string> { "u", "4 of 0..4" }));
    value.setMax(4); // no change at all: nothing runs
    value.setMax(20); // widening never moves it; the views are told
    value.setMin(4); // equal to the position: allowed, no run
    value.setMax(4); // Max equal to Min is allowed
    EXPECT_EQ(seen, (std::vector<std::string> { "u", "4 of 0..4", "u", "u", "u" }));
    EXPECT_EQ(value.Min(), 4);
    EXPECT_EQ(value.Max(), 4);
}

} // namespace
