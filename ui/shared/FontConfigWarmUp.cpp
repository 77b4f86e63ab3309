// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/shared/FontConfigWarmUp.h"

#include <dlfcn.h>

namespace {

// fontconfig's own start, which Qt's font database calls first thing; a
// second call finds the configuration read and returns at once. Reached
// only if Qt has loaded the library already: nothing new is loaded here.
void readFontConfiguration() noexcept
{
    void* library = dlopen("libfontconfig.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!library)
        return;
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(dlsym(library, "FcInit")))
        init();
    dlclose(library);
}

} // namespace

FontConfigWarmUp::FontConfigWarmUp()
    : m_reading(readFontConfiguration)
{
}

FontConfigWarmUp::~FontConfigWarmUp()
{
    wait();
}

void FontConfigWarmUp::wait()
{
    if (m_reading.joinable())
        m_reading.join();
}
