// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/SessionBusWarmUp.h"

#ifdef KINETAR_HAS_QT_DBUS
#include <QDBusConnection>
#endif

SessionBusWarmUp::SessionBusWarmUp()
{
#ifdef KINETAR_HAS_QT_DBUS
    // Qt keeps the one connection for the program, whichever thread asked first.
    m_connecting = std::thread([]() noexcept {
        try {
            QDBusConnection::sessionBus();
        } catch (...) {
            // Out of memory: whoever needs the bus tries again.
        }
    });
#endif
}

SessionBusWarmUp::~SessionBusWarmUp()
{
    if (m_connecting.joinable())
        m_connecting.join();
}
