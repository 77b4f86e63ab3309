// SPDX-License-Identifier: GPL-3.0-or-later
// What the edit history costs: 1024 "dodaj" in a row (a whole table
// recorded step by step) on the editor alone and through the history, the
// heap the history then holds beside what full copies of the table would
// hold, undo and redo of all of it, a history of full-file loads, and
// 1,000 nudges on a full table, and the side commands (mirror, half-cycle
// shift) on every row of one.
//   bench_edit_history
#include "editor/EditHistory.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/SequenceFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace {

constexpr int Rounds = 5;

// Heap bytes in use now.
double heapBytes()
{
    return static_cast<double>(mallinfo2().uordblks);
}

// The best of a few rounds, in milliseconds; set-up runs before each round, untimed.
double bestMs(const std::function<void()>& setUp, const std::function<void()>& body)
{
    double best = 1e300;
    for (int round = 0; round < Rounds; ++round) {
        setUp();
        QElapsedTimer clock;
        clock.start();
        body();
        best = std::min(best, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
    return best;
}

struct Program {
    Program() { editor.FormCreate(); }
    CommandFrame frame;
    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor { composer, document };
    EditHistory history { editor };
};

void recordTable(Program& program, const std::function<void()>& dodaj)
{
    for (int step = 0; step < StepCapacity; ++step) {
        program.editor.ScrollBar3.setPosition(step % 512);
        program.editor.ScrollBar2.setPosition(step % 255 + 1);
        dodaj();
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<Program> program;
    const auto fresh = [&] { program = std::make_unique<Program>(); };

    const double alone = bestMs(fresh, [&] { recordTable(*program, [&] { program->editor.Button2Click(); }); });
    const double through = bestMs(fresh, [&] { recordTable(*program, [&] { program->history.dodaj(); }); });
    std::printf("1024 \"dodaj\":      editor alone %8.3f ms   through the history %8.3f ms   (%.1f us more each)\n",
        alone, through, (through - alone) * 1000.0 / StepCapacity);

    // Heap: the history after 1024 "dodaj", against the two full tables per
    // step (before and after) that whole copies would keep.
    program.reset();
    const double empty = heapBytes();
    fresh();
    const double editorOnly = heapBytes();
    recordTable(*program, [&] { program->history.dodaj(); });
    const double held = heapBytes() - editorOnly;
    const double programBytes = editorOnly - empty;
    program.reset();
    {
        const double beforeCopies = heapBytes();
        std::vector<std::unique_ptr<StepTable>> copies;
        for (int k = 0; k < 2 * StepCapacity; ++k)
            copies.push_back(std::make_unique<StepTable>());
        const double copiesBytes = heapBytes() - beforeCopies;
        std::printf("heap after them:   history %8.1f KiB (%.0f B a step)   full copies %8.1f KiB   "
                    "(editor itself %.1f KiB)\n",
            held / 1024, held / StepCapacity, copiesBytes / 1024, programBytes / 1024);
    }

    double undoMs = 0;
    double redoMs = 0;
    const auto recorded = [&] {
        fresh();
        recordTable(*program, [&] { program->history.dodaj(); });
    };
    undoMs = bestMs(recorded, [&] {
        while (program->history.stack().canUndo())
            program->history.undo();
    });
    redoMs = bestMs(
        [&] {
            recorded();
            while (program->history.stack().canUndo())
                program->history.undo();
        },
        [&] {
            while (program->history.stack().canRedo())
                program->history.redo();
        });
    std::printf("all 1024 steps:    undo %8.3f ms   redo %8.3f ms   (one \"dodaj\" alone %.1f us)\n", undoMs, redoMs,
        alone * 1000.0 / StepCapacity);

    // The worst a step can keep: loads of full files that differ in every record.
    QTemporaryDir dir;
    QString files[2];
    for (int k = 0; k < 2; ++k) {
        StepTable table;
        for (std::size_t step = 0; step < table.Steps.size(); ++step)
            table.Steps[step].Servo[0] = static_cast<std::uint16_t>(2 * step + static_cast<std::size_t>(k));
        table.LastStep = LastStepIndex;
        files[k] = dir.filePath(QStringLiteral("pelny%1.seq").arg(k));
        SequenceFile::save(files[k], table);
    }
    fresh();
    constexpr int Loads = 256;
    const double beforeLoads = heapBytes();
    QElapsedTimer clock;
    clock.start();
    for (int k = 0; k < Loads; ++k)
        program->history.load(files[k % 2]);
    const double loadMs = static_cast<double>(clock.nsecsElapsed()) / 1e6;
    const double loadsHeld = heapBytes() - beforeLoads;
    std::printf("%d full loads:    %8.1f KiB held (%.1f KiB a step; a full table is %.1f KiB), %.3f ms a load\n", Loads,
        loadsHeld / 1024, loadsHeld / Loads / 1024, static_cast<double>(sizeof(StepTable)) / 1024, loadMs / Loads);
    std::printf("undo limit %d steps: at most %.1f MiB of loads, %.1f KiB of \"dodaj\"\n", EditHistory::UndoLimit,
        loadsHeld / Loads * EditHistory::UndoLimit / (1024 * 1024), held / 1024);

    // 1,000 nudges of one field of 16 selected steps on a full table: held
    // down on the same cells (one merged step), and spread over other cells
    // (a step each), beside the same number of typed cell edits.
    const auto nudges = [&](const char* what, const std::function<void(int)>& edit) {
        fresh();
        recordTable(*program, [&] { program->editor.Button2Click(); });
        const double before = heapBytes();
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < 1000; ++k)
            edit(k);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double bytes = heapBytes() - before;
        std::printf("1000 %-26s %8.1f KiB held in %4d steps, %.1f us each\n", what, bytes / 1024,
            program->history.stack().count(), ms);
    };
    std::vector<int> selected;
    for (int row = 100; row < 116; ++row)
        selected.push_back(row);
    nudges("nudges, same cells:", [&](int k) { program->history.nudgeStepValues(selected, 0, k % 2 ? 10 : 1, 100); });
    nudges("nudges, other cells:",
        [&](int k) { program->history.nudgeStepValues(selected, k % ServoCount, k % 2 ? -1 : 1, 100); });
    nudges("typed edits, same cells:", [&](int k) { program->history.setStepValues(selected, 0, k % 512, 100); });

    // 1,000 nudges on a full table of slow moves (1024 steps at time 255),
    // beside the 1,000 whole tables a history of copies would hold.
    std::vector<TStep> slow(StepCapacity);
    for (std::size_t step = 0; step < slow.size(); ++step) {
        std::fill(std::begin(slow[step].Servo), std::end(slow[step].Servo), static_cast<std::uint16_t>(step % 300));
        slow[step].Time = 255;
    }
    std::vector<int> everyRow;
    for (int row = 0; row < StepCapacity; ++row)
        everyRow.push_back(row);
    const auto onFullTable = [&](const char* what, const std::function<void(int)>& edit) {
        fresh();
        program->editor.document().take(slow);
        const double before = heapBytes();
        QElapsedTimer timer;
        timer.start();
        for (int k = 0; k < 1000; ++k)
            edit(k);
        const double ms = static_cast<double>(timer.nsecsElapsed()) / 1e6;
        const double bytes = heapBytes() - before;
        std::printf("full table, 1000 %-34s %9.1f KiB held in %4d steps, %.1f us each\n", what, bytes / 1024,
            program->history.stack().count(), ms);
    };
    onFullTable(
        "nudges of one cell, held:", [&](int k) { program->history.nudgeStepValues({ 512 }, 0, 1 + k % 2, 512); });
    onFullTable("nudges, a cell each:",
        [&](int k) { program->history.nudgeStepValues({ (k * 37) % StepCapacity }, k % ServoCount, 1, 0); });
    onFullTable("nudges of every row, held:", [&](int) { program->history.nudgeStepValues(everyRow, 0, 1, 0); });
    onFullTable("nudges of every row, field by field:",
        [&](int k) { program->history.nudgeStepValues(everyRow, k % ServoCount, k % 16 < 8 ? 1 : -1, 0); });
    // The side commands on every row, beside the nudges of every row above:
    // each writes every row once, as a nudge of every row does.
    RobotProfile pairs;
    for (int k = 0; k < 4; ++k)
        pairs.channels[static_cast<std::size_t>(k)].mirror = k ^ 1;
    pairs.channels[1].reversed = true;
    onFullTable("mirrors of every row:", [&](int) { program->history.mirrorSteps(everyRow, pairs, 0); });
    onFullTable(
        "half-cycle shifts of every row:", [&](int) { program->history.shiftSideHalfCycle(everyRow, pairs, 0); });
    program.reset();
    {
        const double beforeCopies = heapBytes();
        std::vector<std::unique_ptr<StepTable>> copies;
        for (int k = 0; k < 1000; ++k)
            copies.push_back(std::make_unique<StepTable>());
        std::printf("reference: 1000 copies of the table %9.1f KiB\n", (heapBytes() - beforeCopies) / 1024);
    }
    return 0;
}
