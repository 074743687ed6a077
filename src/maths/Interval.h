// Intervals: (minimum, maximum) pairs with which settings ask for a value between two bounds. No
// ordering is enforced: the first end may exceed the second. Random picks draw from the
// process-wide generator (qRand).
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "maths/Vector.h"

class qISerializer;
template <class T>
class qCTString;

class qCIntInterval
{
public:
    static constexpr u32 kTypeId = 0x11355E9D;

    i32 m_iMin = 0;
    i32 m_iMax = 0;

    constexpr qCIntInterval() = default;
    constexpr qCIntInterval(i32 min, i32 max) : m_iMin(min), m_iMax(max) {}

    constexpr bool IsZero() const { return m_iMin == 0 && m_iMax == 0; }
    constexpr void Set(i32 min, i32 max) { m_iMin = min; m_iMax = max; }
    constexpr void Clear() { Set(0, 0); }
    // A value from the minimum up to the maximum - 1; the minimum when the interval is empty or
    // inverted.
    i32 GetRandom() const;

    // Appends "[min:max]" (narrow) or "[min|max]" (wide).
    void ToString(qCTString<qChar>& out) const;
    void ToStringW(qCTString<qCharW>& out) const;
    // The minimum then the maximum, unlabelled; false at the first failure.
    bool Serialize(qISerializer& s);
};

class qCUIntInterval
{
public:
    static constexpr u32 kTypeId = 0x114F80B2;

    u32 m_uMin = 0;
    u32 m_uMax = 0;

    constexpr qCUIntInterval() = default;
    constexpr qCUIntInterval(u32 min, u32 max) : m_uMin(min), m_uMax(max) {}

    constexpr bool IsZero() const { return m_uMin == 0 && m_uMax == 0; }
    constexpr void Set(u32 min, u32 max) { m_uMin = min; m_uMax = max; }
    constexpr void Clear() { Set(0, 0); }
    // A value from the minimum to the maximum inclusive; the minimum when the interval is inverted.
    u32 GetRandom() const;

    // Appends "[min:max]" (narrow) or "[min|max]" (wide).
    void ToString(qCTString<qChar>& out) const;
    void ToStringW(qCTString<qCharW>& out) const;
    // The minimum then the maximum, unlabelled; false at the first failure.
    bool Serialize(qISerializer& s);
};

class qCFloatInterval
{
public:
    static constexpr u32 kTypeId = 0x04DE8660;

    f32 m_fMin = 0.0f;
    f32 m_fMax = 0.0f;

    constexpr qCFloatInterval() = default;
    constexpr qCFloatInterval(f32 min, f32 max) : m_fMin(min), m_fMax(max) {}

    constexpr bool IsZero() const { return m_fMin == 0.0f && m_fMax == 0.0f; }
    constexpr void Set(f32 min, f32 max) { m_fMin = min; m_fMax = max; }
    constexpr f32 GetCenter() const { return (m_fMin + m_fMax) * 0.5f; }
    // One of 1000 evenly spaced values from the minimum up to 0.999 of the way to the maximum.
    f32 GetRandom() const;
    // (x - minimum) / (maximum - minimum) clamped to [0, 1].
    f32 GetRatio(f32 x) const;
    f32 GetNormalizedPosition(f32 x) const { return GetRatio(x); }

    // Appends "[min:max]" (narrow) or "[min|max]" (wide).
    void ToString(qCTString<qChar>& out) const;
    void ToStringW(qCTString<qCharW>& out) const;
    // The minimum then the maximum, unlabelled; false at the first failure.
    bool Serialize(qISerializer& s);
    // The wide form of two floats held apart.
    static void ToStringW(qCTString<qCharW>& out, const f32& min, const f32& max);
};

class qCColorInterval
{
public:
    static constexpr u32 kTypeId = 0x10DE29FF;

    qCColor m_cMin{0.0f, 0.0f, 0.0f, 0.0f};
    qCColor m_cMax{1.0f, 1.0f, 1.0f, 1.0f};

    constexpr qCColorInterval() = default;
    constexpr qCColorInterval(const qCColor& min, const qCColor& max) : m_cMin(min), m_cMax(max) {}

    // One draw: the minimum colour when it is odd, the maximum when it is even.
    qCColor GetRandomEnd() const;
    // Each channel uniformly between the two ends' channels, in 1000 steps.
    qCColor GetRandom() const;
    qCColor RandomBlend() const { return GetRandom(); }
    qCColor GetRandomBlend() const { return GetRandom(); }

    // The minimum then the maximum colour, each as four floats; false at the first failure.
    bool Serialize(qISerializer& s);
};

class qCVec3Interval
{
public:
    static constexpr u32 kTypeId = 0x10E76116;

    qCVec3 m_v3Min{0.0f, 0.0f, 0.0f};
    qCVec3 m_v3Max{1.0f, 1.0f, 1.0f};

    constexpr qCVec3Interval() = default;
    constexpr qCVec3Interval(const qCVec3& min, const qCVec3& max) : m_v3Min(min), m_v3Max(max) {}

    constexpr bool IsZero() const { return m_v3Min == qCVec3::Zero && m_v3Max == qCVec3::Zero; }
    // Each coordinate min + (max - min) u with u a fresh unit draw; z first, then y, then x.
    qCVec3 GetRandom() const;

    // Six unlabelled floats: the minimum's x, y, z, then the maximum's; false at the first failure.
    bool Serialize(qISerializer& s);
};

// Per channel between the smaller and the larger of a and b, (rand() % 1000) * 0.001 of the way;
// the four draws are taken alpha, blue, green, red.
void RandomColorBetween(qCColor& out, const qCColor& a, const qCColor& b);
