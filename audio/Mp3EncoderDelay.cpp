// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/Mp3EncoderDelay.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include <unistd.h>

namespace {

// The start of a file up to its first frame of sound and a few kilobytes
// more: the tags before the sound, if any, and the encoder's.
QByteArray firstFrame(int descriptor)
{
    const auto readAt = [descriptor](qint64 at, qint64 length) {
        QByteArray bytes(length, Qt::Uninitialized);
        qint64 filled = 0;
        while (filled < length) {
            const ssize_t got = ::pread(descriptor, bytes.data() + filled, static_cast<std::size_t>(length - filled),
                static_cast<off_t>(at + filled));
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;
            filled += got;
        }
        bytes.truncate(filled);
        return bytes;
    };
    const QByteArray head = readAt(0, 10);
    qint64 tags = 0;
    if (head.startsWith("ID3") && head.size() == 10) {
        for (int i = 6; i < 10; ++i)
            tags = (tags << 7) | (static_cast<unsigned char>(head[i]) & 0x7f);
        tags += 20; // the tag's header, and its footer where it has one
    }
    return readAt(0, std::min<qint64>(tags, 64 * 1024 * 1024) + 8192);
}

} // namespace

namespace Mp3EncoderDelay {
namespace {

int byteAt(const QByteArray& bytes, qsizetype at)
{
    return at >= 0 && at < bytes.size() ? static_cast<unsigned char>(bytes[at]) : -1;
}

bool holds(const QByteArray& bytes, qsizetype at, const char* text)
{
    return at >= 0 && bytes.mid(at, qsizetype(qstrlen(text))) == text;
}

} // namespace

Lead of(const QByteArray& file)
{
    qsizetype at = 0;
    // An ID3v2 tag before the first frame: its size in four bytes of seven bits.
    if (holds(file, 0, "ID3") && file.size() >= 10) {
        qsizetype size = 0;
        for (int i = 6; i < 10; ++i)
            size = (size << 7) | (byteAt(file, i) & 0x7f);
        at = 10 + size + ((byteAt(file, 5) & 0x10) != 0 ? 10 : 0);
    }
    const int b1 = byteAt(file, at + 1);
    const int b2 = byteAt(file, at + 2);
    const int b3 = byteAt(file, at + 3);
    if (byteAt(file, at) != 0xff || b1 < 0 || (b1 & 0xe0) != 0xe0 || b2 < 0 || b3 < 0)
        return {};
    const int version = (b1 >> 3) & 3; // 3: MPEG-1, 2: MPEG-2, 0: MPEG-2.5
    const int layer = (b1 >> 1) & 3; // 1: layer III
    const int rateIndex = (b2 >> 2) & 3;
    if (version == 1 || layer != 1 || rateIndex == 3)
        return {};
    static constexpr std::array<int, 3> Mpeg1Rates { 44100, 48000, 32000 };
    const int divisor = version == 3 ? 1 : version == 2 ? 2 : 4;
    const int sampleRate = Mpeg1Rates[static_cast<std::size_t>(rateIndex)] / divisor;
    const bool mono = ((b3 >> 6) & 3) == 3;
    const int sideInfo = version == 3 ? (mono ? 17 : 32) : (mono ? 9 : 17);
    // Without the encoder's tag, the delay of the encoders in common use
    // (LAME's, and GStreamer's lamemp3enc, which writes no tag).
    const Lead usual { CommonEncoderDelay + DecoderDelay, sampleRate };
    qsizetype tag = at + 4 + sideInfo;
    if (!holds(file, tag, "Xing") && !holds(file, tag, "Info"))
        return usual;
    // The Xing header's fields, each present by its flag: frames, bytes, table of contents, quality.
    const int flags = byteAt(file, tag + 7);
    if (flags < 0)
        return usual;
    tag += 8 + ((flags & 1) != 0 ? 4 : 0) + ((flags & 2) != 0 ? 4 : 0) + ((flags & 4) != 0 ? 100 : 0)
        + ((flags & 8) != 0 ? 4 : 0);
    // The encoder's tag: its name, then at byte 21 the delay and the padding, 12 bits each.
    if (!holds(file, tag, "LAME") && !holds(file, tag, "Lavc") && !holds(file, tag, "Lavf"))
        return usual;
    const int d0 = byteAt(file, tag + 21);
    const int d1 = byteAt(file, tag + 22);
    if (d0 < 0 || d1 < 0)
        return usual;
    const int encoderDelay = (d0 << 4) | (d1 >> 4);
    return { encoderDelay + DecoderDelay, sampleRate };
}

Lead ofFile(int descriptor)
{
    return of(firstFrame(descriptor));
}

} // namespace Mp3EncoderDelay
