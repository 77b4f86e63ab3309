#include "support/SequenceFixtures.h"

#include "editor/SequenceEditor.h"
#include "model/SequenceFile.h"

#include <QTemporaryDir>

StepTable tableOf(std::initializer_list<std::pair<std::uint16_t, std::int32_t>> steps)
{
    StepTable table;
    int index = 0;
    for (const auto& [a, time] : steps) {
        ++index;
        table.Steps[static_cast<std::size_t>(index)].Servo[0] = a;
        table.Steps[static_cast<std::size_t>(index)].Time = time;
    }
    table.LastStep = index;
    return table;
}

void loadTable(SequenceEditor& editor, const StepTable& table)
{
    const QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("sekwencja.seq"));
    SequenceFile::save(file, table);
    editor.LoadFile(file);
}
