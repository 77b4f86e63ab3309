// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMenu>

class QAction;
class RobotLink;

// The main window's "Robot" menu: "Szukaj robota", "Rozłącz" and the serial
// ports present now, each with what the system knows of it, the one in use
// checked. The list is made each time the menu opens; choosing a port hands
// it to the robot link, which opens it and looks for the robot there.
class RobotMenu : public QMenu {
public:
    RobotMenu(RobotLink& robot, QWidget* parent);

    QAction* Szukajrobota1; // "Szukaj robota": COM1 and COM2 again, as at start
    QAction* Rozcz1; // "Rozłącz": the port closes and its lock goes

    // Lists the ports present now (run when the menu opens).
    void refresh();
    const QList<QAction*>& portActions() const { return m_ports; }

private:
    void addPort(const QString& path, const QString& text, const QString& details);

    RobotLink& m_robot;
    QList<QAction*> m_ports;
    QAction* m_portsEnd;
    QAction* m_portsTail; // a separator after the ports
};
