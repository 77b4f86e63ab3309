// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/FontWarmUp.h"

#include <QFontDatabase>
#include <QScopeGuard>

#include <dlfcn.h>
#include <sched.h>
#include <utility>

namespace {

// fontconfig's own start, which Qt's font database calls first thing; a
// second call finds the configuration read and returns at once. Found only
// if Qt has loaded the library already: nothing new is loaded here. Looked
// up on the program's thread before the application object is made: the
// loading of the platform's plugin would hold a look-up back until it is done.
int (*fontConfigInit())()
{
    void* library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return nullptr;
    auto* init = reinterpret_cast<int (*)()>(dlsym(library, "FcInit"));
    dlclose(library); // Qt holds it loaded
    return init;
}

} // namespace

FontWarmUp::FontWarmUp(std::function<void()> meanwhile)
    : m_fontConfigInit(fontConfigInit())
    , m_meanwhile(std::move(meanwhile))
{
    // Whatever becomes of the thread, the work given is done.
    const auto doneHere = qScopeGuard([this] {
        if (!m_thread && m_meanwhile)
            std::exchange(m_meanwhile, {})();
    });
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0)
        return;
    // A new process's threads start on its one CPU, and the scheduler moves
    // them apart only some milliseconds later: until then this thread would
    // take its time from the program's start instead of running beside it.
    // So it starts on any other CPU the process may use, where there is one.
    cpu_set_t others;
    CPU_ZERO(&others);
    if (const int here = sched_getcpu(); here >= 0 && sched_getaffinity(0, sizeof others, &others) == 0
        && CPU_ISSET(here, &others) && CPU_COUNT(&others) > 1) {
        CPU_CLR(here, &others);
        pthread_attr_setaffinity_np(&attributes, sizeof others, &others);
    }
    if (pthread_t thread; pthread_create(&thread, &attributes, &FontWarmUp::run, this) == 0)
        m_thread = thread;
    pthread_attr_destroy(&attributes);
}

FontWarmUp::~FontWarmUp()
{
    wait();
}

void FontWarmUp::applicationMade()
{
    {
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_next == Next::Wait)
            m_next = Next::FillDatabase;
    }
    m_woken.notify_one();
}

void FontWarmUp::wait()
{
    if (!m_thread)
        return;
    {
        // Not told of the application object by now: it never comes.
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_next == Next::Wait)
            m_next = Next::Stop;
    }
    m_woken.notify_one();
    pthread_join(*m_thread, nullptr);
    m_thread.reset();
}

void* FontWarmUp::run(void* self) noexcept
{
    auto& warmUp = *static_cast<FontWarmUp*>(self);
    if (warmUp.m_fontConfigInit)
        warmUp.m_fontConfigInit();
    if (warmUp.m_meanwhile)
        std::exchange(warmUp.m_meanwhile, {})();
    {
        std::unique_lock<std::mutex> hold(warmUp.m_mutex);
        warmUp.m_woken.wait(hold, [&warmUp] { return warmUp.m_next != Next::Wait; });
        if (warmUp.m_next == Next::Stop)
            return nullptr;
    }
    // Qt's font database may be used from any thread; the list is filled
    // once for the whole program, and what asks for it later finds it there.
    try {
        QFontDatabase::families();
    } catch (...) {
        // Out of memory: the program's own first font fills it, or says so.
    }
    return nullptr;
}
