// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <compare>
#include <cstdint>

// The per-tick change of one servo channel during a move: a binary real with
// a 40-bit significand, whose roundings the robot's poses depend on.
//
// The quotient difference / ticks is first rounded to a 64-bit significand
// (nearest, ties to even) and then to 40 bits (nearest, halves away from
// zero). Multiplying by a tick number rounds the product to a 64-bit
// significand (nearest, ties to even) and truncates it toward zero. The two
// roundings decide poses (+100 over 30 ticks gives 9 at tick 3, not 10), so
// everything is done in integers and comes out the same on every platform.
class StepIncrement {
public:
    StepIncrement() = default; // zero

    // difference / ticks. A zero tick count fails like the floating-point
    // unit: "Floating point division by zero", or "Invalid floating point
    // operation" for 0 / 0 (RunError).
    static StepIncrement quotient(std::int32_t difference, std::int32_t ticks);

    // trunc(this * tick), the product held to a 64-bit significand.
    std::int64_t truncatedTimes(std::int32_t tick) const
    {
        // Below 2^24 ticks the product has 64 bits at most and needs no
        // rounding: every tick of a move of up to 16 million ticks comes this
        // short way, here where the engine's loop over the channels sees it.
        const std::uint64_t ticks = tick < 0 ? 0 - static_cast<std::uint64_t>(tick) : static_cast<std::uint64_t>(tick);
        if (ticks >= (std::uint64_t { 1 } << 24))
            return wideTruncatedTimes(tick);
        const std::uint64_t product = m_significand * ticks;
        std::uint64_t whole = 0;
        if (m_exponent >= 0)
            whole = product << m_exponent; // |increment| <= 65535: below 2^40
        else if (m_exponent > -64)
            whole = product >> -m_exponent; // drops the fraction bits
        const auto result = static_cast<std::int64_t>(whole);
        return m_negative != (tick < 0) ? -result : result;
    }

    // The value is (negative ? -1 : 1) * significand * 2^exponent; zero has a
    // zero significand. A non-zero significand has exactly 40 bits.
    bool negative() const { return m_negative; }
    std::uint64_t significand() const { return m_significand; }
    int exponent() const { return m_exponent; }

    friend bool operator==(const StepIncrement&, const StepIncrement&) = default;

private:
    StepIncrement(bool negative, std::uint64_t significand, int exponent);
    std::int64_t wideTruncatedTimes(std::int32_t tick) const; // products of more than 64 bits

    bool m_negative = false;
    std::uint64_t m_significand = 0;
    int m_exponent = 0;
};
