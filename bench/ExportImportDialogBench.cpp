// SPDX-License-Identifier: GPL-3.0-or-later
// The window thread's longest stall, and the robot's wait for its reply,
// while the export and the import dialog ("Eksportuj…", "Importuj…", as the
// main window brings them up) open on a folder of 50,000 files, fill their
// lists and are closed again, the first time and again later; beside the
// program's own open dialog reading and leaving the same folder, and beside
// quiet spells of the same loop and robot in the same run. The robot (the
// simulator on a pseudo-terminal) asks all the time. The export and import
// dialogs open on 50,000 ".csv" files, which both list; the open dialog on
// 50,000 ".seq" files.
//   bench_qt_file_dialog [base folder (default /tmp/kinetar-listing)] [rounds (default 5)]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "ManyEntries.h"
#include "ui/filedialogs/DirectoryListBox.h"
#include "ui/filedialogs/ExportImportDialog.h"
#include "ui/filedialogs/FileListBox.h"

#include <QAbstractItemView>
#include <QDir>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Clock = PollingRobot::Clock;

using Span = PollingRobot::Span;

// What one kind of dialog did over the rounds.
struct Phases {
    const char* name;
    std::vector<Span> opening {}; // until the folder is listed and the list has settled
    std::vector<Span> closing {};
    std::vector<double> openingGaps {}; // the longest of each round
    double longestClosingGap = 0;
    std::vector<double> listedMillis {};
    int listedFiles = 0; // in the file list when last closed
};

// Once the lists have read their folder, the dialog is left alone a while
// for whatever the views do after (their layout), then closed.
constexpr std::chrono::milliseconds Settle { 300 };

// Brings a dialog up with `bringUp` (which returns once it is closed) and
// measures its opening on the current folder and its closing.
void measureDialog(Phases& phases, LoopGaps& gaps, const std::function<void()>& bringUp)
{
    Clock::time_point from;
    Clock::time_point closeFrom;
    QTimer watch;
    watch.setInterval(1);
    bool seen = false;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<ExportImportDialog*>(QApplication::activeModalWidget());
        if (!dialog || seen)
            return;
        seen = true;
        // A dialog kept and shown again on the folder it read reads nothing.
        const bool reading = dialog->isReading();
        const auto settleThenClose = [&, dialog, reading] {
            if (reading)
                phases.listedMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
            QTimer::singleShot(Settle, dialog, [&, dialog] {
                phases.opening.push_back({ from, Clock::now() });
                phases.openingGaps.push_back(gaps.stop());
                if (const auto* files = dialog->findChild<QAbstractItemView*>(QStringLiteral("fileList")))
                    phases.listedFiles = files->model()->rowCount();
                gaps.start();
                closeFrom = Clock::now();
                dialog->reject();
            });
        };
        if (!reading) {
            settleThenClose();
            return;
        }
        auto* listed = new QTimer(dialog);
        listed->setInterval(1);
        QObject::connect(listed, &QTimer::timeout, dialog, [listed, dialog, settleThenClose] {
            if (dialog->isReading())
                return;
            listed->deleteLater();
            settleThenClose();
        });
        listed->start();
    });
    watch.start();
    gaps.start();
    from = Clock::now();
    bringUp();
    watch.stop();
    runLoopFor(std::chrono::milliseconds(100)); // what the closing left for later
    phases.closing.push_back({ closeFrom, Clock::now() });
    phases.longestClosingGap = std::max(phases.longestClosingGap, gaps.stop());
}

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("/tmp/kinetar-listing");
    const int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    const QString folder = manyEntries(base, 50000, EntryKind::Files);
    const QString tables = manyEntries(base, 50000, EntryKind::TableFiles);
    const QString small = QDir::tempPath();

    ProgramWithRobot program;
    program.core.editor.ScrollBar3.setPosition(300); // a frame to send
    TForm1& main = *program.form;
    main.show();
    TForm2& own = program.windows->Form2;

    PollingRobot robotSide(program.robot);
    LoopGaps gaps;
    std::vector<Span> quiet;
    double quietGap = 0;
    Phases exportDialog { "\"Eksportuj…\"" };
    Phases importDialog { "\"Importuj…\"" };
    Phases ownDialog { "the program's \"Otwórz\"" };

    for (int round = 0; round < rounds; ++round) {
        // A quiet spell of the same loop and robot before each, so that
        // whatever else the machine does falls on all alike.
        const auto quietly = [&] {
            gaps.start();
            const auto quietFrom = Clock::now();
            runLoopFor(400ms);
            quiet.push_back({ quietFrom, Clock::now() });
            quietGap = std::max(quietGap, gaps.stop());
        };
        QDir::setCurrent(tables); // the export and import dialogs open where the program is
        quietly();
        measureDialog(exportDialog, gaps, [&] { main.eksportuj1Click(); });
        quietly();
        measureDialog(importDialog, gaps, [&] { main.importuj1Click(); });

        quietly();
        gaps.start();
        const auto from = Clock::now();
        main.otwrz1Click();
        own.DirectoryListBox1->setDirectory(folder);
        while (own.FileListBox1->isReading() || own.DirectoryListBox1->isReading())
            QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ownDialog.listedMillis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - from).count());
        runLoopFor(Settle);
        ownDialog.opening.push_back({ from, Clock::now() });
        ownDialog.listedFiles = own.FileListBox1->model()->rowCount();
        ownDialog.openingGaps.push_back(gaps.stop());
        gaps.start();
        const auto closeFrom = Clock::now();
        own.DirectoryListBox1->setDirectory(small); // lets go of the big list
        own.Button1Click(); // "Anuluj"
        runLoopFor(100ms);
        ownDialog.closing.push_back({ closeFrom, Clock::now() });
        ownDialog.longestClosingGap = std::max(ownDialog.longestClosingGap, gaps.stop());
    }
    robotSide.stop();

    using Request = PollingRobot::Request;
    const std::vector<double> quietWaits = robotSide.waitsWithin(quiet);
    const double quietP99 = std::max(percentile(quietWaits, 0.99), 1e-9);
    std::printf("%d rounds on %s and %s\n", rounds, qPrintable(tables), qPrintable(folder));
    std::printf("quiet spells: reply p99 %.1f ms, longest %.1f ms (%zu requests); longest event-loop gap %.1f ms\n",
        percentile(quietWaits, 0.99), quietWaits.empty() ? 0 : quietWaits.back(), quietWaits.size(), quietGap);
    for (Phases* phases : { &exportDialog, &importDialog, &ownDialog }) {
        const auto overlapping = [](const std::vector<Span>& spans) {
            return [&spans](const Request& request) {
                return std::any_of(spans.begin(), spans.end(), [&](const Span& span) {
                    return span.overlaps({ request.sent, request.answered });
                });
            };
        };
        const std::vector<double> opening = robotSide.waits(overlapping(phases->opening));
        const std::vector<double> closing = robotSide.waits(overlapping(phases->closing));
        std::sort(phases->listedMillis.begin(), phases->listedMillis.end());
        // The first opening reads the folder; a dialog that is kept has it
        // read when it opens there again.
        const double firstGap = phases->openingGaps.front();
        const double laterGap = phases->openingGaps.size() > 1
            ? *std::max_element(phases->openingGaps.begin() + 1, phases->openingGaps.end())
            : 0;
        std::printf(
            "%s: %d files listed in %.0f ms (median); opening: longest event-loop gap %.1f ms the first time, %.1f ms "
            "later, reply p99 %.1f ms (%.2fx quiet), longest %.1f ms; closing: longest event-loop gap %.1f ms, "
            "reply longest %.1f ms\n",
            phases->name, phases->listedFiles, percentile(phases->listedMillis, 0.5), firstGap, laterGap,
            percentile(opening, 0.99), percentile(opening, 0.99) / quietP99, opening.empty() ? 0 : opening.back(),
            phases->longestClosingGap, closing.empty() ? 0 : closing.back());
    }
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
