// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/ParkingPoseMenu.h"

#include "editor/Config.h"
#include "editor/ProgramCore.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAction>
#include <QActionGroup>
#include <QEvent>

ParkingPoseMenu::ParkingPoseMenu(ProgramCore& core, QWidget* parent)
    : QMenu(tr("Pozycja &parkowania"), parent)
    , m_core(core)
{
    // Filled as it opens, from the profile and the setting as they are then:
    // nothing of it is read while the program starts.
    connect(this, &QMenu::aboutToShow, this, &ParkingPoseMenu::refresh);
}

QString ParkingPoseMenu::noneText()
{
    return tr("brak");
}

void ParkingPoseMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        setTitle(tr("Pozycja &parkowania")); // the items are made again as it opens
    QMenu::changeEvent(event);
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
    add(QString(), noneText());
    bool chosenListed = chosen.isEmpty();
    for (const NamedPose& pose : m_core.profile().poses) {
        // Menu captions take "&" for a mnemonic.
        add(pose.name, QString(pose.name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        chosenListed = chosenListed || pose.name == chosen;
    }
    // A pose chosen with another profile is kept, but this one cannot park there.
    if (!chosenListed)
        add(chosen, QString(chosen).replace(QLatin1Char('&'), QStringLiteral("&&")) + tr(" (brak w profilu)"))
            ->setEnabled(false);
}
