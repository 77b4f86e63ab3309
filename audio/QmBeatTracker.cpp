// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/QmBeatTracker.h"

#include <dsp/onsets/DetectionFunction.h>
#include <dsp/tempotracking/TempoTrackV2.h>

#include <algorithm>
#include <cmath>

namespace QmBeatTracker {
namespace {

// The tracker skips the detection function's first values, which the
// start of the song (from nothing to sound) makes meaningless.
constexpr std::size_t SkippedValues = 2;

} // namespace

std::vector<double> track(const DecodedSong& song)
{
    std::vector<double> beats;
    const double stepSeconds = double { Step } / DecodedSong::SampleRate;
    if (song.samples.size() < static_cast<std::size_t>(FrameLength))
        return beats;

    DFConfig config {};
    config.stepSize = Step;
    config.frameLength = FrameLength;
    config.DFType = DF_COMPLEXSD;
    config.dbRise = 3;
    config.adaptiveWhitening = false;
    config.whiteningRelaxCoeff = -1;
    config.whiteningFloor = -1;
    DetectionFunction detection(config);
    std::vector<double> frame(FrameLength);
    std::vector<double> values;
    values.reserve(song.samples.size() / Step + 1);
    for (std::size_t start = 0; start + FrameLength <= song.samples.size(); start += Step) {
        std::copy_n(song.samples.begin() + static_cast<std::ptrdiff_t>(start), FrameLength, frame.begin());
        const double value = detection.processTimeDomain(frame.data());
        values.push_back(std::isfinite(value) ? value : 0.0);
    }
    if (values.size() <= SkippedValues + 1)
        return beats;

    const std::vector<double> tracked(values.begin() + SkippedValues, values.end());
    TempoTrackV2 tracker(DecodedSong::SampleRate, Step);
    // The tracker writes its periods into a vector it expects at full size.
    std::vector<double> periods(tracked.size());
    std::vector<double> tempi;
    tracker.calculateBeatPeriod(tracked, periods, tempi);
    std::vector<double> found;
    tracker.calculateBeats(tracked, periods, found);
    for (double index : found)
        beats.push_back((index + SkippedValues) * stepSeconds);
    return beats;
}

} // namespace QmBeatTracker
