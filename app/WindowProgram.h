// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The programs that `kinetar` becomes: the one with the windows, when its
// command line names no subcommand, and the one that answers the commands
// that need no window (Qt Core alone). Each is a program of its own,
// installed beside `kinetar` (libexec/kinetar under the prefix, and so in
// the build tree), so that a subcommand starts without loading any library
// of the window system and the window program without first loading the
// commands' ones: a process cannot unload the libraries its program links.
// Uses nothing but the C library, so that `kinetar` itself loads no more.
namespace WindowProgram {

// Replaces this process with the window program, with the same arguments
// and environment (the process id, and so the port locks' owner, stays).
// Returns only on failure, with the exit status after telling why.
int exec(char* argv[]);

// The same for the program found at relativePath from this program's own
// folder; what names it in the message on failure.
int execBeside(const char* relativePath, const char* what, char* argv[]);

} // namespace WindowProgram
