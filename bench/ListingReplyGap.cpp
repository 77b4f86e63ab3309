// SPDX-License-Identifier: GPL-3.0-or-later
// How long the robot waits for its reply, and how long the program's one
// thread goes without a turn of its event loop, while a file dialog's list
// reads a folder of 50,000 entries: the lists read on threads of their own,
// and what stays on the window's thread (starting the reading, taking in the
// parts, drawing) must not hold the robot's replies up. The robot (the
// simulator on a pseudo-terminal) asks all the time; the window reads the
// folder again and again, each time after a quiet spell of the same loop and
// robot and then back to a small folder, which lets go of the big list.
// Printed side by side: the reply p99 and longest wait of the requests that
// overlapped a reading or a leaving, and the longest event-loop gap during
// the readings and during the leavings, beside the same in the quiet spells
// (at most one poll period, 50 ms, and the reply itself).
//   bench_listing_reply_gap [base folder (default /tmp/kinetar-listing)] [files|subfolders|both (default both)]
//                           [readings (default 60)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "ManyEntries.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/FileListBox.h"
#include "ui/mainwindow/Slider.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using Clock = PollingRobot::Clock;

using Span = PollingRobot::Span;

double millis(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

// Runs the event loop until the list has read its folder and drawn it.
template <typename List> void untilShown(List& list)
{
    while (list.isReading())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    QApplication::processEvents();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kinetar-listing");
    const std::string which = argc > 2 ? argv[2] : "both";
    const int readings = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;

    ProgramWithRobot program;
    program.core.editor.ScrollBar3.setPosition(300); // a frame to send
    FileListBox files(nullptr, QDir::tempPath(), QStringLiteral("*.seq"), 16);
    DirectoryListBox folders(nullptr, QDir::tempPath(), 16);
    files.setGeometry(0, 0, 118, 72);
    folders.setGeometry(130, 0, 118, 72);
    files.show();
    folders.show();

    struct Kind {
        const char* name;
        QString dir;
        std::function<void(const QString&)> read; // starts reading and waits until it is shown
        std::vector<Span> readings {};
        std::vector<Span> leavings {}; // back to a small folder, the list of this one let go
        double longestGap = 0;
        double longestLeavingGap = 0;
    };
    std::vector<Kind> kinds;
    if (which != "subfolders")
        kinds.push_back({ "50000 files", manyEntries(base, 50000, EntryKind::Files), [&](const QString& dir) {
                             files.setDirectory(dir);
                             untilShown(files);
                         } });
    if (which != "files")
        kinds.push_back({ "50000 subfolders", manyEntries(base, 50000, EntryKind::Folders), [&](const QString& dir) {
                             folders.setDirectory(dir);
                             untilShown(folders);
                         } });

    PollingRobot robotSide(program.robot);
    LoopGaps gaps;

    // Before each reading a quiet spell of the same loop and robot with
    // nothing read, so that whatever else the machine does falls on both.
    std::vector<Span> quiet;
    double quietGap = 0;
    for (Kind& kind : kinds) {
        for (int i = 0; i < readings; ++i) {
            gaps.start();
            const auto quietFrom = Clock::now();
            runLoopFor(400ms);
            quiet.push_back({ quietFrom, Clock::now() });
            quietGap = std::max(quietGap, gaps.stop());

            gaps.start();
            const auto from = Clock::now();
            kind.read(kind.dir);
            kind.readings.push_back({ from, Clock::now() });
            kind.longestGap = std::max(kind.longestGap, gaps.stop());
            gaps.start();
            const auto leftFrom = Clock::now();
            kind.read(QDir::tempPath()); // back to a small folder
            kind.leavings.push_back({ leftFrom, Clock::now() });
            kind.longestLeavingGap = std::max(kind.longestLeavingGap, gaps.stop());
            runLoopFor(100ms);
        }
    }
    robotSide.stop();

    using Request = PollingRobot::Request;
    const std::vector<double> quietWaits = robotSide.waitsWithin(quiet);
    std::printf("quiet spells: reply p99 %.1f ms, longest %.1f ms (%zu requests); longest event-loop gap %.1f ms\n",
        percentile(quietWaits, 0.99), quietWaits.empty() ? 0 : quietWaits.back(), quietWaits.size(), quietGap);
    for (const Kind& kind : kinds) {
        std::vector<double> spans;
        for (const Span& reading : kind.readings)
            spans.push_back(millis(reading.to - reading.from));
        std::sort(spans.begin(), spans.end());
        const auto overlapsAny = [](const std::vector<Span>& spans, const Request& request) {
            return std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
                return span.overlaps({ request.sent, request.answered });
            });
        };
        const std::vector<double> waits = robotSide.waits([&](const Request& request) {
            return overlapsAny(kind.readings, request) || overlapsAny(kind.leavings, request);
        });
        std::printf("reading %s %d times (each until shown: median %.1f ms, longest %.1f ms): reply p99 %.1f ms "
                    "(%.2fx quiet), longest %.1f ms (%zu requests); longest event-loop gap %.1f ms, %.1f ms leaving "
                    "it\n",
            kind.name, readings, percentile(spans, 0.5), spans.back(), percentile(waits, 0.99),
            percentile(waits, 0.99) / std::max(percentile(quietWaits, 0.99), 1e-9), waits.empty() ? 0 : waits.back(),
            waits.size(), kind.longestGap, kind.longestLeavingGap);
    }
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
