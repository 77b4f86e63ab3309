// SPDX-License-Identifier: GPL-3.0-or-later
// The pose picture: stick figures drawn on images and compared with
// references drawn from joint positions worked out by hand, the dials of a
// profile without a picture, and the sequence view's picture following the
// focused step, the rehearsal's playhead and what the robot gets.
#include "ui/sequenceview/PosePicture.h"
#include "editor/Rehearsal.h"
#include "link/CommandFrame.h"
#include "support/ProgramFixture.h"
#include "support/SequenceFixtures.h"
#include "ui/mainwindow/robot.h"
#include "ui/sequenceview/PoseFigure.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListModel.h"

#include <QItemSelectionModel>
#include <QSplitter>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace {

const QSize Size(401, 401); // odd, so that the middle column is a pixel's

// A profile of the template whose joints are driven by channels A, B, ...
// in order, each between end stops 0 and 500 meaning -90° and 90°.
RobotProfile profileOf(PictureTemplate shape, const QStringList& joints)
{
    RobotProfile profile;
    profile.picture = shape;
    for (int k = 0; k < joints.size(); ++k) {
        ChannelProfile& channel = profile.channels[static_cast<std::size_t>(k)];
        channel.joint = joints[k];
        channel.maximum = 500;
    }
    EXPECT_EQ(profile.fault(), QString());
    return profile;
}

// Where a picture has ink: anything clearly off the white background.
QImage inkOf(const QImage& picture)
{
    QImage ink(picture.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor colour = picture.pixelColor(x, y);
            ink.setPixel(x, y, std::min({ colour.red(), colour.green(), colour.blue() }) < 200 ? 1 : 0);
        }
    }
    return ink;
}

// The share of the ink of either picture that the other lacks.
double inkMismatch(const QImage& a, const QImage& b)
{
    const QImage inkA = inkOf(a);
    const QImage inkB = inkOf(b);
    int differing = 0;
    int inked = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const bool inA = inkA.pixelIndex(x, y) != 0;
            const bool inB = inkB.pixelIndex(x, y) != 0;
            differing += inA != inB;
            inked += inA || inB;
        }
    }
    return inked == 0 ? 0.0 : static_cast<double>(differing) / inked;
}

QPointF px(double x, double y)
{
    return PoseFigure::pixelOf({ x, y }, Size);
}

// The arm leaned forward a quarter turn with its forearm standing up again,
// the hand straight on, the fingers open a quarter turn and the base turned
// to the right: every joint's place is plain from the limbs' lengths.
TEST(PoseFigure, AnArmIsDrawnWhereItsJointsLie)
{
    RobotProfile profile = profileOf(PictureTemplate::Arm,
        { QStringLiteral("shoulder"), QStringLiteral("elbow"), QStringLiteral("wrist"), QStringLiteral("gripper"),
            QStringLiteral("base") });
    profile.channels[3].angleMin = 0; // the gripper opens 0..90°
    const ServoPositions pose { 500, 0, 250, 500, 500, 0, 0, 0 };
    const QImage drawn = PoseFigure::of(profile, pose, Size).image(Size);

    using A = PoseFigure::Arm;
    const double s = A::Shoulder.y();
    const QPointF shoulder = px(0, s);
    const QPointF elbow = px(A::UpperArm, s);
    const QPointF wrist = px(A::UpperArm, s + A::Forearm);
    const QPointF hand = px(A::UpperArm, s + A::Forearm + A::Hand);
    const double finger = A::Finger / std::sqrt(2.0);
    PoseFigure reference;
    reference.lineWidth = PoseFigure::of(profile, pose, Size).lineWidth;
    reference.bones = { { px(-0.3, s - 0.25), px(0.3, s - 0.25) }, { px(0, s - 0.25), shoulder }, { shoulder, elbow },
        { elbow, wrist }, { wrist, hand }, { hand, px(A::UpperArm + finger, s + A::Forearm + A::Hand + finger) },
        { hand, px(A::UpperArm - finger, s + A::Forearm + A::Hand + finger) } };
    reference.joints = { { shoulder, 0 }, { elbow, 1 }, { wrist, 2 }, { hand, 3 } };
    reference.dials = { { PoseFigure::pixelOf(A::BaseDial, Size), A::BaseDialRadius * PoseFigure::unitLength(Size), 0,
        360, 0, 4, false, {} } };
    const QImage expected = reference.image(Size);
    EXPECT_LT(inkMismatch(drawn, expected), 0.05);

    // The test has teeth: the arm at rest is another picture.
    EXPECT_GT(
        inkMismatch(PoseFigure::of(profile, { 250, 250, 250, 0, 250, 0, 0, 0 }, Size).image(Size), expected), 0.3);
}

// The same angles on both sides give a picture that is its own mirror
// image: each side turns its limbs away from the body's middle.
TEST(PoseFigure, ATwoLeggedRobotTurnsBothSidesOutward)
{
    const RobotProfile profile = profileOf(PictureTemplate::Biped,
        { QStringLiteral("leftShoulder"), QStringLiteral("rightShoulder"), QStringLiteral("leftElbow"),
            QStringLiteral("rightElbow"), QStringLiteral("leftKnee"), QStringLiteral("rightKnee"),
            QStringLiteral("leftAnkle"), QStringLiteral("rightAnkle") });
    const ServoPositions symmetric { 450, 450, 100, 100, 350, 350, 50, 50 };
    const QImage drawn = PoseFigure::of(profile, symmetric, Size).image(Size);
    EXPECT_LT(inkMismatch(drawn, drawn.mirrored(true, false)), 0.05);

    // One arm raised alone is not.
    const QImage oneArm = PoseFigure::of(profile, { 450, 250, 250, 250, 250, 250, 250, 250 }, Size).image(Size);
    EXPECT_GT(inkMismatch(oneArm, oneArm.mirrored(true, false)), 0.1);
    // The robot's left arm (channel A) lies on the picture's right, raised sideways.
    const PoseFigure figure = PoseFigure::of(profile, { 500, 250, 250, 250, 250, 250, 250, 250 }, Size);
    using B = PoseFigure::Biped;
    const QPointF shoulder = px(B::LeftShoulder.x(), B::LeftShoulder.y());
    const QPointF elbow = px(B::LeftShoulder.x() + B::UpperArm, B::LeftShoulder.y());
    EXPECT_TRUE(std::any_of(figure.bones.begin(), figure.bones.end(), [&](const PoseFigure::Bone& bone) {
        return QLineF(bone.from, shoulder).length() < 0.5 && QLineF(bone.to, elbow).length() < 0.5;
    }));
}

// Four legs, each hip swung forward a quarter turn and each knee back: the
// thighs lie level towards the head and the shins hang down; the right
// legs behind the left ones, drawn lighter.
TEST(PoseFigure, AFourLeggedRobotSwingsItsLegsForward)
{
    const RobotProfile profile = profileOf(PictureTemplate::Quadruped,
        { QStringLiteral("frontLeftHip"), QStringLiteral("frontLeftKnee"), QStringLiteral("frontRightHip"),
            QStringLiteral("frontRightKnee"), QStringLiteral("rearLeftHip"), QStringLiteral("rearLeftKnee"),
            QStringLiteral("rearRightHip"), QStringLiteral("rearRightKnee") });
    const PoseFigure figure = PoseFigure::of(profile, { 500, 0, 500, 0, 500, 0, 500, 0 }, Size);
    using Q = PoseFigure::Quadruped;
    const auto has = [&](QPointF from, QPointF to, bool far) {
        return std::any_of(figure.bones.begin(), figure.bones.end(), [&](const PoseFigure::Bone& bone) {
            return bone.far == far && QLineF(bone.from, from).length() < 0.5 && QLineF(bone.to, to).length() < 0.5;
        });
    };
    for (const QPointF hip : { Q::FrontHip, Q::RearHip }) {
        for (const bool far : { false, true }) {
            const QPointF at = hip + (far ? Q::FarOffset : QPointF());
            const QPointF knee = at + QPointF(Q::Thigh, 0);
            const QPointF foot = knee - QPointF(0, Q::Shin);
            EXPECT_TRUE(has(px(at.x(), at.y()), px(knee.x(), knee.y()), far)) << hip.x() << far;
            EXPECT_TRUE(has(px(knee.x(), knee.y()), px(foot.x(), foot.y()), far)) << hip.x() << far;
        }
    }
}

// Without a template: a dial for each channel between its end stops, the
// needle at the position's share of the arc, red beyond the end stops.
TEST(PoseFigure, WithoutATemplateTheChannelsAreDialsBetweenTheirEndStops)
{
    RobotProfile profile;
    profile.channels[1].minimum = 100;
    profile.channels[1].maximum = 300;
    const ServoPositions pose { 0, 200, 511, 600, 0, 0, 0, 0 };
    const PoseFigure figure = PoseFigure::of(profile, pose, QSize(400, 200));
    ASSERT_EQ(figure.dials.size(), static_cast<std::size_t>(ServoCount));
    struct Expected {
        int channel;
        double needle;
        bool outside;
    };
    for (const Expected e : { Expected { 0, PoseFigure::DialStart, false }, Expected { 1, 90, false },
             Expected { 2, PoseFigure::DialStart + PoseFigure::DialSweep, false },
             Expected { 3, PoseFigure::DialStart + PoseFigure::DialSweep, true } }) {
        const PoseFigure::Dial& dial = figure.dials[static_cast<std::size_t>(e.channel)];
        EXPECT_NEAR(dial.needle, e.needle, 1e-9) << e.channel;
        EXPECT_EQ(dial.outside, e.outside) << e.channel;
        EXPECT_EQ(dial.label, QString(RobotProfile::letter(e.channel)));
    }
    // Drawn: the needle of B points straight up from its dial's centre, and red marks D.
    const QImage drawn = figure.image(QSize(400, 200));
    const PoseFigure::Dial& b = figure.dials[1];
    const QPoint up = (b.centre - QPointF(0, b.radius * 0.8)).toPoint();
    const QPoint down = (b.centre + QPointF(0, b.radius * 0.8)).toPoint();
    EXPECT_EQ(inkOf(drawn).pixelIndex(up), 1);
    EXPECT_EQ(inkOf(drawn).pixelIndex(down), 0);
    const PoseFigure::Dial& d = figure.dials[3];
    const QPointF end
        = d.centre + QPointF(std::cos(d.needle * M_PI / 180), -std::sin(d.needle * M_PI / 180)) * d.radius * 0.7;
    const QColor red = drawn.pixelColor(end.toPoint());
    EXPECT_GT(red.red(), 200);
    EXPECT_LT(red.green(), 80);
}

// The view's picture: the focused step, a rehearsal's playhead once it
// stepped there, and while anything plays the pose the frame carries.
class PosePictureViewTest : public ProgramFixture {
protected:
    PosePictureViewTest()
    {
        loadTable(editor, tableOf({ { 100, 2 }, { 300, 3 }, { 200, 2 } }));
        core.useProfile(profileOf(PictureTemplate::Arm, { QStringLiteral("shoulder") }), {});
        view.resize(900, 700);
        openSequenceView();
    }
    void focusRow(int row)
    {
        view.stepList->selectionModel()->setCurrentIndex(view.steps->index(row, StepListModel::StepColumn),
            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        QTest::qWait(0);
    }
    ServoPositions stepPose(int row) const
    {
        ServoPositions pose {};
        std::copy(std::begin(editor.step(row).Servo), std::end(editor.step(row).Servo), pose.begin());
        return pose;
    }
    ServoPositions sent() const { return FramePositions(core.frame.OutFrame).value_or(ServoPositions {}); }
    PosePicture& picture() const { return *view.posePicture; }

    SequenceView& view = windows.sequenceView;
};

TEST_F(PosePictureViewTest, ShowsTheFocusedStepThePlayheadAndWhatTheRobotGets)
{
    ASSERT_NE(view.posePicture, nullptr);
    EXPECT_TRUE(picture().isVisible());
    EXPECT_GT(picture().width(), 0);
    EXPECT_EQ(picture().profile().picture, PictureTemplate::Arm) << "the profile in use";
    focusRow(2);
    EXPECT_EQ(picture().pose(), stepPose(2));

    // Played from step 0: the frame, which a ramp of the guard leads first.
    core.rehearsal.setLimits(ServoLimits { {}, {}, 20 });
    ASSERT_TRUE(core.rehearsal.playFrom(0));
    for (int tick = 0; tick < 4; ++tick) {
        core.rehearsal.timer().OnTimer();
        EXPECT_EQ(picture().pose(), sent()) << tick;
    }
    // Stopped: where the playhead stands; stepped on, it follows.
    core.rehearsal.stop();
    ASSERT_TRUE(core.rehearsal.playhead());
    EXPECT_EQ(picture().pose(), core.rehearsal.run().poseAt(*core.rehearsal.playhead()));
    core.rehearsal.stepTicks(3);
    EXPECT_EQ(picture().pose(), core.rehearsal.run().poseAt(*core.rehearsal.playhead()));
    // Another step focused: that step.
    focusRow(1);
    EXPECT_EQ(picture().pose(), stepPose(1));

    // "START" and "start": the frame the playback writes.
    main.Button4Click();
    core.playback.Button1Click();
    for (int tick = 0; tick < 3; ++tick) {
        core.playback.Timer1.OnTimer();
        EXPECT_EQ(picture().pose(), sent()) << tick;
        EXPECT_NE(picture().pose(), stepPose(1)) << tick;
    }
    core.playback.Button2Click();
    EXPECT_EQ(picture().pose(), stepPose(1));

    // Drawn for ticks that come faster than the screen, at most once a frame.
    const int before = picture().paints();
    for (int k = 0; k < 50; ++k)
        picture().follow();
    QTest::qWait(PosePicture::FrameMs * 3);
    EXPECT_GE(picture().paints(), before + 1);
    EXPECT_LE(picture().paints(), before + 2);

    // Another profile in use: its picture (none: the dials).
    core.useProfile({}, {});
    EXPECT_EQ(picture().profile().picture, PictureTemplate::None);
}

// The picture's splitter beside the pose panel comes back where it was left.
TEST_F(PosePictureViewTest, ItsSplitterComesBackWhereItWasLeft)
{
    const int total = view.poseSplitter->sizes().value(0) + view.poseSplitter->sizes().value(1);
    ASSERT_GT(total, 100);
    view.poseSplitter->setSizes({ total / 3, total - total / 3 });
    const QList<int> left = view.poseSplitter->sizes();
    view.close();
    view.poseSplitter->setSizes({ total - total / 3, total / 3 });
    openSequenceView();
    EXPECT_EQ(view.poseSplitter->sizes(), left);
}

} // namespace
