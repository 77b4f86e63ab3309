// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// The connection to the desktop's session bus, made on a thread of its own
// as soon as the application object exists. The main window's first
// controls ask the desktop's accessibility service, and its menu bar asks
// for a global menu, over that bus: making the connection (or finding that
// there is no bus) would otherwise hold the window's thread some 2 ms
// before its first map. What asks later finds it made, or waits for the
// rest of it. Where Qt has no D-Bus, it does nothing.
// Made after the application object, and gone before it.
class SessionBusWarmUp {
public:
    SessionBusWarmUp();
    ~SessionBusWarmUp();
    SessionBusWarmUp(const SessionBusWarmUp&) = delete;
    SessionBusWarmUp& operator=(const SessionBusWarmUp&) = delete;

private:
    std::thread m_connecting;
};
