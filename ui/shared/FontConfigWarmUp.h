// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <thread>

// Reads the system's font configuration (fontconfig's files and caches, some
// 5 ms) on a thread of its own while the program meets the display, which
// needs no fonts: the window's first texts then find it read. Where Qt does
// not use fontconfig, it does nothing. Made before the application object;
// wait() before the first font is used.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

    void wait();

private:
    std::thread m_reading;
};
