// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the command line asks for: `kinetar [--profile FILE.ini] [FILE.seq]`
// starts the program, with that robot profile in use and that sequence loaded; --help and --version are answered
// without a window. It needs no QCoreApplication, so it can be read before the window system is reached (`kinetar
// --help` works without a display).
class CommandLine {
public:
    static constexpr int UsageError = 2;

    // The arguments as in argv, the program's own name first.
    explicit CommandLine(const QStringList& arguments);

    // The sequence file to open at start; none when the line names no file.
    const std::optional<QString>& sequenceFile() const { return m_sequenceFile; }
    // The robot profile to use in this run in place of the one kept.
    const std::optional<QString>& profileFile() const { return m_profileFile; }

    // Set when the program is to end here, after answer(): 0 after --help or
    // --version, UsageError for an unknown option or more than one file.
    std::optional<int> exitCode() const { return m_exitCode; }

    // The text for standard output (help, version) or standard error (a usage error).
    const QString& standardOutput() const { return m_standardOutput; }
    const QString& standardError() const { return m_standardError; }

    // Prints both texts (stdout and stderr in the program) and returns the exit code.
    int answer(std::FILE* out, std::FILE* err) const;

    // The arguments with every byte of a file name kept.
    static QStringList argumentsOf(int argc, char* argv[]);
    // Whether an argument before "--" may be one of Qt's own options, which
    // have one dash ("-platform offscreen", "-style fusion").
    static bool mayHoldQtOptions(const QStringList& arguments);
    // How many of argv's entries Qt may read: those before "--", after which
    // everything is a file name ("kinetar -- -reverse" opens "-reverse").
    static int qtArgumentCount(int argc, char* argv[]);

private:
    void refuse(const QString& reason);

    std::optional<QString> m_sequenceFile;
    std::optional<QString> m_profileFile;
    std::optional<int> m_exitCode;
    QString m_standardOutput;
    QString m_standardError;
};
