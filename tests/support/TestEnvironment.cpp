// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QTemporaryDir>

#include <cstdlib>

void prepareTestEnvironment()
{
    // No test may open a real serial device.
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the program remembers (QSettings) goes to a folder of this run's
    // own, removed at its end: no test reads what another left, nor touches
    // the user's settings.
    static QTemporaryDir settings;
    if (settings.isValid())
        setenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit().constData(), 1);
}
