// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortNames.h"

#include <QByteArray>
#include <QFileInfo>

// An unset or empty variable falls back to the USB name, counted from 0: port 2 gives
// /dev/ttyUSB1.
QString SerialDevicePath(int portNumber)
{
    const QByteArray variable = "KINETAR_COM" + QByteArray::number(portNumber);
    if (!qEnvironmentVariableIsEmpty(variable.constData()))
        return qEnvironmentVariable(variable.constData());
    return QStringLiteral("/dev/ttyUSB%1").arg(portNumber - 1);
}

QString RealDeviceName(const QString& path)
{
    // The canonical path is empty for a missing file or dangling link.
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? path : canonical;
}
