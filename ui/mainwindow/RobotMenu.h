// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QMenu>

#include <functional>

class OtherPortDialog;
class QAction;
class RobotLink;

// The main window's "Robot" menu: "Szukaj robota", "Rozłącz", the serial
// ports present now, each with what the system knows of it, and the ports
// chosen last, the one in use checked; "Inny port…" takes any device path.
// The list is made each time the menu opens; choosing a port hands it to the
// robot link, which opens it and looks for the robot there.
class RobotMenu : public QMenu {
    Q_OBJECT

public:
    RobotMenu(RobotLink& robot, QWidget* parent);

    QAction* Szukajrobota1; // "Szukaj robota": COM1 and COM2 again, as at start
    QAction* Rozcz1; // "Rozłącz": the port closes and its lock goes
    QAction* Innyport1; // "Inny port…": a device path typed or browsed for
    // What "Rozłącz" does: the port closes at once unless the window parks the robot first.
    std::function<void()> disconnect;

    // Lists the ports present now (run when the menu opens).
    void refresh();
    const QList<QAction*>& portActions() const { return m_ports; }
    // The dialog of "Inny port…", once it has been shown.
    OtherPortDialog* otherPortDialog() const { return m_otherPort; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Its own items' texts in the language chosen; the ports' are made at each opening.
    void retranslate();
    void addPort(const QString& path, const QString& text, const QString& details, bool present = true);

    void chooseOtherPort();

    RobotLink& m_robot;
    OtherPortDialog* m_otherPort = nullptr;
    QList<QAction*> m_ports;
    QAction* m_portsEnd;
    QAction* m_portsTail; // a separator after the ports
};
