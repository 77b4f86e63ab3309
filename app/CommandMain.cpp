// SPDX-License-Identifier: GPL-3.0-or-later
// The command program, which `kinetar` becomes for a subcommand or an
// option: the subcommands that need no window (export, import, info, check,
// play, ports, beats), --help, --version and a wrong command line are answered
// here, with Qt Core alone; anything else is for the window program, which
// this process becomes.
#include "app/CommandLine.h"
#include "app/Subcommand.h"
#include "app/WindowProgram.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    const QStringList arguments = CommandLine::argumentsOf(argc, argv);
    if (arguments.size() > 1 && Subcommand::isSubcommand(arguments.at(1))) {
        QCoreApplication app(argc, argv);
        // The settings the window program keeps (the servo guard's limits).
        QCoreApplication::setApplicationName(QStringLiteral("Kinetar"));
        return Subcommand::run(arguments, stdout, stderr);
    }
    // An option we do not know may still be one of Qt's own, which the
    // window program's application object takes away first.
    if (const CommandLine early(arguments);
        early.exitCode() && (early.exitCode() == 0 || !CommandLine::mayHoldQtOptions(arguments)))
        return early.answer(stdout, stderr);
    return WindowProgram::exec(argv);
}
