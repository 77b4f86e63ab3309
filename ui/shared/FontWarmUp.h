// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/BackgroundTask.h"

#include <condition_variable>
#include <functional>
#include <mutex>

// The fonts' share of the start, done on a thread of its own while the
// program does what needs no fonts: first the system's font configuration
// (fontconfig's files and caches, some 5 ms) while the program meets the
// display, then, once the application object exists, Qt's font database's
// list of every installed font (another millisecond) while the program
// reads its settings. The main window's first texts find both done. Where
// Qt does not use fontconfig, the first part is left out.
// Made before the application object; applicationMade() once it exists;
// wait() before the first font is used, and in any case before the
// application object goes.
// The thread, on a CPU of its own, is idle while Qt meets the display: the
// start gives it `meanwhile` too, work that needs neither the display nor a
// font, done after fontconfig's start (on the caller's thread at once, if no
// thread could be started). It must not throw: a std::packaged_task keeps
// what it throws for its future.
class FontWarmUp {
public:
    explicit FontWarmUp(std::function<void()> meanwhile = {});
    ~FontWarmUp();
    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

    void applicationMade();
    void wait();

private:
    void run() noexcept;

    enum class Next { Wait, FillDatabase, Stop };
    using FontConfigInit = int (*)();

    FontConfigInit m_fontConfigInit = nullptr;
    std::function<void()> m_meanwhile;
    std::mutex m_mutex;
    std::condition_variable m_woken;
    Next m_next = Next::Wait;
    BackgroundTask m_thread; // last: the thread waits on what is above
};
