// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RobotMenu.h"

#include "editor/RobotLink.h"
#include "link/PortNames.h"
#include "link/SerialPortList.h"
#include "ui/ErrorBoundary.h"
#include "ui/OtherPortDialog.h"

#include <QAction>
#include <QFileInfo>
#include <QSet>

namespace {

// Links are followed to the device node, so two names of one port compare equal. canonicalFilePath
// gives an empty string for a path that does not exist; such a path is kept as it stands and
// compares by name alone.
QString realName(const QString& path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}

// "FTDI FT232R USB UART, nr A6008isP": what the system knows of the device.
QString describe(const SerialPortInfo& port)
{
    QStringList words;
    if (!port.manufacturer.isEmpty())
        words.append(port.manufacturer);
    if (!port.product.isEmpty() && port.product != port.manufacturer)
        words.append(port.product);
    QString text = words.join(QLatin1Char(' '));
    // With neither manufacturer nor product the text starts at "nr" without a leading comma; with
    // nothing known it stays empty, which refresh tests for.
    if (!port.serialNumber.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("nr ") + port.serialNumber;
    return text;
}

// Menu captions take "&" for a mnemonic.
QString caption(QString text)
{
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

RobotMenu::RobotMenu(RobotLink& robot, QWidget* parent)
    : QMenu(QStringLiteral("&Robot"), parent)
    , m_robot(robot)
{
    setToolTipsVisible(true);
    Szukajrobota1 = addAction(QStringLiteral("&Szukaj robota"));
    Rozcz1 = addAction(QStringLiteral("&Rozłącz"));
    // Port entries are inserted before "Inny port…", so they land between this separator and that
    // action.
    m_portsEnd = addSeparator();
    Innyport1 = addAction(QStringLiteral("&Inny port…"));
    // What the main window adds to the menu stays below the ports.
    m_portsTail = addSeparator();
    using ErrorBoundary::connectGuarded;
    connectGuarded(Szukajrobota1, &QAction::triggered, this, [this] { m_robot.DetectRobot(); });
    connectGuarded(Rozcz1, &QAction::triggered, this, [this] { m_robot.disconnectPort(); });
    connectGuarded(Innyport1, &QAction::triggered, this, [this] { chooseOtherPort(); });
    connect(this, &QMenu::aboutToShow, this, &RobotMenu::refresh);
    // Filled once here too, so portActions() has entries before the menu is first opened.
    refresh();
}

void RobotMenu::refresh()
{
    for (QAction* action : std::as_const(m_ports)) {
        // Taken out of the menu at once but destroyed later, from the event loop, so an action
        // that is still delivering its signal is not deleted under it.
        removeAction(action);
        action->deleteLater();
    }
    m_ports.clear();
    Rozcz1->setEnabled(m_robot.state() != RobotLink::State::NoPort);

    QSet<QString> listed;
    // The first name to bring a device in wins, so the order of the sections below decides which
    // caption it gets: a port shown as COM1 is not listed again by its own name. The name handed
    // on is the one given, not the resolved one.
    const auto add = [&](const QString& path, const QString& text, const QString& details, bool present = true) {
        const QString device = realName(path);
        if (listed.contains(device))
            return;
        listed.insert(device);
        addPort(path, text, details, present);
    };
    // The two ports detection looks at, where a device is there now.
    for (int number = 1; number <= 2; ++number) {
        const QString path = SerialDevicePath(number);
        if (QFileInfo::exists(path)) {
            const QString device = realName(path);
            add(path,
                QStringLiteral("COM%1: %2")
                    .arg(number)
                    .arg(device == path ? path : path + QStringLiteral(" → ") + device),
                QString());
        }
    }
    for (const SerialPortInfo& port : AvailableSerialPorts()) {
        QString text = port.device;
        if (const QString known = describe(port); !known.isEmpty())
            text += QStringLiteral(" — ") + known;
        // A name in /dev/serial/by-id stays the same whichever socket the
        // adapter is plugged into: that is the one remembered.
        const QString byId = port.links.isEmpty() ? QString() : port.links.first();
        if (!byId.isEmpty())
            text += QStringLiteral(" (") + QFileInfo(byId).fileName() + QLatin1Char(')');
        add(byId.isEmpty() ? port.device : byId, text, port.links.join(QLatin1Char('\n')));
    }
    // The ports chosen last, when they are not among them; one that is not
    // there now is shown, not offered.
    QStringList recent = m_robot.recentPorts();
    // This compares names as written; if the chosen port is in the list under another name, add
    // drops the duplicate.
    if (const QString chosen = m_robot.chosenPort(); !chosen.isEmpty() && !recent.contains(chosen))
        recent.prepend(chosen);
    for (const QString& path : std::as_const(recent)) {
        const bool present = QFileInfo::exists(path);
        add(path, present ? path : path + QStringLiteral(" (brak urządzenia)"), QString(), present);
    }
    if (m_ports.isEmpty()) {
        QAction* none = new QAction(QStringLiteral("(brak portów szeregowych)"), this);
        none->setEnabled(false);
        insertAction(Innyport1, none);
        // The placeholder goes into m_ports as well, so the next refresh removes it like a port.
        m_ports.append(none);
    }
}

void RobotMenu::addPort(const QString& path, const QString& text, const QString& details, bool present)
{
    QAction* action = new QAction(caption(text), this);
    action->setEnabled(present);
    action->setCheckable(true);
    // The name in use is compared with the resolved one, so an entry listed by a link is checked
    // too. A click toggles the mark by itself; the next refresh sets it from the robot link again.
    action->setChecked(!m_robot.portInUse().isEmpty() && realName(path) == m_robot.portInUse());
    action->setData(path);
    if (!details.isEmpty())
        action->setToolTip(details);
    ErrorBoundary::connectGuarded(action, &QAction::triggered, this, [this, path] { m_robot.choosePort(path); });
    insertAction(Innyport1, action);
    m_ports.append(action);
}

void RobotMenu::chooseOtherPort()
{
    // The dialog is made at first use and kept for later ones.
    if (!m_otherPort)
        m_otherPort = new OtherPortDialog(m_robot, parentWidget());
    const QStringList recent = m_robot.recentPorts();
    m_otherPort->showWith(recent.isEmpty() ? QStringLiteral("/dev/") : recent.first());
}
