// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/CommandStreams.h"
#include "editor/SequenceExport.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

// The subcommands that read a file and write a file or a report: each with
// the program's own functions for the same thing ("Otwórz"'s loader with
// its refusals, "Eksportuj…"'s exporter, "Importuj…"'s importer, the run the
// sequence view shows). They return the exit status.
namespace FileCommands {

// The sequence of a .seq file, read as "Otwórz" reads it (only a regular
// file, checked whole before it is taken); null after telling why the file
// was refused.
std::unique_ptr<StepTable> load(const QString& fileName, const CommandStreams& streams);

// "-" for standard output, as no -o at all is.
inline const QString StandardOutput = QStringLiteral("-");

struct ExportRequest {
    QString file;
    SequenceExport::Format format = SequenceExport::Format::Steps;
    QString output = StandardOutput;
    QByteArray headerName; // a C identifier; empty: from the file's name
};
int exportSequence(const ExportRequest& request, const CommandStreams& streams);

// The steps table `file` as a .seq file; nothing is written on a refusal.
int importSteps(const QString& file, const QString& output, const CommandStreams& streams);

// The steps, LastStep, the run's ticks and length and its failures.
int info(const QString& file, const CommandStreams& streams);

// What would surprise the robot, one line each; 1 when there is anything.
// The largest change per tick is the servo guard's from the settings unless given.
int check(const QString& file, std::optional<int> maxChange, const CommandStreams& streams);

} // namespace FileCommands
