// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

// What the sound server's test and bench play: steps whose poses are reached
// on beats. A move into the first, then for each next one its pose held as
// long as a move takes and a move into it, so that every pose stands long
// enough for the robot's next request to find it. A step time of 2 (a step
// time of 1 is a jump), in beats, and channel A alternating high and low by
// a multiple of a move's ticks.
inline StepTable posesOnTheBeats(int poses)
{
    StepTable table;
    int index = 0;
    const auto add = [&](std::uint16_t a) {
        ++index;
        table.Steps[static_cast<std::size_t>(index)].Servo[0] = a;
        table.Steps[static_cast<std::size_t>(index)].Time = 2;
    };
    const auto pose = [](int k) { return static_cast<std::uint16_t>((k % 2 ? 400 : 100) + 20 * (k % 5)); };
    add(pose(1));
    for (int k = 2; k <= poses; ++k) {
        add(pose(k - 1));
        add(pose(k));
    }
    table.LastStep = index;
    return table;
}

// Seconds from one moment of the steady clock to another.
inline double secondsBetween(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}
