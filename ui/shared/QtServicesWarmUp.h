// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/BackgroundTask.h"

// What Qt starts on first use and the window's thread would otherwise start
// on its way to the main window's first map, started on a thread of its own
// as soon as the application object exists; what asks later finds it
// running, or waits only for the rest:
//   - Qt's random numbers, whose first use (the name of the settings'
//     private folder) seeds them from the system, some 0.4 ms;
//   - the connection to the desktop's session bus, over which the main
//     window's first controls ask the accessibility service and its menu
//     bar asks for a global menu: making it (or finding that there is no
//     bus) takes some 2 ms. Where Qt has no D-Bus, this is left out.
// Made after the application object, and gone before it.
class QtServicesWarmUp {
public:
    QtServicesWarmUp();
    ~QtServicesWarmUp();
    QtServicesWarmUp(const QtServicesWarmUp&) = delete;
    QtServicesWarmUp& operator=(const QtServicesWarmUp&) = delete;

private:
    BackgroundTask m_starting;
};
