// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrajectoryCsv.h"

#include "model/RunError.h"

#include <QFileDevice>

#include <cerrno>
#include <charconv>
#include <cstring>

namespace TrajectoryCsv {
namespace {

constexpr int FileAccessDenied = 5;

// Room for the longest row: three signed numbers of up to 20 characters, eight
// positions of 5, eleven separators and the line end, with plenty to spare.
constexpr qsizetype MaxRowLength = 160;

char* put(char* out, std::int64_t value)
{
    return std::to_chars(out, out + 24, value).ptr;
}

char* putLineEnd(char* out)
{
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

[[noreturn]] void writeFailed(const QIODevice& sink, int error)
{
    if (error != 0)
        throw InOutError::fromErrno(error);
    throw RunError(sink.errorString().toStdString());
}

void writeOut(QIODevice& sink, const char* data, qsizetype size)
{
    // Qt gives no error number of its own; errno still holds the one of the
    // system call that failed.
    errno = 0;
    if (sink.write(data, size) != size)
        writeFailed(sink, errno);
}

} // namespace

qint64 write(QIODevice& sink, const RowSource& nextRow)
{
    if (!sink.isOpen() || !sink.isWritable())
        throw InOutError(FileAccessDenied);

    // One buffer for the whole table: filled with rows, written out once it
    // holds a chunk, and filled again from the start.
    QByteArray chunk(ChunkSize + MaxRowLength, Qt::Uninitialized);
    char* const begin = chunk.data();
    char* out = begin;
    std::memcpy(out, Header, sizeof Header - 1);
    out = putLineEnd(out + sizeof Header - 1);

    qint64 rows = 0;
    TrajectoryRow row;
    while (nextRow(row)) {
        out = put(out, row.tick);
        *out++ = ';';
        out = put(out, std::int64_t { row.tick } * TickMilliseconds);
        *out++ = ';';
        out = put(out, row.step);
        for (const std::uint16_t position : row.positions) {
            *out++ = ';';
            out = put(out, position);
        }
        out = putLineEnd(out);
        ++rows;
        if (out - begin >= ChunkSize) {
            writeOut(sink, begin, out - begin);
            out = begin;
        }
    }
    writeOut(sink, begin, out - begin);

    if (auto* file = qobject_cast<QFileDevice*>(&sink)) {
        errno = 0;
        if (!file->flush())
            writeFailed(sink, errno);
    }
    return rows;
}

} // namespace TrajectoryCsv
