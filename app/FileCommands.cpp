// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FileCommands.h"

#include "editor/Config.h"
#include "editor/ServoGuard.h"
#include "link/CommandFrame.h"
#include "model/RunError.h"
#include "model/SequenceFile.h"
#include "playback/PlaybackEngine.h"
#include "playback/Trajectory.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <vector>

namespace FileCommands {
namespace {

int countOf(const StepTable& table)
{
    return std::clamp(table.LastStep + 1, 0, StepCapacity);
}

QString channelName(std::size_t channel)
{
    return QChar(QLatin1Char(ChannelLetter(static_cast<int>(channel))));
}

// Standard output as a device, for the writers that stream.
bool writeToStandardOutput(const CommandStreams& streams, const std::function<void(QIODevice&)>& write)
{
    std::fflush(streams.out);
    QFile sink;
    if (!sink.open(fileno(streams.out), QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
        streams.tell(QStringLiteral("cannot write to standard output"));
        return false;
    }
    write(sink);
    sink.flush();
    return true;
}

// The ticks at each end of a move that the check looks at one by one: more
// than a move that borrows its increments lasts (a jump's 20).
constexpr std::int64_t MoveEnds = Trajectory::StrideAfterTicks;

// One thing the check found, in the order of the steps.
struct Finding {
    std::int32_t step;
    QString text;
};

} // namespace

std::unique_ptr<StepTable> load(const QString& fileName, const CommandStreams& streams)
{
    auto table = std::make_unique<StepTable>();
    try {
        table->LastStep = SequenceFile::load(fileName, *table) - 1;
    } catch (const RunError& failure) {
        streams.tell(QStringLiteral("%1: %2").arg(fileName, QString::fromStdString(failure.what())));
        return nullptr;
    }
    return table;
}

int exportSequence(const ExportRequest& request, const CommandStreams& streams)
{
    const std::unique_ptr<StepTable> table = load(request.file, streams);
    if (!table)
        return EXIT_FAILURE;
    // The name "Otwórz" puts under "PROGRAM", as the dialog's export has it.
    const SequenceExport::Source source { *table, SequenceFile::displayName(request.file), request.headerName, {} };
    try {
        if (request.output != StandardOutput) {
            SequenceExport::write(source, { request.output, request.format });
            return EXIT_SUCCESS;
        }
        if (SequenceExport::isWhole(request.format))
            streams.write(SequenceExport::wholeBytes(source, request.format));
        else if (!writeToStandardOutput(
                     streams, [&](QIODevice& sink) { SequenceExport::writeStreamed(source, request.format, sink); }))
            return EXIT_FAILURE;
    } catch (const RunError& failure) {
        streams.tell(QString::fromStdString(failure.what()));
        return EXIT_FAILURE;
    }
    return streams.finish(EXIT_SUCCESS);
}

int importSteps(const QString& file, const QString& output, const CommandStreams& streams)
{
    try {
        const std::vector<TStep> steps = SequenceExport::importedSteps(file);
        const auto table = std::make_unique<StepTable>();
        std::copy(steps.begin(), steps.end(), table->Steps.begin()); // the importer gives 1 to 1024 steps
        table->LastStep = static_cast<std::int32_t>(steps.size()) - 1;
        if (output == StandardOutput)
            streams.write(SequenceFile::encode(*table, countOf(*table)));
        else
            SequenceFile::save(output, *table);
    } catch (const RunError& failure) {
        streams.tell(QString::fromStdString(failure.what()));
        return EXIT_FAILURE;
    }
    return streams.finish(EXIT_SUCCESS);
}

int info(const QString& file, const CommandStreams& streams)
{
    const std::unique_ptr<StepTable> table = load(file, streams);
    if (!table)
        return EXIT_FAILURE;
    Trajectory run(*table);
    const std::int64_t ticks = run.tickCount();
    QString text;
    text += QStringLiteral("steps: %1\n").arg(countOf(*table));
    text += QStringLiteral("LastStep: %1\n").arg(table->LastStep);
    text += QStringLiteral("ticks: %1\n").arg(ticks);
    text += QStringLiteral("length: %1 s\n").arg(run.seconds(), 0, 'f', 2);
    const std::vector<Trajectory::Failure> failures = run.failures();
    if (failures.empty())
        text += QStringLiteral("errors: none\n");
    for (const Trajectory::Failure& failure : failures) {
        text += QStringLiteral("error: tick %1, step %2: %3\n")
                    .arg(failure.tick)
                    .arg(failure.step)
                    .arg(QString::fromStdString(failure.text));
    }
    streams.print(text);
    return streams.finish(EXIT_SUCCESS);
}

int check(const QString& file, std::optional<int> maxChange, const CommandStreams& streams)
{
    const std::unique_ptr<StepTable> table = load(file, streams);
    if (!table)
        return EXIT_FAILURE;
    const int largestChange = maxChange.value_or(Config::instance().get(Config::MaxChange));
    std::vector<Finding> findings;

    Trajectory run(*table);
    for (const Trajectory::Failure& failure : run.failures()) {
        const std::int32_t time
            = table->Steps[static_cast<std::size_t>(std::clamp(failure.step, 0, LastStepIndex))].Time;
        findings.push_back({ failure.step,
            QStringLiteral("step %1: time %2 stops the playback (\"%3\")")
                .arg(failure.step)
                .arg(time)
                .arg(QString::fromStdString(failure.text)) });
    }

    for (int s = 0; s < countOf(*table); ++s) {
        const TStep& step = table->Steps[static_cast<std::size_t>(s)];
        ServoPositions pose {};
        std::copy(std::begin(step.Servo), std::end(step.Servo), pose.begin());
        // What the robot reads of it: the frame carries a low byte and one high bit.
        CommandFrame frame;
        EncodeFrame(frame, pose, 0);
        const ServoPositions received = *FramePositions(frame.OutFrame);
        for (std::size_t k = 0; k < pose.size(); ++k) {
            if (pose[k] > ServoLimits::HighestPosition) {
                findings.push_back({ s,
                    QStringLiteral("step %1: %2 = %3 is beyond 0-511; the robot gets %4")
                        .arg(s)
                        .arg(channelName(k))
                        .arg(pose[k])
                        .arg(received[k]) });
            }
        }
        // The engine counts a move's ticks wide, then keeps 32 bits of them;
        // a step after a jump lasts a jump's ticks whatever its time.
        const bool afterJump = s >= 2 && table->Steps[static_cast<std::size_t>(s - 1)].Time == PlaybackEngine::JumpTime;
        if (s >= 1 && step.Time != PlaybackEngine::JumpTime && !afterJump) {
            const std::int64_t wide = std::int64_t { step.Time }
                * (s == 1 ? PlaybackEngine::TicksPerTimeFirst : PlaybackEngine::TicksPerTimeLater);
            if (wide > std::numeric_limits<std::int32_t>::max() || wide < std::numeric_limits<std::int32_t>::min()) {
                findings.push_back({ s,
                    QStringLiteral("step %1: time %2 makes %3 ticks, which wrap to %4")
                        .arg(s)
                        .arg(step.Time)
                        .arg(wide)
                        .arg(static_cast<std::int32_t>(static_cast<std::uint32_t>(wide))) });
            }
        }
    }

    // The largest change of any channel from one tick to the next, per move,
    // the first move's from the starting pose; of channels that change
    // alike, the first.
    struct Change {
        int amount = 0;
        std::size_t channel = 0;
    };
    std::vector<Change> changes(static_cast<std::size_t>(run.moveCount()));
    ServoPositions before {};
    std::copy(std::begin(table->Steps[0].Servo), std::end(table->Steps[0].Servo), before.begin());
    for (int m = 0; m < run.moveCount(); ++m) {
        std::array<int, ServoCount> largest {};
        const auto visit = [&](std::int64_t, const ServoPositions& pose) {
            for (std::size_t k = 0; k < pose.size(); ++k)
                largest[k] = std::max(largest[k], std::abs(int { pose[k] } - int { before[k] }));
            before = pose;
        };
        const Trajectory::Move played = run.move(m);
        const std::int64_t first = played.start + 1;
        const std::int64_t last = played.start + played.ticks;
        if (played.ticks <= 2 * MoveEnds) {
            run.forEachPose(first, last, visit);
        } else {
            // A move this long has increments of its own (as the run steps
            // over it): each channel goes one way from the previous step's
            // position towards the target without wrapping, by the same
            // amount or one more each tick, so the largest change of its
            // middle is the whole change spread over its ticks, rounded up.
            // A file's step times may make billions of ticks, too many to
            // look at one by one.
            run.forEachPose(first, first + MoveEnds - 1, visit);
            const std::int64_t middleEnd = last - MoveEnds;
            const std::int64_t middleTicks = middleEnd - (first + MoveEnds) + 1;
            const ServoPositions end = run.poseAt(middleEnd);
            for (std::size_t k = 0; k < end.size(); ++k) {
                const std::int64_t whole = std::abs(std::int64_t { end[k] } - std::int64_t { before[k] });
                largest[k] = std::max(largest[k], static_cast<int>((whole + middleTicks - 1) / middleTicks));
            }
            before = end;
            run.forEachPose(middleEnd + 1, last, visit);
        }
        const auto most = std::max_element(largest.begin(), largest.end());
        changes[static_cast<std::size_t>(m)] = { *most, static_cast<std::size_t>(most - largest.begin()) };
    }
    for (int m = 0; m < run.moveCount(); ++m) {
        const Change& change = changes[static_cast<std::size_t>(m)];
        if (change.amount <= largestChange)
            continue;
        const std::int32_t step = run.move(m).step;
        findings.push_back({ step,
            QStringLiteral("step %1: %2 changes by %3 in one tick, more than %4")
                .arg(step)
                .arg(channelName(change.channel))
                .arg(change.amount)
                .arg(largestChange) });
    }

    // Poses a move sends beyond 0-511 and beyond both the step it leaves and
    // the one it goes to: the engine's arithmetic carried them there (a
    // position beyond 0-511 that a step holds is told with the step).
    for (int m = 0; m < run.moveCount(); ++m) {
        const Trajectory::Move played = run.move(m);
        const Trajectory::Extremes range = run.extremes(played.start + 1, played.start + played.ticks);
        const TStep& target = table->Steps[static_cast<std::size_t>(std::clamp(played.step, 0, LastStepIndex))];
        const TStep& left = table->Steps[static_cast<std::size_t>(std::clamp(played.step - 1, 0, LastStepIndex))];
        for (std::size_t k = 0; k < ServoCount; ++k) {
            if (range.highest[k] > ServoLimits::HighestPosition
                && range.highest[k] > std::max(target.Servo[k], left.Servo[k])) {
                findings.push_back({ played.step,
                    QStringLiteral("step %1: %2 reaches %3 on the way, beyond 0-511")
                        .arg(played.step)
                        .arg(channelName(k))
                        .arg(range.highest[k]) });
            }
        }
    }

    std::stable_sort(
        findings.begin(), findings.end(), [](const Finding& a, const Finding& b) { return a.step < b.step; });
    QString text;
    for (const Finding& finding : findings)
        text += finding.text + QLatin1Char('\n');
    streams.print(text);
    return streams.finish(findings.empty() ? EXIT_SUCCESS : EXIT_FAILURE);
}

} // namespace FileCommands
