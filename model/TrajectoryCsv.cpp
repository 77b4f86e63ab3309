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

// A number below 10,000 as a field of a row: ";" and its decimal text, in
// one 8-byte piece with the text's length in the last byte. The piece is
// copied whole into a buffer with room to spare, and the next field
// overwrites what lies beyond the text.
struct Piece {
    char text[7];
    std::uint8_t length;
};
static_assert(sizeof(Piece) == 8);

// The fields of 0..9999 (every position the sliders set, every step, the
// first ticks) and the texts of 00..99, made once.
class Digits {
public:
    static constexpr std::int64_t Small = 10'000;

    Digits()
    {
        for (std::size_t value = 0; value < Small; ++value) {
            Piece& piece = m_pieces[value];
            piece.text[0] = ';';
            piece.length = static_cast<std::uint8_t>(
                std::to_chars(piece.text + 1, piece.text + sizeof piece.text, value).ptr - piece.text);
        }
        for (std::size_t value = 0; value < m_pairs.size(); ++value)
            m_pairs[value] = { static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10) };
    }

    // ";" and value, 0 <= value < Small.
    char* putField(char* out, std::int64_t value) const
    {
        const Piece& piece = m_pieces[static_cast<std::size_t>(value)];
        std::memcpy(out, &piece, sizeof piece);
        return out + piece.length;
    }

    // The same without the ";", for a row's first field.
    char* putFirst(char* out, std::int64_t value) const
    {
        const Piece& piece = m_pieces[static_cast<std::size_t>(value)];
        std::memcpy(out, piece.text + 1, sizeof piece); // into the next piece: there is one more
        return out + piece.length - 1;
    }

    // 0 <= value < Small, as four digits with leading zeros.
    char* putFourDigits(char* out, std::uint32_t value) const
    {
        std::memcpy(out, m_pairs[value / 100].data(), 2);
        std::memcpy(out + 2, m_pairs[value % 100].data(), 2);
        return out + 4;
    }

private:
    std::array<Piece, Small + 1> m_pieces {};
    std::array<std::array<char, 2>, 100> m_pairs {};
};

const Digits& digits()
{
    static const Digits made;
    return made;
}

// A field that may hold numbers of 10,000 and more. The text of the digits
// above the last four is kept from the row before: a tick number changes
// them every 10,000 ticks and its time every 200.
class NumberField {
public:
    explicit NumberField(bool first)
        : m_first(first)
    {
        if (!first)
            m_upperText[0] = ';';
    }

    char* put(char* out, std::int64_t value, const Digits& digits)
    {
        if (value >= 0 && value < Digits::Small)
            return m_first ? digits.putFirst(out, value) : digits.putField(out, value);
        if (value < 0)
            return putNegative(out, value);
        const std::int64_t upper = value / Digits::Small;
        if (upper != m_upper)
            setUpper(upper);
        std::memcpy(out, m_upperText, sizeof m_upperText);
        return digits.putFourDigits(out + m_upperLength, static_cast<std::uint32_t>(value - upper * Digits::Small));
    }

private:
    // Seldom called: kept out of put(), which is called three times a row.
    [[gnu::noinline]] void setUpper(std::int64_t upper)
    {
        m_upper = upper;
        char* const digitsStart = m_upperText + (m_first ? 0 : 1);
        m_upperLength
            = static_cast<int>(std::to_chars(digitsStart, m_upperText + sizeof m_upperText, upper).ptr - m_upperText);
    }

    // In no run: only a row source gives these.
    [[gnu::noinline]] char* putNegative(char* out, std::int64_t value) const
    {
        if (!m_first)
            *out++ = ';';
        return std::to_chars(out, out + 24, value).ptr;
    }

    const bool m_first; // the row's first field has no ";" before it
    std::int64_t m_upper = -1;
    char m_upperText[16] {}; // ";" and at most 15 digits: the upper part of an int64
    int m_upperLength = 0;
};

char* putPosition(char* out, std::uint16_t position, const Digits& digits)
{
    if (position < Digits::Small)
        return digits.putField(out, position);
    *out++ = ';';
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
    // The positions are read one by one where the caller keeps them: they
    // have mostly just been worked out one by one.
    char* put(char* out, std::int32_t tick, std::int32_t step, const std::array<std::uint16_t, 8>& positions)
    {
        const Digits& digits = m_digits;
        out = m_tick.put(out, tick, digits);
        out = m_time.put(out, std::int64_t { tick } * TickMilliseconds, digits);
        out = m_step.put(out, step, digits);
        for (const std::uint16_t position : positions)
            out = putPosition(out, position, digits);
        return putLineEnd(out);
    }

private:
    const Digits& m_digits = digits();
    NumberField m_tick { true };
    NumberField m_time { false };
    NumberField m_step { false };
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

void Writer::add(std::int32_t tick, std::int32_t step, const std::array<std::uint16_t, 8>& positions)
{
    char* const begin = m_chunk.data();
    m_out = m_text->put(m_out, tick, step, positions);
    ++m_rows;
    if (m_out - begin >= ChunkSize) {
        // Whole chunks only: a file then gets whole pages from each write.
        writeOut(m_sink, begin, ChunkSize);
        const qsizetype rest = m_out - begin - ChunkSize;
        std::memmove(begin, begin + ChunkSize, static_cast<std::size_t>(rest));
        m_out = begin + rest;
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
