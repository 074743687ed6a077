// Integer vectors: pixel sizes, grid cells, tile counts and indices. Plain, trivially copyable
// records without virtual operations.
#pragma once

#include "platform/Types.h"

class qCVec2;
class qCVec3;
class qISerializer;
template <class T>
class qCTString;

// Truncation toward zero through a 64-bit conversion, keeping the low 32 bits (what the x86
// 64-bit conversion gives, also for values it cannot hold: those give 0).
u32 TruncToLow32(f32 x);

// -------------------------------------------------------------------------------------------------
class qCInt2
{
public:
    static constexpr u32 kTypeId = 0x001CBAD4;

    i32 m_iX = 0;
    i32 m_iY = 0;

    constexpr qCInt2() = default;
    constexpr qCInt2(i32 x, i32 y) : m_iX(x), m_iY(y) {}
    // Each component truncated toward zero (FromVec2).
    explicit qCInt2(const qCVec2& v) { FromVec2(v); }

    constexpr bool operator==(const qCInt2& o) const { return m_iX == o.m_iX && m_iY == o.m_iY; }

    constexpr void Min(const qCInt2& o)
    {
        if (o.m_iX < m_iX) m_iX = o.m_iX;
        if (o.m_iY < m_iY) m_iY = o.m_iY;
    }
    constexpr void Max(const qCInt2& o)
    {
        if (o.m_iX > m_iX) m_iX = o.m_iX;
        if (o.m_iY > m_iY) m_iY = o.m_iY;
    }

    // Each axis (1 - t) * a + t * b in float, truncated toward zero.
    static void Lerp(qCInt2& out, const qCInt2& a, const qCInt2& b, f32 t);
    // Each component truncated toward zero.
    void FromVec2(const qCVec2& v);

    // Appends "[x,y]" (signed decimal).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // Both components through the signed 32-bit operation; false at the first failure.
    bool Serialize(qISerializer& s);
};

// -------------------------------------------------------------------------------------------------
class qCUInt2
{
public:
    static constexpr u32 kTypeId = 0x001CBAEA;

    u32 m_uX = 0;
    u32 m_uY = 0;

    static const qCUInt2 One; // minimum tile count

    constexpr qCUInt2() = default;
    constexpr qCUInt2(u32 x, u32 y) : m_uX(x), m_uY(y) {}

    constexpr bool operator==(const qCUInt2& o) const { return m_uX == o.m_uX && m_uY == o.m_uY; }
    // Both axes at once: a partial order, not a sort key.
    constexpr bool operator<(const qCUInt2& o) const { return m_uX < o.m_uX && m_uY < o.m_uY; }
    constexpr bool operator<=(const qCUInt2& o) const { return m_uX <= o.m_uX && m_uY <= o.m_uY; }

    constexpr void Min(const qCUInt2& o)
    {
        if (o.m_uX < m_uX) m_uX = o.m_uX;
        if (o.m_uY < m_uY) m_uY = o.m_uY;
    }
    constexpr void Max(const qCUInt2& o)
    {
        if (o.m_uX > m_uX) m_uX = o.m_uX;
        if (o.m_uY > m_uY) m_uY = o.m_uY;
    }
    // Per-axis maximum with (1, 1).
    constexpr qCUInt2 GetAtLeastOne() const { return {m_uX > 1 ? m_uX : 1, m_uY > 1 ? m_uY : 1}; }
    // Adds (1, 1): the vertex count of a tile count.
    constexpr qCUInt2 GetPlusOne() const { return {m_uX + 1, m_uY + 1}; }

    // Per component (1 - t) a + t b in float from the exact unsigned values, truncated toward
    // zero; the low 32 bits are stored.
    static void Lerp(qCUInt2& out, const qCUInt2& a, const qCUInt2& b, f32 t);
    void FromVec2(const qCVec2& v);

    // Appends "[x,y]" (unsigned decimal).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // Both components through the unsigned 32-bit operation; false at the first failure.
    bool Serialize(qISerializer& s);
};

inline constexpr qCUInt2 qCUInt2::One{1, 1};

// -------------------------------------------------------------------------------------------------
class qCInt3
{
public:
    static constexpr u32 kTypeId = 0x159A5386;

    i32 m_iX = 0;
    i32 m_iY = 0;
    i32 m_iZ = 0;

    constexpr qCInt3() = default;
    constexpr qCInt3(i32 x, i32 y, i32 z) : m_iX(x), m_iY(y), m_iZ(z) {}

    constexpr bool operator==(const qCInt3& o) const
    {
        return m_iX == o.m_iX && m_iY == o.m_iY && m_iZ == o.m_iZ;
    }

    constexpr void Swap(qCInt3& o)
    {
        const qCInt3 t = *this;
        *this = o;
        o = t;
    }
    // The x and z of the cell: its place on the ground plane.
    constexpr qCInt2 GetXZ() const { return {m_iX, m_iZ}; }
    // Each component truncated toward zero.
    void FromVec3(const qCVec3& v);

    // Appends "[x,y,z]" (signed decimal).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    bool Serialize(qISerializer& s);
};

static_assert(sizeof(qCInt2) == 8 && sizeof(qCUInt2) == 8 && sizeof(qCInt3) == 12);
