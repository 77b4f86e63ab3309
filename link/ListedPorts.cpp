// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ListedPorts.h"

#include "link/PortNames.h"

#include <QFileInfo>
#include <QSet>
#include <QStringList>

// Gathers ports in three passes, numbered, system, then chosen, through one helper that resolves
// each name to its device and drops a device already listed. The first entry for a device wins, so
// the order of the passes decides which kind and path it shows. description() words only what the
// info field holds, which the numbered and chosen passes leave at its defaults.
QString ListedPort::description(const QString& serialWord) const
{
    QStringList words;
    if (!info.manufacturer.isEmpty())
        words.append(info.manufacturer);
    if (!info.product.isEmpty() && info.product != info.manufacturer)
        words.append(info.product);
    QString text = words.join(QLatin1Char(' '));
    if (!info.serialNumber.isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + serialWord + QLatin1Char(' ') + info.serialNumber;
    return text;
}

QList<ListedPort> ListedPorts(const QStringList& chosen)
{
    QList<ListedPort> ports;
    QSet<QString> listed;
    const auto add = [&](ListedPort port) {
        port.device = RealDeviceName(port.path);
        // With COM1 at /dev/ttyUSB0, the system pass meets the same adapter by its by-id link,
        // resolves it to /dev/ttyUSB0 and adds nothing.
        if (listed.contains(port.device))
            return;
        listed.insert(port.device);
        ports.append(std::move(port));
    };
    for (int number = 1; number <= 2; ++number) {
        const QString path = SerialDevicePath(number);
        if (QFileInfo::exists(path))
            add({ ListedPort::Kind::Com, number, path, {}, {} });
    }
    for (const SerialPortInfo& port : AvailableSerialPorts()) {
        // A name in /dev/serial/by-id stays the same whichever socket the
        // adapter is plugged into: that is the one remembered.
        const QString path = port.links.isEmpty() ? port.device : port.links.first();
        add({ ListedPort::Kind::System, 0, path, {}, port });
    }
    for (const QString& path : chosen) {
        if (path.isEmpty())
            continue;
        ListedPort port { ListedPort::Kind::Chosen, 0, path, {}, {} };
        // A missing name resolves to itself, so two dead names of one device stay two entries.
        port.present = QFileInfo::exists(path);
        add(std::move(port));
    }
    return ports;
}
