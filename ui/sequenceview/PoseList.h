// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "editor/RobotProfile.h"

#include <QWidget>

#include <optional>

class QAction;
class QComboBox;
class QLabel;
class QListWidget;

// "Pozy": the robot profile's poses beside the focused step, with the
// groups a pose may be laid on, and buttons for the view's pose commands
// ("Zapisz pozę…", "Wstaw pozę", "Nałóż pozę na grupę"). It only shows the
// profile and which pose and group are chosen; the view runs the commands.
class PoseList : public QWidget {
    Q_OBJECT

public:
    PoseList(QAction* store, QAction* insert, QAction* apply, QWidget* parent = nullptr);

    // The profile's poses and groups; the chosen ones stay chosen where
    // the profile still holds them.
    void showProfile(const RobotProfile& profile);
    // The chosen pose's name, or none.
    std::optional<QString> chosenPose() const;
    // The chosen group's channels, or none.
    std::optional<unsigned> chosenGroup() const;

    QListWidget* poses = nullptr;
    QComboBox* groups = nullptr;

signals:
    // Another pose or group chosen, or none.
    void choiceChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    QLabel* m_title = nullptr; // "Pozy"
};
