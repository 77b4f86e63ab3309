// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/RememberedPorts.h"

#include "link/TerminalDevice.h"

#include <QSettings>

namespace {

const QString LastPortKey = QStringLiteral("robot/port");
const QString LastSerialKey = QStringLiteral("robot/serialNumber");
const QString RecentPortsKey = QStringLiteral("robot/recentPorts");

QSettings settings()
{
    return QSettings(QStringLiteral("Kinetar"), QStringLiteral("Kinetar"));
}

} // namespace

RememberedPorts::RememberedPorts()
{
    const QSettings stored = settings();
    m_last = stored.value(LastPortKey).toString();
    if (IsPseudoTerminalPath(m_last))
        m_last.clear();
    else
        m_lastSerial = stored.value(LastSerialKey).toString();
    QStringList names = stored.value(RecentPortsKey).toStringList();
    names.prepend(m_last);
    for (const QString& name : std::as_const(names)) {
        if (!name.isEmpty() && !m_recent.contains(name) && !IsPseudoTerminalPath(name) && m_recent.size() < MaxRecent)
            m_recent.append(name);
    }
}

void RememberedPorts::remember(const QString& path, const QString& serialNumber)
{
    m_recent.removeAll(path);
    m_recent.prepend(path);
    while (m_recent.size() > MaxRecent)
        m_recent.removeLast();
    m_last = path;
    m_lastSerial = serialNumber;
    save();
}

void RememberedPorts::save() const
{
    QStringList lasting;
    for (const QString& name : m_recent) {
        if (!IsPseudoTerminalPath(name))
            lasting.append(name);
    }
    QSettings stored = settings();
    if (!m_last.isEmpty() && !IsPseudoTerminalPath(m_last)) {
        stored.setValue(LastPortKey, m_last);
        stored.setValue(LastSerialKey, m_lastSerial);
    } else {
        // The last choice is this run's only: the next start tries none.
        stored.remove(LastPortKey);
        stored.remove(LastSerialKey);
    }
    if (lasting.isEmpty())
        stored.remove(RecentPortsKey);
    else
        stored.setValue(RecentPortsKey, lasting);
}
