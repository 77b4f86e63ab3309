// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"
#include "model/StepTable.h"

#include <QImage>
#include <QPointF>
#include <QSizeF>
#include <QString>

#include <vector>

class QPainter;

// A pose drawn as the robot of the profile's picture template: a stick
// figure of lines between joints, each joint turned by the angle its
// channel's position means. Without a template the eight channels are
// dials between their end stops. Made from (profile, pose, size) alone and
// drawn by any painter, so a test draws it on an image without a display.
//
// The figures live in a box of units, x to the right and y up, from
// -HalfExtent to HalfExtent, fitted into the size's square at its centre.
// A joint's angle is in degrees from its rest (limbs hang down, the arm
// stands up); a joint no channel drives stays at rest.
//   - two-legged with arms, from the front (its left on the picture's
//     right): a positive angle turns a limb away from the body's middle;
//   - four-legged, from its left side (the head to the right; the right
//     legs behind, lighter): a positive angle swings a leg forward;
//   - an arm, from its side (reaching to the right): a positive angle
//     leans forward; `gripper` is the opening of its two fingers; `base`,
//     a turn about the upright, is a dial beside the foot seen from above.
struct PoseFigure {
    struct Bone {
        QPointF from, to;
        bool far = false; // the side away from the viewer
    };
    struct Joint {
        QPointF at;
        int channel = -1; // the channel that turns it, -1 for none
        bool far = false;
    };
    struct Head {
        QPointF centre;
        double radius = 0;
    };
    // An arc over the channel's end stops and a needle at its position;
    // `sweep` is the arc, from `start` (degrees, counter-clockwise from the
    // right), negative going clockwise.
    struct Dial {
        QPointF centre;
        double radius = 0;
        double start = 0;
        double sweep = 0;
        double needle = 0; // degrees, as start
        int channel = -1;
        bool outside = false; // the position lies beyond the end stops
        QString label;
    };

    double lineWidth = 2;
    std::vector<Bone> bones;
    std::vector<Joint> joints;
    std::vector<Head> heads;
    std::vector<Dial> dials;

    static constexpr double HalfExtent = 1.1;
    // The limbs' lengths in units.
    struct Biped {
        static constexpr double UpperArm = 0.3, Forearm = 0.28, Thigh = 0.4, Shin = 0.4, Foot = 0.12;
        static constexpr QPointF LeftShoulder { 0.25, 0.4 }, LeftHip { 0.15, -0.1 };
    };
    struct Quadruped {
        static constexpr double Thigh = 0.4, Shin = 0.4;
        static constexpr QPointF FrontHip { 0.45, 0.1 }, RearHip { -0.45, 0.1 }, FarOffset { 0.06, 0.05 };
    };
    struct Arm {
        static constexpr double UpperArm = 0.45, Forearm = 0.4, Hand = 0.12, Finger = 0.1;
        static constexpr QPointF Shoulder { 0, -0.6 }, BaseDial { -0.75, -0.75 };
        static constexpr double BaseDialRadius = 0.15;
    };
    // Where the dials' arc begins and how far it goes: three quarters of a turn, open below.
    static constexpr double DialStart = 225, DialSweep = -270;

    // The picture of `pose` for the profile, fitted into `size` (pixels).
    static PoseFigure of(const RobotProfile& profile, const ServoPositions& pose, QSizeF size);
    // A point of the units' box in pixels of `size`, and the units' length.
    static QPointF pixelOf(QPointF unit, QSizeF size);
    static double unitLength(QSizeF size);

    void draw(QPainter& painter) const;
    // Drawn on a white image of that size.
    QImage image(QSize size) const;
};
