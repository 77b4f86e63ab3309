// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/BeatGridFit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace BeatGridFit {
namespace {

// How far from a grid beat the song's onset may lie and still be its beat.
constexpr double OnsetReach = 0.03;
// A beat further off the line than this part of a period is left out.
constexpr double OutlierPart = 0.15;
// Beats later than a day are no song's (and would make the search for the
// first beat count through billions of grid beats).
constexpr double LatestBeat = 24 * 3600;
// The tempos at the ends of the preferred range are in it, however the
// fitted tempo falls around them (59.99 for a song at 60).
constexpr double RangeSlack = 0.02;

struct Line {
    double first = 0; // the time of index 0
    double period = 0;
};

double median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Least squares of time over index, with the beats whose weight is set.
std::optional<Line> leastSquares(
    const std::vector<double>& times, const std::vector<double>& indices, const std::vector<bool>& kept)
{
    double n = 0, meanIndex = 0, meanTime = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!kept[i])
            continue;
        n += 1;
        meanIndex += indices[i];
        meanTime += times[i];
    }
    if (n < 2)
        return std::nullopt;
    meanIndex /= n;
    meanTime /= n;
    double covariance = 0, variance = 0;
    for (std::size_t i = 0; i < times.size(); ++i) {
        if (!kept[i])
            continue;
        covariance += (indices[i] - meanIndex) * (times[i] - meanTime);
        variance += (indices[i] - meanIndex) * (indices[i] - meanIndex);
    }
    if (!(variance > 0) || !(covariance > 0))
        return std::nullopt;
    const double period = covariance / variance;
    return Line { meanTime - period * meanIndex, period };
}

// The line through the beats, robust to the ones the tracker put off the
// beat. The indices come from the line so far: first only near the middle
// of the song, where an error of the tempo has not yet grown into whole
// beats, then over a span twice as wide each time, the beats near the line
// refitted each time.
std::optional<Line> robustLine(const std::vector<double>& beats)
{
    std::vector<double> intervals;
    for (std::size_t i = 1; i < beats.size(); ++i)
        intervals.push_back(beats[i] - beats[i - 1]);
    const double period = median(intervals);
    if (!(period >= 60.0 / BeatGrid::HighestTempo && period <= 60.0 / BeatGrid::LowestTempo))
        return std::nullopt;
    // Where the beats fall within a period, by the circular mean of their
    // phases near the middle: a stray beat, even the first, moves it little.
    const double middle = median(beats);
    double span = 8 * period;
    double sine = 0, cosine = 0;
    for (double t : beats) {
        if (std::abs(t - middle) > span)
            continue;
        const double angle = 2 * std::numbers::pi * (t - middle) / period;
        sine += std::sin(angle);
        cosine += std::cos(angle);
    }
    Line line { middle + std::atan2(sine, cosine) / (2 * std::numbers::pi) * period, period };
    const double whole = beats.back() - beats.front();
    std::vector<double> indices(beats.size());
    std::vector<bool> kept(beats.size());
    for (bool last = false; !last; span *= 2) {
        last = span > whole;
        for (std::size_t i = 0; i < beats.size(); ++i) {
            indices[i] = std::round((beats[i] - line.first) / line.period);
            const double residual = beats[i] - (line.first + indices[i] * line.period);
            kept[i] = std::abs(beats[i] - middle) <= span && std::abs(residual) <= OutlierPart * line.period;
        }
        const std::optional<Line> next = leastSquares(beats, indices, kept);
        if (!next)
            return std::nullopt;
        line = *next;
    }
    return line;
}

// The mean onset strength at the grid's beats k = from, from + every, ...
// up to `to`, shifted by `shift` periods.
double meanStrength(const OnsetStrength& strength, const Line& line, double from, double to, double every, double shift)
{
    double sum = 0;
    double count = 0;
    for (double k = from; k <= to; k += every) {
        sum += strength.peakNear(line.first + (k + shift) * line.period, OnsetReach);
        count += 1;
    }
    return count > 0 ? sum / count : 0;
}

} // namespace

std::optional<BeatGrid> fit(const std::vector<double>& beats, const OnsetStrength& strength)
{
    std::vector<double> sorted;
    for (double t : beats) {
        if (t >= 0 && t <= LatestBeat)
            sorted.push_back(t);
    }
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    if (sorted.size() < LeastBeats)
        return std::nullopt;
    std::optional<Line> fitted = robustLine(sorted);
    if (!fitted)
        return std::nullopt;
    Line line = *fitted;
    // The indices of the tracker's first and last beats on the line: the
    // accents are compared where the tracker heard the song.
    double from = 0;
    double to = 0;
    const auto place = [&] {
        from = std::round((sorted.front() - line.first) / line.period);
        to = std::round((sorted.back() - line.first) / line.period);
    };
    place();
    const auto bpmOf = [](const Line& l) { return 60.0 / l.period; };
    const auto isEven = [](double k) { return std::fmod(k, 2.0) == 0; };
    const bool measurable = !strength.values.empty() && to - from >= 4;
    // A beat as strong between the beats as on them: the tracker took every
    // other beat.
    if (measurable && bpmOf(line) * 2 <= HighestPreferredBpm * (1 + RangeSlack)) {
        const double on = meanStrength(strength, line, from, to, 1, 0);
        const double between = meanStrength(strength, line, from, to - 1, 1, 0.5);
        if (between >= 0.6 * on) {
            line.period /= 2;
            place();
        }
    }
    // The strengths of the beats of even and of odd index.
    const auto parities = [&] {
        const double firstEven = isEven(from) ? from : from + 1;
        const double firstOdd = isEven(from) ? from + 1 : from;
        return std::pair { meanStrength(strength, line, firstEven, to, 2, 0),
            meanStrength(strength, line, firstOdd, to, 2, 0) };
    };
    // The index of the earliest grid beat from the song's start on (a beat
    // a little before 0 is the one at 0) where the song sounds as a beat
    // does: the tracker may have missed it, or put beats into a silent start.
    const auto firstSounding = [&] {
        const double lead = std::ceil((-OnsetReach - line.first) / line.period);
        if (strength.values.empty())
            return std::max(lead, from);
        std::vector<double> heard;
        for (double k = from; k <= to; k += 1)
            heard.push_back(strength.peakNear(line.first + k * line.period, OnsetReach));
        const double typical = median(heard);
        for (double k = lead; k <= to; k += 1) {
            if (strength.peakNear(line.first + k * line.period, OnsetReach) >= 0.4 * typical)
                return k;
        }
        return std::max(lead, from);
    };
    // Every other beat of the two: the stronger ones, or where both are
    // alike, those from the first beat on.
    const auto halve = [&] {
        const auto [even, odd] = parities();
        const bool alike = std::min(even, odd) >= 0.5 * std::max(even, odd);
        if (alike ? !isEven(firstSounding()) : odd > even)
            line.first += line.period;
        line.period *= 2;
        place();
    };
    // Every other beat much weaker than the rest: the tracker took the
    // offbeats too, and the strong ones are the beat.
    if (measurable && bpmOf(line) / 2 >= LowestPreferredBpm * (1 - RangeSlack)) {
        const auto [even, odd] = parities();
        if (std::min(even, odd) < 0.5 * std::max(even, odd))
            halve();
    }
    while (bpmOf(line) > HighestPreferredBpm * (1 + RangeSlack) && bpmOf(line) / 2 >= BeatGrid::LowestTempo)
        halve();
    while (bpmOf(line) < LowestPreferredBpm * (1 - RangeSlack) && bpmOf(line) * 2 <= BeatGrid::HighestTempo) {
        line.period /= 2;
        place();
    }

    const double first = line.first + firstSounding() * line.period;
    return BeatGrid(60.0 / line.period, std::max(first, 0.0));
}

} // namespace BeatGridFit
