// Colour value: four floats r, g, b, a in memory order, nominally in [0, 1]. Default is opaque
// white, also for every element of a colour array constructed in place.
#pragma once

#include "platform/Types.h"

template <class T>
class qCTString;

class qCColor
{
public:
    f32 m_fR = 1.0f;
    f32 m_fG = 1.0f;
    f32 m_fB = 1.0f;
    f32 m_fA = 1.0f;

    static const qCColor White;
    static const qCColor Black;

    constexpr qCColor() = default;
    constexpr qCColor(f32 r, f32 g, f32 b, f32 a) : m_fR(r), m_fG(g), m_fB(b), m_fA(a) {}

    constexpr void Set(f32 r, f32 g, f32 b, f32 a) { m_fR = r; m_fG = g; m_fB = b; m_fA = a; }

    constexpr bool operator==(const qCColor& o) const
    {
        return m_fR == o.m_fR && m_fG == o.m_fG && m_fB == o.m_fB && m_fA == o.m_fA;
    }

    // Four-lane arithmetic, as for qCVec4.
    constexpr qCColor operator+(const qCColor& o) const
    {
        return {m_fR + o.m_fR, m_fG + o.m_fG, m_fB + o.m_fB, m_fA + o.m_fA};
    }
    constexpr qCColor operator-(const qCColor& o) const
    {
        return {m_fR - o.m_fR, m_fG - o.m_fG, m_fB - o.m_fB, m_fA - o.m_fA};
    }
    constexpr qCColor operator*(f32 s) const { return {m_fR * s, m_fG * s, m_fB * s, m_fA * s}; }
    constexpr qCColor& operator*=(f32 s) { m_fR *= s; m_fG *= s; m_fB *= s; m_fA *= s; return *this; }
    constexpr qCColor& operator+=(const qCColor& o) { *this = *this + o; return *this; }

    static constexpr void Lerp(qCColor& out, const qCColor& a, const qCColor& b, f32 t)
    {
        const f32 u = 1.0f - t;
        out = {a.m_fR * u + b.m_fR * t, a.m_fG * u + b.m_fG * t, a.m_fB * u + b.m_fB * t, a.m_fA * u + b.m_fA * t};
    }
    static constexpr void SetComponentProduct(qCColor& out, const qCColor& a, const qCColor& b)
    {
        out = {a.m_fR * b.m_fR, a.m_fG * b.m_fG, a.m_fB * b.m_fB, a.m_fA * b.m_fA};
    }

    // Each channel becomes min(1, this + other); there is no lower clamp.
    constexpr void AddSaturate(const qCColor& o)
    {
        m_fR = Saturate(m_fR + o.m_fR);
        m_fG = Saturate(m_fG + o.m_fG);
        m_fB = Saturate(m_fB + o.m_fB);
        m_fA = Saturate(m_fA + o.m_fA);
    }

    // Every channel to [0, 1]; values at or below 0 become 0.
    constexpr void Clamp()
    {
        m_fR = Clamp01(m_fR);
        m_fG = Clamp01(m_fG);
        m_fB = Clamp01(m_fB);
        m_fA = Clamp01(m_fA);
    }

    // Near when the sum of the four absolute channel differences is below the tolerance.
    constexpr bool IsNear(const qCColor& o, f32 tolerance) const
    {
        return Abs(m_fR - o.m_fR) + Abs(m_fG - o.m_fG) + Abs(m_fB - o.m_fB) + Abs(m_fA - o.m_fA) < tolerance;
    }

    // Brings an over-bright colour back to a largest rgb channel of 1 and reports the factor.
    constexpr void NormalizeMax(qCColor& out, f32& scale) const
    {
        f32 m = m_fR > m_fG ? m_fR : m_fG;
        m = m > m_fB ? m : m_fB;
        if (m > 1.0f)
        {
            out = {m_fR / m, m_fG / m, m_fB / m, m_fA};
            scale = m;
        }
        else
        {
            out = *this;
            scale = 1.0f;
        }
    }

    // "rrggbbaa", each channel clamped to [0, 1]; defined with the colour conversions.
    void AppendHex(qCTString<qChar>& out) const;
    // Reads "rrggbb" or "rrggbbaa"; fewer than three fields leave the colour as it was.
    void ParseHex(const qChar* text);
    // The same text under the names the colour picker uses.
    void ToHexString(qCTString<qChar>& out) const { AppendHex(out); }
    void FromHexString(const qChar* text) { ParseHex(text); }

private:
    static constexpr f32 Saturate(f32 v) { return v < 1.0f ? v : 1.0f; }
    static constexpr f32 Clamp01(f32 v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }
    static constexpr f32 Abs(f32 v) { return v < 0.0f ? -v : v; }
};

inline constexpr qCColor qCColor::White{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr qCColor qCColor::Black{0.0f, 0.0f, 0.0f, 1.0f};
