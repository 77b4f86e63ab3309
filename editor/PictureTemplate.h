// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The kind of robot a profile's picture draws, as the sequence view's
// stick figure knows it: none (the channels as dials), a two-legged robot
// with arms seen from the front, a four-legged one seen from the side, or
// an arm seen from the side. Each has its joints, named as the profile's
// files name them (`joint=leftKnee`).
enum class PictureTemplate { None, Biped, Quadruped, Arm };

namespace PictureTemplates {

// The key in the file ("biped"; empty for None) and back, nothing for an unknown one.
QString key(PictureTemplate shape);
std::optional<PictureTemplate> fromKey(const QString& key);
// What the profile dialog calls it ("dwunożny z rękami"; "brak" for None).
QString caption(PictureTemplate shape);
// The template's joints in the order its figure is built; none for None.
const QStringList& joints(PictureTemplate shape);

// A channel's angle in degrees where nothing is said: min and max mean a
// quarter turn either side of the joint's rest.
inline constexpr int DefaultAngleMin = -90;
inline constexpr int DefaultAngleMax = 90;
// The angles a file may give.
inline constexpr int LargestAngle = 360;

} // namespace PictureTemplates
