// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SequenceFixtures.h"

#include "editor/SequenceEditor.h"
#include "model/SequenceFile.h"

#include <QTemporaryDir>

#include <algorithm>
#include <iterator>
#include <limits>

// Builds step tables from short lists or from extreme values, and brings them into the editor
// through a real file. The two list builders differ in where they start: one leaves step 0 as a
// new table has it, the other fills it.
StepTable tableOf(std::initializer_list<std::pair<std::uint16_t, std::int32_t>> steps)
{
    StepTable table;
    int index = 0;
    for (const auto& [a, time] : steps) {
        // Counting up before use skips step 0: two pairs fill steps 1 and 2, and LastStep becomes
        // 2.
        ++index;
        table.Steps[static_cast<std::size_t>(index)].Servo[0] = a;
        table.Steps[static_cast<std::size_t>(index)].Time = time;
    }
    table.LastStep = index;
    return table;
}

StepTable extremeTable()
{
    constexpr std::int32_t MinTime = std::numeric_limits<std::int32_t>::min();
    constexpr std::int32_t MaxTime = std::numeric_limits<std::int32_t>::max();
    const std::uint16_t positions[] = { 0, 65535, 1, 511, 512, 32768, 65534, 256, 32767 };
    const std::int32_t times[] = { MinTime, MaxTime, -1, 0, 1, 2, 255, 32768, -32769 };
    StepTable table;
    for (std::size_t i = 0; i < table.Steps.size(); ++i) {
        // Each channel starts one value further on: step 0 begins 0, 65535, 1 and step 1 begins
        // 65535, 1, 511.
        for (std::size_t k = 0; k < ServoCount; ++k)
            table.Steps[i].Servo[k] = positions[(i + k) % std::size(positions)];
        table.Steps[i].Time = times[i % std::size(times)];
    }
    table.LastStep = LastStepIndex;
    return table;
}

void loadTable(SequenceEditor& editor, const StepTable& table)
{
    // The folder goes with its file on return, so the file exists only during the save and the
    // load.
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sekwencja.seq"));
    SequenceFile::save(file, table);
    editor.LoadFile(file);
}

StepTable sequenceOf(std::initializer_list<PoseAndTime> steps)
{
    StepTable table;
    int index = 0;
    for (const PoseAndTime& step : steps) {
        TStep& record = table.Steps[static_cast<std::size_t>(index++)];
        std::copy(step.servo.begin(), step.servo.end(), std::begin(record.Servo));
        record.Time = step.time;
    }
    // The index is one past the last step filled; an empty list gives -1.
    table.LastStep = index - 1;
    return table;
}
