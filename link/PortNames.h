// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Which device a port number stands for. Today's robots hang on USB serial
// adapters, so COM1 is /dev/ttyUSB0 and COM2 is /dev/ttyUSB1; the environment
// variables KINETAR_COM1 and KINETAR_COM2 name any other device.
QString SerialDevicePath(int portNumber);

// The device a name leads to (symbolic links followed), or the name itself
// where it leads nowhere now: one device under several names is one port.
QString RealDeviceName(const QString& path);
