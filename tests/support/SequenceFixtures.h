// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <cstdint>
#include <initializer_list>
#include <utility>

class SequenceEditor;

// One step as a test writes it: the eight positions and the time.
struct PoseAndTime {
    ServoPositions servo;
    std::int32_t time;
};

// Steps 0..n-1 as given; LastStep is the last of them.
StepTable sequenceOf(std::initializer_list<PoseAndTime> steps);

// A table whose step 0 is all zero and whose steps 1.. have channel A and
// the time given, in order; LastStep is the last of them.
StepTable tableOf(std::initializer_list<std::pair<std::uint16_t, std::int32_t>> steps);

// Every step different, with the extremes of both fields (positions 0 and
// 65535, times INT32_MIN and INT32_MAX, 0, 1, negative) spread over the
// channels and the whole table.
StepTable extremeTable();

// Puts the table into the editor the way a user would: saved to a file and
// loaded with "Otwórz". Any values a file can hold get in this way.
void loadTable(SequenceEditor& editor, const StepTable& table);
