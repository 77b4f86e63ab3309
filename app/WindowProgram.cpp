// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include <limits.h>
#include <unistd.h>

namespace WindowProgram {

int exec(char* argv[])
{
    // Found from where this program is, not from PATH or the environment:
    // nothing else may stand in for it.
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "kinetar: cannot tell where the program is (/proc/self/exe: %s)\n", std::strerror(errno));
        return 1;
    }
    std::string path(self, static_cast<std::size_t>(length));
    path.erase(path.rfind('/') + 1);
    path += KINETAR_WINDOW_PROGRAM;
    ::execv(path.c_str(), argv);
    std::fprintf(stderr, "kinetar: cannot start the window program %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
}

} // namespace WindowProgram
