// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/RememberedPorts.h"

#include "link/TerminalDevice.h"

#include <utility>

// Keeps a newest-first list of distinct ports, capped at MaxRecent, with the last port and its
// serial number. Stored values are filtered on construction; remember() then updates the list and
// hands it to the keeper at once. Pseudo-terminals stay in the list during the run but are left
// out on loading and saving.
RememberedPorts::RememberedPorts(const Stored& stored, Keeper keeper)
    : m_keeper(std::move(keeper))
{
    m_last = stored.last;
    if (IsPseudoTerminalPath(m_last))
        m_last.clear();
    else
        m_lastSerial = stored.serialNumber;
    QStringList names = stored.recent;
    // Put first, the last port survives the cap; if cleared above, it is empty and the loop skips
    // it.
    names.prepend(m_last);
    for (const QString& name : std::as_const(names)) {
        if (!name.isEmpty() && !m_recent.contains(name) && !IsPseudoTerminalPath(name) && m_recent.size() < MaxRecent)
            m_recent.append(name);
    }
}

void RememberedPorts::remember(const QString& path, const QString& serialNumber)
{
    // Removing first moves a known port to the front instead of listing it twice.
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
    if (!m_keeper)
        return;
    Stored kept { {}, {}, lasting };
    // A pseudo-terminal chosen last is this run's only: the next start tries none.
    if (!m_last.isEmpty() && !IsPseudoTerminalPath(m_last)) {
        kept.last = m_last;
        kept.serialNumber = m_lastSerial;
    }
    m_keeper(kept);
}
