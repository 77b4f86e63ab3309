// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// One step of a sequence: eight servo targets (channels A..H) and the step
// time. The same 20 bytes, little-endian, are a record of a .seq file: the
// natural layout has no gaps, and the asserts below keep it so. Not packed,
// so a step keeps the alignment of its 32-bit time.
struct TStep {
    std::uint16_t Servo[8];
    std::int32_t Time;
};

static_assert(sizeof(TStep) == 20, "a step record is 20 bytes");
static_assert(offsetof(TStep, Servo) == 0, "servo positions take bytes 0-15");
static_assert(offsetof(TStep, Time) == 16, "the step time takes bytes 16-19");
static_assert(alignof(TStep) == alignof(std::int32_t), "a step is aligned as its time");

inline constexpr int ServoCount = 8;

// A pose: one position per servo channel, A..H.
using ServoPositions = std::array<std::uint16_t, ServoCount>;

// A position as the sliders, the step list and the end stops give it (nine
// bits: what the frame carries whole), and a step time as edited. A file
// may hold any 16-bit position and any 32-bit time.
inline constexpr int PositionMin = 0;
inline constexpr int PositionMax = 511;
inline constexpr int StepTimeMin = 1;
inline constexpr int StepTimeMax = 255;

// The letter that names a channel in the windows: 'A' for 0 … 'H' for 7.
constexpr char ChannelLetter(int channel)
{
    return static_cast<char>('A' + channel);
}
inline constexpr int StepCapacity = 1024;
inline constexpr int LastStepIndex = StepCapacity - 1;

// The one sequence the program holds. Steps[0] is the starting pose; step k
// is the pose reached at the end of the k-th move.
struct StepTable {
    std::array<TStep, StepCapacity> Steps {}; // all zero at start
    std::int32_t CurrentStep = 0; // where "dodaj" writes
    std::int32_t LastStep = 0; // the sequence is Steps[0..LastStep]
};
