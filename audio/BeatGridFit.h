// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/BeatGrid.h"
#include "audio/OnsetStrength.h"

#include <optional>
#include <vector>

// A constant grid fitted to the beats a tracker found. The tracker's beats
// wander around the true ones, it may miss some or add one between two, and
// it may lock onto the half or the double tempo; a dance wants one steady
// tempo and the very first beat.
namespace BeatGridFit {

// The tempos a song's beat is taken in when its double or its half would
// fit the beats as well.
inline constexpr double LowestPreferredBpm = 60.0;
inline constexpr double HighestPreferredBpm = 180.0;

// Fewer beats than this tell no tempo.
inline constexpr std::size_t LeastBeats = 4;

// The grid through `beats` (seconds, rising): the tempo by least squares
// over the beats' indices, leaving out those far off the line; the double or
// half tempo where the song's accents say so or the tempo lies outside
// 60-180 BPM; the first beat as the earliest grid beat where the song
// sounds a beat, before the tracker's first if it missed it. None when
// there are too few beats to tell.
std::optional<BeatGrid> fit(const std::vector<double>& beats, const OnsetStrength& strength);

} // namespace BeatGridFit
