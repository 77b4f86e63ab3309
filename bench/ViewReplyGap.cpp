// SPDX-License-Identifier: GPL-3.0-or-later
// The robot's wait for its reply and the longest gap between two turns of the
// event loop while the sequence view has work to do, beside a quiet spell of
// the same run. The view is open on a full table (1024 steps of time 255:
// 2.6 million ticks) unless a case says otherwise; the robot (the simulator
// on a pseudo-terminal) asks all the time; it is answered on the port's own
// thread, so a stall of the window's thread shows in the gap, not the reply.
// Each case runs five times (or as often as asked), each followed by half a
// second of the event loop in which the window finishes what it was given:
//   - "Otwórz" of a full table, and "Importuj…" of its steps table;
//   - F3 opening the view on a full table, and on a file whose 1024 steps
//     each last 200 million ticks;
//   - the step list's edits on a full table: a cell, an insert, a removal
//     and a move at step 0, a paste of 100 steps, and their undo;
//   - and as a reference, the window drawn once with nothing changed: what
//     each case costs at the least when it shows its result.
//   bench_view_reply_gap [rounds of each case (default 5) [cases whose name holds this]]
#include "BenchMeasures.h"
#include "BenchSupport.h"
#include "ChartDrags.h"
#include "model/SequenceFile.h"
#include "ui/sequenceview/SequenceView.h"
#include "ui/sequenceview/StepListView.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>
#include <numeric>
#include <time.h>
#include <vector>

namespace {

using Clock = PollingRobot::Clock;

struct Span {
    Clock::time_point from, to;
    bool overlaps(Clock::time_point sent, Clock::time_point answered) const { return from < answered && sent < to; }
};

// Times each event the window's thread handles, in wall time and in the
// thread's own processor time: on a shared machine the thread may wait for a
// core in the middle of an event, which the wall time counts and the
// processor time does not.
class TimedApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (m_depth > 0)
            return QApplication::notify(receiver, event);
        ++m_depth;
        const auto wallFrom = Clock::now();
        const double cpuFrom = threadMillis();
        const bool handled = QApplication::notify(receiver, event);
        m_longestWall
            = std::max(m_longestWall, std::chrono::duration<double, std::milli>(Clock::now() - wallFrom).count());
        m_longestCpu = std::max(m_longestCpu, threadMillis() - cpuFrom);
        --m_depth;
        return handled;
    }
    void restart() { m_longestWall = m_longestCpu = 0; }
    double longestWall() const { return m_longestWall; }
    double longestCpu() const { return m_longestCpu; }

    static double threadMillis()
    {
        timespec now {};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
    }

private:
    int m_depth = 0;
    double m_longestWall = 0;
    double m_longestCpu = 0;
};

struct Figures {
    double longestCall = 0; // ms in the command itself (wall)
    double longestCallCpu = 0; // the same in the thread's processor time
    double longestEvent = 0; // ms in one event afterwards (wall)
    double longestEventCpu = 0;
    double longestGap = 0; // ms between two turns of the event loop
    std::vector<Span> spans;
};

} // namespace

int main(int argc, char** argv)
{
    using namespace std::chrono_literals;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TimedApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const QString only = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();

    QTemporaryDir dir;
    const QString full = dir.filePath(QStringLiteral("pelna.seq"));
    const QString small = dir.filePath(QStringLiteral("mala.seq"));
    const QString huge = dir.filePath(QStringLiteral("dluga.seq"));
    const QString steps = dir.filePath(QStringLiteral("kroki.csv"));
    const StepTable fullTable = fullWaveTable();
    SequenceFile::save(full, fullTable);
    StepTable smallTable = fullTable;
    smallTable.LastStep = 3;
    SequenceFile::save(small, smallTable);
    StepTable hugeTable = fullTable;
    for (TStep& step : hugeTable.Steps)
        step.Time = 20'000'000; // 200 million ticks a step
    SequenceFile::save(huge, hugeTable);

    ProgramWithRobot program;
    ProgramCore& core = program.core;
    EditHistory& history = core.history;
    SequenceView& view = program.windows->sequenceView;
    QAction* f3 = program.form->Przebiegsekwencji1;
    view.resize(1240, 900);
    view.show();
    history.load(full);
    runLoopFor(500ms);
    {
        QFile csv(steps);
        std::vector<int> rows(static_cast<std::size_t>(core.editor.document().rowCount()));
        std::iota(rows.begin(), rows.end(), 0);
        if (!csv.open(QIODevice::WriteOnly) || csv.write(core.editor.document().copySteps(rows)) < 0)
            return 1;
    }
    std::vector<int> hundred(100);
    std::iota(hundred.begin(), hundred.end(), 0);
    const QByteArray hundredSteps = core.editor.document().copySteps(hundred);

    struct Case {
        const char* name;
        std::function<void()> prepare; // untimed, before the quiet half second that precedes each run
        std::function<void()> work;
        Figures figures {};
    };
    const auto withView = [&] {
        if (!view.isVisible())
            view.show();
    };
    const auto fullInView = [&] {
        withView();
        history.load(full);
        // Room for an insert or a paste of 100.
        std::vector<int> last(101);
        std::iota(last.begin(), last.end(), StepCapacity - 101);
        history.removeSteps(last);
    };
    std::vector<Case> cases {
        // The floor of every case below: the window drawn once more, nothing changed.
        { "the view redrawn, nothing changed (ref.)",
            [&] {
                withView();
                history.load(full);
            },
            [&] { view.repaint(); } },
        { "Otwórz: full table, view open",
            [&] {
                withView();
                history.load(small);
            },
            [&] { history.load(full); } },
        { "Importuj: full steps table, view open",
            [&] {
                withView();
                history.load(small);
            },
            [&] { history.importSteps(steps); } },
        { "F3 on a full table",
            [&] {
                view.hide();
                history.load(full);
            },
            [&] { f3->trigger(); } },
        { "F3 on 1024 steps of 200 million ticks",
            [&] {
                view.hide();
                history.load(huge);
            },
            [&] { f3->trigger(); } },
        { "cell edit at step 0", fullInView, [&] { history.setStepValues({ 0 }, 2, 77, 0); } },
        { "insert at step 0", fullInView, [&] { history.insertStep(0); } },
        { "removal at step 0", fullInView, [&] { history.removeSteps({ 0 }); } },
        { "move of step 0 down", fullInView, [&] { history.moveSteps({ 0 }, 1, 0); } },
        { "paste of 100 steps at step 0", fullInView, [&] { history.pasteSteps(0, hundredSteps); } },
        { "undo of a paste of 100 steps",
            [&] {
                fullInView();
                history.pasteSteps(0, hundredSteps);
            },
            [&] { history.undo(); } },
    };

    PollingRobot robotSide(program.robot);
    LoopGaps gaps;

    // A quiet spell first, with the view open on a full table.
    withView();
    history.load(full);
    runLoopFor(1s);
    const auto quietFrom = Clock::now();
    gaps.start();
    app.restart();
    runLoopFor(5s);
    const double quietGap = gaps.stop();
    const double quietEvent = app.longestWall();
    const double quietEventCpu = app.longestCpu();
    const Span quiet { quietFrom, Clock::now() };

    std::erase_if(cases, [&](const Case& c) { return !QString::fromUtf8(c.name).contains(only); });
    for (Case& c : cases) {
        for (int round = 0; round < rounds; ++round) {
            c.prepare();
            runLoopFor(500ms);
            const auto from = Clock::now();
            gaps.start();
            const double cpuFrom = TimedApplication::threadMillis();
            c.figures.longestCall = std::max(c.figures.longestCall, millisOf(c.work));
            c.figures.longestCallCpu = std::max(c.figures.longestCallCpu, TimedApplication::threadMillis() - cpuFrom);
            app.restart();
            runLoopFor(500ms);
            c.figures.longestEvent = std::max(c.figures.longestEvent, app.longestWall());
            c.figures.longestEventCpu = std::max(c.figures.longestEventCpu, app.longestCpu());
            c.figures.longestGap = std::max(c.figures.longestGap, gaps.stop());
            c.figures.spans.push_back({ from, Clock::now() });
        }
    }

    // Drags on the curves of a full table, the robot asking all the while:
    // a point of step 500 and the boundary of step 1 (every later step
    // shifts), 100 motions each, a hand's 8 ms apart. Each motion is timed
    // until the list and the curves show it, beside the plain redraw of
    // the same; the robot's replies over each drag beside the quiet spell.
    struct DragFigures {
        const char* name;
        std::vector<double> motions; // ms, shortest first
        std::vector<Span> spans;
        int before = 0, farthest = 0; // the dragged value before the last round's drag, and farthest from it
    };
    std::vector<DragFigures> drags;
    double plainRedraw = 0;
    if (only.isEmpty() || QStringLiteral("drag").contains(only)) {
        withView();
        history.load(full);
        runLoopFor(500ms);
        SequenceChart& chart = *view.chart;
        const auto shown = [&] {
            QApplication::processEvents();
            chart.viewport()->repaint();
            view.stepList->viewport()->repaint();
        };
        chart.fitAll();
        shown();
        std::vector<double> redraws;
        for (int k = 0; k < 21; ++k)
            redraws.push_back(millisOf([&] {
                chart.refresh();
                shown();
            }));
        std::sort(redraws.begin(), redraws.end());
        plainRedraw = percentile(redraws, 0.5);
        ChartHand hand(chart);
        const auto drag
            = [&](const char* name, QPointF from, const std::vector<QPointF>& path, const std::function<int()>& value) {
                  DragFigures figures { name, {}, {} };
                  for (int round = 0; round < rounds; ++round) {
                      runLoopFor(500ms);
                      figures.before = figures.farthest = value();
                      const int stepsBefore = history.stack().index();
                      const auto start = Clock::now();
                      hand.press(from);
                      shown();
                      for (const QPointF at : path) {
                          figures.motions.push_back(millisOf([&] {
                              hand.moveTo(at);
                              shown();
                          }));
                          if (const int now = value();
                              std::abs(now - figures.before) > std::abs(figures.farthest - figures.before))
                              figures.farthest = now;
                          runLoopFor(8ms);
                      }
                      hand.release(path.back());
                      shown();
                      figures.spans.push_back({ start, Clock::now() });
                      // The next round starts from the same table.
                      if (history.stack().index() > stepsBefore)
                          history.undo();
                      shown();
                  }
                  std::sort(figures.motions.begin(), figures.motions.end());
                  drags.push_back(std::move(figures));
              };
        if (const std::optional<QPointF> point = chart.pointOf(500, 2))
            drag("point of step 500, channel C", *point, ChartHand::pointPath(*point),
                [&] { return core.editor.step(500).Servo[2]; });
        if (const std::optional<QPointF> grip = hand.boundaryGrip(1)) {
            shown();
            drag("boundary of step 1 (its time)", *grip, ChartHand::boundaryPath(*grip),
                [&] { return core.editor.step(1).Time; });
        }
    }
    robotSide.stop();

    const auto waitsWithin = [&](const std::vector<Span>& spans) {
        return robotSide.waits([&](const PollingRobot::Request& request) {
            return std::any_of(spans.begin(), spans.end(),
                [&](const Span& span) { return span.overlaps(request.sent, request.answered); });
        });
    };
    const std::vector<double> quietWaits = waitsWithin({ quiet });
    const double quietP99 = percentile(quietWaits, 0.99);
    // Times in ms; "wall/cpu": wall time and the thread's processor time.
    std::printf("%-38s %13s %13s %8s %10s %9s %9s\n", "", "command", "longest event", "gap", "reply p99", "longest",
        "requests");
    std::printf("%-38s %13s %6.1f/%-6.1f %8.1f %10.1f %9.1f %9zu\n", "quiet spell (reference)", "", quietEvent,
        quietEventCpu, quietGap, quietP99, percentile(quietWaits, 1.0), quietWaits.size());
    for (const Case& c : cases) {
        const std::vector<double> waits = waitsWithin(c.figures.spans);
        const double p99 = percentile(waits, 0.99);
        std::printf("%-38s %6.1f/%-6.1f %6.1f/%-6.1f %8.1f %10.1f %9.1f %9zu   p99 %.2fx quiet\n", c.name,
            c.figures.longestCall, c.figures.longestCallCpu, c.figures.longestEvent, c.figures.longestEventCpu,
            c.figures.longestGap, p99, percentile(waits, 1.0), waits.size(), quietP99 > 0 ? p99 / quietP99 : 0.0);
    }
    if (!drags.empty()) {
        std::printf("\n%-38s %26s %10s %9s\n", "drag, 100 motions a round", "motion median / p99 / most", "reply p99",
            "requests");
        std::printf("%-38s %8.2f\n", "plain redraw of list and curves (ref.)", plainRedraw);
    }
    for (const DragFigures& d : drags) {
        const std::vector<double> waits = waitsWithin(d.spans);
        const double p99 = percentile(waits, 0.99);
        std::printf("%-38s %8.2f / %6.2f / %6.2f %10.1f %9zu   p99 %.2fx quiet; value %d, farthest %d\n", d.name,
            percentile(d.motions, 0.5), percentile(d.motions, 0.99), d.motions.empty() ? 0.0 : d.motions.back(), p99,
            waits.size(), quietP99 > 0 ? p99 / quietP99 : 0.0, d.before, d.farthest);
    }
    std::printf("%d replies not 21 bytes\n", robotSide.badReplies());
    return 0;
}
