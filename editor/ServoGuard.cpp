// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ServoGuard.h"

#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <optional>

namespace {

// Keeps servo poses within a range per channel and a largest change per tick, and stores those
// limits in the settings. ServoLimits reads and writes the numbers; ServoGuard holds one set and
// applies it. The two kinds of limit are independent: clamp() looks only at the ranges,
// withinOneTick() and rampStep() only at the change, so a caller who needs both must apply both.
const QString Group = QStringLiteral("servoGuard");

QString key(const char* name, std::size_t channel)
{
    return Group + QLatin1Char('/') + QLatin1String(name)
        + QChar(QLatin1Char(ChannelLetter(static_cast<int>(channel))));
}

// A whole number read from the settings, or nothing when it is not one or
// lies outside lowest..highest: the file is the user's and may hold anything.
std::optional<int> readNumber(const QSettings& settings, const QString& name, int lowest, int highest)
{
    bool ok = false;
    // Going through text treats a stored number and a typed one alike. A missing key gives an
    // empty string, which fails the conversion just as "12.5" does.
    const int value = settings.value(name).toString().toInt(&ok);
    if (!ok || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

} // namespace

ServoLimits ServoLimits::load(const QSettings& settings)
{
    ServoLimits limits;
    const ServoLimits defaults;
    for (std::size_t k = 0; k < ServoCount; ++k) {
        const auto low = readNumber(settings, key("minimum", k), 0, HighestPosition);
        const auto high = readNumber(settings, key("maximum", k), 0, HighestPosition);
        // The pair is taken or dropped as a whole: a minimum of 300 with a maximum of 200 gives
        // both defaults. This keeps minimum <= maximum, which std::clamp requires in
        // ServoGuard::clamp().
        if (low && high && *low <= *high) {
            limits.minimum[k] = *low;
            limits.maximum[k] = *high;
        } else {
            limits.minimum[k] = defaults.minimum[k];
            limits.maximum[k] = defaults.maximum[k];
        }
    }
    // The lowest value is 1, because with 0 rampStep() would never get any nearer to its target.
    limits.maxChange
        = readNumber(settings, Group + QStringLiteral("/maxChange"), 1, LargestChange).value_or(defaults.maxChange);
    return limits;
}

void ServoLimits::save(QSettings& settings) const
{
    for (std::size_t k = 0; k < ServoCount; ++k) {
        settings.setValue(key("minimum", k), minimum[k]);
        settings.setValue(key("maximum", k), maximum[k]);
    }
    settings.setValue(Group + QStringLiteral("/maxChange"), maxChange);
}

ServoGuard::ServoGuard(const ServoLimits& limits)
    : m_limits(limits)
{
}

ServoPositions ServoGuard::clamp(const ServoPositions& pose, unsigned* clamped) const
{
    ServoPositions result = pose;
    unsigned moved = 0;
    for (std::size_t k = 0; k < pose.size(); ++k) {
        const int value = std::clamp<int>(pose[k], m_limits.minimum[k], m_limits.maximum[k]);
        // Channels 0 and 2 moved give 1 + 4 = 5, the mask that channelNames() takes.
        if (value != pose[k])
            moved |= 1u << k;
        result[k] = static_cast<std::uint16_t>(value);
    }
    if (clamped)
        *clamped = moved;
    return result;
}

bool ServoGuard::withinOneTick(const ServoPositions& from, const ServoPositions& to) const
{
    for (std::size_t k = 0; k < from.size(); ++k) {
        // The difference is signed: from 100 to 60 is -40, which is too far when the largest
        // change is 32.
        if (std::abs(int { to[k] } - int { from[k] }) > m_limits.maxChange)
            return false;
    }
    return true;
}

ServoPositions ServoGuard::rampStep(const ServoPositions& from, const ServoPositions& to) const
{
    ServoPositions next = from;
    for (std::size_t k = 0; k < from.size(); ++k) {
        // With a largest change of 32, repeated calls take 100 to 180 as 132, 164, 180. The last
        // step is shortened, so the ramp lands on the target and does not swing around it.
        const int change = std::clamp(int { to[k] } - int { from[k] }, -m_limits.maxChange, m_limits.maxChange);
        next[k] = static_cast<std::uint16_t>(int { from[k] } + change);
    }
    return next;
}

QString ServoGuard::channelNames(unsigned channels, const std::array<QString, ServoCount>& names)
{
    QStringList shown;
    for (int k = 0; k < ServoCount; ++k) {
        if (!(channels & (1u << k)))
            continue;
        const QString letter(QChar(QLatin1Char(ChannelLetter(k))));
        const QString& name = names[static_cast<std::size_t>(k)];
        shown << (name.isEmpty() ? letter : letter + QStringLiteral(" · ") + name);
    }
    return shown.join(QStringLiteral(", "));
}
