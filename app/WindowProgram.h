// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The program with the windows, which `kinetar` becomes when its command
// line names no subcommand. It is a program of its own, installed beside
// `kinetar` (libexec/kinetar/kinetar under the prefix, and so in the build
// tree), so that the subcommands start without loading any library of the
// window system: a process cannot unload the libraries its program links.
namespace WindowProgram {

// Replaces this process with the window program, with the same arguments
// and environment (the process id, and so the port locks' owner, stays).
// Returns only on failure, with the exit status after telling why.
int exec(char* argv[]);

} // namespace WindowProgram
