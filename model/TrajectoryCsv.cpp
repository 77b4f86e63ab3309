// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/TrajectoryCsv.h"

#include "model/RunError.h"

#include <QFileDevice>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>

namespace TrajectoryCsv {
namespace {

constexpr int FileAccessDenied = 5;

// Room for the longest row (some 90 characters) and the 16 bytes that the
// writing of a field may overrun its text, with plenty to spare.
constexpr qsizetype MaxRowLength = 160;

char* putLineEnd(char* out)
{
    *out++ = '\r';
    *out++ = '\n';
    return out;
}

// The decimal text of a number below 10,000 as one 8-byte piece: the digits,
// then their count in the last byte. It is copied whole into a buffer with
// room to spare, and the next field overwrites what lies beyond the digits.
struct Piece {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(Piece) == 8);

// The texts of 0..9999 (every position the sliders set, every step, the
// first ticks) and of 00..99, made once.
class Digits {
public:
    static constexpr std::int64_t Small = 10'000;

    Digits()
    {
        for (std::size_t value = 0; value < m_pieces.size(); ++value) {
            Piece& piece = m_pieces[value];
            piece.length = static_cast<std::uint8_t>(
                std::to_chars(piece.text, piece.text + sizeof piece.text, value).ptr - piece.text);
        }
        for (std::size_t value = 0; value < m_pairs.size(); ++value)
            m_pairs[value] = { static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10) };
    }

    // 0 <= value < Small.
    char* putSmall(char* out, std::int64_t value) const
    {
        const Piece& piece = m_pieces[static_cast<std::size_t>(value)];
        std::memcpy(out, &piece, sizeof piece);
        return out + piece.length;
    }

    // 0 <= value < Small, as four digits with leading zeros.
    char* putFourDigits(char* out, std::uint32_t value) const
    {
        std::memcpy(out, m_pairs[value / 100].data(), 2);
        std::memcpy(out + 2, m_pairs[value % 100].data(), 2);
        return out + 4;
    }

private:
    std::array<Piece, Small> m_pieces;
    std::array<std::array<char, 2>, 100> m_pairs;
};

const Digits& digits()
{
    static const Digits made;
    return made;
}

// A field that may hold numbers of 10,000 and more: the text of its digits
// above the last four is kept from the row before, as a tick number changes
// them every 10,000 ticks and its time every 200.
class NumberField {
public:
    char* put(char* out, std::int64_t value, const Digits& digits)
    {
        if (value >= 0 && value < Digits::Small)
            return digits.putSmall(out, value);
        if (value < 0) // in no run: only a row source gives these
            return std::to_chars(out, out + 24, value).ptr;
        const std::int64_t upper = value / Digits::Small;
        if (upper != m_upper) {
            m_upper = upper;
            m_upperLength = static_cast<int>(
                std::to_chars(m_upperText, m_upperText + sizeof m_upperText, upper).ptr - m_upperText);
        }
        std::memcpy(out, m_upperText, sizeof m_upperText);
        return digits.putFourDigits(out + m_upperLength, static_cast<std::uint32_t>(value - upper * Digits::Small));
    }

private:
    std::int64_t m_upper = -1;
    char m_upperText[16] {}; // at most 15 digits: the upper part of an int64
    int m_upperLength = 0;
};

char* putPosition(char* out, std::uint16_t position, const Digits& digits)
{
    if (position < Digits::Small)
        return digits.putSmall(out, position);
    *out++ = static_cast<char>('0' + position / Digits::Small);
    return digits.putFourDigits(out, static_cast<std::uint32_t>(position % Digits::Small));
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

// Formats rows; what it keeps from one row to the next only saves work.
class Writer::Text {
public:
    char* put(char* out, const TrajectoryRow& row)
    {
        out = m_tick.put(out, row.tick, m_digits);
        *out++ = ';';
        out = m_time.put(out, std::int64_t { row.tick } * TickMilliseconds, m_digits);
        *out++ = ';';
        out = m_step.put(out, row.step, m_digits);
        for (const std::uint16_t position : row.positions) {
            *out++ = ';';
            out = putPosition(out, position, m_digits);
        }
        return putLineEnd(out);
    }

private:
    const Digits& m_digits = digits();
    NumberField m_tick;
    NumberField m_time;
    NumberField m_step;
};

Writer::Writer(QIODevice& sink)
    : m_sink(sink)
{
    if (!sink.isOpen() || !sink.isWritable())
        throw InOutError(FileAccessDenied);
    // One buffer for the whole table: filled with rows, written out once it
    // holds a chunk, and filled again from the start.
    m_chunk = QByteArray(ChunkSize + MaxRowLength, Qt::Uninitialized);
    m_text = std::make_unique<Text>();
    std::memcpy(m_chunk.data(), Header, sizeof Header - 1);
    m_out = putLineEnd(m_chunk.data() + sizeof Header - 1);
}

Writer::~Writer() = default;

void Writer::add(const TrajectoryRow& row)
{
    char* const begin = m_chunk.data();
    m_out = m_text->put(m_out, row);
    ++m_rows;
    if (m_out - begin >= ChunkSize) {
        writeOut(m_sink, begin, m_out - begin);
        m_out = begin;
    }
}

qint64 Writer::finish()
{
    char* const begin = m_chunk.data();
    writeOut(m_sink, begin, m_out - begin);
    m_out = begin;
    if (auto* file = qobject_cast<QFileDevice*>(&m_sink)) {
        errno = 0;
        if (!file->flush())
            writeFailed(m_sink, errno);
    }
    return m_rows;
}

qint64 write(QIODevice& sink, const RowSource& nextRow)
{
    Writer writer(sink);
    TrajectoryRow row;
    while (nextRow(row))
        writer.add(row);
    return writer.finish();
}

} // namespace TrajectoryCsv
