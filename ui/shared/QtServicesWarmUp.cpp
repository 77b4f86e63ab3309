// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/QtServicesWarmUp.h"

#include <QRandomGenerator>

#ifdef KINETAR_HAS_QT_DBUS
#include <QDBusConnection>
#endif

QtServicesWarmUp::QtServicesWarmUp()
{
    // Both are Qt's own, one for the whole program, whichever thread asks first.
    m_starting = BackgroundTask::startWithoutResult("kinetar-warm-qt", []() noexcept {
        try {
            QRandomGenerator::global()->generate();
#ifdef KINETAR_HAS_QT_DBUS
            QDBusConnection::sessionBus();
#endif
        } catch (...) {
            // Out of memory: whoever needs them tries again.
        }
    });
}

QtServicesWarmUp::~QtServicesWarmUp()
{
    m_starting.wait();
}
