// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/RunError.h"
#include "model/StepTable.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class SequenceEditor;

// "Eksportuj…": the sequence (Steps[0..LastStep]) written as one of three
// formats, each replacing its file atomically as a save does:
// - the steps table as CSV (model/StepsCsv.h), which "Importuj…" reads back;
// - the trajectory as CSV (model/TrajectoryCsv.h): one row per tick of the
//   run the playback engine plays from "START" to "Koniec", the very run the
//   sequence view shows (playback/Trajectory.h);
// - the C header for the robot's firmware (model/FirmwareHeader.h), with the
//   program name as the sequence's name, its identifiers made from it
//   ("taniec.seq": taniec_positions) unless another name is chosen.
// Everything here works on a copy of the sequence, so it may run on a thread
// of its own while the editor goes on.
namespace SequenceExport {

enum class Format { Steps, Trajectory, FirmwareHeader };

// The file dialog's filters, in the order it lists them.
QStringList filters();
QString filterOf(Format format);
// The format a filter stands for; the steps table for one that is not ours.
Format formatOfFilter(const QString& filter);
// ".csv" or ".h".
QString suffixOf(Format format);

// Where and as what an export writes.
struct Target {
    QString fileName;
    Format format = Format::Steps;
    bool operator==(const Target&) const = default;
};

// The typed name's extension decides when it names a format (any case):
// ".h" the header, ".csv" a CSV of the kind the filter stands for (the steps
// table under the header's filter). Any other name gets the filter's format
// and its extension added: "taniec" under "Nagłówek C" is "taniec.h".
Target targetFor(const QString& typedName, Format filtered);

// The name the dialog proposes: the program name without its ".seq", ".csv"
// or ".h", and the format's extension; "sekwencja" when nothing is left.
QString proposedName(const QString& programName, Format format);

// What an export works from, taken from the editor when it starts.
struct Source {
    StepTable table;
    QString programName; // the name under "PROGRAM", as the header's comment names the sequence
    QByteArray headerName; // the header's identifiers' name, a C identifier; empty: from programName
    std::array<QString, ServoCount> channelNames {}; // the robot profile's, for the header's comments; empty: none
    // The ticks of the table's run, read from the program's run (editor/
    // SequenceRun.h) where there is one; worked out from the table otherwise.
    std::optional<std::int64_t> runTicks = std::nullopt;
};
// Defined beside the exporter (editor/SequenceExporter.cpp), so that what
// exports a file that was only read links without the editor.
Source sourceOf(const SequenceEditor& editor);

// The steps table and the C header, whole (both are small: at most some
// 70 and 110 KiB). The header refuses an empty sequence (RunError).
QByteArray stepsCsv(const Source& source);
QByteArray firmwareHeader(const Source& source);

// The longest trajectory written: about 139 hours of playback, some 400 MB of
// text. A full table recorded with the sliders plays for at most 2,611,200
// ticks; only step times from a file (up to 2^31 - 1) make longer runs, and
// those would fill a disk rather than help anyone.
inline constexpr std::int64_t MaxTrajectoryTicks = 10'000'000;

// Called now and then while the trajectory is written: ticks written so far
// and of the whole run.
using Progress = std::function<void(std::int64_t written, std::int64_t total)>;
// Asked as often: true stops the export, which then throws Cancelled.
using StopRequested = std::function<bool()>;

// An export stopped on request. The target keeps its old content.
class Cancelled : public RunError {
public:
    Cancelled();
};

// Writes the target in its format through the atomic writer (model/
// SafeFileWriter.h): the file is replaced only once all of it is on disk,
// keeps its owner and mode, and on any failure keeps its old content, with
// no temporary file left. A failure is a RunError that says in Polish what
// went wrong ("Nie można wyeksportować do pliku taniec.csv: to jest folder",
// an empty sequence as a header, a run too long). The trajectory is
// streamed: its memory does not grow with its length.
void write(
    const Source& source, const Target& target, const Progress& progress = {}, const StopRequested& stopRequested = {});

// The trajectory into a sink open for writing (standard output), played as
// write() plays it; refused as write() refuses it before anything is written
// (a run too long). Failures of the sink are RunError as TrajectoryCsv::write
// has them.
void writeTrajectory(const Source& source, QIODevice& sink, const StopRequested& stopRequested = {});

// The formats' names on the command line (--format), in the dialog's order,
// and the format a name stands for.
QStringList commandNames();
std::optional<Format> formatOfCommandName(const QString& name);
// Whole formats are made at once (small); the others are streamed into a
// sink as they are played (writeStreamed).
bool isWhole(Format format);
QByteArray wholeBytes(const Source& source, Format format);
void writeStreamed(const Source& source, Format format, QIODevice& sink, const StopRequested& stopRequested = {});

// "Importuj…": the steps of a steps table file (model/StepsCsv.h), 1 to
// 1024 of them. A file that cannot be read is refused as an export is
// ("Nie można zaimportować pliku taniec.csv: nie ma takiego pliku ani
// folderu"), one that is no steps table as StepsCsv::decode() refuses it.
std::vector<TStep> importedSteps(const QString& fileName);

} // namespace SequenceExport
