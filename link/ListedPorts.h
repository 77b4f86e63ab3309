// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPortList.h"

#include <QList>
#include <QString>

// One port of the Robot menu's list.
struct ListedPort {
    enum class Kind {
        Com, // a port detection looks at (COM1, COM2) where a device is there
        System, // a serial port the system has
        Chosen, // a port chosen before, when it is not among the others
    };
    Kind kind = Kind::System;
    int comNumber = 0; // 1 or 2 for Kind::Com
    QString path; // what choosing it opens: its name in /dev/serial/by-id where it has one
    QString device; // the device it leads to
    SerialPortInfo info; // what the system knows of it, for Kind::System
    bool present = true; // whether its name leads anywhere now (a port chosen before may not)

    // "FTDI FT232R USB UART, <serialWord> A6008isP": the maker, the product
    // and the serial number the system knows; empty when it knows none.
    QString description(const QString& serialWord) const;
};

// The ports the Robot menu lists, in its order: COM1 and COM2 where a device
// is there now, every serial port of the system (never the console), then
// the ports chosen before (`chosen`, newest first), there now or not; each
// device once. Nothing is opened to find them.
QList<ListedPort> ListedPorts(const QStringList& chosen);
