// SPDX-License-Identifier: GPL-3.0-or-later
// `kinetar`: decides, with the C library alone, which program answers its
// command line, and becomes it. A line without a subcommand and without any
// option (`kinetar`, `kinetar taniec.seq`) is the window program's at once,
// so that the start of the window loads nothing else first; a subcommand,
// --help, --version, Qt's own options or anything after "--" goes to the
// command program (Qt Core), which tells them apart as the window program
// would and becomes it where no command is meant.
#include "app/SubcommandNames.h"
#include "app/WindowProgram.h"

#include <algorithm>
#include <string_view>

int main(int argc, char* argv[])
{
    const bool subcommand
        = argc > 1 && std::ranges::find(SubcommandNames, std::string_view(argv[1])) != SubcommandNames.end();
    const bool option = std::any_of(
        argv + std::min(argc, 1), argv + std::max(argc, 0), [](const char* argument) { return argument[0] == '-'; });
    if (subcommand || option)
        return WindowProgram::execBeside(KINETAR_COMMAND_PROGRAM, "command program", argv);
    return WindowProgram::exec(argv);
}
