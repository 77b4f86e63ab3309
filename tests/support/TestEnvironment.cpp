// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/TestEnvironment.h"

#include <QByteArray>
#include <QDir>
#include <QString>

#include <cstdlib>

namespace {

QByteArray settingsFolder = "/tmp/kinetar-test-settings-XXXXXX";

void removeSettingsFolder()
{
    QDir(QString::fromLocal8Bit(settingsFolder)).removeRecursively();
}

} // namespace

void prepareTestEnvironment()
{
    // What the program remembers (the chosen robot port, the servo limits)
    // goes to a fresh folder of this run, never the user's, and goes with it.
    if (mkdtemp(settingsFolder.data())) {
        setenv("XDG_CONFIG_HOME", settingsFolder.constData(), 1);
        std::atexit(removeSettingsFolder);
    }
    // No test may open a real serial device.
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
