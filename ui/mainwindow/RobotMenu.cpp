// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/mainwindow/RobotMenu.h"

#include "link/ListedPorts.h"
#include "link/PortNames.h"
#include "link/RobotLink.h"
#include "ui/mainwindow/OtherPortDialog.h"
#include "ui/shared/ErrorBoundary.h"

#include <QAction>
#include <QFileInfo>

namespace {

// Menu captions take "&" for a mnemonic.
QString caption(QString text)
{
    // The text is taken by value, so the replacement changes only this copy: "a&b" becomes "a&&b",
    // which the menu draws as "a&b".
    return text.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

} // namespace

// The items are made without texts and in the order they are shown in; retranslate() then names
// them, so it must run after the last addAction() here.
RobotMenu::RobotMenu(RobotLink& robot, QWidget* parent)
    : QMenu(parent)
    , m_robot(robot)
{
    setToolTipsVisible(true);
    Szukajrobota1 = addAction(QString());
    Rozcz1 = addAction(QString());
    m_portsEnd = addSeparator();
    Innyport1 = addAction(QString());
    // What the main window adds to the menu stays below the ports.
    m_portsTail = addSeparator();
    retranslate();
    using ErrorBoundary::connectGuarded;
    connectGuarded(Szukajrobota1, &QAction::triggered, this, [this] { m_robot.DetectRobot(); });
    disconnect = [this] { m_robot.disconnectPort(); };
    // The member is looked up when the item is triggered, not bound now, so a function assigned to
    // it later (the main window does this) replaces the one set above.
    connectGuarded(Rozcz1, &QAction::triggered, this, [this] { disconnect(); });
    connectGuarded(Innyport1, &QAction::triggered, this, [this] { chooseOtherPort(); });
    // The ports are listed each time the menu opens, never before: listing
    // them asks udev and the file system, which the start need not wait for.
    connect(this, &QMenu::aboutToShow, this, &RobotMenu::refresh);
    Rozcz1->setEnabled(m_robot.state() != RobotLink::State::NoPort);
}

void RobotMenu::retranslate()
{
    setTitle(tr("&Robot"));
    Szukajrobota1->setText(tr("&Szukaj robota"));
    Rozcz1->setText(tr("&Rozłącz"));
    Innyport1->setText(tr("&Inny port…"));
}

void RobotMenu::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QMenu::changeEvent(event);
}

void RobotMenu::refresh()
{
    // Taking an action out of the menu does not delete it: the menu stays its parent, so without
    // deleteLater() old entries would pile up with each opening.
    for (QAction* action : std::as_const(m_ports)) {
        removeAction(action);
        action->deleteLater();
    }
    m_ports.clear();
    Rozcz1->setEnabled(m_robot.state() != RobotLink::State::NoPort);

    // The ports chosen before come last; one that is not there now is shown, not offered.
    QStringList chosen = m_robot.recentPorts();
    // The chosen port goes in front unless the recent ones hold it already: recent A, B and chosen
    // C give C, A, B.
    if (const QString last = m_robot.chosenPort(); !last.isEmpty() && !chosen.contains(last))
        chosen.prepend(last);
    for (const ListedPort& port : ListedPorts(chosen)) {
        switch (port.kind) {
        case ListedPort::Kind::Com:
            addPort(port.path,
                QStringLiteral("COM%1: %2")
                    .arg(port.comNumber)
                    .arg(port.device == port.path ? port.path : port.path + QStringLiteral(" → ") + port.device),
                QString());
            break;
        case ListedPort::Kind::System: {
            // Built up as "device — description (link name)", the last two parts only where they
            // exist or differ. The entry hands over port.path, which need not be the device shown.
            QString text = port.info.device;
            if (const QString known = port.description(QStringLiteral("nr")); !known.isEmpty())
                text += QStringLiteral(" — ") + known;
            if (port.path != port.info.device)
                text += QStringLiteral(" (") + QFileInfo(port.path).fileName() + QLatin1Char(')');
            addPort(port.path, text, port.info.links.join(QLatin1Char('\n')));
            break;
        }
        case ListedPort::Kind::Chosen:
            addPort(
                port.path, port.present ? port.path : port.path + tr(" (brak urządzenia)"), QString(), port.present);
            break;
        }
    }
    // The placeholder joins m_ports so that the next refresh() removes it like a port;
    // portActions() therefore lists it too, disabled and without a path as its data.
    if (m_ports.isEmpty()) {
        QAction* none = new QAction(tr("(brak portów szeregowych)"), this);
        none->setEnabled(false);
        insertAction(Innyport1, none);
        m_ports.append(none);
    }
}

// Inserting before "Inny port…" each time keeps the entries in the order of the calls, below the
// first separator.
void RobotMenu::addPort(const QString& path, const QString& text, const QString& details, bool present)
{
    QAction* action = new QAction(caption(text), this);
    action->setEnabled(present);
    action->setCheckable(true);
    // The names compared are real device names, so an entry can be checked though its path is
    // spelled differently from the port in use. With no port in use nothing is checked.
    action->setChecked(!m_robot.portInUse().isEmpty() && RealDeviceName(path) == m_robot.portInUse());
    action->setData(path);
    if (!details.isEmpty())
        action->setToolTip(details);
    ErrorBoundary::connectGuarded(action, &QAction::triggered, this, [this, path] { m_robot.choosePort(path); });
    insertAction(Innyport1, action);
    m_ports.append(action);
}

// The dialog is made at the first use and kept; it belongs to the menu's parent widget. first()
// needs a non-empty list, hence the "/dev/" start when no port is remembered.
void RobotMenu::chooseOtherPort()
{
    if (!m_otherPort)
        m_otherPort = new OtherPortDialog(m_robot, parentWidget());
    const QStringList recent = m_robot.recentPorts();
    m_otherPort->showWith(recent.isEmpty() ? QStringLiteral("/dev/") : recent.first());
}
