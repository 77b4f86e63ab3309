// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes given to the sequence loader either load whole (the table then
// holds exactly those records, the rest untouched) or change nothing, and
// never crash. The bytes reach the loader through a real file descriptor.
//   sequence_file_fuzzer -max_len=20520 new-inputs/ fuzz/corpus/  (the recipe: fuzz/CMakeLists.txt)
#include "model/RunError.h"
#include "model/SequenceFile.h"

#include <QString>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

namespace {

StepTable patterned()
{
    StepTable table;
    for (std::size_t i = 0; i < table.Steps.size(); ++i) {
        for (int k = 0; k < ServoCount; ++k)
            table.Steps[i].Servo[k] = static_cast<std::uint16_t>(0xA500 + i + static_cast<std::size_t>(k));
        table.Steps[i].Time = static_cast<std::int32_t>(i) - 7;
    }
    table.LastStep = 5;
    table.CurrentStep = 3;
    return table;
}

// An in-memory file with a path the loader can open.
const QString& memoryFile(int& fd)
{
    static int descriptor = memfd_create("kinetar-seq", MFD_CLOEXEC);
    static const QString path = QStringLiteral("/proc/self/fd/%1").arg(descriptor);
    if (descriptor < 0)
        std::abort();
    fd = descriptor;
    return path;
}

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    int fd = -1;
    const QString& path = memoryFile(fd);
    check(ftruncate(fd, 0) == 0);
    check(size == 0 || pwrite(fd, data, size, 0) == static_cast<ssize_t>(size));

    static const StepTable before = patterned();
    StepTable table = before;
    try {
        const int count = SequenceFile::load(path, table);
        check(size > 0 && size % 20 == 0 && size <= std::size_t { SequenceFile::MaxFileSize });
        check(count == static_cast<int>(size / 20));
        // The table holds the file, record for record, little-endian.
        check(SequenceFile::encode(table, count) == QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
        const std::size_t loaded = std::size_t(count) * sizeof(TStep);
        check(std::memcmp(reinterpret_cast<const char*>(table.Steps.data()) + loaded,
                  reinterpret_cast<const char*>(before.Steps.data()) + loaded, sizeof(table.Steps) - loaded)
            == 0);
        check(table.LastStep == before.LastStep && table.CurrentStep == before.CurrentStep);
    } catch (const InOutError&) {
        check(size == 0 || size % 20 != 0 || size > std::size_t { SequenceFile::MaxFileSize });
        check(std::memcmp(&table, &before, sizeof(StepTable)) == 0);
    }
    return 0;
}
