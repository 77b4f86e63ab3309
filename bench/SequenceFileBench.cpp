// SPDX-License-Identifier: GPL-3.0-or-later
// Time to save and load a full sequence (1024 steps, 20 KiB). Saving goes
// through a temporary file and waits for the disk (fsync), which dominates.
// A save also lists its folder for the leftovers of killed saves: the same
// save in a folder of 50,000 files shows what that costs, beside a plain
// listing of that folder.
#include "ManyEntries.h"
#include "model/SequenceFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <dirent.h>

namespace {

StepTable fullTable()
{
    StepTable table;
    for (std::size_t i = 0; i < table.Steps.size(); ++i)
        table.Steps[i].Servo[0] = static_cast<std::uint16_t>(i);
    table.LastStep = LastStepIndex;
    return table;
}

void SaveFullSequence(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taniec.seq"));
    const StepTable table = fullTable();
    for (auto _ : state)
        SequenceFile::save(path, table);
}
BENCHMARK(SaveFullSequence)->Unit(benchmark::kMicrosecond);

constexpr int CrowdedFolderEntries = 50'000;

// One folder of many files for the benchmarks below, made on first use.
const QString& crowdedFolder()
{
    static QTemporaryDir base;
    static const QString folder = manyEntries(base.path(), CrowdedFolderEntries, EntryKind::Files);
    return folder;
}

void SaveFullSequenceAmong50000Files(benchmark::State& state)
{
    const QString path = crowdedFolder() + QStringLiteral("/taniec.seq");
    const StepTable table = fullTable();
    for (auto _ : state)
        SequenceFile::save(path, table);
}
BENCHMARK(SaveFullSequenceAmong50000Files)->Unit(benchmark::kMicrosecond);

// The reference for the sweep's share: readdir over the same folder.
void ListFolderOf50000Files(benchmark::State& state)
{
    const QByteArray folder = QFile::encodeName(crowdedFolder());
    for (auto _ : state) {
        int entries = 0;
        DIR* listing = ::opendir(folder.constData());
        while (listing && ::readdir(listing))
            ++entries;
        if (listing)
            ::closedir(listing);
        benchmark::DoNotOptimize(entries);
    }
}
BENCHMARK(ListFolderOf50000Files)->Unit(benchmark::kMicrosecond);

void LoadFullSequence(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("taniec.seq"));
    SequenceFile::save(path, fullTable());
    StepTable table;
    for (auto _ : state)
        benchmark::DoNotOptimize(SequenceFile::load(path, table));
}
BENCHMARK(LoadFullSequence)->Unit(benchmark::kMicrosecond);

void EncodeFullSequence(benchmark::State& state)
{
    const StepTable table = fullTable();
    for (auto _ : state)
        benchmark::DoNotOptimize(SequenceFile::encode(table, StepCapacity));
}
BENCHMARK(EncodeFullSequence)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
