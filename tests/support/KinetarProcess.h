// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// `kinetar` run as a user runs it, in a directory, its two streams apart.
struct KinetarRun {
    bool finished = false; // ended by itself within the wait, not by a signal
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

inline KinetarRun runKinetar(const QStringList& arguments, const QString& directory = {},
    const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment(), int timeoutMs = 60'000)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    if (!directory.isEmpty())
        process.setWorkingDirectory(directory);
    process.start(QStringLiteral(KINETAR_PROGRAM), arguments);
    KinetarRun run;
    run.finished = process.waitForFinished(timeoutMs) && process.exitStatus() == QProcess::NormalExit;
    if (!run.finished)
        process.kill();
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}
