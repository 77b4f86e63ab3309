// SPDX-License-Identifier: GPL-3.0-or-later
// "Eksportuj…" of the longest run the sliders can record (1024 steps of
// time 255: 2.6 million ticks, about 100 MB of trajectory CSV), through the
// main window's export, while our robot (the simulator on a pseudo-terminal)
// asks for frames all the time. Printed side by side:
//   - the export's time beside writing as many bytes of a fixed buffer with
//     QFile into the same folder (what the disk costs);
//   - the process's peak memory before and after the export;
//   - the longest wait for a reply and the longest gap between the turns of
//     the event loop during the export, beside the same in a quiet spell
//     before it.
//   bench_export [folder (default: the system's temporary folder)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "editor/SequenceExport.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <algorithm>
#include <sys/resource.h>

namespace {

using Clock = PollingRobot::Clock;

double millis(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

long peakKib()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();

    ProgramWithRobot program;
    SequenceEditor& editor = program.core.editor;
    {
        // A full table recorded with the sliders at their longest step time.
        editor.ScrollBar2.setPosition(255);
        for (int step = 0; step < StepCapacity; ++step) {
            editor.ScrollBar3.setPosition((step * 37) % 512);
            editor.ScrollBar4.setPosition(511 - (step * 11) % 512);
            editor.Button2Click();
        }
    }
    std::printf("sequence: %d steps, last step time %d\n", editor.LastStep() + 1, editor.step(LastStepIndex).Time);

    PollingRobot robotSide(program.robot);
    const auto longestWait = [&](Clock::time_point from, Clock::time_point to) {
        return robotSide.longestWait(
            [&](const PollingRobot::Request& request) { return request.sent < to && from < request.answered; });
    };

    LoopGaps gaps;
    // The quiet spell: the same loop and robot, no export.
    const auto quietFrom = Clock::now();
    gaps.start();
    runEventsFor(3s);
    const double quietGap = gaps.stop();
    const auto quietTo = Clock::now();

    const QString target = folder + QStringLiteral("/kinetar-bench-export.csv");
    const long peakBefore = peakKib();
    const auto exportFrom = Clock::now();
    gaps.start();
    program.form->exportTo(target, SequenceExport::Format::Trajectory);
    while (program.form->isExporting())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    const double exportGap = gaps.stop();
    const auto exportTo = Clock::now();
    const long peakAfter = peakKib();
    const qint64 bytes = QFileInfo(target).size();
    std::printf("status bar: %s\n", qPrintable(editor.text(EditorText::Status)));

    runEventsFor(200ms);
    robotSide.stop();

    // Reference: as many bytes of a fixed buffer through QFile, synced once.
    const QString plain = folder + QStringLiteral("/kinetar-bench-plain.csv");
    const auto plainFrom = Clock::now();
    {
        QFile file(plain);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 1;
        const QByteArray buffer(64 * 1024, 'x');
        for (qint64 left = bytes; left > 0; left -= buffer.size())
            file.write(buffer.constData(), std::min<qint64>(left, buffer.size()));
        file.flush();
        ::fsync(file.handle());
    }
    const auto plainTo = Clock::now();
    QFile::remove(plain);
    QFile::remove(target);

    const auto [quietWait, quietRequests] = longestWait(quietFrom, quietTo);
    const auto [exportWait, exportRequests] = longestWait(exportFrom, exportTo);
    std::printf("trajectory CSV of %lld bytes: export %.0f ms | plain QFile write of as many bytes %.0f ms\n",
        static_cast<long long>(bytes), millis(exportTo - exportFrom), millis(plainTo - plainFrom));
    std::printf("peak memory: before the export %ld KiB | after it %ld KiB\n", peakBefore, peakAfter);
    std::printf(
        "longest wait for a reply: during the export %.1f ms (%d requests) | quiet spell %.1f ms (%d requests)\n",
        exportWait, exportRequests, quietWait, quietRequests);
    std::printf("longest event-loop gap: during the export %.1f ms | quiet spell %.1f ms\n", exportGap, quietGap);
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
