// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/StepIncrement.h"

#include "model/RunError.h"

#include <bit>

namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr int ExtendedBits = 64; // significand of the intermediate results
constexpr int StoredBits = 40; // significand of a stored increment
constexpr int DroppedBits = ExtendedBits - StoredBits;

std::uint64_t magnitude(std::int64_t value)
{
    return value < 0 ? static_cast<std::uint64_t>(-value) : static_cast<std::uint64_t>(value);
}

int bitLength(Wide value)
{
    const auto high = static_cast<std::uint64_t>(value >> 64);
    if (high != 0)
        return 64 + std::bit_width(high);
    return std::bit_width(static_cast<std::uint64_t>(value));
}

} // namespace

StepIncrement::StepIncrement(bool negative, std::uint64_t significand, int exponent)
    : m_negative(negative)
    , m_significand(significand)
    , m_exponent(exponent)
{
}

StepIncrement StepIncrement::quotient(std::int32_t difference, std::int32_t ticks)
{
    if (ticks == 0)
        throw RunError(difference == 0 ? "Invalid floating point operation" : "Floating point division by zero");
    if (difference == 0)
        return {};

    const bool negative = (difference < 0) != (ticks < 0);
    const std::uint64_t dividend = magnitude(difference); // below 2^17
    const std::uint64_t divisor = magnitude(ticks); // at most 2^31

    // Scale the dividend so that the integer quotient has 64 or 65 bits, and
    // keep 64 of them: quotient = q * 2^-shift before rounding.
    int shift = ExtendedBits + std::bit_width(divisor) - std::bit_width(dividend);
    Wide q = (Wide(dividend) << shift) / divisor;
    if (bitLength(q) > ExtendedBits)
        q = (Wide(dividend) << --shift) / divisor;
    const Wide remainder = (Wide(dividend) << shift) - q * divisor;

    // First rounding: to nearest, ties to even.
    if (2 * remainder > divisor || (2 * remainder == divisor && (q & 1) != 0))
        ++q;
    if (bitLength(q) > ExtendedBits) {
        q >>= 1; // 2^64 became 2^63: exact
        --shift;
    }

    // Second rounding: to 40 bits, halves away from zero.
    Wide stored = (q + (Wide(1) << (DroppedBits - 1))) >> DroppedBits;
    int exponent = DroppedBits - shift;
    if (bitLength(stored) > StoredBits) {
        stored >>= 1;
        ++exponent;
    }
    return { negative, static_cast<std::uint64_t>(stored), exponent };
}

std::int64_t StepIncrement::wideTruncatedTimes(std::int32_t tick) const
{
    Wide product = Wide(m_significand) * magnitude(tick); // below 2^72
    int exponent = m_exponent;

    // Round the product to 64 bits: to nearest, ties to even.
    const int excess = bitLength(product) - ExtendedBits;
    if (excess > 0) {
        const Wide dropped = product & ((Wide(1) << excess) - 1);
        const Wide half = Wide(1) << (excess - 1);
        product >>= excess;
        exponent += excess;
        if (dropped > half || (dropped == half && (product & 1) != 0))
            ++product;
    }

    // Truncate toward zero: drop the fraction bits of the magnitude.
    Wide whole;
    if (exponent >= 0)
        whole = product << exponent; // small: |increment| <= 65535, |tick| <= 2^31
    else if (exponent > -128)
        whole = product >> -exponent;
    else
        whole = 0;
    const auto result = static_cast<std::int64_t>(whole);
    return m_negative != (tick < 0) ? -result : result;
}
