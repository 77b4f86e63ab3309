// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"
#include "playback/StepIncrement.h"

#include <array>
#include <cstdint>

// Where a playback stands. It survives between playbacks; only the set-up
// writes it afresh.
struct PlaybackState {
    std::int32_t PlayStep = 0; // the step being moved to
    std::int32_t PlayTick = 0; // ticks counted in the current move
    std::int32_t PlayTicks = 0; // ticks the current move lasts
    ServoPositions PlayPos {}; // the pose last computed, channels A..H
    std::array<StepIncrement, 8> PlayInc {}; // per-tick change of each channel

    // Two equal states play the same ticks from here on over the same steps.
    friend bool operator==(const PlaybackState&, const PlaybackState&) = default;
};
