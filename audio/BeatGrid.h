// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <vector>

// A constant beat grid: a tempo and the time of the first beat, every later
// beat one period after the one before. The song's beats are told from it,
// and the user corrects it by halving or doubling the tempo, setting the
// tempo anew or moving the first beat.
class BeatGrid {
public:
    // The tempos a grid may hold; outside them a beat is too short or too
    // long to dance to, or the arithmetic of its times gets meaningless.
    static constexpr double LowestTempo = 1.0;
    static constexpr double HighestTempo = 1000.0;

    BeatGrid() = default;
    // `bpm` is clamped to LowestTempo..HighestTempo; a first beat before the
    // song's start is taken as 0.
    BeatGrid(double bpm, double firstBeat);

    double bpm() const { return m_bpm; }
    double firstBeat() const { return m_firstBeat; }
    double period() const { return 60.0 / m_bpm; }

    // The beats from the first up to and including `duration` seconds.
    std::vector<double> beatTimes(double duration) const;

    BeatGrid doubled() const { return { m_bpm * 2.0, m_firstBeat }; }
    BeatGrid halved() const { return { m_bpm / 2.0, m_firstBeat }; }
    BeatGrid withBpm(double bpm) const { return { bpm, m_firstBeat }; }
    BeatGrid withFirstBeat(double firstBeat) const { return { m_bpm, firstBeat }; }

    bool operator==(const BeatGrid&) const = default;

private:
    double m_bpm = 120.0;
    double m_firstBeat = 0.0;
};
