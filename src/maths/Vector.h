// Float vectors: the engine's plain value types for positions, directions, offsets and sizes.
// Trivially copyable records without virtual operations, so vectors of them grow by byte copies.
// Products and sums are evaluated in single precision in the order written, because callers rely
// on bit-exact results.
#pragma once

#include "platform/Types.h"

#include <bit>
#include <cmath>

template <class T>
class qCTString;
class qISerializer;
class qCInt2;
class qCUInt2;

// Thresholds shared by the normalising operations.
inline constexpr f32 kVec3NormalizeLimit = 3e-6f;   // squared length (length for GetNormalized)
inline constexpr f32 kVec2NormalizeLimit = 1e-4f;   // length
inline constexpr f32 kFloatLowest = -3.4028235e38f; // bits 0xFF7FFFFF
inline constexpr f32 kFloatHighest = 3.4028235e38f; // bits 0x7F7FFFFF

// -------------------------------------------------------------------------------------------------
class qCVec2
{
public:
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;

    static const qCVec2 Zero;
    static const qCVec2 One; // default tile size

    constexpr qCVec2() = default;
    constexpr qCVec2(f32 x, f32 y) : m_fX(x), m_fY(y) {}
    // Each component to the nearest float (4294967295 becomes 4294967296).
    explicit qCVec2(const qCUInt2& v);
    explicit qCVec2(const qCInt2& v);

    constexpr f32 GetX() const { return m_fX; }
    constexpr f32 GetY() const { return m_fY; }
    constexpr void SetX(f32 x) { m_fX = x; }
    constexpr void SetY(f32 y) { m_fY = y; }
    constexpr void Set(f32 x, f32 y) { m_fX = x; m_fY = y; }

    // Exact float comparison: a NaN makes the vectors unequal, +0 equals -0.
    constexpr bool operator==(const qCVec2& o) const { return m_fX == o.m_fX && m_fY == o.m_fY; }
    // Both axes at once: a partial order, not a sort key.
    constexpr bool operator<(const qCVec2& o) const { return m_fX < o.m_fX && m_fY < o.m_fY; }
    constexpr bool operator<=(const qCVec2& o) const { return m_fX <= o.m_fX && m_fY <= o.m_fY; }

    constexpr qCVec2 operator+(const qCVec2& o) const { return {m_fX + o.m_fX, m_fY + o.m_fY}; }
    constexpr qCVec2 operator-(const qCVec2& o) const { return {m_fX - o.m_fX, m_fY - o.m_fY}; }
    constexpr qCVec2 operator-() const { return {-m_fX, -m_fY}; }
    constexpr qCVec2 operator*(f32 s) const { return {m_fX * s, m_fY * s}; }
    constexpr qCVec2 operator/(f32 s) const { return {m_fX / s, m_fY / s}; }
    constexpr qCVec2& operator+=(const qCVec2& o) { m_fX += o.m_fX; m_fY += o.m_fY; return *this; }
    constexpr qCVec2& operator-=(const qCVec2& o) { m_fX -= o.m_fX; m_fY -= o.m_fY; return *this; }
    constexpr qCVec2& operator*=(f32 s) { m_fX *= s; m_fY *= s; return *this; }
    constexpr qCVec2& operator/=(f32 s) { m_fX /= s; m_fY /= s; return *this; }

    // this += o * s
    constexpr void AddScaled(const qCVec2& o, f32 s) { m_fX += o.m_fX * s; m_fY += o.m_fY * s; }
    constexpr f32 Dot(const qCVec2& o) const { return m_fX * o.m_fX + m_fY * o.m_fY; }

    constexpr void SetLowest() { m_fX = kFloatLowest; m_fY = kFloatLowest; }
    constexpr void SetHighest() { m_fX = kFloatHighest; m_fY = kFloatHighest; }
    void SetPolar(f32 angle, f32 radius)
    {
        m_fX = std::cos(angle) * radius;
        m_fY = std::sin(angle) * radius;
    }
    static constexpr void SetScaled(qCVec2& out, const qCVec2& v, f32 s) { out.m_fX = v.m_fX * s; out.m_fY = v.m_fY * s; }

    // Take the other's component only when strictly smaller (Min) or greater (Max).
    constexpr void Min(const qCVec2& o)
    {
        if (o.m_fX < m_fX) m_fX = o.m_fX;
        if (o.m_fY < m_fY) m_fY = o.m_fY;
    }
    constexpr void Max(const qCVec2& o)
    {
        if (o.m_fX > m_fX) m_fX = o.m_fX;
        if (o.m_fY > m_fY) m_fY = o.m_fY;
    }
    static constexpr qCVec2 GetMin(const qCVec2& a, const qCVec2& b) { qCVec2 r = a; r.Min(b); return r; }
    static constexpr qCVec2 GetMax(const qCVec2& a, const qCVec2& b) { qCVec2 r = a; r.Max(b); return r; }

    // Scales source to length L into out when its length exceeds 1e-4 (out untouched otherwise);
    // returns the source's length either way.
    static f32 SetLength(qCVec2& out, const qCVec2& source, f32 length)
    {
        const f32 l = std::sqrt(source.m_fX * source.m_fX + source.m_fY * source.m_fY);
        if (l > kVec2NormalizeLimit)
        {
            const f32 s = length / l;
            out.m_fX = source.m_fX * s;
            out.m_fY = source.m_fY * s;
        }
        return l;
    }
    constexpr f32 GetSquaredLength() const { return m_fX * m_fX + m_fY * m_fY; }
    f32 GetLength() const { return std::sqrt(GetSquaredLength()); }
    constexpr f32 GetSquaredDistance(const qCVec2& o) const
    {
        const f32 dx = o.m_fX - m_fX;
        const f32 dy = o.m_fY - m_fY;
        return dy * dy + dx * dx;
    }
    f32 GetDistance(const qCVec2& o) const { return std::sqrt(GetSquaredDistance(o)); }

    // Per component: min when value <= min, otherwise the smaller of max and value.
    static constexpr void Clamp(qCVec2& out, const qCVec2& min, const qCVec2& value, const qCVec2& max)
    {
        out.m_fX = value.m_fX <= min.m_fX ? min.m_fX : (value.m_fX < max.m_fX ? value.m_fX : max.m_fX);
        out.m_fY = value.m_fY <= min.m_fY ? min.m_fY : (value.m_fY < max.m_fY ? value.m_fY : max.m_fY);
    }

    // Appends "[x|y]", each component with "%g" (VectorText.cpp).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // x then y, unlabelled floats; false at the first failure (components read so far are kept).
    bool Serialize(qISerializer& s);
};

constexpr qCVec2 operator*(f32 s, const qCVec2& v) { return v * s; }

inline constexpr qCVec2 qCVec2::Zero{0.0f, 0.0f};
inline constexpr qCVec2 qCVec2::One{1.0f, 1.0f};

// Twice the signed area of the triangle a, b, c; positive when a, b, c turn counter-clockwise.
constexpr f32 Orient2d(const qCVec2& a, const qCVec2& b, const qCVec2& c)
{
    return (b.m_fY - c.m_fY) * (a.m_fX - c.m_fX) - (a.m_fY - c.m_fY) * (b.m_fX - c.m_fX);
}

// -------------------------------------------------------------------------------------------------
class qCVec3
{
public:
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fZ = 0.0f;

    static const qCVec3 Zero;
    static const qCVec3 UnitX;
    static const qCVec3 UnitY;
    static const qCVec3 UnitZ;
    static const qCVec3 One;
    static const qCVec3 Down;

    constexpr qCVec3() = default;
    constexpr qCVec3(f32 x, f32 y, f32 z) : m_fX(x), m_fY(y), m_fZ(z) {}
    constexpr explicit qCVec3(f32 x) : m_fX(x) {}
    // (x, y, 0).
    constexpr explicit qCVec3(const qCVec2& v) : m_fX(v.m_fX), m_fY(v.m_fY) {}

    constexpr f32 GetX() const { return m_fX; }
    constexpr f32 GetY() const { return m_fY; }
    constexpr f32 GetZ() const { return m_fZ; }
    constexpr void SetX(f32 x) { m_fX = x; }
    constexpr void SetY(f32 y) { m_fY = y; }
    constexpr void SetZ(f32 z) { m_fZ = z; }
    constexpr void Set(f32 x, f32 y, f32 z) { m_fX = x; m_fY = y; m_fZ = z; }
    // Component by index 0, 1, 2 (any other index reads z).
    constexpr f32 operator[](u32 i) const { return i == 0 ? m_fX : (i == 1 ? m_fY : m_fZ); }
    constexpr f32& operator[](u32 i) { return i == 0 ? m_fX : (i == 1 ? m_fY : m_fZ); }

    // Exact float comparison: a NaN makes the vectors unequal, +0 equals -0.
    constexpr bool operator==(const qCVec3& o) const
    {
        return m_fX == o.m_fX && m_fY == o.m_fY && m_fZ == o.m_fZ;
    }
    // All three axes at once.
    constexpr bool operator>=(const qCVec3& o) const
    {
        return m_fX >= o.m_fX && m_fY >= o.m_fY && m_fZ >= o.m_fZ;
    }

    constexpr qCVec3 operator+(const qCVec3& o) const { return {m_fX + o.m_fX, m_fY + o.m_fY, m_fZ + o.m_fZ}; }
    constexpr qCVec3 operator-(const qCVec3& o) const { return {m_fX - o.m_fX, m_fY - o.m_fY, m_fZ - o.m_fZ}; }
    constexpr qCVec3 operator-() const { return {-m_fX, -m_fY, -m_fZ}; }
    constexpr qCVec3 operator*(f32 s) const { return {m_fX * s, m_fY * s, m_fZ * s}; }
    constexpr qCVec3 operator/(f32 s) const { return {m_fX / s, m_fY / s, m_fZ / s}; }
    constexpr qCVec3& operator+=(const qCVec3& o) { m_fX += o.m_fX; m_fY += o.m_fY; m_fZ += o.m_fZ; return *this; }
    constexpr qCVec3& operator-=(const qCVec3& o) { m_fX -= o.m_fX; m_fY -= o.m_fY; m_fZ -= o.m_fZ; return *this; }
    constexpr qCVec3& operator*=(f32 s) { m_fX *= s; m_fY *= s; m_fZ *= s; return *this; }
    constexpr qCVec3& operator/=(f32 s) { m_fX /= s; m_fY /= s; m_fZ /= s; return *this; }
    // Adds s to, or subtracts s from, every component.
    constexpr qCVec3& operator+=(f32 s) { m_fX += s; m_fY += s; m_fZ += s; return *this; }
    constexpr qCVec3& operator-=(f32 s) { m_fX -= s; m_fY -= s; m_fZ -= s; return *this; }

    // Per-axis product in place.
    constexpr void MultiplyComponents(const qCVec3& o) { m_fX *= o.m_fX; m_fY *= o.m_fY; m_fZ *= o.m_fZ; }
    static constexpr qCVec3 GetComponentProduct(const qCVec3& a, const qCVec3& b)
    {
        return {a.m_fX * b.m_fX, a.m_fY * b.m_fY, a.m_fZ * b.m_fZ};
    }

    constexpr f32 Dot(const qCVec3& o) const { return m_fX * o.m_fX + m_fY * o.m_fY + m_fZ * o.m_fZ; }
    constexpr qCVec3 Cross(const qCVec3& o) const
    {
        return {m_fY * o.m_fZ - m_fZ * o.m_fY, m_fZ * o.m_fX - m_fX * o.m_fZ, m_fX * o.m_fY - m_fY * o.m_fX};
    }
    constexpr f32 GetSquaredNorm() const { return m_fX * m_fX + m_fY * m_fY + m_fZ * m_fZ; }
    f32 GetNorm() const { return std::sqrt(GetSquaredNorm()); }
    constexpr f32 GetSquaredDistance(const qCVec3& o) const { return (o - *this).GetSquaredNorm(); }
    f32 GetDistance(const qCVec3& o) const { return (o - *this).GetNorm(); }

    static constexpr void SetSum(qCVec3& out, const qCVec3& a, const qCVec3& b) { out = a + b; }
    static constexpr void SetDifference(qCVec3& out, const qCVec3& a, const qCVec3& b) { out = a - b; }
    // out = a + b * s and out = a - b * s.
    static constexpr void SetSumScaled(qCVec3& out, const qCVec3& a, const qCVec3& b, f32 s) { out = a + b * s; }
    static constexpr void SetDifferenceScaled(qCVec3& out, const qCVec3& a, const qCVec3& b, f32 s) { out = a - b * s; }
    // this -= b * s
    constexpr void SubtractScaled(const qCVec3& b, f32 s) { *this -= b * s; }
    constexpr void AddScaled(const qCVec3& b, f32 s) { *this += b * s; }

    // Per-axis minimum and maximum: take the other's component when strictly smaller / greater.
    constexpr void Min(const qCVec3& o)
    {
        if (o.m_fX < m_fX) m_fX = o.m_fX;
        if (o.m_fY < m_fY) m_fY = o.m_fY;
        if (o.m_fZ < m_fZ) m_fZ = o.m_fZ;
    }
    constexpr void Max(const qCVec3& o)
    {
        if (o.m_fX > m_fX) m_fX = o.m_fX;
        if (o.m_fY > m_fY) m_fY = o.m_fY;
        if (o.m_fZ > m_fZ) m_fZ = o.m_fZ;
    }
    static constexpr void SetMin(qCVec3& out, const qCVec3& a, const qCVec3& b) { out = a; out.Min(b); }
    static constexpr void SetMax(qCVec3& out, const qCVec3& a, const qCVec3& b) { out = a; out.Max(b); }
    constexpr f32 GetMinComponent() const
    {
        const f32 m = m_fY < m_fX ? m_fY : m_fX;
        return m_fZ < m ? m_fZ : m;
    }
    constexpr f32 GetMaxComponent() const
    {
        const f32 m = m_fY > m_fX ? m_fY : m_fX;
        return m_fZ > m ? m_fZ : m;
    }

    // Sign bits cleared / set on every component.
    void Abs()
    {
        m_fX = std::fabs(m_fX);
        m_fY = std::fabs(m_fY);
        m_fZ = std::fabs(m_fZ);
    }
    void NegAbs()
    {
        m_fX = -std::fabs(m_fX);
        m_fY = -std::fabs(m_fY);
        m_fZ = -std::fabs(m_fZ);
    }

    // out = this / length, returning the length. No zero test: callers that can meet a zero
    // vector use Normalize or GetNormalized.
    f32 GetDirectionUnchecked(qCVec3& out) const
    {
        const f32 l = GetNorm();
        out = {m_fX / l, m_fY / l, m_fZ / l};
        return l;
    }

    static constexpr void Lerp(qCVec3& out, const qCVec3& a, const qCVec3& b, f32 t)
    {
        const f32 u = 1.0f - t;
        out = {a.m_fX * u + b.m_fX * t, a.m_fY * u + b.m_fY * t, a.m_fZ * u + b.m_fZ * t};
    }
    static constexpr qCVec3 GetLerp(const qCVec3& a, const qCVec3& b, f32 t)
    {
        qCVec3 r;
        Lerp(r, a, b, t);
        return r;
    }

    // Divides by the length when the squared length exceeds 3e-6; otherwise leaves the vector.
    bool Normalize() { return NormalizeGetLength() != 0.0f; }
    // As Normalize; returns the former length, or 0 when the vector was left unchanged.
    f32 NormalizeGetLength()
    {
        const f32 s = GetSquaredNorm();
        if (!(s > kVec3NormalizeLimit))
            return 0.0f;
        const f32 l = std::sqrt(s);
        const f32 r = 1.0f / l;
        m_fX *= r;
        m_fY *= r;
        m_fZ *= r;
        return l;
    }
    // this = a x b normalised when its squared length exceeds 3e-6, else fallback.
    qCVec3& SetCrossNormalized(const qCVec3& a, const qCVec3& b, const qCVec3& fallback)
    {
        const qCVec3 c = a.Cross(b);
        const f32 s = c.GetSquaredNorm();
        *this = s > kVec3NormalizeLimit ? c * (1.0f / std::sqrt(s)) : fallback;
        return *this;
    }
    // this = v / |v| and true when |v|^2 exceeds 3e-6; else unchanged and false (v may be this).
    bool SetNormalized(const qCVec3& v)
    {
        const f32 s = v.GetSquaredNorm();
        if (!(s > kVec3NormalizeLimit))
            return false;
        const f32 l = std::sqrt(s);
        *this = {v.m_fX / l, v.m_fY / l, v.m_fZ / l};
        return true;
    }
    // Divides by the length and returns it; the caller guarantees a vector that is not zero.
    f32 NormalizeUncheckedGetLength()
    {
        const f32 l = GetNorm();
        *this = {m_fX / l, m_fY / l, m_fZ / l};
        return l;
    }
    // Scaled to length when |v|^2 exceeds 3e-6 (true); else unchanged and false.
    bool SetLength(f32 length) { return SetScaledTo(*this, *this, length); }
    // Here the threshold applies to the length, not to its square: out = this / length and the
    // length when it exceeds 3e-6, else out untouched and 0.
    f32 GetNormalized(qCVec3& out) const
    {
        const f32 l = GetNorm();
        if (!(l > kVec3NormalizeLimit))
            return 0.0f;
        out = *this * (1.0f / l);
        return l;
    }
    static bool SetScaledTo(qCVec3& out, const qCVec3& source, f32 length)
    {
        const f32 s = source.GetSquaredNorm();
        if (!(s > kVec3NormalizeLimit))
            return false;
        out = source * (length / std::sqrt(s));
        return true;
    }

    // Per-axis rejection first (strict), then the squared distance with the boundary inside.
    bool IsNear(const qCVec3& o, f32 d) const
    {
        const f32 dx = m_fX - o.m_fX;
        const f32 dy = m_fY - o.m_fY;
        const f32 dz = m_fZ - o.m_fZ;
        if (std::fabs(dx) > d || std::fabs(dy) > d || std::fabs(dz) > d)
            return false;
        return d * d >= (dy * dy + dx * dx) + dz * dz;
    }
    bool IsUnit(f32 tolerance) const { return std::fabs(GetSquaredNorm() - 1.0f) <= tolerance; }
    constexpr bool IsOne() const { return m_fX == 1.0f && m_fY == 1.0f && m_fZ == 1.0f; }
    bool IsFinite() const { return std::isfinite(m_fX) && std::isfinite(m_fY) && std::isfinite(m_fZ); }

    // Normalised cross products with no zero test: parallel inputs give non-finite components.
    void GetNormalizedCross(const qCVec3& o, qCVec3& out) const
    {
        const qCVec3 c = Cross(o);
        out = c * (1.0f / std::sqrt(c.m_fX * c.m_fX + c.m_fY * c.m_fY + c.m_fZ * c.m_fZ));
    }
    void SetNormalizedCross(const qCVec3& a, const qCVec3& b) { a.GetNormalizedCross(b, *this); }

    constexpr void SetUnitX() { Set(1.0f, 0.0f, 0.0f); }
    constexpr void SetUnitZ() { Set(0.0f, 0.0f, 1.0f); }
    constexpr void SetLowest() { Set(kFloatLowest, kFloatLowest, kFloatLowest); }
    constexpr void SetHighest() { Set(kFloatHighest, kFloatHighest, kFloatHighest); }

    // Appends "[x|y|z]", each component with "%g" (VectorText.cpp).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // x, y, z, unlabelled floats; false at the first failure (components read so far are kept).
    bool Serialize(qISerializer& s);

    // Tolerance predicates and the shared temporary (VectorOps.cpp).
    static bool IsAlongY(const qCVec3& v);
    static bool IsParallel(const qCVec3& a, const qCVec3& b);
    // Writes (x, y, z) into one temporary vector per thread and returns it; the next call on the
    // same thread overwrites it.
    static qCVec3& GetTemporary(f32 x, f32 y, f32 z);
};

constexpr qCVec3 operator*(f32 s, const qCVec3& v) { return v * s; }

inline constexpr qCVec3 qCVec3::Zero{0.0f, 0.0f, 0.0f};
inline constexpr qCVec3 qCVec3::UnitX{1.0f, 0.0f, 0.0f};
inline constexpr qCVec3 qCVec3::UnitY{0.0f, 1.0f, 0.0f};
inline constexpr qCVec3 qCVec3::UnitZ{0.0f, 0.0f, 1.0f};
inline constexpr qCVec3 qCVec3::One{1.0f, 1.0f, 1.0f};
inline constexpr qCVec3 qCVec3::Down{0.0f, -1.0f, 0.0f};

// out = (u x v) / |u x v| with no guard against a zero length.
inline void CrossNormalized(qCVec3& out, const qCVec3& u, const qCVec3& v)
{
    const qCVec3 c = u.Cross(v);
    out = c / c.GetNorm();
}

// out = normalised a x b when |a x b|^2 > 3e-6, else the fallback.
inline void CrossNormalizedOr(const qCVec3& a, qCVec3& out, const qCVec3& b, const qCVec3& fallback)
{
    qCVec3 c = a.Cross(b);
    if (c.Normalize())
        out = c;
    else
        out = fallback;
}

// The signed turn about the vertical axis from the heading of one vector to that of another, in
// radians in [-pi, pi); headings are measured from +Z toward +X.
f32 ComputeYawDelta(const qCVec3& from, const qCVec3& to);

// -------------------------------------------------------------------------------------------------
class qCVec4
{
public:
    f32 m_fX = 0.0f;
    f32 m_fY = 0.0f;
    f32 m_fZ = 0.0f;
    f32 m_fW = 0.0f;

    constexpr qCVec4() = default;
    constexpr qCVec4(f32 x, f32 y, f32 z, f32 w) : m_fX(x), m_fY(y), m_fZ(z), m_fW(w) {}
    constexpr qCVec4(const qCVec3& v, f32 w) : m_fX(v.m_fX), m_fY(v.m_fY), m_fZ(v.m_fZ), m_fW(w) {}

    constexpr void Set(f32 x, f32 y, f32 z, f32 w) { m_fX = x; m_fY = y; m_fZ = z; m_fW = w; }
    // The first three components (a plane's normal).
    constexpr qCVec3 GetXYZ() const { return {m_fX, m_fY, m_fZ}; }

    constexpr bool operator==(const qCVec4& o) const
    {
        return m_fX == o.m_fX && m_fY == o.m_fY && m_fZ == o.m_fZ && m_fW == o.m_fW;
    }
    constexpr qCVec4 operator+(const qCVec4& o) const
    {
        return {m_fX + o.m_fX, m_fY + o.m_fY, m_fZ + o.m_fZ, m_fW + o.m_fW};
    }
    constexpr qCVec4 operator-(const qCVec4& o) const
    {
        return {m_fX - o.m_fX, m_fY - o.m_fY, m_fZ - o.m_fZ, m_fW - o.m_fW};
    }
    constexpr qCVec4 operator*(f32 s) const { return {m_fX * s, m_fY * s, m_fZ * s, m_fW * s}; }
    constexpr qCVec4& operator*=(f32 s) { m_fX *= s; m_fY *= s; m_fZ *= s; m_fW *= s; return *this; }
    constexpr qCVec4& operator+=(const qCVec4& o) { *this = *this + o; return *this; }

    constexpr f32 Dot(const qCVec4& o) const
    {
        return m_fY * o.m_fY + m_fX * o.m_fX + m_fZ * o.m_fZ + m_fW * o.m_fW;
    }
    static constexpr void Lerp(qCVec4& out, const qCVec4& a, const qCVec4& b, f32 t)
    {
        const f32 u = 1.0f - t;
        out = {a.m_fX * u + b.m_fX * t, a.m_fY * u + b.m_fY * t, a.m_fZ * u + b.m_fZ * t, a.m_fW * u + b.m_fW * t};
    }
    static constexpr void SetComponentProduct(qCVec4& out, const qCVec4& a, const qCVec4& b)
    {
        out = {a.m_fX * b.m_fX, a.m_fY * b.m_fY, a.m_fZ * b.m_fZ, a.m_fW * b.m_fW};
    }
    // Flips the sign bit of each component (so +0 becomes -0 and NaNs change sign too).
    static constexpr void SetNegated(qCVec4& out, const qCVec4& a)
    {
        out = {FlipSign(a.m_fX), FlipSign(a.m_fY), FlipSign(a.m_fZ), FlipSign(a.m_fW)};
    }
    constexpr f32 GetMaxComponent() const
    {
        f32 m = m_fX;
        if (m_fY > m) m = m_fY;
        if (m_fZ > m) m = m_fZ;
        if (m_fW > m) m = m_fW;
        return m;
    }
    constexpr f32 GetMinComponent() const
    {
        f32 m = m_fX;
        if (m_fY < m) m = m_fY;
        if (m_fZ < m) m = m_fZ;
        if (m_fW < m) m = m_fW;
        return m;
    }

    // Appends "[x|y|z|w]", each component with "%g" (VectorText.cpp).
    void ToText(qCTString<qChar>& out) const;
    void ToText(qCTString<qCharW>& out) const;
    // x, y, z, w, unlabelled floats; false at the first failure.
    bool Serialize(qISerializer& s);

private:
    static constexpr f32 FlipSign(f32 f) { return std::bit_cast<f32>(std::bit_cast<u32>(f) ^ 0x80000000u); }
};

// The free forms forward to the members (VectorSerialize.cpp).
bool SerializeVec2(qISerializer& s, qCVec2& v);
// x, y, z, w unlabelled; false at the first failure.
bool SerializeVec4(qCVec4& v, qISerializer& s);
bool Serialize(qISerializer& s, qCVec2& v);
bool Serialize(qISerializer& s, qCVec3& v);
bool Serialize(qISerializer& s, qCVec4& v);

// -------------------------------------------------------------------------------------------------
// Double-precision 3-vector for geometry code that needs it; not reflected.
class qCVec3d
{
public:
    f64 m_dX = 0.0;
    f64 m_dY = 0.0;
    f64 m_dZ = 0.0;

    constexpr qCVec3d() = default;
    constexpr qCVec3d(f64 x, f64 y, f64 z) : m_dX(x), m_dY(y), m_dZ(z) {}
    constexpr explicit qCVec3d(const qCVec3& v) : m_dX(v.m_fX), m_dY(v.m_fY), m_dZ(v.m_fZ) {}

    constexpr void Set(f64 x, f64 y, f64 z) { m_dX = x; m_dY = y; m_dZ = z; }
    static constexpr void SetSum(qCVec3d& out, const qCVec3d& a, const qCVec3d& b)
    {
        out.Set(a.m_dX + b.m_dX, a.m_dY + b.m_dY, a.m_dZ + b.m_dZ);
    }
    static constexpr void SetDifference(qCVec3d& out, const qCVec3d& a, const qCVec3d& b)
    {
        out.Set(a.m_dX - b.m_dX, a.m_dY - b.m_dY, a.m_dZ - b.m_dZ);
    }
    constexpr qCVec3d operator*(f64 s) const { return {m_dX * s, m_dY * s, m_dZ * s}; }
    constexpr qCVec3d operator/(f64 s) const { return {m_dX / s, m_dY / s, m_dZ / s}; }
    constexpr bool operator==(const qCVec3d& o) const { return m_dX == o.m_dX && m_dY == o.m_dY && m_dZ == o.m_dZ; }
    constexpr f64 Dot(const qCVec3d& o) const { return m_dY * o.m_dY + m_dX * o.m_dX + m_dZ * o.m_dZ; }
    // this = a x b; also returned.
    constexpr qCVec3d SetCross(const qCVec3d& a, const qCVec3d& b)
    {
        Set(a.m_dY * b.m_dZ - a.m_dZ * b.m_dY, a.m_dZ * b.m_dX - a.m_dX * b.m_dZ, a.m_dX * b.m_dY - a.m_dY * b.m_dX);
        return *this;
    }
    constexpr qCVec3 ToFloat() const
    {
        return {static_cast<f32>(m_dX), static_cast<f32>(m_dY), static_cast<f32>(m_dZ)};
    }
};
