// Small scalar and bit helpers of the maths code: clamping, rounding, damping, exponent-based
// tolerances and bit manipulation. Plain inline functions without state.
#pragma once

#include "platform/Types.h"

#include <bit>
#include <cmath>

constexpr u32 qFloatBits(f32 f) { return std::bit_cast<u32>(f); }
constexpr f32 qFloatFromBits(u32 u) { return std::bit_cast<f32>(u); }

// min when value <= min, otherwise the smaller of max and value (so min wins when min > max).
constexpr f32 qClamp(f32 min, f32 value, f32 max)
{
    if (value <= min)
        return min;
    return value < max ? value : max;
}

constexpr f32 qSquare(f32 x) { return x * x; }

// (1 - t) * first + t * second, the two products added in that order.
constexpr f32 qLerp(f32 first, f32 second, f32 t) { return (1.0f - t) * first + t * second; }

// Moves a toward b by the fraction k / (k + 1).
constexpr f32 qDampTowards(f32 a, f32 b, f32 k) { return a + (b - a) * k / (k + 1.0f); }

inline f32 qDeadZone(f32 value, f32 tolerance) { return tolerance >= std::fabs(value) ? 0.0f : value; }

inline bool qIsFinite(f32 x) { return std::isfinite(x); }

// Nearest integer value, halves away from zero.
inline f32 qRound(f32 x) { return std::round(x); }

constexpr u32 qCountLeadingZeros(u32 a) { return static_cast<u32>(std::countl_zero(a)); }

// Exponent of the smallest power of two >= a; 0 for a < 2.
constexpr u32 qCeilLog2(u32 a) { return a < 2 ? 0u : 32u - qCountLeadingZeros(a - 1); }

namespace qBitDetail
{
constexpr u32 ClampExponent(i32 e) { return static_cast<u32>(e < 0 ? 0 : (e > 255 ? 255 : e)); }
} // namespace qBitDetail

// The float whose bit pattern is (clamp(e + 113, 0, 255) << 23) + 1: just above 2^(e - 14), the
// smallest subnormal when e + 113 <= 0.
constexpr f32 qPowerOfTwoEpsilon(i32 e) { return qFloatFromBits((qBitDetail::ClampExponent(e + 113) << 23) + 1u); }

// The same construction from x's biased exponent field E: bits (clamp(E - 14, 0, 255) << 23) + 1,
// just above |x| * 2^-14 rounded down to a power of two. Two magnitudes with the same exponent
// field get the same tolerance.
constexpr f32 qRelativeEpsilon(f32 x)
{
    const i32 exponent = static_cast<i32>((qFloatBits(x) >> 23) & 0xFFu);
    return qFloatFromBits((qBitDetail::ClampExponent(exponent - 14) << 23) + 1u);
}
constexpr f32 RelativeTolerance(f32 magnitude) { return qRelativeEpsilon(magnitude); }

// Sets or clears bit (index mod 32); returns the new word.
constexpr u32 qSetBit(u32& flags, u32 index, bool on)
{
    const u32 bit = 1u << (index & 31u);
    flags = on ? (flags | bit) : (flags & ~bit);
    return flags;
}

constexpr u32 ClampCount3To64(u32 n) { return n < 3 ? 3u : (n > 64 ? 64u : n); }
constexpr u32 ClampCount1To32(u32 n) { return n < 1 ? 1u : (n > 32 ? 32u : n); }
