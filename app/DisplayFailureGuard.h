// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// Without a display Qt ends the program with abort() (exit status 134) and a
// paragraph about reinstalling it, when all a user needs to know is where
// to start it. While this guard lives (around the making of the application
// object, which opens the display) Qt's messages are held back; if Qt then
// finds no platform to show windows on, the program ends with the one line
// of explanation() on stderr and exit status 1, and what Qt said is dropped.
// Otherwise the guard hands the held messages on as Qt would have printed
// them when it goes. One guard at a time.
class DisplayFailureGuard {
public:
    DisplayFailureGuard();
    ~DisplayFailureGuard();
    DisplayFailureGuard(const DisplayFailureGuard&) = delete;
    DisplayFailureGuard& operator=(const DisplayFailureGuard&) = delete;

    // What failed, from the environment Qt looked at, and how to get a
    // display, on one line with its line end.
    static QString explanation();
};
