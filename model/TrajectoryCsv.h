// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QIODevice>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

// One playback tick as the robot receives it.
struct TrajectoryRow {
    std::int32_t tick = 0; // 1 for the first tick of the playback
    std::int32_t step = 0; // the step being played, as the playback window shows it
    std::array<std::uint16_t, 8> positions {}; // the pose sent, channels A..H
};

// A playback as a CSV table, one row per tick:
//
//     takt;czas_ms;krok;A;B;C;D;E;F;G;H
//     1;50;1;2;0;0;0;0;0;0;0
//
// "takt" is the tick number, "czas_ms" the time in milliseconds at which the
// tick comes (tick x 50 ms after "start"), "krok" the step being played and
// A..H the eight positions sent. Decimal integers, ";" between fields, ASCII,
// CRLF line ends: the same form as the steps table.
namespace TrajectoryCsv {

inline constexpr std::int64_t TickMilliseconds = 50;

// The header row, without the line end.
inline constexpr char Header[] = "takt;czas_ms;krok;A;B;C;D;E;F;G;H";

// Text goes to the sink in pieces of about this size, so the memory used
// stays the same however long the playback is (a full table plays for about
// 2.6 million ticks, some 100 MB of text).
inline constexpr qsizetype ChunkSize = 64 * 1024;

// Gives the next row and returns true, or returns false when there are no
// more rows.
using RowSource = std::function<bool(TrajectoryRow& row)>;

// The streaming writer behind write(), for a source with a loop of its own
// (no call through a RowSource per row). Rows are formatted into one buffer,
// from tables of the numbers below 10,000, and the buffer goes to the sink a
// chunk at a time. The digits of a tick and its time above their last four
// are kept from the row before; every row still comes out as if written
// alone, whatever the rows before it.
class Writer {
public:
    // Starts with the header. A sink not open for writing is an InOutError
    // ("File access denied").
    explicit Writer(QIODevice& sink);
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    // Fails as write() does when a chunk cannot be written.
    void add(std::int32_t tick, std::int32_t step, const std::array<std::uint16_t, 8>& positions);
    void add(const TrajectoryRow& row) { add(row.tick, row.step, row.positions); }
    // Writes the rest and flushes a file sink; returns the number of rows.
    qint64 finish();

private:
    class Text;
    QIODevice& m_sink;
    QByteArray m_chunk;
    char* m_out;
    qint64 m_rows = 0;
    std::unique_ptr<Text> m_text;
};

// Writes the header and every row the source gives to the sink, which must be
// open for writing; a file sink is flushed at the end. Returns the number of
// rows written. A failing write stops it with a RunError: an InOutError with
// the system's reason where there is one ("Disk full" for a full disk,
// "File access denied" for a sink not open for writing), else the sink's own
// error text. What was written stays behind; writing into a QSaveFile and
// committing only on success keeps the old file whole.
qint64 write(QIODevice& sink, const RowSource& nextRow);

} // namespace TrajectoryCsv
