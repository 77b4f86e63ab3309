// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/CommandFrame.h"

// Packs eight servo positions and a trim into the robot's frame, and reads the positions back out.
// EncodeFrame appends the bytes in wire order, with HighBitByte and TrimByte supplying the two
// derived ones; FramePositions relies on that same order through fixed offsets.
std::uint8_t HighBitByte(const ServoPositions& positions)
{
    std::uint8_t bits = 0;
    for (std::size_t k = 0; k < positions.size(); ++k) {
        // 300 >> 8 is 1 and sets the bit; 600 >> 8 is 2 and does not, so 600 reads back as 88.
        if ((positions[k] >> 8) == 1)
            bits = static_cast<std::uint8_t>(bits | (1u << k));
    }
    return bits;
}

std::uint8_t TrimByte(int trim)
{
    // Wide arithmetic, then wrap: the byte is the low 8 bits of trim - 9.
    const long long value = static_cast<long long>(trim) - 9;
    return static_cast<std::uint8_t>(static_cast<unsigned long long>(value) & 0xFFu);
}

void EncodeFrame(CommandFrame& frame, const ServoPositions& positions, int trim)
{
    QByteArray bytes;
    bytes.reserve(FrameLength);
    bytes.append('P');
    for (std::size_t k = 0; k < positions.size(); ++k) {
        bytes.append(static_cast<char>('a' + k));
        bytes.append(static_cast<char>(positions[k] & 0xFFu));
    }
    bytes.append('i');
    bytes.append(static_cast<char>(HighBitByte(positions)));
    bytes.append('j');
    bytes.append(static_cast<char>(TrimByte(trim)));
    frame.OutFrame = bytes;
    frame.handedOver.put(frame.OutFrame);
}

std::optional<ServoPositions> FramePositions(const QByteArray& frame)
{
    // Only the length is checked, not the letters.
    if (frame.size() != FrameLength)
        return std::nullopt;
    const auto byteAt
        = [&frame](int index) { return static_cast<unsigned>(static_cast<unsigned char>(frame.at(index))); };
    // Offset 18 comes after P, eight letter-and-byte pairs and the i.
    const unsigned highBits = byteAt(18);
    ServoPositions positions {};
    for (std::size_t k = 0; k < positions.size(); ++k) {
        const unsigned high = (highBits >> k) & 1u;
        // Low byte 44 with its high bit set gives 300.
        positions[k] = static_cast<std::uint16_t>(byteAt(2 + 2 * static_cast<int>(k)) | (high << 8));
    }
    return positions;
}
