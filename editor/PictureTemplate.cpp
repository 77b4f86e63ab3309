// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/PictureTemplate.h"

#include <QCoreApplication>

namespace PictureTemplates {

// Ties each picture template to its file key, its translated caption and its list of joints. The
// switches have no default branch: None leaves them for the fallback value after the switch.
// Reading a key back goes through key() itself, so the two directions cannot disagree.
QString key(PictureTemplate shape)
{
    switch (shape) {
    case PictureTemplate::Biped:
        return QStringLiteral("biped");
    case PictureTemplate::Quadruped:
        return QStringLiteral("quadruped");
    case PictureTemplate::Arm:
        return QStringLiteral("arm");
    case PictureTemplate::None:
        break;
    }
    return {};
}

std::optional<PictureTemplate> fromKey(const QString& key)
{
    // A new template has to be added to this list too, or its key will be taken for an unknown
    // one.
    for (const PictureTemplate shape :
        { PictureTemplate::None, PictureTemplate::Biped, PictureTemplate::Quadruped, PictureTemplate::Arm }) {
        // The qualified name is needed because the parameter hides the function. The comparison
        // minds case: "biped" is found, "Biped" is not.
        if (PictureTemplates::key(shape) == key)
            return shape;
    }
    return std::nullopt;
}

QString caption(PictureTemplate shape)
{
    switch (shape) {
    case PictureTemplate::Biped:
        return QCoreApplication::translate("PictureTemplates", "dwunożny z rękami");
    case PictureTemplate::Quadruped:
        return QCoreApplication::translate("PictureTemplates", "czworonożny");
    case PictureTemplate::Arm:
        return QCoreApplication::translate("PictureTemplates", "ramię");
    case PictureTemplate::None:
        break;
    }
    return QCoreApplication::translate("PictureTemplates", "brak");
}

const QStringList& joints(PictureTemplate shape)
{
    // The lists are static because a reference is returned: they are built at the first call and
    // stay valid for callers until the program ends.
    static const QStringList none;
    static const QStringList biped { QStringLiteral("leftShoulder"), QStringLiteral("leftElbow"),
        QStringLiteral("rightShoulder"), QStringLiteral("rightElbow"), QStringLiteral("leftHip"),
        QStringLiteral("leftKnee"), QStringLiteral("leftAnkle"), QStringLiteral("rightHip"),
        QStringLiteral("rightKnee"), QStringLiteral("rightAnkle") };
    static const QStringList quadruped { QStringLiteral("frontLeftHip"), QStringLiteral("frontLeftKnee"),
        QStringLiteral("frontRightHip"), QStringLiteral("frontRightKnee"), QStringLiteral("rearLeftHip"),
        QStringLiteral("rearLeftKnee"), QStringLiteral("rearRightHip"), QStringLiteral("rearRightKnee") };
    static const QStringList arm { QStringLiteral("base"), QStringLiteral("shoulder"), QStringLiteral("elbow"),
        QStringLiteral("wrist"), QStringLiteral("gripper") };
    switch (shape) {
    case PictureTemplate::Biped:
        return biped;
    case PictureTemplate::Quadruped:
        return quadruped;
    case PictureTemplate::Arm:
        return arm;
    case PictureTemplate::None:
        break;
    }
    return none;
}

} // namespace PictureTemplates
