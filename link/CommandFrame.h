// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/FrameHandOver.h"
#include "model/StepTable.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

// The 21-byte command frame: "P", then "a".."h" each followed by the low byte
// of that channel's position, "i" and the high-bit byte, "j" and the trim byte.
inline constexpr int FrameLength = 21;
static_assert(FrameHandOver::Capacity == FrameLength);

// Who makes the pose a frame carries: the main window's sliders, the
// playback (the playback window's, the command line's), a rehearsal in the
// sequence view (a playback from a step, a loop, a scrub, a drag), or the
// parking of the robot before its port is let go.
enum class FrameSource { Sliders, Playback, Rehearsal, Parking };

// The latest frame. Empty until the first frame is built; from then on always
// a whole frame. One reader, the reply to the robot, which runs on a thread of
// its own and reads the copy handed over with every build. The program's one
// writer is the editor's frame composer, which decides whose pose goes in.
struct CommandFrame {
    QByteArray OutFrame;
    // OutFrame as the robot's thread gets it: each build hands it over whole.
    FrameHandOver handedOver;
};

// The positions a whole frame carries, as the robot reads them: the low byte
// and the high bit of each channel. Nothing for an empty frame.
std::optional<ServoPositions> FramePositions(const QByteArray& frame);

// Bit k is set only when bits 8-15 of channel k, as a number, equal 1, i.e.
// the position lies in 256..511; 512 and above give 0 like 0..255.
std::uint8_t HighBitByte(const ServoPositions& positions);

// (trim - 9) modulo 256: trim -5..5 gives 242..252.
std::uint8_t TrimByte(int trim);

// Replaces OutFrame with the frame for these positions and trim.
void EncodeFrame(CommandFrame& frame, const ServoPositions& positions, int trim);
