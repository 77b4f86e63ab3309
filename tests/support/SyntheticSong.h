// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <vector>

// Songs made by the tests: a drum pattern on a steady beat over noise, so
// that the tempo and the first beat are known exactly.
namespace SyntheticSong {

struct Pattern {
    double bpm = 120;
    double firstBeat = 0; // seconds of near silence before it
    double seconds = 20;
    unsigned seed = 1;
};

// A bass drum on every beat, a snare on every other one, a hi-hat between
// the beats, and noise throughout, at `rate` samples a second.
std::vector<float> drums(const Pattern& pattern, int rate);

// A click (20 ms of 1 kHz) on every beat from the song's start, silence
// between: what is heard of it can be timed to the sample.
std::vector<float> clicks(double bpm, double seconds, int rate);

// The samples as a 16-bit PCM WAV file with `channels` equal channels;
// false when it cannot be written.
bool writeWav(const QString& fileName, const std::vector<float>& samples, int rate, int channels);

// The WAV file `wav` encoded as `format` ("flac", "ogg" or "mp3") into
// `fileName` by GStreamer's command-line tool; false with the reason in
// `why` when the tool or its encoder is missing or fails.
bool encode(const QString& wav, const QString& format, const QString& fileName, QString& why);

} // namespace SyntheticSong
