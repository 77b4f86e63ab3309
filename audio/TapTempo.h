// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

// The tempo the user taps: a key pressed on every beat. A pause much longer
// than the beats so far starts a new run of taps, so the user can tap again
// without resetting anything.
class TapTempo {
public:
    // Taps in a run before it tells a tempo: fewer are too unsteady.
    static constexpr std::size_t LeastTaps = 8;
    // A pause longer than this many of the run's beats starts a new run.
    static constexpr double PauseInBeats = 2.5;

    // A tap at `seconds` (of any steady clock); earlier than the last tap
    // starts a new run.
    void tap(double seconds);
    void clear() { m_taps.clear(); }
    std::size_t tapCount() const { return m_taps.size(); }

    // The tempo of the taps of the current run, once it has LeastTaps.
    std::optional<double> bpm() const;

    // The same from a list of tap times, as if tapped one by one.
    static std::optional<double> bpmOf(const std::vector<double>& taps);

private:
    std::vector<double> m_taps;
};
