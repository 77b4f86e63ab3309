// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/FontWarmUp.h"

#include <QFontDatabase>
#include <QStringList>

#include <dlfcn.h>
#include <system_error>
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
    // Beside the program's start, not on its CPU, which it would share.
    try {
        m_thread = BackgroundTask::startWithoutResult(
            BackgroundTask::Placement::AwayFromThisCpu, "kinetar-fonts", [this]() noexcept { run(); });
    } catch (const std::system_error&) {
        // No thread to be had: the fonts are found when first used, and
        // the work given is done here.
        if (m_meanwhile)
            std::exchange(m_meanwhile, {})();
    }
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
    if (m_thread.isEmpty())
        return;
    {
        // Not told of the application object by now: it never comes.
        const std::lock_guard<std::mutex> hold(m_mutex);
        if (m_next == Next::Wait)
            m_next = Next::Stop;
    }
    m_woken.notify_one();
    m_thread.wait();
    m_thread = {};
}

void FontWarmUp::run() noexcept
{
    if (m_fontConfigInit)
        m_fontConfigInit();
    if (m_meanwhile)
        std::exchange(m_meanwhile, {})();
    {
        std::unique_lock<std::mutex> hold(m_mutex);
        m_woken.wait(hold, [this] { return m_next != Next::Wait; });
        if (m_next == Next::Stop)
            return;
    }
    // Qt's font database may be used from any thread; the list is filled
    // once for the whole program, and what asks for it later finds it there.
    try {
        QFontDatabase::families();
    } catch (...) {
        // Out of memory: the program's own first font fills it, or says so.
    }
}
