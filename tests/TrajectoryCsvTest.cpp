// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrajectoryCsv.h"
#include "model/RunError.h"

#include <QBuffer>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <iterator>
#include <random>
#include <vector>

namespace {

// Keeps everything written to it and the size of the largest single write.
class RecordingSink : public QIODevice {
public:
    // Opened at once and without the Text flag, so that QIODevice passes the bytes to writeData()
    // with no line-end translation.
    RecordingSink() { open(QIODevice::WriteOnly); }
    QByteArray written;
    qint64 largestWrite = 0;

protected:
    qint64 readData(char*, qint64) override { return -1; }
    // Accepts the whole block each time, so the writer sees no short write and largestWrite shows
    // the block sizes it chose.
    qint64 writeData(const char* data, qint64 size) override
    {
        written.append(data, size);
        largestWrite = std::max(largestWrite, size);
        return size;
    }
};

// The source keeps a reference to rows, which must outlive it; a temporary list in the same call
// expression does. Its position lives in the closure, so each rowsOf() starts again at the first
// row.
TrajectoryCsv::RowSource rowsOf(const std::vector<TrajectoryRow>& rows)
{
    return [&rows, next = std::size_t { 0 }](TrajectoryRow& row) mutable {
        if (next == rows.size())
            return false;
        row = rows[next++];
        return true;
    };
}

// A long playback whose values change from row to row.
TrajectoryRow generatedRow(std::int32_t tick)
{
    TrajectoryRow row;
    row.tick = tick;
    // Ticks 1 to 2549 give step 1, tick 2550 gives step 2.
    row.step = tick / 2550 + 1;
    // Tick 1 gives channel 2 the value 7 + 2 x 997 = 2001; the largest sum here, 846,979 at tick
    // 120,000, is far from overflowing 32 bits before the remainder is taken.
    for (std::size_t k = 0; k < row.positions.size(); ++k)
        row.positions[k] = static_cast<std::uint16_t>((tick * 7 + static_cast<std::int32_t>(k) * 997) % 65536);
    return row;
}

QByteArray plainRow(const TrajectoryRow& row)
{
    // The tick is widened before the multiplication by 50 ms, as a 32-bit product overflows above
    // tick 42,949,672.
    QByteArray text = QByteArray::number(row.tick) + ';' + QByteArray::number(qint64 { row.tick } * 50) + ';'
        + QByteArray::number(row.step);
    for (const std::uint16_t position : row.positions)
        text += ';' + QByteArray::number(position);
    return text + "\r\n";
}

// Only InOutError is turned into a code; any other exception leaves the function and fails the
// test. 0 means that write() returned normally.
int errorCode(QIODevice& sink, const std::vector<TrajectoryRow>& rows)
{
    try {
        TrajectoryCsv::write(sink, rowsOf(rows));
    } catch (const InOutError& error) {
        return error.code();
    }
    return 0;
}

} // namespace

TEST(TrajectoryCsv, RowsByteForByte)
{
    const std::vector<TrajectoryRow> rows = {
        { 1, 1, { 2, 0, 0, 0, 0, 0, 0, 0 } },
        { 2, 1, { 65535, 511, 512, 0, 1, 10, 100, 1000 } },
        { 40, 2, { 100, 0, 0, 0, 0, 0, 0, 65535 } },
        // The time is wider than the tick: no wrap at the end of the range.
        { 2147483647, -1, { 1, 2, 3, 4, 5, 6, 7, 8 } },
    };
    QBuffer sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    EXPECT_EQ(TrajectoryCsv::write(sink, rowsOf(rows)), 4);
    EXPECT_EQ(sink.data(),
        QByteArray("takt;czas_ms;krok;A;B;C;D;E;F;G;H\r\n"
                   "1;50;1;2;0;0;0;0;0;0;0\r\n"
                   "2;100;1;65535;511;512;0;1;10;100;1000\r\n"
                   "40;2000;2;100;0;0;0;0;0;0;65535\r\n"
                   "2147483647;107374182350;-1;1;2;3;4;5;6;7;8\r\n"));
}

TEST(TrajectoryCsv, NoRowsIsTheHeaderAlone)
{
    QBuffer sink;
    ASSERT_TRUE(sink.open(QIODevice::WriteOnly));
    EXPECT_EQ(TrajectoryCsv::write(sink, rowsOf({})), 0);
    EXPECT_EQ(sink.data(), QByteArray(TrajectoryCsv::Header) + "\r\n");
}

// Many chunks: the text across every chunk boundary is whole, and no write
// is much bigger than one chunk however long the table.
TEST(TrajectoryCsv, LongTableGoesOutInChunks)
{
    constexpr std::int32_t RowCount = 120'000;
    std::int32_t tick = 0;
    // Rows are made one at a time, so the source holds no table of its own.
    const TrajectoryCsv::RowSource source = [&tick](TrajectoryRow& row) {
        if (tick == RowCount)
            return false;
        row = generatedRow(++tick);
        return true;
    };
    RecordingSink sink;
    EXPECT_EQ(TrajectoryCsv::write(sink, source), RowCount);

    QByteArray expected = QByteArray(TrajectoryCsv::Header) + "\r\n";
    for (std::int32_t t = 1; t <= RowCount; ++t)
        expected += plainRow(generatedRow(t));
    // Sizes first, then a bare true or false: on a mismatch EXPECT_EQ would print megabytes.
    ASSERT_EQ(sink.written.size(), expected.size());
    EXPECT_TRUE(sink.written == expected);
    EXPECT_GT(sink.written.size(), 50 * TrajectoryCsv::ChunkSize);
    // A row stays under 100 bytes, so 1024 bytes of slack allow a chunk to end on a whole row.
    EXPECT_LE(sink.largestWrite, TrajectoryCsv::ChunkSize + 1024);
}

// Rows as a run gives them (ticks one after another, the step and the
// positions changing now and then) and as none does (ticks going back,
// negative or near 2^31, steps of any size, positions of five digits): each
// comes out as if written alone, whatever the rows before it were.
TEST(TrajectoryCsv, RandomRowsByteForByte)
{
    std::mt19937 random(20261215);
    const auto uniform = [&random](std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random);
    };
    const std::int64_t edges[] = { 0, 1, 9, 10, 99, 100, 199, 200, 9999, 10'000, 10'001, 99'999, 100'000, 42'949'672,
        INT32_MAX, -1, -9999, -10'000, INT32_MIN };
    // Near an edge (wrapping to 32 bits) or anywhere.
    const auto anyNumber = [&]() -> std::int32_t {
        const std::int64_t last = std::ssize(edges) - 1;
        if (uniform(0, 1) == 0)
            return static_cast<std::int32_t>(edges[uniform(0, last)] + uniform(-2, 2));
        return static_cast<std::int32_t>(uniform(INT32_MIN, INT32_MAX));
    };
    std::vector<TrajectoryRow> rows;
    TrajectoryRow row;
    for (int i = 0; i < 200'000; ++i) {
        if (uniform(0, 2000) == 0)
            row.tick = anyNumber();
        else
            row.tick = row.tick == INT32_MAX ? 0 : row.tick + 1;
        if (uniform(0, 300) == 0)
            row.step = uniform(0, 1) == 0 ? anyNumber() : static_cast<std::int32_t>(uniform(1, 1024));
        for (std::uint16_t& position : row.positions) {
            if (uniform(0, 5000) == 0)
                position = static_cast<std::uint16_t>(anyNumber()); // the low 16 bits
            else if (uniform(0, 4) == 0)
                position = static_cast<std::uint16_t>(position + uniform(-3, 3));
        }
        rows.push_back(row);
    }
    RecordingSink sink;
    EXPECT_EQ(TrajectoryCsv::write(sink, rowsOf(rows)), static_cast<qint64>(rows.size()));
    QByteArray expected = QByteArray(TrajectoryCsv::Header) + "\r\n";
    for (const TrajectoryRow& written : rows)
        expected += plainRow(written);
    ASSERT_EQ(sink.written.size(), expected.size());
    EXPECT_TRUE(sink.written == expected);
}

TEST(TrajectoryCsv, FullDiskStopsWithDiskFull)
{
    // On Linux every write to /dev/full fails with no space left; a system without it skips the
    // test.
    QFile full(QStringLiteral("/dev/full"));
    if (!full.open(QIODevice::WriteOnly))
        GTEST_SKIP() << "/dev/full cannot be opened here: " << full.errorString().toStdString();
    std::vector<TrajectoryRow> rows;
    for (std::int32_t t = 1; t <= 5000; ++t)
        rows.push_back(generatedRow(t));
    EXPECT_EQ(errorCode(full, rows), 101);
    // A short table that fits the first chunk fails as well, at the end.
    EXPECT_EQ(errorCode(full, { generatedRow(1) }), 101);
}

TEST(TrajectoryCsv, SinkNotOpenForWritingIsAccessDenied)
{
    // write() has to refuse the device itself: this one was not opened at all, the next one only
    // for reading.
    QBuffer closed;
    EXPECT_EQ(errorCode(closed, { generatedRow(1) }), 5);
    QBuffer readOnly;
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    EXPECT_EQ(errorCode(readOnly, { generatedRow(1) }), 5);
}
