// SPDX-License-Identifier: GPL-3.0-or-later
// How long the robot waits for its reply while a file dialog's list reads a
// folder of 50,000 entries: everything runs on the program's one thread, so
// a reading that takes long leaves the robot's requests unanswered for that
// long. The robot (the simulator on a pseudo-terminal) asks all the time;
// the window reads the folder five times, with quiet spells in between. The
// longest wait of a request that overlapped a reading stands beside the
// longest wait in the quiet spells (at most one poll period, 50 ms, and the
// reply itself).
//   bench_listing_reply_gap [base folder (default /tmp/kinetar-listing)] [files|subfolders|both (default both)]
#include "BenchSupport.h"
#include "ManyEntries.h"
#include "ui/DirectoryListBox.h"
#include "ui/FileListBox.h"
#include "ui/Slider.h"

#include <algorithm>
#include <vector>

namespace {

using Clock = PollingRobot::Clock;

struct Span {
    Clock::time_point from, to;
    bool overlaps(const Span& other) const { return from < other.to && other.from < to; }
};

double millis(Clock::duration span)
{
    return std::chrono::duration<double, std::milli>(span).count();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kinetar-listing");
    const std::string which = argc > 2 ? argv[2] : "both";
    const int readings = 5;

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
        std::function<void(const QString&)> read;
        std::vector<Span> readings {};
    };
    std::vector<Kind> kinds;
    if (which != "subfolders")
        kinds.push_back({ "50000 files", manyEntries(base, 50000, EntryKind::Files), [&](const QString& dir) {
                             files.setDirectory(dir);
                             files.repaint();
                         } });
    if (which != "files")
        kinds.push_back({ "50000 subfolders", manyEntries(base, 50000, EntryKind::Folders), [&](const QString& dir) {
                             folders.setDirectory(dir);
                             folders.repaint();
                         } });

    PollingRobot robotSide(program.robot);

    // The window's own thread: quiet spells of a second, then a reading.
    const Span quiet { Clock::now(), Clock::now() + 3s };
    runEventsFor(3s);
    for (Kind& kind : kinds) {
        for (int i = 0; i < readings; ++i) {
            const auto from = Clock::now();
            kind.read(kind.dir);
            kind.readings.push_back({ from, Clock::now() });
            runEventsFor(1s);
            kind.read(QDir::tempPath()); // back to a small folder
            runEventsFor(1s);
        }
    }
    robotSide.stop();

    using Request = PollingRobot::Request;
    const auto [quietWait, quietRequests] = robotSide.longestWait(
        [&](const Request& request) { return request.sent >= quiet.from && request.answered <= quiet.to; });
    std::printf("longest wait for a reply in a quiet spell: %.1f ms (%d requests)\n", quietWait, quietRequests);
    for (const Kind& kind : kinds) {
        double longestReading = 0;
        for (const Span& reading : kind.readings)
            longestReading = std::max(longestReading, millis(reading.to - reading.from));
        const auto [wait, overlapping] = robotSide.longestWait([&](const Request& request) {
            return std::any_of(kind.readings.begin(), kind.readings.end(), [&](const Span& reading) {
                return reading.overlaps({ request.sent, request.answered });
            });
        });
        std::printf("reading %s (longest reading %.1f ms): longest wait for a reply %.1f ms (%d requests)\n", kind.name,
            longestReading, wait, overlapping);
    }
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
