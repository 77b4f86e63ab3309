// SPDX-License-Identifier: GPL-3.0-or-later
#include "playback/StepIncrement.h"
#include "model/RunError.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <vector>

// The reference works digit by digit on binary fractions: long division
// yields the quotient's bits one at a time, long multiplication forms the
// product bit by bit, and rounding inspects the bits as written down. It
// shares no code or method with the engine's arithmetic.
namespace {

// A non-negative binary number: bits[i] weighs 2^(top - i).
struct BinaryNumber {
    std::vector<int> bits;
    int top = 0;
    bool inexactTail = false; // non-zero bits follow the listed ones
};

// Brings the dividend down bit by bit and subtracts the divisor where it fits, so the remainder is
// below the divisor after each step. The dividend must be below 2^41, since bits above weight 40
// are not read, and the divisor must not be zero. 100 / 30 yields 11.0101... with a remainder left
// over.
BinaryNumber longDivision(std::uint64_t dividend, std::uint64_t divisor, int fractionBits)
{
    BinaryNumber result;
    result.top = 40; // integer part with room to spare
    std::uint64_t remainder = 0;
    for (int weight = 40; weight >= -fractionBits; --weight) {
        remainder = 2 * remainder + (weight >= 0 ? (dividend >> weight) & 1 : 0);
        const int bit = remainder >= divisor ? 1 : 0;
        if (bit)
            remainder -= divisor;
        result.bits.push_back(bit);
    }
    // A remainder means the quotient goes on past the last listed bit, which roundTo needs to tell
    // an exact tie from a value just above it.
    result.inexactTail = remainder != 0;
    return result;
}

// A number with its leading one first and 'width' bits kept.
struct Rounded {
    std::vector<int> significand; // 'width' bits, the leading one first (or all zero)
    int exponent = 0; // weight of the last significand bit
};

enum class Tie { ToEven, AwayFromZero };

// Keeps 'width' bits from the leading one on, then decides from the dropped bits whether to add
// one to the last kept bit. Works on the magnitude only; the callers carry the sign separately.
Rounded roundTo(const BinaryNumber& number, int width, Tie tie)
{
    std::size_t lead = 0;
    while (lead < number.bits.size() && number.bits[lead] == 0)
        ++lead;
    Rounded out;
    if (lead == number.bits.size()) {
        // Zero has no leading one to align to, so its exponent stays 0.
        out.significand.assign(width, 0);
        return out;
    }
    for (int i = 0; i < width; ++i) {
        const std::size_t at = lead + static_cast<std::size_t>(i);
        // A number shorter than 'width' is padded with zeros, which leaves its value unchanged.
        out.significand.push_back(at < number.bits.size() ? number.bits[at] : 0);
    }
    // For 100 / 30 the leading one has weight 1, so lead is 39 and 40 kept bits end at 40 - 39 -
    // 39 = -38.
    out.exponent = number.top - static_cast<int>(lead) - (width - 1);
    const std::size_t guardAt = lead + static_cast<std::size_t>(width);
    const int guard = guardAt < number.bits.size() ? number.bits[guardAt] : 0;
    bool sticky = number.inexactTail;
    for (std::size_t i = guardAt + 1; i < number.bits.size(); ++i)
        sticky = sticky || number.bits[i] != 0;
    const bool lastOdd = out.significand.back() == 1;
    // The guard bit is worth half a unit of the last kept bit. Without it the number rounds down;
    // with any sticky bit it is past the half and rounds up; an exact half follows the tie rule,
    // where ToEven goes up only from an odd last bit.
    const bool up = guard && (sticky || tie == Tie::AwayFromZero || lastOdd);
    if (up) {
        int i = width - 1;
        while (i >= 0 && out.significand[i] == 1)
            out.significand[i--] = 0;
        if (i >= 0) {
            out.significand[i] = 1;
        } else { // all ones carried out: 1000...0, one place higher
            out.significand.assign(width, 0);
            out.significand[0] = 1;
            out.exponent += 1;
        }
    }
    return out;
}

std::uint64_t toInteger(const std::vector<int>& bits)
{
    std::uint64_t value = 0;
    for (int bit : bits)
        value = value * 2 + static_cast<std::uint64_t>(bit);
    return value;
}

// The value is significand * 2^exponent, with the sign held apart.
struct Expected {
    bool negative;
    std::uint64_t significand;
    int exponent;
};

// Rounds twice, first to 64 bits and then to 40, which can differ from rounding once to 40. The
// ticks must not be zero.
Expected referenceQuotient(std::int32_t difference, std::int32_t ticks)
{
    // Widened before the negation, because the magnitude of INT32_MIN does not fit in 32 bits.
    const std::uint64_t a = difference < 0 ? -std::int64_t { difference } : difference;
    const std::uint64_t b = ticks < 0 ? -std::int64_t { ticks } : ticks;
    // The smallest non-zero quotient, 1 / 2^31, has its leading one at weight -31 and its 64th bit
    // at -94, so 140 fraction bits still reach the guard bit.
    const Rounded first = roundTo(longDivision(a, b, 140), 64, Tie::ToEven);
    // The tail is false on purpose: the second rounding sees only the 64-bit result, not what the
    // first one dropped.
    BinaryNumber wide { first.significand, first.exponent + 63, false };
    const Rounded second = roundTo(wide, 40, Tie::AwayFromZero);
    return { (difference < 0) != (ticks < 0), toInteger(second.significand), second.exponent };
}

// trunc(significand * 2^exponent * tick) with the product rounded to 64 bits.
std::int64_t referenceProduct(const Expected& increment, std::int32_t tick)
{
    const std::uint64_t t = tick < 0 ? -std::int64_t { tick } : tick;
    // Long multiplication, least significant bit first, 80 bits wide.
    std::vector<int> product(80, 0);
    for (int i = 0; i < 40; ++i) {
        if (((increment.significand >> i) & 1) == 0)
            continue;
        int carry = 0;
        // A tick's magnitude is at most 2^31, so 40 bits cover it; the loop runs past them only
        // while a carry is left.
        for (int j = 0; j < 40 || carry; ++j) {
            const int sum = product[i + j] + carry + (j < 40 ? static_cast<int>((t >> j) & 1) : 0);
            product[i + j] = sum % 2;
            carry = sum / 2;
        }
    }
    // Reversed to put the heaviest bit first. Product bit k weighs 2^(k + exponent), hence the top
    // of 79 + exponent.
    BinaryNumber number { { product.rbegin(), product.rend() }, 79 + increment.exponent, false };
    const Rounded rounded = roundTo(number, 64, Tie::ToEven);
    // Keep the bits of weight 1 and more.
    std::int64_t whole = 0;
    // Dropping the fraction before the sign is applied truncates toward zero for both signs.
    for (int i = 0; i < 64; ++i) {
        const int weight = rounded.exponent + (63 - i);
        if (weight >= 0 && rounded.significand[i])
            whole += std::int64_t { 1 } << weight;
    }
    return increment.negative != (tick < 0) ? -whole : whole;
}

void expectMatches(std::int32_t difference, std::int32_t ticks, std::int32_t tick)
{
    SCOPED_TRACE(testing::Message() << difference << " / " << ticks << " at tick " << tick);
    const StepIncrement actual = StepIncrement::quotient(difference, ticks);
    const Expected expected = referenceQuotient(difference, ticks);
    // For a zero difference only the significand is compared, as the reference still derives a
    // sign from the ticks: 0 / -3 counts as negative there.
    if (difference == 0) {
        EXPECT_EQ(actual.significand(), 0u);
    } else {
        EXPECT_EQ(actual.negative(), expected.negative);
        EXPECT_EQ(actual.significand(), expected.significand);
        EXPECT_EQ(actual.exponent(), expected.exponent);
    }
    EXPECT_EQ(actual.truncatedTimes(tick), difference == 0 ? 0 : referenceProduct(expected, tick));
}

TEST(StepIncrement, MatchesExactRoundingOverRandomDifferencesAndTickCounts)
{
    std::mt19937_64 random(20240611);
    std::uniform_int_distribution<std::int32_t> anyDifference(-65535, 65535);
    std::uniform_int_distribution<std::int32_t> anyTicks(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<std::int32_t> fewTicks(-6000, 6000);
    for (int i = 0; i < 4000; ++i) {
        const std::int32_t difference = anyDifference(random);
        // Alternates between the full 32-bit range and short moves, which the full range would
        // hardly ever draw.
        const std::int32_t ticks = (i % 2 ? anyTicks : fewTicks)(random);
        if (ticks == 0)
            continue;
        // Capped because the magnitude of INT32_MIN is one more than a tick can hold.
        const std::int64_t span = std::min<std::int64_t>(INT32_MAX, ticks > 0 ? ticks : -std::int64_t { ticks });
        const auto tick = static_cast<std::int32_t>(std::uniform_int_distribution<std::int64_t>(0, span)(random));
        expectMatches(difference, ticks, tick);
    }
}

TEST(StepIncrement, MatchesExactRoundingAtTheExtremes)
{
    const std::int32_t differences[] = { 1, -1, 2, 3, 7, 100, -100, 511, -511, 65534, 65535, -65535 };
    const std::int32_t tickCounts[]
        = { 1, -1, 3, 7, 30, 40, 5100, 65535, 1 << 30, INT32_MAX, INT32_MIN, INT32_MIN + 1, -3, 1'431'655'765 };
    const std::int32_t ticks[] = { 1, 2, 3, 19, 5099, 65535, 1 << 24, INT32_MAX, INT32_MIN, -1 };
    for (std::int32_t difference : differences)
        for (std::int32_t count : tickCounts)
            for (std::int32_t tick : ticks)
                expectMatches(difference, count, tick);
}

// Products of up to 64 bits (ticks below 2^24) are worked out a shorter way
// than wider ones: both agree with the reference on either side of the
// border, up to where a product needs 65 bits, and for ticks of either sign.
TEST(StepIncrement, MatchesExactRoundingOnBothSidesOfTwoToTheTwentyFourTicks)
{
    std::mt19937_64 random(20261215);
    std::uniform_int_distribution<std::int32_t> anyDifference(-65535, 65535);
    std::uniform_int_distribution<std::int32_t> anyTicks(INT32_MIN, INT32_MAX);
    std::uniform_int_distribution<std::int32_t> fewTicks(-6000, 6000);
    std::uniform_int_distribution<std::int32_t> nearBorder((1 << 24) - 40, (1 << 24) + 40);
    std::uniform_int_distribution<std::int32_t> upToTwiceTheBorder((1 << 24) - 40, (1 << 25) - 1);
    std::uniform_int_distribution<std::int32_t> belowBorder(-(1 << 24) + 1, (1 << 24) - 1);
    for (int i = 0; i < 3000; ++i) {
        const std::int32_t difference = anyDifference(random);
        const std::int32_t ticks = (i % 2 ? anyTicks : fewTicks)(random);
        if (ticks == 0)
            continue;
        const std::int32_t tick = (i % 3 == 0 ? belowBorder : i % 3 == 1 ? nearBorder : upToTwiceTheBorder)(random);
        expectMatches(difference, ticks, i % 4 < 2 ? tick : -tick);
    }
}

// Samples the range: steps of 7 from -511 land on 0 and on 511, and the tick counts run from 10 to
// 5080. Each pair is checked at the last tick before the move ends.
TEST(StepIncrement, EveryEditorMoveMatches)
{
    // Differences within +-511 over the tick counts step times 1..255 give.
    for (std::int32_t difference = -511; difference <= 511; difference += 7)
        for (std::int32_t ticks = 10; ticks <= 5100; ticks += 10 * 13)
            expectMatches(difference, ticks, ticks - 1);
}

TEST(StepIncrement, TwoRoundingsDecideThePose)
{
    // +100 over 30 ticks: 3, 6, 9, 13, 16, 19; a double would give 10 and 20.
    const StepIncrement up = StepIncrement::quotient(100, 30);
    // 10/3 cut to 40 bits falls slightly below its true value, so three ticks make 9.99... and
    // truncate to 9.
    const std::int64_t expectedUp[] = { 3, 6, 9, 13, 16, 19, 23, 26, 29, 33 };
    const StepIncrement down = StepIncrement::quotient(-100, 30);
    for (int tick = 1; tick <= 10; ++tick) {
        EXPECT_EQ(up.truncatedTimes(tick), expectedUp[tick - 1]) << tick;
        EXPECT_EQ(down.truncatedTimes(tick), -expectedUp[tick - 1]) << tick;
    }
    // 100 / 40 is exactly 2.5, so 39 ticks give 97.5, which is cut to 97 rather than rounded.
    EXPECT_EQ(StepIncrement::quotient(100, 40).truncatedTimes(39), 97);
}

TEST(StepIncrement, ZeroTickCountFailsLikeTheFloatingPointUnit)
{
    try {
        StepIncrement::quotient(5, 0);
        // Records the failure without leaving the test, so the later cases still run.
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Floating point division by zero");
    }
    try {
        // Zero over zero has its own message, distinct from a non-zero difference over zero.
        StepIncrement::quotient(0, 0);
        ADD_FAILURE() << "no error";
    } catch (const RunError& error) {
        EXPECT_STREQ(error.what(), "Invalid floating point operation");
    }
    EXPECT_EQ(StepIncrement::quotient(0, 7), StepIncrement {});
}

} // namespace
