// SPDX-License-Identifier: GPL-3.0-or-later
// The GUI thread's cost of keeping the unsaved sequence on disk: one hand-over
// of a full table (1024 steps, 20 KiB) to the recovery writer, beside a plain
// save of the same table on the GUI thread, measured in the same run. The
// writer's own time per write (temporary file, fsync, rename, folder fsync)
// is shown as well: it is spent on the writer's thread.
#include "editor/RecoveryStore.h"
#include "editor/SequenceDocument.h"
#include "editor/SequenceEditor.h"
#include "model/SequenceFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double microseconds(Clock::duration spent)
{
    return std::chrono::duration<double, std::micro>(spent).count();
}

void print(const char* what, std::vector<double> figures)
{
    std::sort(figures.begin(), figures.end());
    std::printf("%-44s median %9.1f us   max %9.1f us   (%zu runs)\n", what, figures[figures.size() / 2],
        figures.back(), figures.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    StepTable full;
    for (std::size_t i = 0; i < full.Steps.size(); ++i) {
        for (std::size_t k = 0; k < 8; ++k)
            full.Steps[i].Servo[k] = static_cast<std::uint16_t>((i * 7 + k) % 512);
        full.Steps[i].Time = static_cast<std::int32_t>(i % 255 + 1);
    }
    full.LastStep = LastStepIndex;
    const QString seed = dir.filePath(QStringLiteral("full.seq"));
    SequenceFile::save(seed, full);

    CommandFrame frame;

    FrameComposer composer { frame };
    SequenceDocument document;
    SequenceEditor editor(composer, document);
    RecoveryStore store(editor, dir.filePath(QStringLiteral("state/kinetar")));
    editor.RecoverFile(seed, QStringLiteral("pelna.seq")); // a full table, unsaved
    int stored = 0;
    QObject::connect(&store, &RecoveryStore::stored, [&] { ++stored; });

    constexpr int Runs = 100;
    std::vector<double> handOver, writer, plainSave;
    for (int run = 0; run < Runs; ++run) {
        // A change of the table, then the hand-over the timer would make.
        editor.ScrollBar3.setPosition(run % 512);
        editor.goToStep(run % 1000);
        editor.Button2Click();
        const int before = stored;
        const Clock::time_point start = Clock::now();
        store.flush();
        handOver.push_back(microseconds(Clock::now() - start));
        while (stored == before)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
        writer.push_back(microseconds(Clock::now() - start));
    }
    const QString saved = dir.filePath(QStringLiteral("taniec.seq"));
    for (int run = 0; run < Runs; ++run) {
        const Clock::time_point start = Clock::now();
        SequenceFile::save(saved, editor.table());
        plainSave.push_back(microseconds(Clock::now() - start));
    }
    std::printf("Full table (%d steps, %d bytes)\n", LastStepIndex + 1, int(SequenceFile::MaxFileSize));
    print("GUI thread: recovery hand-over", handOver);
    print("GUI thread: plain save (reference)", plainSave);
    print("writer thread: hand-over to on disk", writer);
    return 0;
}
