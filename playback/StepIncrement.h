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
    std::int64_t truncatedTimes(std::int32_t tick) const;

    // The value is (negative ? -1 : 1) * significand * 2^exponent; zero has a
    // zero significand. A non-zero significand has exactly 40 bits.
    bool negative() const { return m_negative; }
    std::uint64_t significand() const { return m_significand; }
    int exponent() const { return m_exponent; }

    friend bool operator==(const StepIncrement&, const StepIncrement&) = default;

private:
    StepIncrement(bool negative, std::uint64_t significand, int exponent);

    bool m_negative = false;
    std::uint64_t m_significand = 0;
    int m_exponent = 0;
};
