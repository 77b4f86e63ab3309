// SPDX-License-Identifier: GPL-3.0-or-later
// The side and pose commands on the robot's mirror pairs through the
// history: what each makes of the rows of a small sequence, undone and done
// again to the saved file's byte; refused without pairs; which side is left.
#include "editor/EditHistory.h"
#include "editor/FrameComposer.h"
#include "editor/MirrorPairs.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A and B mirror each other, neither reversed; C and D too, D reversed
// with its centre at 300 and its end stops 100..450. E..H mirror nothing.
RobotProfile smallProfile()
{
    RobotProfile profile;
    profile.channels[0].mirror = 1;
    profile.channels[1].mirror = 0;
    profile.channels[2].mirror = 3;
    profile.channels[3].mirror = 2;
    profile.channels[3].reversed = true;
    profile.channels[3].centre = 300;
    profile.channels[3].minimum = 100;
    profile.channels[3].maximum = 450;
    return profile;
}

// The same robot whose groups name A and D the right side.
RobotProfile rightGroupProfile()
{
    RobotProfile profile = smallProfile();
    profile.groups.append(ChannelGroup { QStringLiteral("Prawa strona"), 0b1001u });
    return profile;
}

// The same robot with C reversed too: both of that pair turn the same way.
RobotProfile bothReversedProfile()
{
    RobotProfile profile = smallProfile();
    profile.channels[2].reversed = true;
    return profile;
}

class SideCommandsTest : public ::testing::Test {
protected:
    SideCommandsTest() { editor.FormCreate(); }

    // Rows of "A,B,C,D,E/time" words.
    void take(const std::vector<std::vector<int>>& rows)
    {
        std::vector<TStep> steps;
        for (const auto& values : rows) {
            TStep step {};
            for (std::size_t k = 0; k + 1 < values.size(); ++k)
                step.Servo[k] = static_cast<std::uint16_t>(values[k]);
            step.Time = values.back();
            steps.push_back(step);
        }
        editor.document().take(steps);
    }
    std::string rows() const
    {
        std::string out;
        for (int row = 0; row < editor.document().rowCount(); ++row) {
            const TStep& step = editor.step(row);
            out += row ? " " : "";
            for (int k = 0; k < 5; ++k)
                out += std::to_string(step.Servo[k]) + (k < 4 ? "," : "");
            out += "/" + std::to_string(step.Time);
        }
        return out;
    }
    QByteArray saved() const { return SequenceFile::encode(editor.table(), editor.document().rowCount()); }

    CommandFrame frame;
    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };
};

using Side = SequenceDocument::Side;
using Command = std::function<StepSelection(EditHistory&, const std::vector<int>&)>;

struct SideCase {
    const char* name;
    RobotProfile (*profile)();
    std::vector<std::vector<int>> start;
    std::vector<int> selection;
    Command command;
    const char* undoText;
    const char* rows; // afterwards
};

void PrintTo(const SideCase& c, std::ostream* out)
{
    *out << c.name;
}

Command mirror(RobotProfile (*profile)())
{
    return [profile](EditHistory& h, const std::vector<int>& rows) { return h.mirrorSteps(rows, profile(), 0); };
}
Command copy(Side from, RobotProfile (*profile)())
{
    return
        [from, profile](EditHistory& h, const std::vector<int>& rows) { return h.copySide(rows, from, profile(), 0); };
}
Command shift(RobotProfile (*profile)())
{
    return [profile](EditHistory& h, const std::vector<int>& rows) { return h.shiftSideHalfCycle(rows, profile(), 0); };
}

// Pose {1,2,3,...}: A..H take 401..408.
const ServoPositions Pose { 401, 402, 403, 404, 405, 406, 407, 408 };

const SideCase sideCases[] = {
    // Neither reversed: the values change places as they stand. One reversed
    // (C, D): reflected around the centres, C' = 256 - (D - 300), D' = 300 - (C - 256).
    { "mirror_swaps_and_reflects", smallProfile, { { 392, 95, 200, 350, 7, 5 }, { 1, 2, 3, 4, 5, 6 } }, { 0 },
        mirror(smallProfile), "Odbij lewo↔prawo", "95,392,206,356,7/5 1,2,3,4,5/6" },
    // Both of a pair reversed: they swap as they stand, as neither would.
    { "mirror_both_reversed", bothReversedProfile, { { 392, 95, 200, 350, 7, 5 } }, { 0 }, mirror(bothReversedProfile),
        "Odbij lewo↔prawo", "95,392,350,200,7/5" },
    // D's reflection of C = 10 is 546, past its end stop 450; C's of D = 100 is 456.
    { "mirror_keeps_the_end_stops", smallProfile, { { 0, 511, 10, 100, 0, 1 } }, { 0 }, mirror(smallProfile),
        "Odbij lewo↔prawo", "511,0,456,450,0/1" },
    { "copy_left_to_right", smallProfile, { { 392, 95, 200, 350, 7, 5 }, { 10, 20, 256, 30, 0, 2 } }, { 0, 1 },
        copy(Side::Left, smallProfile), "Kopiuj lewą stronę na prawą", "392,392,200,356,7/5 10,10,256,300,0/2" },
    { "copy_right_to_left", smallProfile, { { 392, 95, 200, 350, 7, 5 } }, { 0 }, copy(Side::Right, smallProfile),
        "Kopiuj prawą stronę na lewą", "95,95,206,350,7/5" },
    // The groups make A right: B is copied onto A, and C is right of D.
    { "copy_left_with_groups", rightGroupProfile, { { 392, 95, 200, 350, 7, 5 } }, { 0 },
        copy(Side::Left, rightGroupProfile), "Kopiuj lewą stronę na prawą", "95,95,200,356,7/5" },
    // Four rows: the right side (B, D) half a cycle (2 rows) behind; E and the times stay.
    { "shift_four_rows", smallProfile,
        { { 1, 11, 21, 31, 41, 1 }, { 2, 12, 22, 32, 42, 2 }, { 3, 13, 23, 33, 43, 3 }, { 4, 14, 24, 34, 44, 4 } },
        { 0, 1, 2, 3 }, shift(smallProfile), "Przesuń stronę o pół cyklu",
        "1,13,21,33,41/1 2,14,22,34,42/2 3,11,23,31,43/3 4,12,24,32,44/4" },
    // Three rows: n/2 rounds down to one row; rows apart rotate among themselves.
    { "shift_three_rows_apart", smallProfile,
        { { 1, 11, 21, 31, 0, 1 }, { 2, 12, 22, 32, 0, 2 }, { 3, 13, 23, 33, 0, 3 }, { 4, 14, 24, 34, 0, 4 },
            { 5, 15, 25, 35, 0, 5 } },
        { 0, 2, 4 }, shift(smallProfile), "Przesuń stronę o pół cyklu",
        "1,15,21,35,0/1 2,12,22,32,0/2 3,11,23,31,0/3 4,14,24,34,0/4 5,13,25,33,0/5" },
    // With A and D right, A and C rotate.
    { "shift_with_groups", rightGroupProfile, { { 1, 11, 21, 31, 0, 1 }, { 2, 12, 22, 32, 0, 2 } }, { 0, 1 },
        shift(rightGroupProfile), "Przesuń stronę o pół cyklu", "2,11,21,32,0/1 1,12,22,31,0/2" },
    // Before the focused row, with its time.
    { "insert_pose", smallProfile, { { 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10, 11, 12 } }, { 1 },
        [](EditHistory& h, const std::vector<int>& rows) { return h.insertPose(rows.front(), Pose); }, "Wstaw pozę",
        "1,2,3,4,5/6 401,402,403,404,405/12 7,8,9,10,11/12" },
    // The arms (A, B) and D of the pose into both rows; D within its end stops.
    { "apply_pose_to_a_group", smallProfile, { { 1, 2, 3, 4, 5, 6 }, { 7, 8, 9, 10, 11, 12 } }, { 0, 1 },
        [](EditHistory& h, const std::vector<int>& rows) {
            return h.applyPose(rows, Pose, 0b1011u, smallProfile(), 0);
        },
        "Nałóż pozę na grupę", "401,402,3,404,5/6 401,402,9,404,11/12" },
};

class SideCommands : public SideCommandsTest, public ::testing::WithParamInterface<SideCase> { };

TEST_P(SideCommands, ChangeTheRowsAsOneUndoStepByteForByte)
{
    const SideCase& c = GetParam();
    take(c.start);
    const QByteArray before = saved();
    c.command(history, c.selection);
    EXPECT_EQ(rows(), c.rows);
    EXPECT_EQ(history.stack().undoText(), QString::fromUtf8(c.undoText));
    EXPECT_EQ(history.stack().count(), 1);
    const QByteArray after = saved();
    history.undo();
    EXPECT_EQ(saved(), before);
    history.redo();
    EXPECT_EQ(saved(), after);
    history.undo();
    EXPECT_EQ(saved(), before) << "a second undo";
}

INSTANTIATE_TEST_SUITE_P(
    Sides, SideCommands, ::testing::ValuesIn(sideCases), [](const auto& info) { return std::string(info.param.name); });

// Mirroring twice gives the steps back where the end stops cut nothing.
TEST_F(SideCommandsTest, MirroringTwiceGivesTheStepsBack)
{
    take({ { 392, 95, 200, 350, 7, 5 }, { 0, 511, 250, 290, 1, 2 } });
    const QByteArray before = saved();
    history.mirrorSteps({ 0, 1 }, smallProfile(), 0);
    history.mirrorSteps({ 0, 1 }, smallProfile(), 0);
    EXPECT_EQ(saved(), before);
}

// Without mirror pairs each side command is refused with its reason and
// leaves the steps and the history as they were.
TEST_F(SideCommandsTest, WithoutPairsTheSideCommandsAreRefused)
{
    take({ { 392, 95, 200, 350, 7, 5 } });
    const QByteArray before = saved();
    const RobotProfile bare;
    EXPECT_TRUE(MirrorPairs(bare).isEmpty());
    const std::vector<std::function<void()>> commands {
        [&] { history.mirrorSteps({ 0 }, bare, 0); },
        [&] { history.copySide({ 0 }, Side::Left, bare, 0); },
        [&] { history.copySide({ 0 }, Side::Right, bare, 0); },
        [&] { history.shiftSideHalfCycle({ 0 }, bare, 0); },
    };
    for (const auto& command : commands) {
        try {
            command();
            ADD_FAILURE() << "not refused";
        } catch (const RunError& refusal) {
            EXPECT_EQ(QString::fromStdString(refusal.what()), MirrorPairs::NoPairsMessage);
        }
    }
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(history.stack().count(), 0);
}

// Left is the pair's first channel unless a group says otherwise, by its
// name ("lew…", "left…", or the other side's "praw…", "right…").
TEST(MirrorPairsTest, TheGroupsNameTheLeftSide)
{
    struct Case {
        const char* group;
        unsigned channels;
        std::vector<std::pair<int, int>> pairs;
    };
    const Case cases[] = {
        { "", 0, { { 0, 1 }, { 2, 3 } } },
        { "Lewe nogi", 0b1000u, { { 0, 1 }, { 3, 2 } } },
        { "left", 0b0010u, { { 1, 0 }, { 2, 3 } } },
        { "prawa", 0b0001u, { { 1, 0 }, { 2, 3 } } },
        { "Right arm", 0b0110u, { { 0, 1 }, { 3, 2 } } },
        // A group holding both channels of a pair tells nothing of it.
        { "lewa", 0b0011u, { { 0, 1 }, { 2, 3 } } },
        { "ręce", 0b0010u, { { 0, 1 }, { 2, 3 } } },
    };
    for (const Case& c : cases) {
        RobotProfile profile = smallProfile();
        if (c.channels)
            profile.groups.append(ChannelGroup { QString::fromUtf8(c.group), c.channels });
        EXPECT_EQ(MirrorPairs(profile).pairs(), c.pairs) << c.group;
    }
}

// "Zapisz pozę…" keeps the pose in the profile, replacing one of its name;
// names its file cannot hold as keys are refused.
TEST(RobotProfilePoses, StoringAPoseReplacesOneOfItsName)
{
    RobotProfile profile;
    profile.storePose(QStringLiteral(" krok "), Pose);
    ServoPositions other = Pose;
    other[0] = 1;
    profile.storePose(QStringLiteral("krok"), other);
    ASSERT_EQ(profile.poses.size(), 1);
    EXPECT_EQ(profile.pose(QStringLiteral("krok"))->pose, other);
    for (const char* name : { "", "  ", "ręce/nogi", "a\\b" })
        EXPECT_THROW(profile.storePose(QString::fromUtf8(name), Pose), RunError) << name;
    EXPECT_EQ(profile.poses.size(), 1);
    // What a file brings beyond the sliders is kept at their end: a profile holds 0..511.
    ServoPositions high = Pose;
    high[7] = 700;
    profile.storePose(QStringLiteral("wysoko"), high);
    EXPECT_EQ(profile.pose(QStringLiteral("wysoko"))->pose[7], 511);
    EXPECT_TRUE(profile.fault().isEmpty());
    EXPECT_EQ(RobotProfile::parse(profile.text(), QStringLiteral("p.ini")), profile);
}

} // namespace
