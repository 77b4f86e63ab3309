// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMenu>

class ProgramCore;

// "Robot → Pozycja parkowania": "brak" or one of the poses of the robot's
// profile in use, the chosen one checked. The robot is led there before its
// port goes ("Rozłącz", the program's end). The list is made each time the
// menu opens; the choice is kept in the settings.
class ParkingPoseMenu : public QMenu {
    Q_OBJECT

public:
    ParkingPoseMenu(ProgramCore& core, QWidget* parent);

    // Lists the profile's poses (run when the menu opens).
    void refresh();

    // "brak", in the language chosen.
    static QString noneText();

protected:
    void changeEvent(QEvent* event) override;

private:
    ProgramCore& m_core;
};
