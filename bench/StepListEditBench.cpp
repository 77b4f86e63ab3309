// SPDX-License-Identifier: GPL-3.0-or-later
// Editing a full table (1024 steps of time 255: about 2.6 million ticks)
// in the sequence view's step list, each figure beside a reference measured
// in the same run:
// - a cell edit at the first, a middle and the last step, an insert and a
//   removal at step 0, through the history as the list gives them: until
//   the list has drawn it, and until the run is brought up to date and the
//   curves are drawn; beside a bare QTableView over a QStandardItemModel of
//   the same size taking the same change and drawing, and beside the whole
//   run worked out afresh (what the curves would cost without reuse);
// - the heap that 1,000 single-cell edits add to the undo history, beside
//   1,000 bare commands of the same name on a QUndoStack.
// Run offscreen:
//   QT_QPA_PLATFORM=offscreen bench_step_list_edit
#include "BenchMeasures.h"
#include "editor/EditCommand.h"
#include "editor/EditHistory.h"
#include "editor/ProgramCore.h"
#include "model/SequenceFile.h"
#include "playback/Trajectory.h"
#include "ui/ProgramWindows.h"
#include "ui/sequenceview/SequenceChart.h"
#include "ui/sequenceview/SequenceView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QSplitter>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QUndoStack>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int Runs = 11;

// The median of Runs timings; `prepare` runs before each, untimed.
double median(const std::function<void()>& work, const std::function<void()>& prepare = {})
{
    std::vector<double> times;
    for (int run = 0; run < Runs; ++run) {
        if (prepare)
            prepare();
        times.push_back(millisOf(work));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

void drawInto(QWidget& widget)
{
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    widget.render(&painter);
}

double heapBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

} // namespace

int main(int argc, char** argv)
{
    setenv("KINETAR_COM1", "/nonexistent/kinetar-com1", 1);
    setenv("KINETAR_COM2", "/nonexistent/kinetar-com2", 1);
    QApplication app(argc, argv);

    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("pelna.seq"));
    const StepTable full = fullWaveTable();
    SequenceFile::save(file, full);

    ProgramCore core;
    ProgramWindows windows(core);
    SequenceView& view = windows.sequenceView;
    view.resize(1240, 1000);
    view.show();
    QApplication::processEvents();
    view.splitter->setSizes({ 600, 400 });
    core.history.load(file);
    QApplication::processEvents();

    // The reference list: a plain table of the same rows and columns.
    QStandardItemModel plainModel(StepCapacity, 14);
    for (int row = 0; row < StepCapacity; ++row)
        for (int column = 0; column < 14; ++column)
            plainModel.setItem(row, column, new QStandardItem(QString::number(row + column)));
    QTableView plainList;
    plainList.setModel(&plainModel);
    plainList.resize(view.stepList->size());
    plainList.show();
    QApplication::processEvents();

    const double wholeRun = median([&] {
        Trajectory fresh(core.editor.table());
        fresh.update();
    });

    EditHistory& history = core.history;
    int value = 0;
    const auto nextValue = [&] { return 100 + (value++ % 300); };
    struct Case {
        const char* name;
        std::function<void()> command;
        std::function<void()> undoAfter; // keeps the table full and the same
        std::function<void()> plain;
    };
    const auto cellAt = [&](int row) { return [&, row] { history.setStepValues({ row }, 2, nextValue(), row); }; };
    const Case cases[] = {
        { "cell edit at step 0", cellAt(0), [] {},
            [&] { plainModel.item(0, 3)->setText(QString::number(nextValue())); } },
        { "cell edit at step 500", cellAt(500), [] {},
            [&] { plainModel.item(500, 3)->setText(QString::number(nextValue())); } },
        { "cell edit at step 1022", cellAt(1022), [] {},
            [&] { plainModel.item(1022, 3)->setText(QString::number(nextValue())); } },
        { "insert at step 0", [&] { history.insertStep(0); }, [&] { history.undo(); },
            [&] { plainModel.insertRow(0); } },
        { "delete at step 0", [&] { history.removeSteps({ 0 }); }, [&] { history.undo(); },
            [&] { plainModel.removeRow(0); } },
    };

    // The table must have room for the insert: it holds 1023 steps, the
    // last of them step 1022.
    history.removeSteps({ LastStepIndex });
    QApplication::processEvents();

    std::printf("full table: %d steps of time 255, %lld ticks; whole run worked out afresh: %.2f ms\n",
        core.editor.document().rowCount(), static_cast<long long>(view.trajectory()->tickCount()), wholeRun);
    std::printf("%-24s %12s %14s %14s   | %s\n", "", "command", "list shown", "curves shown", "plain QTableView shown");
    for (const Case& c : cases) {
        const auto settle = [&] {
            c.undoAfter();
            QApplication::processEvents();
            drawInto(*view.chart);
        };
        // The list: the command, then the list drawn as it stands.
        const double list = median(
            [&] {
                c.command();
                drawInto(*view.stepList);
            },
            settle);
        settle();
        // The curves: the command, the run brought up to date and the chart drawn.
        std::int64_t rerun = 0;
        const double curves = median(
            [&] {
                c.command();
                QApplication::processEvents();
                drawInto(*view.chart);
                rerun = view.trajectory()->ticksRunByLastUpdate();
            },
            settle);
        settle();
        // The command alone: the sequence, the list's model and the editor.
        const double alone = median([&] { c.command(); }, settle);
        settle();
        const double plain = median(
            [&] {
                c.plain();
                drawInto(plainList);
            },
            [&] {
                plainModel.setRowCount(StepCapacity);
                QApplication::processEvents();
            });
        std::printf("%-24s %9.2f ms %11.2f ms %11.2f ms   | %.2f ms   (engine ticks rerun: %lld)\n", c.name, alone,
            list, curves, plain, static_cast<long long>(rerun));
    }

    // The heap of 1,000 cell edits in the history, on a core of its own.
    {
        ProgramCore edits;
        edits.editor.FormCreate();
        edits.editor.LoadFile(file); // not through the history: it starts empty
        const double before = heapBytes();
        for (int i = 0; i < 1000; ++i)
            edits.history.setStepValues({ (i * 37) % StepCapacity }, i % 9, 1 + (i % 250), 0);
        const double grown = heapBytes() - before;
        std::size_t journals = 0;
        for (int k = 0; k < edits.history.stack().count(); ++k)
            journals += static_cast<const EditCommand*>(edits.history.stack().command(k))->heapBytes();

        QUndoStack bare;
        bare.setUndoLimit(EditHistory::UndoLimit);
        const double bareBefore = heapBytes();
        for (int i = 0; i < 1000; ++i)
            bare.push(new QUndoCommand(QStringLiteral("Zmień wartość")));
        const double bareGrown = heapBytes() - bareBefore;
        std::printf("\n1,000 cell edits in the history: %.1f KiB (%d steps, journals %.1f KiB)   | 1,000 bare "
                    "commands: %.1f KiB; two table copies per edit would be %.1f MiB\n",
            grown / 1024, edits.history.stack().count(), static_cast<double>(journals) / 1024, bareGrown / 1024,
            1000.0 * 2 * sizeof(StepTable) / (1024 * 1024));
    }
    return 0;
}
