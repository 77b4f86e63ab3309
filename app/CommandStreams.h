// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>

// Where a subcommand writes: its results to standard output, its messages
// (in English, each on a line of its own that starts with the command's
// name) to standard error.
struct CommandStreams {
    std::FILE* out;
    std::FILE* err;
    QString command; // "kinetar export"

    void write(const QByteArray& bytes) const;
    void print(const QString& text) const;
    // "kinetar export: <text>" and a line end, on standard error.
    void tell(const QString& text) const;
    // `status` once what was written to standard output is out; a failure
    // there (a full disk, a closed pipe) is told, and the status is 1.
    int finish(int status) const;
};
