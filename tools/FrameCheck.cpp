// SPDX-License-Identifier: GPL-3.0-or-later
#include "FrameCheck.h"

namespace {

// Judges bytes as robot frames and turns them into poses or a reason for refusal. A burst is cut
// into frames, each checked for length, then markers, then trim, and the first fault found is the
// one reported. The resulting record can then be put into words.
constexpr int FrameBytes = 21;
constexpr int TrimOffset = 9; // the trim byte is (trim - 9) modulo 256

ReplyCheck bad(const QByteArray& bytes, const QString& problem)
{
    ReplyCheck reply;
    reply.bytes = bytes;
    reply.problem = problem;
    return reply;
}

} // namespace

ReplyCheck CheckFrame(const QByteArray& bytes)
{
    if (bytes.size() != FrameBytes)
        return bad(bytes, QStringLiteral("%1 bytes, not %2").arg(bytes.size()).arg(FrameBytes));
    // Unsigned, because a plain char may be negative from 128 up and would spoil the comparisons
    // and sums below.
    const auto at = [&](int offset) { return static_cast<unsigned char>(bytes.at(offset)); };
    if (at(0) != 'P')
        return bad(bytes, QStringLiteral("byte 0 is 0x%1, not 'P'").arg(at(0), 2, 16, QLatin1Char('0')));
    for (int marker = 0; marker < 10; ++marker) {
        // Markers stand at odd offsets: 'a' at 1, 'b' at 3, up to 'j' at 19, each followed by its
        // value.
        const int offset = 1 + 2 * marker;
        const char letter = static_cast<char>('a' + marker);
        if (at(offset) != static_cast<unsigned char>(letter))
            return bad(bytes,
                QStringLiteral("byte %1 is 0x%2, not '%3'")
                    .arg(offset)
                    .arg(at(offset), 2, 16, QLatin1Char('0'))
                    .arg(QLatin1Char(letter)));
    }
    // 247 gives 0, 242 gives -5 and 252 gives 5.
    const int trim = at(20) - 256 + TrimOffset;
    if (trim < -5 || trim > 5)
        return bad(bytes, QStringLiteral("trim byte %1 outside 242..252").arg(at(20)));

    ReplyCheck reply;
    reply.wellFormed = true;
    reply.bytes = bytes;
    reply.trim = trim;
    const int highBits = at(18);
    // Bit k of byte 18 is the ninth bit of channel k: a low byte of 44 with its bit set makes 300.
    for (int k = 0; k < 8; ++k)
        reply.positions[static_cast<std::size_t>(k)] = at(2 + 2 * k) + (((highBits >> k) & 1) ? 256 : 0);
    return reply;
}

QList<ReplyCheck> CheckReply(const QByteArray& burst)
{
    QList<ReplyCheck> frames;
    // Empty needs its own test, since 0 divides evenly; CheckFrame() then supplies the length as
    // the problem.
    if (burst.isEmpty() || burst.size() % FrameBytes != 0)
        return { CheckFrame(burst) };
    for (qsizetype start = 0; start < burst.size(); start += FrameBytes) {
        ReplyCheck frame = CheckFrame(burst.mid(start, FrameBytes));
        // One bad frame discards the good ones before it: the answer is a single entry with the
        // whole burst and that frame's problem, its offsets counted from the frame's start.
        if (!frame.wellFormed)
            return { bad(burst, frame.problem) };
        frames.append(frame);
    }
    return frames;
}

QString DescribeReply(const ReplyCheck& reply)
{
    if (!reply.wellFormed)
        return QStringLiteral("BAD reply (%1 bytes: %2): %3")
            .arg(reply.bytes.size())
            .arg(QString::fromLatin1(reply.bytes.toHex(' ')))
            .arg(reply.problem);
    QString text;
    // Positions are padded to three characters, so successive lines align.
    for (int k = 0; k < 8; ++k)
        text += QStringLiteral("%1=%2 ")
                    .arg(QLatin1Char(static_cast<char>('A' + k)))
                    .arg(reply.positions[static_cast<std::size_t>(k)], 3);
    return text + QStringLiteral("trim=%1").arg(reply.trim);
}
