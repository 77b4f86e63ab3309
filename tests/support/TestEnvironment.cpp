// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QByteArray>

#include <cstdlib>

void prepareTestEnvironment()
{
    // What the program remembers (the chosen robot port) goes to a fresh
    // folder of this run, never the user's.
    QByteArray settings = "/tmp/kinetar-test-settings-XXXXXX";
    if (mkdtemp(settings.data()))
        setenv("XDG_CONFIG_HOME", settings.constData(), 1);
    // No test may open a real serial device.
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
