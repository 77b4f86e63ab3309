// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceExport.h"

#include "model/FileErrorText.h"
#include "model/FirmwareHeader.h"
#include "model/RegularFile.h"
#include "model/SafeFileDevice.h"
#include "model/SafeFileWriter.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "model/TextRecipe.h"
#include "model/TrajectoryCsv.h"
#include "playback/PlaybackEngine.h"
#include "playback/PlaybackState.h"
#include "playback/Trajectory.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <string>
#include <utility>

namespace SequenceExport {
namespace {

QByteArray stepsBytes(const Source& source)
{
    return stepsCsv(source);
}

QByteArray headerBytes(const Source& source)
{
    return firmwareHeader(source);
}

void streamTrajectory(const Source& source, QIODevice& sink, const StopRequested& stopRequested)
{
    writeTrajectory(source, sink, stopRequested);
}

// Everything a format is, in one row: a new format is one more row (and its
// encoder in model/). A format is either whole (its bytes made at once: small)
// or streamed into its sink as it is played.
struct FormatText {
    Format format;
    const char* filter; // the dialog's
    const char* suffix;
    const char* commandName; // the command line's --format
    QByteArray (*whole)(const Source&); // null: streamed
    void (*streamed)(const Source&, QIODevice&, const StopRequested&); // null: whole
};

// The two CSV filters share "*.csv": the caption tells them apart.
const std::array<FormatText, 3> Formats { {
    { Format::Steps, "Kroki, CSV (*.csv)", ".csv", "steps", stepsBytes, nullptr },
    { Format::Trajectory, "Przebieg, CSV (*.csv)", ".csv", "trajectory", nullptr, streamTrajectory },
    { Format::FirmwareHeader, "Nagłówek C (*.h)", ".h", "header", headerBytes, nullptr },
} };

const FormatText& textOf(Format format)
{
    for (const FormatText& text : Formats) {
        if (text.format == format)
            return text;
    }
    return Formats.front();
}

// The extension of the name's last part, without the dot, in lower case.
QString extensionOf(const QString& fileName)
{
    const QString last = fileName.mid(fileName.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = last.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : last.mid(dot + 1).toLower();
}

int countOf(const StepTable& table)
{
    return std::clamp(table.LastStep + 1, 0, StepCapacity);
}

void checkStop(const StopRequested& stopRequested)
{
    if (stopRequested && stopRequested())
        throw Cancelled();
}

void writeWhole(const QString& fileName, const QByteArray& bytes, const StopRequested& stopRequested)
{
    SafeFileWriter writer(fileName);
    writer.write(bytes);
    checkStop(stopRequested);
    writer.commit();
}

// The run the sequence view shows (playback/Trajectory.h), played by the
// engine straight through from "START" to "Koniec" once: a fresh state,
// PlaybackSetup(false), then PlaybackTick until the engine switches its timer
// off. A failure is passed over and the run goes on from the state the engine
// left, as the playback goes on after its error box. A tick counts when it
// sends a pose or leaves the timer on; the end test alone, before a tick, is
// not part of the run. The ticks within a step, which only move the pose,
// are played by the engine without its outputs (playWithinStep()): the same
// state and poses as PlaybackTick, for most of the run's ticks.
class PlayedRun {
public:
    explicit PlayedRun(const StepTable& table)
        : m_engine(table, m_state,
            PlaybackOutputs {
                [](std::int32_t) {},
                [] {},
                [this](bool enabled) { m_timerOff = m_timerOff || !enabled; },
                [this](const ServoPositions& pose) {
                    m_sent = pose;
                    m_didSend = true;
                },
            })
        , m_ended(table.LastStep == 0) // "START" with LastStep 0 does nothing
    {
        if (m_ended)
            return;
        try {
            m_engine.PlaybackSetup(false);
        } catch (const RunError&) {
            // The playback shows the error and plays on from here.
        }
    }

    // Plays the next tick and returns the pose it sent (the one sent before
    // for a tick that sends none); null once the run has ended. The pose
    // stays as it is until the next tick.
    const ServoPositions* tick()
    {
        if (m_ended)
            return nullptr;
        // Most ticks only move the pose: they are played without the outputs,
        // and the pose is read where the engine put it.
        if (m_engine.playWithinStep())
            return &m_state.PlayPos;
        m_didSend = false;
        m_timerOff = false;
        try {
            m_engine.PlaybackTick();
        } catch (const RunError&) {
            // Every tick sends its pose before anything in it can fail.
        }
        m_ended = m_timerOff;
        if (m_didSend || !m_timerOff)
            return &m_sent;
        return nullptr;
    }

    // Plays at most `most` ticks that only move the pose, in one go, handing
    // each pose to sink(pose); returns how many. The poses are the engine's
    // own (PlaybackEngine::playWithinStep()), read where it put them.
    template <typename Sink> std::int64_t playWithinStep(std::int64_t most, Sink&& sink)
    {
        return m_ended ? 0 : m_engine.playWithinStep(most, std::forward<Sink>(sink));
    }

    const PlaybackState& state() const { return m_state; }

private:
    PlaybackState m_state;
    PlaybackEngine m_engine;
    ServoPositions m_sent {}; // what the last tick sent
    bool m_didSend = false;
    bool m_timerOff = false;
    bool m_ended;
};

// The run's ticks as rows, played as they are written: the rows are exactly
// what playback sends, and the run is played once, however long it is.
void writeRows(const StepTable& table, std::int64_t total, TrajectoryCsv::Writer& writer, const Progress& progress,
    const StopRequested& stopRequested)
{
    constexpr std::int64_t ReportEvery = 4096;
    PlayedRun run(table);
    std::int64_t written = 0;
    for (;;) {
        if (written % ReportEvery == 0 || written >= total) {
            if (progress)
                progress(written, total);
            checkStop(stopRequested);
        }
        if (written >= total)
            return;
        // The step label shows the step a move goes into on each of its ticks.
        const std::int32_t step = run.state().PlayStep;
        // Up to the next report at most. Rows count from 1, at most MaxTrajectoryTicks.
        const std::int64_t most = std::min(total - written, ReportEvery - written % ReportEvery);
        if (run.playWithinStep(
                most, [&](const ServoPositions& pose) { writer.add(static_cast<std::int32_t>(++written), step, pose); })
            > 0)
            continue;
        const ServoPositions* const pose = run.tick();
        if (pose == nullptr)
            return; // not reached: the count played the same run
        writer.add(static_cast<std::int32_t>(++written), step, *pose);
    }
}

// The run's ticks, refused when there are too many to write. They are the
// ticks of the run the sequence view shows, counted by that run
// (playback/Trajectory.h): the program's own when the source carries its
// count, one made for the table otherwise.
std::int64_t trajectoryTicks(const Source& source)
{
    const std::int64_t total = source.runTicks ? *source.runTicks : Trajectory(source.table).tickCount();
    if (total > MaxTrajectoryTicks)
        throw RunError(TextRecipe("SequenceExport",
            QT_TRANSLATE_NOOP("SequenceExport", "Przebieg jest za długi na plik: %1 taktów, a najwięcej %2"),
            { QString::number(total), QString::number(MaxTrajectoryTicks) })
                           .text()
                           .toStdString());
    return total;
}

void writeTrajectory(
    const Source& source, const QString& fileName, const Progress& progress, const StopRequested& stopRequested)
{
    const StepTable& table = source.table;
    const std::int64_t total = trajectoryTicks(source);
    // Nothing is created on disk until the run is known to fit.
    SafeFileDevice file(fileName);
    try {
        TrajectoryCsv::Writer writer(file);
        writeRows(table, total, writer, progress, stopRequested);
        writer.finish();
    } catch (const RunError&) {
        file.rethrowFailure(); // the writer's own reason, where a write failed
        throw;
    }
    checkStop(stopRequested);
    file.commit();
}

// Called while the failure is handled: it goes on as it is when its text is
// its own, or says in the language chosen (Polish unless the window chose
// another) what could not be done and why; `whatFailed` holds the file's
// name as %1 and the reason as %2.
[[noreturn]] void inPolish(const InOutError& failure, const char* whatFailed, const QString& fileName)
{
    const std::string reason = FileErrorText::reason(failure, fileName);
    if (reason.empty())
        throw;
    throw RunError(TextRecipe(
        "SequenceExport", whatFailed, { SequenceFile::displayName(fileName), QString::fromStdString(reason) })
                       .text()
                       .toStdString());
}

} // namespace

Cancelled::Cancelled()
    : RunError("Eksport przerwany")
{
}

QStringList filters()
{
    QStringList all;
    for (const FormatText& text : Formats)
        all.append(QString::fromUtf8(text.filter));
    return all;
}

QString filterOf(Format format)
{
    return QString::fromUtf8(textOf(format).filter);
}

Format formatOfFilter(const QString& filter)
{
    for (const FormatText& text : Formats) {
        if (filter == QString::fromUtf8(text.filter))
            return text.format;
    }
    return Format::Steps;
}

QString suffixOf(Format format)
{
    return QString::fromLatin1(textOf(format).suffix);
}

Target targetFor(const QString& typedName, Format filtered)
{
    const QString extension = extensionOf(typedName);
    if (extension == QLatin1String("h"))
        return { typedName, Format::FirmwareHeader };
    if (extension == QLatin1String("csv"))
        return { typedName, filtered == Format::FirmwareHeader ? Format::Steps : filtered };
    return { typedName + suffixOf(filtered), filtered };
}

QString proposedName(const QString& programName, Format format)
{
    QString base = programName.trimmed();
    for (const char* known : { ".seq", ".csv", ".h" }) {
        if (base.endsWith(QLatin1String(known), Qt::CaseInsensitive)) {
            base.chop(qsizetype(std::char_traits<char>::length(known)));
            break;
        }
    }
    if (base.isEmpty())
        base = QStringLiteral("sekwencja");
    return base + suffixOf(format);
}

QStringList commandNames()
{
    QStringList names;
    for (const FormatText& text : Formats)
        names.append(QString::fromLatin1(text.commandName));
    return names;
}

std::optional<Format> formatOfCommandName(const QString& name)
{
    for (const FormatText& text : Formats) {
        if (name == QLatin1String(text.commandName))
            return text.format;
    }
    return std::nullopt;
}

bool isWhole(Format format)
{
    return textOf(format).whole != nullptr;
}

QByteArray wholeBytes(const Source& source, Format format)
{
    return textOf(format).whole(source);
}

void writeStreamed(const Source& source, Format format, QIODevice& sink, const StopRequested& stopRequested)
{
    textOf(format).streamed(source, sink, stopRequested);
}

QByteArray stepsCsv(const Source& source)
{
    return StepsCsv::encode(source.table, countOf(source.table));
}

QByteArray firmwareHeader(const Source& source)
{
    return FirmwareHeader::encode(
        source.table, countOf(source.table), source.programName.trimmed(), source.headerName, source.channelNames);
}

void write(const Source& source, const Target& target, const Progress& progress, const StopRequested& stopRequested)
{
    try {
        if (isWhole(target.format))
            writeWhole(target.fileName, wholeBytes(source, target.format), stopRequested);
        else // the trajectory, the one streamed format, with its progress
            writeTrajectory(source, target.fileName, progress, stopRequested);
    } catch (const InOutError& failure) {
        inPolish(
            failure, QT_TRANSLATE_NOOP("SequenceExport", "Nie można wyeksportować do pliku %1: %2"), target.fileName);
    }
}

void writeTrajectory(const Source& source, QIODevice& sink, const StopRequested& stopRequested)
{
    const std::int64_t total = trajectoryTicks(source);
    TrajectoryCsv::Writer writer(sink);
    writeRows(source.table, total, writer, {}, stopRequested);
    writer.finish();
}

std::vector<TStep> importedSteps(const QString& fileName)
{
    QByteArray bytes;
    try {
        bytes = RegularFile::readAtMost(fileName, StepsCsv::MaxFileSize + 1);
    } catch (const InOutError& failure) {
        inPolish(failure, QT_TRANSLATE_NOOP("SequenceExport", "Nie można zaimportować pliku %1: %2"), fileName);
    }
    return StepsCsv::decode(bytes);
}

} // namespace SequenceExport
