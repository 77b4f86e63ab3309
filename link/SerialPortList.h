// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A serial port the system has now, with what the system knows of it.
struct SerialPortInfo {
    QString device; // /dev/ttyUSB0
    QString manufacturer; // of the USB device, where it is one
    QString product;
    QString serialNumber;
    QStringList links; // its names in /dev/serial (by-id, by-path)
};

// The serial ports present now, from the system's device manager (udev),
// by device name. Nothing is opened to find them, and the console ports
// (ttyS0 and the like) are left out. Qt Serial Port's own list opens every
// built-in UART to look at it, the console included, so it is not used.
QList<SerialPortInfo> AvailableSerialPorts();

// The port with this USB serial number among those present, or none.
QString DeviceWithSerialNumber(const QString& serialNumber);
