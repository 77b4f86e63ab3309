// SPDX-License-Identifier: GPL-3.0-or-later
// Time to save and load a full sequence (1024 steps, 20 KiB). Saving goes
// through a temporary file and waits for the disk (fsync), which dominates.
#include "model/SequenceFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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
