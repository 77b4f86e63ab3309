// SPDX-License-Identifier: GPL-3.0-or-later
// The sequence view on a full table (1024 steps of time 255: about 2.6 million
// ticks), each figure beside a reference measured in the same run:
// - the whole run worked out (as after a load) beside plain PlaybackTick
//   calls for the same ticks;
// - an edit of the last and of the first step through the editor, with the
//   window open: the run brought up to date, the curves rebuilt and the chart
//   drawn, beside plain PlaybackTick calls for the ticks the update ran and a
//   bare chart view drawn at the same size; a Delete in the middle and its
//   Ctrl+Z the same way; a point dragged on the curves, motion by motion;
// - one full redraw of a 1200 x 600 chart into an image beside a bare
//   QChartView with eight empty series, and what eight QLineSeries make of
//   the same points; a moved playhead;
// - the memory the window adds once shown and drawn, and the time its first
//   showing takes, each in a fresh process, beside a bare chart view shown
//   the same way.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_sequence_view [--save picture.png]
#include "BenchMeasures.h"
#include "ChartDrags.h"
#include "editor/EditHistory.h"
#include "editor/ProgramCore.h"
#include "model/SequenceFile.h"
#include "playback/Trajectory.h"
#include "ui/ProgramWindows.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QKeyEvent>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QSplitter>
#include <QTemporaryDir>
#include <QValueAxis>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <vector>

#include <unistd.h>

namespace {

constexpr QSize ChartSize { 1200, 600 };

// The median of `runs` timings; `prepare` runs before each, untimed.
double median(int runs, const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        if (prepare)
            prepare();
        times.push_back(millisOf(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Plain PlaybackTick calls over a table, from a fresh set-up, outputs doing nothing.
double plainTicks(const StepTable& table, std::int64_t ticks)
{
    PlaybackState state;
    PlaybackEngine engine(
        table, state, PlaybackOutputs { [](std::int32_t) {}, [] {}, [](bool) {}, [](const ServoPositions&) {} });
    return millisOf([&] {
        engine.PlaybackSetup(false);
        for (std::int64_t tick = 0; tick < ticks; ++tick) {
            if (state.PlayStep > table.LastStep)
                engine.PlaybackSetup(false);
            engine.PlaybackTick();
        }
    });
}

void drawInto(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    widget.render(&painter);
}

// A chart view with eight empty series and two value axes, as ours has.
struct BareChart {
    BareChart()
    {
        QChart* chart = view.chart();
        chart->legend()->hide();
        chart->setAnimationOptions(QChart::NoAnimation);
        auto* time = new QValueAxis;
        auto* position = new QValueAxis;
        chart->addAxis(time, Qt::AlignBottom);
        chart->addAxis(position, Qt::AlignLeft);
        for (int k = 0; k < ServoCount; ++k) {
            auto* series = new QLineSeries;
            chart->addSeries(series);
            series->attachAxis(time);
            series->attachAxis(position);
        }
        view.resize(ChartSize);
    }
    QChartView view;
};

long residentKiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLong() * sysconf(_SC_PAGESIZE) / 1024 : -1;
}

// In a fresh process: the program with the full table loaded, then either
// the sequence view or a bare chart view shown and drawn; prints the growth.
int memoryGrowth(const char* what)
{
    ProgramCore core;
    ProgramWindows windows(core);
    windows.Form1.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pelna.seq"));
    SequenceFile::save(file, fullWaveTable());
    core.editor.LoadFile(file);
    QApplication::processEvents();
    const long before = residentKiB();
    BareChart* bare = nullptr;
    // The first showing builds the window's controls: the view's start-up.
    const double shown = millisOf([&] {
        if (std::strcmp(what, "view") == 0) {
            windows.sequenceView.show();
            QApplication::processEvents();
            drawInto(windows.sequenceView);
        } else {
            bare = new BareChart;
            bare->view.show();
            QApplication::processEvents();
            drawInto(bare->view);
        }
    });
    QApplication::processEvents();
    std::printf("%ld %.2f\n", residentKiB() - before, shown);
    delete bare;
    return 0;
}

struct FirstShowing {
    long growthKiB = 0;
    double millis = 0;
};

FirstShowing firstShowingInChild(const char* self, const char* what)
{
    QProcess child;
    child.start(QString::fromLocal8Bit(self), { QStringLiteral("--memory"), QString::fromLatin1(what) });
    child.waitForFinished(120'000);
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    return { fields.value(0).toLong(), fields.value(1).toDouble() };
}

} // namespace

int main(int argc, char* argv[])
{
    // No robot here: never touch a real port.
    setenv("KINETAR_COM1", "/nonexistent", 1);
    setenv("KINETAR_COM2", "/nonexistent", 1);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--memory") == 0)
        return memoryGrowth(argv[2]);
    const char* picture = argc == 3 && std::strcmp(argv[1], "--save") == 0 ? argv[2] : nullptr;

    const StepTable table = fullWaveTable();
    std::int64_t ticks = 0;
    {
        Trajectory trajectory(table);
        ticks = trajectory.tickCount();
    }
    std::printf("full table: %d steps of time 255, %lld ticks (%.1f s of playback)\n\n", StepCapacity,
        static_cast<long long>(ticks), static_cast<double>(ticks) * Trajectory::SecondsPerTick);

    // The whole run, as after a load.
    const double wholeRun = median(5, [&] { Trajectory(table).update(); });
    const double wholeTicks = median(5, [&] { plainTicks(table, ticks); });
    std::printf("whole run worked out       %8.2f ms   | plain PlaybackTick x %lld: %8.2f ms\n", wholeRun,
        static_cast<long long>(ticks), wholeTicks);

    // One full redraw at 1200 x 600.
    Trajectory trajectory(table);
    SequenceChart chart(trajectory);
    chart.resize(ChartSize);
    chart.show();
    QApplication::processEvents();
    BareChart bare;
    bare.view.show();
    QApplication::processEvents();
    const double redraw = median(21, [&] {
        chart.refresh();
        drawInto(chart);
    });
    const double paintOnly = median(21, [&] { drawInto(chart); });
    const double bareRedraw = median(21, [&] { drawInto(bare.view); });
    std::printf(
        "full redraw 1200 x 600     %8.2f ms   | bare chart view, 8 empty series: %6.2f ms\n", redraw, bareRedraw);
    std::printf("  of which painting        %8.2f ms, curves rebuilt %.2f ms\n", paintOnly, redraw - paintOnly);

    // What Qt Charts' own line series make of the same points.
    BareChart withSeries;
    withSeries.view.show();
    QApplication::processEvents();
    const QList<QAbstractSeries*> series = withSeries.view.chart()->series();
    const auto axes = withSeries.view.chart()->axes();
    axes[0]->setRange(0, static_cast<double>(ticks) * Trajectory::SecondsPerTick);
    axes[1]->setRange(-20, 530);
    const auto feedSeries = [&] {
        for (int k = 0; k < ServoCount; ++k) {
            QList<QPointF> points = chart.curve(k);
            for (QPointF& point : points)
                point.setX(point.x() * Trajectory::SecondsPerTick);
            static_cast<QLineSeries*>(series[k])->replace(points);
        }
    };
    const double seriesTaken = median(21, feedSeries);
    const double seriesDrawn = median(21, [&] { drawInto(withSeries.view); });
    std::printf("  QLineSeries x 8 with the same %lld points: replace %.2f ms, paint %.2f ms\n",
        static_cast<long long>(chart.curve(0).size()), seriesTaken, seriesDrawn);
    withSeries.view.hide();
    for (const double span : { 1000.0, 20000.0, 200000.0 }) {
        // Zoomed in on the middle with "+", as a user would.
        chart.fitAll();
        while (chart.shownTo() - chart.shownFrom() > span) {
            QKeyEvent plus(QEvent::KeyPress, Qt::Key_Plus, Qt::NoModifier);
            QApplication::sendEvent(&chart, &plus);
        }
        const double zoomed = median(21, [&] {
            chart.refresh();
            drawInto(chart);
        });
        std::printf("  zoomed to %7.0f ticks   %8.2f ms\n", chart.shownTo() - chart.shownFrom(), zoomed);
    }
    chart.hide();
    bare.view.hide();

    // Edits through the editor with the window open.
    ProgramCore core;
    ProgramWindows windows(core);
    windows.Form1.show();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pelna.seq"));
    SequenceFile::save(file, table);
    SequenceView& view = windows.sequenceView;
    view.resize(ChartSize.width() + 40, 1000);
    view.show();
    QApplication::processEvents();
    view.splitter->setSizes({ ChartSize.height(), 1000 - ChartSize.height() });
    QApplication::processEvents();

    const double load = median(5, [&] {
        core.editor.LoadFile(file);
        QApplication::processEvents();
        drawInto(*view.chart);
    });
    std::printf("\nwindow open, chart %d x %d:\n", view.chart->width(), view.chart->height());
    std::printf("load, run and redraw       %8.2f ms   | plain PlaybackTick x %lld: %8.2f ms\n", load,
        static_cast<long long>(ticks), wholeTicks);

    SequenceEditor& editor = core.editor;
    int value = 0;
    const auto edit = [&] {
        editor.ScrollBar5.setPosition(100 + (value++ % 300));
        editor.Button2Click(); // "dodaj": stores the step (and its copy after it)
        QApplication::processEvents(); // the window follows: run, list and chart
        drawInto(*view.chart);
    };
    for (const auto& [name, step] : { std::pair { "last", LastStepIndex }, std::pair { "first", 0 } }) {
        const double edited = median(11, edit, [&, step = step] {
            editor.goToStep(step);
            QApplication::processEvents();
        });
        const std::int64_t rerun = view.trajectory()->ticksRunByLastUpdate();
        const double reference = plainTicks(editor.table(), rerun);
        const double bareDraw = median(11, [&] { drawInto(bare.view); });
        // The same edit with the view closed: what the rest of the program takes.
        view.hide();
        const double withoutView = median(
            11,
            [&] {
                editor.ScrollBar5.setPosition(100 + (value++ % 300));
                editor.Button2Click();
                QApplication::processEvents();
            },
            [&, step = step] {
                editor.goToStep(step);
                QApplication::processEvents();
            });
        view.show();
        QApplication::processEvents();
        std::printf(
            "edit of the %-5s step     %8.2f ms   | view closed: %.2f ms; plain PlaybackTick x %lld: %.2f ms, bare "
            "chart drawn: %.2f ms\n",
            name, edited, withoutView, static_cast<long long>(rerun), reference, bareDraw);
    }

    // "Usuń" (Delete) on a step of the middle and Ctrl+Z after it, through
    // the history as the list gives them, until the window has followed
    // and the chart is drawn.
    core.editor.LoadFile(file);
    QApplication::processEvents();
    EditHistory& history = core.history;
    const auto followed = [&] {
        QApplication::processEvents();
        drawInto(*view.chart);
    };
    const double removed = median(
        11,
        [&] {
            history.removeSteps({ 500 });
            followed();
        },
        [&] {
            history.undo();
            followed();
        });
    const double undone = median(
        11,
        [&] {
            history.undo();
            followed();
        },
        [&] {
            history.removeSteps({ 500 });
            followed();
        });
    std::printf("Delete at step 500         %8.2f ms   | bare chart drawn: %.2f ms\n", removed,
        median(11, [&] { drawInto(bare.view); }));
    std::printf("Ctrl+Z of it               %8.2f ms\n", undone);

    // A point dragged on the curves: 100 motion events, each until the
    // list, the curves and the readout have followed and the chart is
    // drawn, beside the plain redraw of the same view; then the release
    // (one undo step) and an undo of it.
    view.chart->fitAll();
    followed();
    const std::optional<QPointF> taken = view.chart->pointOf(500, 2);
    if (taken) {
        ChartHand hand(*view.chart);
        const double plainRedraw = median(21, [&] {
            view.chart->refresh();
            drawInto(*view.chart);
        });
        const int valueBefore = editor.step(500).Servo[2];
        hand.press(*taken);
        followed();
        std::vector<double> motions;
        for (const QPointF at : ChartHand::pointPath(*taken)) {
            motions.push_back(millisOf([&] {
                hand.moveTo(at);
                followed();
            }));
        }
        const double released = millisOf([&] {
            hand.release(*taken - QPointF(0, 40));
            followed();
        });
        const int valueLeft = editor.step(500).Servo[2];
        const double undoneDrag = millisOf([&] {
            history.undo();
            followed();
        });
        std::sort(motions.begin(), motions.end());
        std::printf("point drag, 100 motions    median %6.2f ms, p99 %6.2f ms, most %6.2f ms   | plain redraw of "
                    "the view: %.2f ms\n",
            motions[50], motions[98], motions.back(), plainRedraw);
        std::printf("  release %.2f ms, its undo %.2f ms (undo text \"%s\"; C of step 500 %d -> %d -> %d)\n", released,
            undoneDrag, qPrintable(history.stack().redoText()), valueBefore, valueLeft, editor.step(500).Servo[2]);

        // The boundary of step 1, dragged back and forth: every later step shifts.
        view.chart->fitAll();
        followed();
        const std::optional<QPointF> grip = hand.boundaryGrip(1);
        followed();
        if (grip) {
            hand.press(*grip);
            followed();
            std::vector<double> boundaryMotions;
            for (const QPointF at : ChartHand::boundaryPath(*grip)) {
                boundaryMotions.push_back(millisOf([&] {
                    hand.moveTo(at);
                    followed();
                }));
            }
            hand.release(*grip);
            followed();
            std::sort(boundaryMotions.begin(), boundaryMotions.end());
            std::printf("boundary of step 1, 100 motions: median %6.2f ms, p99 %6.2f ms, most %6.2f ms   | plain "
                        "redraw of the view: %.2f ms\n",
                boundaryMotions[50], boundaryMotions[98], boundaryMotions.back(), plainRedraw);
            std::printf("  step 1's time 255 -> %d, the run %lld ticks\n", editor.step(1).Time,
                static_cast<long long>(view.trajectory()->tickCount()));
            history.undo();
            followed();
        }
    }

    // A running playback moves the playhead every 50 ms: only its strip is drawn.
    std::int64_t playhead = 0;
    const double playheadStep = median(21, [&] {
        view.chart->setPlayhead(playhead += 2000);
        view.chart->viewport()->repaint(view.chart->viewport()->rect().intersected(
            QRect(static_cast<int>(view.chart->xOfTick(static_cast<double>(playhead))) - 2, 0, 5, 10000)));
    });
    std::printf("playhead moved and drawn   %8.2f ms   | bare chart drawn: %.2f ms\n", playheadStep,
        median(11, [&] { drawInto(bare.view); }));

    if (picture) {
        editor.goToStep(40);
        QApplication::processEvents();
        view.grab().save(QString::fromLocal8Bit(picture));
    }

    const FirstShowing viewShown = firstShowingInChild(argv[0], "view");
    const FirstShowing bareShown = firstShowingInChild(argv[0], "bare");
    std::printf("\nmemory added, window shown and drawn: %.1f MiB   | bare chart view shown and drawn: %.1f MiB\n",
        static_cast<double>(viewShown.growthKiB) / 1024, static_cast<double>(bareShown.growthKiB) / 1024);
    std::printf("first showing, controls built and drawn: %.1f ms   | bare chart view: %.1f ms\n", viewShown.millis,
        bareShown.millis);
    return 0;
}
