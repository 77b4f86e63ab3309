// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/StepTable.h"

#include <QString>

#include <array>

class QSettings;

// The limits a rehearsal keeps the servos within: a lowest and a highest
// position per channel and the largest change of any channel from one tick
// to the next. A user sets them for the robot at hand (a leg that hits the
// body below 80, a gear that slips when driven faster than 20 a tick).
struct ServoLimits {
    std::array<int, ServoCount> minimum {};
    std::array<int, ServoCount> maximum { PositionMax, PositionMax, PositionMax, PositionMax, PositionMax, PositionMax,
        PositionMax, PositionMax };
    int maxChange = 32;

    static constexpr int HighestPosition = PositionMax; // the sliders' range
    static constexpr int LargestChange = PositionMax;

    // The limits in the form older versions kept them (servoGuard/minimumA
    // …, maximumA …, maxChange), read for the take-over of their settings.
    // Anything missing, out of range or with a minimum above its maximum
    // falls back to the default of that channel.
    static ServoLimits load(const QSettings& settings);
    void save(QSettings& settings) const;

    friend bool operator==(const ServoLimits&, const ServoLimits&) = default;
};

// Keeps poses within the limits: clamps each channel into its range and
// ramps a jump into steps of at most the largest change.
class ServoGuard {
public:
    explicit ServoGuard(const ServoLimits& limits = {});

    const ServoLimits& limits() const { return m_limits; }

    // The pose with every channel within its range; the channels that had to
    // be moved are set in `clamped` (bit k for channel k).
    ServoPositions clamp(const ServoPositions& pose, unsigned* clamped = nullptr) const;
    // True when no channel of `to` lies further than the largest change from `from`.
    bool withinOneTick(const ServoPositions& from, const ServoPositions& to) const;
    // One tick of a ramp: each channel moves towards its target by at most the largest change.
    ServoPositions rampStep(const ServoPositions& from, const ServoPositions& to) const;

    // "A", "A, C": the channels whose bits are set; a channel with a name
    // in `names` (the robot's profile) as "A · lewe ramię".
    static QString channelNames(unsigned channels, const std::array<QString, ServoCount>& names = {});

private:
    ServoLimits m_limits;
};
