// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

// The subcommands of `kinetar` that work without a window: export, import,
// info, check, play, ports and beats. They need a QCoreApplication and nothing
// of the window system, whose libraries the program that runs them does not
// link; only beats loads the audio module, and with it Qt Multimedia's.
namespace Subcommand {

inline constexpr int Failed = 1;
inline constexpr int UsageError = 2;

// Whether the command line's first argument names a subcommand.
bool isSubcommand(const QString& firstArgument);

// Runs the subcommand that arguments[1] names (arguments as in argv, the
// program's own name first) and returns the exit status: 0 done, Failed
// when it could not be done (a file refused, a check that found something,
// a silent robot), UsageError for a wrong command line, with one line on
// what is wrong and the usage on standard error.
int run(const QStringList& arguments, std::FILE* out, std::FILE* err);

} // namespace Subcommand
