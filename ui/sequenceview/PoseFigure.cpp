// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/sequenceview/PoseFigure.h"

#include "ui/sequenceview/SequenceChart.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>

namespace {

// Turns a robot's pose into lines, joints, heads and dials, and paints them. PoseFigure::of()
// hands profile, pose and size to a FigureBuilder, which runs the one method that fits the picture
// template. Limbs are laid out in units with y up, each joint's angle read from its channel, and
// turned into pixels as they are stored; the dials of a profile without a template are laid out in
// pixels from the start. draw() therefore needs no size and only reads the finished lists, and
// image() runs it on a white picture.
double radians(double degrees)
{
    return degrees * std::numbers::pi / 180.0;
}

// Degrees run counter-clockwise from the right while y points up: from (0, 0) at -90 with length
// 0.4 this gives (0, -0.4).
QPointF towards(QPointF from, double degrees, double length)
{
    return from + QPointF(std::cos(radians(degrees)), std::sin(radians(degrees))) * length;
}

// Builds a figure in units, then fits it into the pixels.
class FigureBuilder {
public:
    FigureBuilder(const RobotProfile& profile, const ServoPositions& pose, QSizeF size)
        : m_profile(profile)
        , m_pose(pose)
        , m_size(size)
    {
        m_figure.lineWidth = std::max(2.0, PoseFigure::unitLength(size) / 30.0);
    }

    // The channel that drives a joint, -1 for none.
    int channelOf(const QString& joint) const
    {
        // When two channels name the same joint, the first one drives it.
        for (int k = 0; k < ServoCount; ++k) {
            if (m_profile.channels[static_cast<std::size_t>(k)].joint == joint)
                return k;
        }
        return -1;
    }
    double angleOf(const QString& joint) const
    {
        const int k = channelOf(joint);
        if (k < 0)
            return 0;
        const auto slot = static_cast<std::size_t>(k);
        return m_profile.channels[slot].angleAt(m_pose[slot]);
    }

    // A chain of limbs from `origin`: each joint turns the rest of the
    // chain by its angle times `sign` (+1 counter-clockwise); `rest` is
    // the first limb's direction at rest, `bend` each later limb's at rest
    // against the one before it.
    struct Limb {
        QString joint;
        double length = 0;
        double bend = 0;
    };
    QPointF chain(QPointF origin, double rest, double sign, std::initializer_list<Limb> limbs, bool far = false,
        double* direction = nullptr)
    {
        QPointF at = origin;
        double heading = rest;
        for (const Limb& limb : limbs) {
            // The heading adds up along the chain, so a joint turns all that follows it. A left
            // shoulder at 90 gives -90 + 90 = 0, an arm straight out to the right, and an elbow at
            // 0 keeps the forearm in line; the right side, with sign -1, gives -180.
            heading += limb.bend + sign * angleOf(limb.joint);
            const QPointF end = towards(at, heading, limb.length);
            // The joint goes at the limb's start, so the chain's far end has none unless the
            // caller adds it.
            joint(at, channelOf(limb.joint), far);
            bone(at, end, far);
            at = end;
        }
        if (direction)
            *direction = heading;
        return at;
    }
    void bone(QPointF from, QPointF to, bool far = false)
    {
        m_figure.bones.push_back({ PoseFigure::pixelOf(from, m_size), PoseFigure::pixelOf(to, m_size), far });
    }
    void joint(QPointF at, int channel, bool far = false)
    {
        m_figure.joints.push_back({ PoseFigure::pixelOf(at, m_size), channel, far });
    }
    void head(QPointF centre, double radius)
    {
        m_figure.heads.push_back({ PoseFigure::pixelOf(centre, m_size), radius * PoseFigure::unitLength(m_size) });
    }

    void biped()
    {
        using B = PoseFigure::Biped;
        bone({ 0, B::LeftHip.y() }, { 0, B::LeftShoulder.y() + 0.05 });
        bone({ -B::LeftShoulder.x(), B::LeftShoulder.y() }, B::LeftShoulder);
        bone({ -B::LeftHip.x(), B::LeftHip.y() }, B::LeftHip);
        head({ 0, B::LeftShoulder.y() + 0.2 }, 0.12);
        for (const double side : { 1.0, -1.0 }) {
            const QString part = side > 0 ? QStringLiteral("left") : QStringLiteral("right");
            const auto named = [&](const char* joint) { return part + QLatin1String(joint); };
            chain({ side * B::LeftShoulder.x(), B::LeftShoulder.y() }, -90, side,
                { { named("Shoulder"), B::UpperArm }, { named("Elbow"), B::Forearm } });
            // The foot's bend mirrors with the side: from a straight leg at -90 it points to 0 on
            // the left and to -180 on the right, outwards on both.
            chain({ side * B::LeftHip.x(), B::LeftHip.y() }, -90, side,
                { { named("Hip"), B::Thigh }, { named("Knee"), B::Shin }, { named("Ankle"), B::Foot, side * 90 } });
        }
    }

    void quadruped()
    {
        using Q = PoseFigure::Quadruped;
        // The far legs first, so that the near ones lie over them.
        for (const bool far : { true, false }) {
            const QPointF offset = far ? Q::FarOffset : QPointF();
            const QString side = far ? QStringLiteral("Right") : QStringLiteral("Left");
            for (const bool front : { true, false }) {
                const QString end = front ? QStringLiteral("front") : QStringLiteral("rear");
                chain((front ? Q::FrontHip : Q::RearHip) + offset, -90, 1,
                    { { end + side + QStringLiteral("Hip"), Q::Thigh },
                        { end + side + QStringLiteral("Knee"), Q::Shin } },
                    far);
            }
        }
        bone({ Q::RearHip.x() - 0.05, Q::RearHip.y() }, { Q::FrontHip.x() + 0.05, Q::FrontHip.y() });
        bone({ Q::FrontHip.x() + 0.05, Q::FrontHip.y() }, { Q::FrontHip.x() + 0.15, Q::FrontHip.y() + 0.1 });
        head({ Q::FrontHip.x() + 0.22, Q::FrontHip.y() + 0.16 }, 0.1);
    }

    void arm()
    {
        using A = PoseFigure::Arm;
        bone({ -0.3, A::Shoulder.y() - 0.25 }, { 0.3, A::Shoulder.y() - 0.25 });
        bone({ 0, A::Shoulder.y() - 0.25 }, A::Shoulder);
        double heading = 0;
        // Rest is straight up and the sign is -1, so a shoulder at 30 gives 60 and leans right.
        // The hand's final heading is kept for the fingers.
        const QPointF hand = chain(A::Shoulder, 90, -1,
            { { QStringLiteral("shoulder"), A::UpperArm }, { QStringLiteral("elbow"), A::Forearm },
                { QStringLiteral("wrist"), A::Hand } },
            false, &heading);
        // A negative angle counts as closed, or the fingers would cross. At 40 they stand 20 to
        // each side of the hand.
        const double opening = std::max(0.0, angleOf(QStringLiteral("gripper")));
        joint(hand, channelOf(QStringLiteral("gripper")));
        for (const double side : { 1.0, -1.0 })
            bone(hand, towards(hand, heading + side * opening / 2, A::Finger));
        const int base = channelOf(QStringLiteral("base"));
        m_figure.dials.push_back(
            { PoseFigure::pixelOf(A::BaseDial, m_size), A::BaseDialRadius * PoseFigure::unitLength(m_size), 0, 360,
                90 - angleOf(QStringLiteral("base")), base, false, {} });
    }

    void dials()
    {
        // Four columns by two rows, each cell with a strip for the letter below its dial. At 400
        // by 200 a cell is 100 by 100, the strip 14 and the radius 86 / 2 less two line widths,
        // about 37.
        const double width = m_size.width() / 4;
        const double height = m_size.height() / 2;
        const double label = std::min(14.0, height / 4);
        const double radius = std::max(1.0, std::min(width, height - label) / 2 - m_figure.lineWidth * 2);
        for (int k = 0; k < ServoCount; ++k) {
            const ChannelProfile& channel = m_profile.channels[static_cast<std::size_t>(k)];
            const int position = m_pose[static_cast<std::size_t>(k)];
            // At least 1, so that equal end stops do not divide by zero.
            const double span = std::max(1, channel.maximum - channel.minimum);
            // The clamp holds the needle at the end stop, while the dial is still marked as
            // outside. Stops of 500 and 2500 with a position of 1500 give a share of 0.5 and a
            // needle at 225 - 135 = 90, straight up.
            const double share = std::clamp((position - channel.minimum) / span, 0.0, 1.0);
            const QPointF centre((k % 4 + 0.5) * width, (k / 4) * height + (height - label) / 2);
            m_figure.dials.push_back({ centre, radius, PoseFigure::DialStart, PoseFigure::DialSweep,
                PoseFigure::DialStart + share * PoseFigure::DialSweep, k,
                position < channel.minimum || position > channel.maximum, QString(RobotProfile::letter(k)) });
        }
    }

    PoseFigure take() { return std::move(m_figure); }

private:
    const RobotProfile& m_profile;
    const ServoPositions& m_pose;
    QSizeF m_size;
    PoseFigure m_figure;
};

} // namespace

double PoseFigure::unitLength(QSizeF size)
{
    // The shorter side decides, so that the whole box fits; a negative size gives 0.
    return std::max(0.0, std::min(size.width(), size.height()) / 2 / HalfExtent);
}

QPointF PoseFigure::pixelOf(QPointF unit, QSizeF size)
{
    const double scale = unitLength(size);
    // The minus turns y up into the pixels' y down: at 220 by 220 the point (0.25, 0.4) lands on
    // (135, 70).
    return { size.width() / 2 + unit.x() * scale, size.height() / 2 - unit.y() * scale };
}

PoseFigure PoseFigure::of(const RobotProfile& profile, const ServoPositions& pose, QSizeF size)
{
    FigureBuilder builder(profile, pose, size);
    switch (profile.picture) {
    case PictureTemplate::Biped:
        builder.biped();
        break;
    case PictureTemplate::Quadruped:
        builder.quadruped();
        break;
    case PictureTemplate::Arm:
        builder.arm();
        break;
    case PictureTemplate::None:
        builder.dials();
        break;
    }
    return builder.take();
}

// Later parts cover earlier ones: the joints' dots lie over the ends of the bones. The painter
// gets its own pen, brush and hints back at the end.
void PoseFigure::draw(QPainter& painter) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor near(40, 40, 40);
    const QColor far(150, 150, 150);
    const auto pen = [&](const QColor& colour, double width = -1) {
        QPen line(colour, width < 0 ? lineWidth : width);
        line.setCapStyle(Qt::RoundCap);
        return line;
    };
    for (const Bone& bone : bones) {
        painter.setPen(pen(bone.far ? far : near));
        painter.drawLine(bone.from, bone.to);
    }
    painter.setBrush(Qt::NoBrush);
    for (const Head& head : heads) {
        painter.setPen(pen(near));
        painter.drawEllipse(head.centre, head.radius, head.radius);
    }
    painter.setPen(Qt::NoPen);
    for (const Joint& joint : joints) {
        QColor colour = joint.channel >= 0 ? SequenceChart::channelColour(joint.channel) : (joint.far ? far : near);
        if (joint.far)
            colour.setAlpha(160);
        painter.setBrush(colour);
        painter.drawEllipse(joint.at, lineWidth * 1.2, lineWidth * 1.2);
    }
    for (const Dial& dial : dials) {
        const QRectF box(dial.centre - QPointF(dial.radius, dial.radius), QSizeF(dial.radius, dial.radius) * 2);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(pen(far, std::max(1.0, lineWidth / 2)));
        QPainterPath arc;
        // Without this move the path would begin with a line from its origin to the arc.
        arc.arcMoveTo(box, dial.start);
        arc.arcTo(box, dial.start, dial.sweep);
        painter.drawPath(arc);
        const QColor needle = dial.outside ? QColor(Qt::red)
            : dial.channel >= 0            ? SequenceChart::channelColour(dial.channel)
                                           : near;
        painter.setPen(pen(needle));
        // towards() counts angles with y up, but here y is in pixels and points down, hence the
        // minus: a needle at 90 points up.
        painter.drawLine(dial.centre, towards(dial.centre, -dial.needle, dial.radius));
        if (!dial.label.isEmpty()) {
            painter.setPen(near);
            const QRectF under(dial.centre.x() - dial.radius, dial.centre.y() + dial.radius, dial.radius * 2,
                painter.fontMetrics().height());
            painter.drawText(under, Qt::AlignHCenter | Qt::AlignTop, dial.label);
        }
    }
    painter.restore();
}

QImage PoseFigure::image(QSize size) const
{
    QImage picture(size, QImage::Format_RGB32);
    // A new QImage holds undefined pixels, so it has to be filled before drawing.
    picture.fill(Qt::white);
    QPainter painter(&picture);
    draw(painter);
    return picture;
}
