// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QByteArray>

#include <cstdint>

// The 21-byte command frame: "P", then "a".."h" each followed by the low byte
// of that channel's position, "i" and the high-bit byte, "j" and the trim byte.
inline constexpr int FrameLength = 21;

// The latest frame. Empty until the first frame is built; from then on always
// a whole frame. Two writers (the sliders, the playback), one reader (the reply
// to the robot); the last writer wins.
struct CommandFrame {
    QByteArray OutFrame;
};

// Bit k is set only when bits 8-15 of channel k, as a number, equal 1, i.e.
// the position lies in 256..511; 512 and above give 0 like 0..255.
std::uint8_t HighBitByte(const ServoPositions& positions);

// (trim - 9) modulo 256: trim -5..5 gives 242..252.
std::uint8_t TrimByte(int trim);

// Replaces OutFrame with the frame for these positions and trim.
void EncodeFrame(CommandFrame& frame, const ServoPositions& positions, int trim);
