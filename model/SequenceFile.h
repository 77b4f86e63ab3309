// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>
#include <QString>

// The .seq file: the records Steps[0..LastStep], 20 bytes each, little-endian,
// with nothing before, between or after them. Failures are InOutError with
// the code and text the error box shows.
namespace SequenceFile {

inline constexpr int RecordSize = 20;
inline constexpr qsizetype MaxFileSize = qsizetype { StepCapacity } * RecordSize;

// The name a save uses: ".seq" is appended unless the name already contains
// ".seq" somewhere (case counts: "TANIEC.SEQ" becomes "TANIEC.SEQ.seq").
QString withSeqExtension(const QString& typed);

// The name shown under "PROGRAM": everything up to and including the last
// "/" removed. A backslash is an ordinary character of a file name here.
QString displayName(const QString& fileName);

// The records Steps[0..count-1] as the file holds them.
QByteArray encode(const StepTable& table, int count);

// Writes Steps[0..LastStep] to fileName through SafeFileWriter: the target
// is replaced only once everything is on disk and keeps its owner, group and
// mode; on any failure it keeps its old content and no temporary file stays.
void save(const QString& fileName, const StepTable& table);

// Reads the whole file and checks it before anything changes; only then are
// the records copied into Steps[0..count-1] (the records after them keep what
// they held). Returns the number of records. Nothing else of the table is
// touched: the caller sets LastStep. A file that is empty, longer than the
// table or not a whole number of records changes nothing. Only a regular
// file is opened at all: a device, FIFO, socket or directory is refused
// (InOutError::NotRegularFile) without being opened.
int load(const QString& fileName, StepTable& table);

} // namespace SequenceFile
