// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "audio/AudioEngine.h"

// The beats of a song by the Queen Mary tempo tracker (qm-dsp): a
// complex-domain onset detection function, its beat period by comb
// filtering along a Viterbi path, and the beats by dynamic programming.
// For the audio module only.
namespace QmBeatTracker {

// The detection function's hop (11.6 ms at the decoded rate) and frame.
inline constexpr int Step = 256;
inline constexpr int FrameLength = 2 * Step;

std::vector<double> track(const DecodedSong& song);

} // namespace QmBeatTracker
