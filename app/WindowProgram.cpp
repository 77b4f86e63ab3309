// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowProgram.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <limits.h>
#include <unistd.h>

namespace WindowProgram {

// Swaps the running process for a program found relative to its own executable. Control gets past
// execv only when that fails; each failure prints one line to stderr and returns 1.
int execBeside(const char* relativePath, const char* what, char* argv[])
{
    // Found from where this program is, not from PATH or the environment:
    // nothing else may stand in for it.
    char self[PATH_MAX];
    // readlink adds no terminator; the byte held back leaves room for the one written below.
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0) {
        std::fprintf(stderr, "kinetar: cannot tell where the program is (/proc/self/exe: %s)\n", std::strerror(errno));
        return 1;
    }
    self[length] = '\0';
    char* const slash = std::strrchr(self, '/');
    // Counts the slash too: for /usr/bin/kinetar it is 9, so %.*s copies "/usr/bin/".
    const int folder = slash ? static_cast<int>(slash - self + 1) : 0;
    char path[PATH_MAX];
    if (std::snprintf(path, sizeof path, "%.*s%s", folder, self, relativePath) >= static_cast<int>(sizeof path)) {
        std::fprintf(stderr, "kinetar: cannot start the %s: its path is too long\n", what);
        return 1;
    }
    ::execv(path, argv);
    std::fprintf(stderr, "kinetar: cannot start the %s %s: %s\n", what, path, std::strerror(errno));
    return 1;
}

#ifdef KINETAR_WINDOW_PROGRAM
int exec(char* argv[])
{
    return execBeside(KINETAR_WINDOW_PROGRAM, "window program", argv);
}
#endif

} // namespace WindowProgram
