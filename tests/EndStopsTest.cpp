// SPDX-License-Identifier: GPL-3.0-or-later
// The robot profile's end stops on everything the robot gets: the main
// window's sliders and "START" against the simulated robot on a
// pseudo-terminal.
#include "FrameCheck.h"
#include "support/ProgramFixture.h"
#include "support/RobotOnPort.h"
#include "support/ScrollBarParts.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/Slider.h"
#include "ui/mainwindow/StatusBar.h"
#include "ui/mainwindow/robot.h"
#include "ui/playback/Unit4.h"

#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>

namespace {

struct RobotOnCom1 {
    RobotOnCom1() { ports.point(2, QStringLiteral("/nonexistent/kinetar-com2")); }
    PortEnvironment ports;
    DetectedDevice com1 { ports, 1, DetectedDevice::Greets };
};

constexpr int LowestA = 100;
constexpr int HighestA = 400;
constexpr int HighestC = 300;

class EndStopsWithRobot : public RobotOnCom1, public ProgramFixture {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QTest::qWaitFor([this] { return !core.robot.detecting(); }, 5000));
        ASSERT_TRUE(com1.finish());
        RobotProfile profile;
        profile.channels[0].minimum = LowestA;
        profile.channels[0].maximum = HighestA;
        profile.channels[0].centre = 250;
        profile.channels[2].maximum = HighestC;
        profile.channels[2].centre = 150;
        ASSERT_TRUE(profile.fault().isEmpty()) << profile.fault().toStdString();
        core.useProfile(profile, {});
    }

    // One request, and the one frame that answers it.
    ReplyCheck ask()
    {
        com1.robot->send("R");
        const QList<ReplyCheck> replies = CheckReply(collectWhileRunning(*com1.robot, 21));
        EXPECT_EQ(replies.size(), 1);
        return replies.isEmpty() ? ReplyCheck {} : replies.last();
    }
    void key(Slider* slider, Qt::Key which)
    {
        slider->setFocus();
        QTest::keyClick(barOf(slider), which);
    }
};

// The sliders reach their whole range; the robot gets no more than the
// stops allow, the status bar says which channel stopped, and a pose within
// them goes as it stands.
TEST_F(EndStopsWithRobot, TheSlidersNeverTakeTheRobotPastANarrowedStop)
{
    key(main.ScrollBar3, Qt::Key_End);
    EXPECT_EQ(editor.ScrollBar3.Position(), 511);
    ReplyCheck reply = ask();
    EXPECT_TRUE(reply.wellFormed);
    EXPECT_EQ(reply.positions[0], HighestA);
    EXPECT_EQ(main.StatusBar1->SimpleText(), FrameComposer::ClampText.arg("A"));

    key(main.ScrollBar5, Qt::Key_End); // C as well
    reply = ask();
    EXPECT_EQ(reply.positions[0], HighestA);
    EXPECT_EQ(reply.positions[2], HighestC);
    EXPECT_EQ(main.StatusBar1->SimpleText(), FrameComposer::ClampText.arg("A, C"));

    key(main.ScrollBar4, Qt::Key_End); // B is not narrowed
    key(main.ScrollBar5, Qt::Key_Home);
    key(main.ScrollBar3, Qt::Key_Home);
    reply = ask();
    EXPECT_EQ(reply.positions[0], LowestA);
    EXPECT_EQ(reply.positions[1], 511);
    EXPECT_EQ(reply.positions[2], 0);
    EXPECT_EQ(main.StatusBar1->SimpleText(), FrameComposer::ClampText.arg("A"));

    editor.ScrollBar3.setPosition(250);
    reply = ask();
    EXPECT_EQ(reply.positions[0], 250);
    EXPECT_TRUE(main.StatusBar1->SimpleText().isEmpty()) << "a whole pose ends the clamp's text";
}

// "START" and "start" play the sequence as they always do, tick for tick;
// what lies beyond a stop reaches the robot as the stop, and nothing else
// changes.
TEST_F(EndStopsWithRobot, StartPlaysTheSequenceWithinTheStops)
{
    // A from 0 to 511 and C from 511 to 0, over a few ticks.
    loadTable(editor, sequenceOf({ { { 0, 200, 511, 0, 0, 0, 0, 0 }, 0 }, { { 511, 200, 0, 0, 0, 0, 0, 0 }, 8 } }));
    std::set<std::array<int, 8>> played; // the poses the playback made, within the stops
    QObject::connect(&core.playback, &PlaybackControl::ticked, [&played, this] {
        const ServoPositions pose = core.playback.state().PlayPos;
        std::array<int, 8> within {};
        for (std::size_t k = 0; k < pose.size(); ++k)
            within[k] = pose[k];
        within[0] = std::clamp(within[0], LowestA, HighestA);
        within[2] = std::min(within[2], HighestC);
        played.insert(within);
    });
    click(main.Button4);
    click(windows.Form4.Button1);
    ASSERT_TRUE(core.playback.isPlaying());

    std::vector<ReplyCheck> replies;
    for (int i = 0; i < 200 && core.playback.isPlaying(); ++i) {
        com1.robot->send("R");
        for (const ReplyCheck& reply : CheckReply(collectWhileRunning(*com1.robot, 21, 1000)))
            replies.push_back(reply);
    }
    ASSERT_FALSE(core.playback.isPlaying());
    const ReplyCheck last = ask();
    replies.push_back(last);
    EXPECT_EQ(last.positions[0], HighestA);
    EXPECT_EQ(last.positions[2], 0);
    ASSERT_GE(replies.size(), 3u);
    for (const ReplyCheck& reply : replies) {
        ASSERT_TRUE(reply.wellFormed);
        EXPECT_GE(reply.positions[0], LowestA);
        EXPECT_LE(reply.positions[0], HighestA);
        EXPECT_LE(reply.positions[2], HighestC);
        EXPECT_EQ(played.count(reply.positions), 1u) << "every frame is a pose of the playback";
    }
}

} // namespace
