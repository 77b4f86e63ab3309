// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SequenceExport.h"

#include "editor/SequenceEditor.h"
#include "model/FileErrorText.h"
#include "model/FirmwareHeader.h"
#include "model/RegularFile.h"
#include "model/SafeFileDevice.h"
#include "model/SafeFileWriter.h"
#include "model/SequenceFile.h"
#include "model/StepsCsv.h"
#include "model/TrajectoryCsv.h"
#include "playback/Trajectory.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace SequenceExport {
namespace {

struct FormatText {
    Format format;
    const char* filter;
    const char* suffix;
};

// The two CSV filters share "*.csv": the caption tells them apart.
constexpr std::array<FormatText, 3> Formats { {
    { Format::Steps, "Kroki, CSV (*.csv)", ".csv" },
    { Format::Trajectory, "Przebieg, CSV (*.csv)", ".csv" },
    { Format::FirmwareHeader, "Nagłówek C (*.h)", ".h" },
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

// The run's ticks as rows, asked for in batches: each batch is played again
// from its move's checkpoint by the engine (Trajectory::forEachPose), so the
// rows are exactly what playback sends, however long the run.
class TrajectoryRows {
public:
    TrajectoryRows(Trajectory& run, std::int64_t total, const Progress& progress, const StopRequested& stopRequested)
        : m_run(run)
        , m_total(total)
        , m_progress(progress)
        , m_stopRequested(stopRequested)
    {
        m_batch.reserve(BatchTicks);
    }

    bool next(TrajectoryRow& row)
    {
        if (m_used == m_batch.size() && !refill())
            return false;
        row = m_batch[m_used++];
        return true;
    }

private:
    static constexpr std::int64_t BatchTicks = 4096;

    bool refill()
    {
        if (m_progress)
            m_progress(m_written, m_total);
        checkStop(m_stopRequested);
        if (m_written >= m_total)
            return false;
        m_batch.clear();
        m_used = 0;
        const std::int64_t last = std::min(m_total, m_written + BatchTicks);
        m_run.forEachPose(m_written + 1, last, [this](std::int64_t tick, const ServoPositions& pose) {
            // The step label shows the step a move goes into on each of its ticks.
            while (tick > m_moveEnd) {
                const Trajectory::Move move = m_run.move(++m_move);
                m_moveStep = move.step;
                m_moveEnd = move.start + move.ticks;
            }
            TrajectoryRow row;
            row.tick = static_cast<std::int32_t>(tick); // at most MaxTrajectoryTicks
            row.step = m_moveStep;
            row.positions = pose;
            m_batch.push_back(row);
        });
        m_written = last;
        return true;
    }

    Trajectory& m_run;
    const std::int64_t m_total;
    const Progress& m_progress;
    const StopRequested& m_stopRequested;
    std::vector<TrajectoryRow> m_batch;
    std::size_t m_used = 0;
    std::int64_t m_written = 0;
    int m_move = -1;
    std::int32_t m_moveStep = 0;
    std::int64_t m_moveEnd = 0;
};

void writeTrajectory(
    const StepTable& table, const QString& fileName, const Progress& progress, const StopRequested& stopRequested)
{
    Trajectory run(table);
    const std::int64_t total = run.tickCount();
    if (total > MaxTrajectoryTicks)
        throw RunError("Przebieg jest za długi na plik: " + std::to_string(total) + " taktów, a najwięcej "
            + std::to_string(MaxTrajectoryTicks));
    // Nothing is created on disk until the run is known to fit.
    SafeFileDevice file(fileName);
    TrajectoryRows rows(run, total, progress, stopRequested);
    try {
        TrajectoryCsv::write(file, [&rows](TrajectoryRow& row) { return rows.next(row); });
    } catch (const RunError&) {
        file.rethrowFailure(); // the writer's own reason, where a write failed
        throw;
    }
    checkStop(stopRequested);
    file.commit();
}

// Called while the failure is handled: it goes on as it is when its text is
// its own, or says in Polish what could not be done and why.
[[noreturn]] void inPolish(const InOutError& failure, const std::string& whatFailed, const QString& fileName)
{
    const std::string reason = FileErrorText::reason(failure, fileName);
    if (reason.empty())
        throw;
    throw RunError("Nie można " + whatFailed + " " + SequenceFile::displayName(fileName).toStdString() + ": " + reason);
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

Source sourceOf(const SequenceEditor& editor)
{
    return { editor.table(), editor.text(EditorText::ProgramName) };
}

QByteArray stepsCsv(const Source& source)
{
    return StepsCsv::encode(source.table, countOf(source.table));
}

QByteArray firmwareHeader(const Source& source)
{
    return FirmwareHeader::encode(source.table, countOf(source.table), source.programName.trimmed());
}

void write(const Source& source, const Target& target, const Progress& progress, const StopRequested& stopRequested)
{
    try {
        switch (target.format) {
        case Format::Steps:
            writeWhole(target.fileName, stepsCsv(source), stopRequested);
            break;
        case Format::FirmwareHeader:
            writeWhole(target.fileName, firmwareHeader(source), stopRequested);
            break;
        case Format::Trajectory:
            writeTrajectory(source.table, target.fileName, progress, stopRequested);
            break;
        }
    } catch (const InOutError& failure) {
        inPolish(failure, "wyeksportować do pliku", target.fileName);
    }
}

std::vector<TStep> importedSteps(const QString& fileName)
{
    QByteArray bytes;
    try {
        bytes = RegularFile::readAtMost(fileName, StepsCsv::MaxFileSize + 1);
    } catch (const InOutError& failure) {
        inPolish(failure, "zaimportować pliku", fileName);
    }
    return StepsCsv::decode(bytes);
}

} // namespace SequenceExport
