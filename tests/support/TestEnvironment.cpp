// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QStandardPaths>

#include <cstdlib>

void prepareTestEnvironment()
{
    // No test may open a real serial device.
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // What the program remembers (QSettings) goes to a test folder, never the user's.
    QStandardPaths::setTestModeEnabled(true);
}
