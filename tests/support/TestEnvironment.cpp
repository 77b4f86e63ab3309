// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <cstdlib>

void prepareTestEnvironment()
{
    // No test may open a real serial device.
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
