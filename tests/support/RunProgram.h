// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// Runs a program in a directory and waits for it (two minutes at most).
struct ProgramResult {
    bool finished = false; // ended by itself, not by a signal or the wait
    int exitCode = -1;
    QByteArray output; // stdout and stderr together
};

inline ProgramResult runProgram(const QString& program, const QStringList& arguments, const QString& directory)
{
    QProcess process;
    process.setWorkingDirectory(directory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    ProgramResult result;
    result.finished = process.waitForFinished(120'000) && process.exitStatus() == QProcess::NormalExit;
    result.exitCode = process.exitCode();
    result.output = process.readAll();
    return result;
}

// How the firmware's header must compile: C99 as strict as it gets.
inline const QStringList StrictC99 = { QStringLiteral("-std=c99"), QStringLiteral("-Wall"), QStringLiteral("-Wextra"),
    QStringLiteral("-Werror"), QStringLiteral("-pedantic") };
