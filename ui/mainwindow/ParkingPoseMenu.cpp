// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/ParkingPoseMenu.h"

#include "editor/Config.h"
#include "editor/ProgramCore.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAction>
#include <QActionGroup>

ParkingPoseMenu::ParkingPoseMenu(ProgramCore& core, QWidget* parent)
    : QMenu(QStringLiteral("Pozycja &parkowania"), parent)
    , m_core(core)
{
    // Filled as it opens, from the profile and the setting as they are then:
    // nothing of it is read while the program starts.
    connect(this, &QMenu::aboutToShow, this, &ParkingPoseMenu::refresh);
}

void ParkingPoseMenu::refresh()
{
    clear();
    auto* group = new QActionGroup(this);
    const QString chosen = Config::instance().get(Config::ParkingPose);
    const auto add = [&](const QString& name, const QString& text) {
        QAction* action = addAction(text);
        action->setCheckable(true);
        action->setChecked(name == chosen);
        group->addAction(action);
        ErrorBoundary::connectGuarded(action, &QAction::triggered, this, [name] {
            if (name.isEmpty())
                Config::instance().reset(Config::ParkingPose);
            else
                Config::instance().set(Config::ParkingPose, name);
        });
        return action;
    };
    add(QString(), NoneText);
    bool chosenListed = chosen.isEmpty();
    for (const NamedPose& pose : m_core.profile().poses) {
        // Menu captions take "&" for a mnemonic.
        add(pose.name, QString(pose.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chosenListed = chosenListed || pose.name == chosen;
    }
    // A pose chosen with another profile is kept, but this one cannot park there.
    if (!chosenListed)
        add(chosen,
            QString(chosen).replace(QLatin1Char('&'), QStringLiteral("&&")) + QStringLiteral(" (brak w profilu)"))
            ->setEnabled(false);
}
