// qCVec3f: a 3D float vector kept in one 16-byte SIMD word (lane 0 x, lane 1 y, lane 2 z). Lane 3
// carries no component: lane operations leave it as the arithmetic makes it and lane setters
// never touch it. Loads and stores are single aligned moves.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

#include <emmintrin.h>

class alignas(16) qCVec3f
{
public:
    __m128 m_v;

    static const qCVec3f Zero;    // 0, 0, 0, 0
    static const qCVec3f UnitX;   // 1, 0, 0, 0
    static const qCVec3f UnitY;   // 0, 1, 0, 0
    static const qCVec3f UnitZ;   // 0, 0, 1, 0
    static const qCVec3f One;     // 1, 1, 1, 0
    static const qCVec3f Lowest;  // all lanes -3.4028235e38
    static const qCVec3f Highest; // all lanes +3.4028235e38

    constexpr qCVec3f() : m_v{0.0f, 0.0f, 0.0f, 0.0f} {}
    constexpr qCVec3f(f32 x, f32 y, f32 z, f32 w = 0.0f) : m_v{x, y, z, w} {}
    explicit qCVec3f(__m128 v) : m_v(v) {}
    explicit qCVec3f(const qCVec3& v) : m_v(_mm_setr_ps(v.m_fX, v.m_fY, v.m_fZ, 0.0f)) {}

    static qCVec3f FromBits(u32 x, u32 y, u32 z, u32 w)
    {
        return qCVec3f(_mm_castsi128_ps(_mm_setr_epi32(static_cast<i32>(x), static_cast<i32>(y),
                                                       static_cast<i32>(z), static_cast<i32>(w))));
    }

    f32 GetLane(u32 lane) const
    {
        alignas(16) f32 a[4];
        _mm_store_ps(a, m_v);
        return a[lane & 3u];
    }
    void SetLane(u32 lane, f32 value)
    {
        alignas(16) f32 a[4];
        _mm_store_ps(a, m_v);
        a[lane & 3u] = value;
        m_v = _mm_load_ps(a);
    }
    u32 GetLaneBits(u32 lane) const
    {
        alignas(16) u32 a[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(a), _mm_castps_si128(m_v));
        return a[lane & 3u];
    }

    f32 _GetX() const { return _mm_cvtss_f32(m_v); }
    f32 _GetY() const { return GetLane(1); }
    f32 _GetZ() const { return GetLane(2); }
    void _SetX(f32 v) { SetLane(0, v); }
    void _SetY(f32 v) { SetLane(1, v); }
    void _SetZ(f32 v) { SetLane(2, v); }
    // Lane 0 = v.x, lane 2 = v.y; lanes 1 and 3 unchanged.
    void SetXZ(const qCVec2& v)
    {
        SetLane(0, v.m_fX);
        SetLane(2, v.m_fY);
    }
    qCVec3 ToVec3() const
    {
        alignas(16) f32 a[4];
        _mm_store_ps(a, m_v);
        return {a[0], a[1], a[2]};
    }
    // Appends "[x|y|z]" of lanes 0-2 (VectorText.cpp); narrow text only.
    void ToText(qCTString<qChar>& out) const;
    // Lanes 0-2 as floats labelled "m_fX", "m_fY", "m_fZ"; false at the first failure.
    bool Serialize(qISerializer& s);

    // Lane arithmetic.
    static void Add(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_add_ps(a.m_v, b.m_v); }
    static void Sub(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_sub_ps(a.m_v, b.m_v); }
    static void Mul(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_mul_ps(a.m_v, b.m_v); }
    // a * b + c, and c - a * b (two roundings each: no fused multiply-add).
    static void MulAdd(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& c)
    {
        out.m_v = _mm_add_ps(_mm_mul_ps(a.m_v, b.m_v), c.m_v);
    }
    static void NegMulSub(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& c)
    {
        out.m_v = _mm_sub_ps(c.m_v, _mm_mul_ps(a.m_v, b.m_v));
    }
    // ((a + b) + c) + d
    static void Sum4(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& c, const qCVec3f& d)
    {
        out.m_v = _mm_add_ps(_mm_add_ps(_mm_add_ps(a.m_v, b.m_v), c.m_v), d.m_v);
    }
    static void Product3(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& c)
    {
        out.m_v = _mm_mul_ps(_mm_mul_ps(a.m_v, b.m_v), c.m_v);
    }
    static void Max(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_max_ps(a.m_v, b.m_v); }
    static void Min(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_min_ps(a.m_v, b.m_v); }
    // max(lo, min(value, hi))
    static void Clamp(qCVec3f& out, const qCVec3f& value, const qCVec3f& lo, const qCVec3f& hi)
    {
        out.m_v = _mm_max_ps(lo.m_v, _mm_min_ps(value.m_v, hi.m_v));
    }
    // Sign bits cleared.
    static void Abs(qCVec3f& out, const qCVec3f& a)
    {
        out.m_v = _mm_and_ps(a.m_v, _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)));
    }

    // Lane masks: all bits set where the test holds.
    static void MaskLess(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_cmplt_ps(a.m_v, b.m_v); }
    static void MaskLessEqual(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_cmple_ps(a.m_v, b.m_v); }
    static void MaskGreater(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_cmpgt_ps(a.m_v, b.m_v); }
    static void MaskEqualInt(qCVec3f& out, const qCVec3f& a, const qCVec3f& b)
    {
        out.m_v = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_castps_si128(a.m_v), _mm_castps_si128(b.m_v)));
    }
    // Per lane: c < b ? a : 0.
    static void SelectLess(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& c)
    {
        out.m_v = _mm_and_ps(_mm_cmplt_ps(c.m_v, b.m_v), a.m_v);
    }

    // Bitwise operations.
    static void Not(qCVec3f& out, const qCVec3f& a)
    {
        out.m_v = _mm_xor_ps(a.m_v, _mm_castsi128_ps(_mm_set1_epi32(-1)));
    }
    static void And(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_and_ps(a.m_v, b.m_v); }
    static void Or(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_or_ps(a.m_v, b.m_v); }
    static void Xor(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_xor_ps(a.m_v, b.m_v); }
    // a & ~b
    static void AndNot(qCVec3f& out, const qCVec3f& a, const qCVec3f& b) { out.m_v = _mm_andnot_ps(b.m_v, a.m_v); }
    // (a & ~mask) | (b & mask)
    static void Blend(qCVec3f& out, const qCVec3f& a, const qCVec3f& b, const qCVec3f& mask)
    {
        out.m_v = _mm_or_ps(_mm_andnot_ps(mask.m_v, a.m_v), _mm_and_ps(b.m_v, mask.m_v));
    }

    // 32-bit integer lanes.
    static void AddInt(qCVec3f& out, const qCVec3f& a, const qCVec3f& b)
    {
        out.m_v = _mm_castsi128_ps(_mm_add_epi32(_mm_castps_si128(a.m_v), _mm_castps_si128(b.m_v)));
    }
    static void SubInt(qCVec3f& out, const qCVec3f& a, const qCVec3f& b)
    {
        out.m_v = _mm_castsi128_ps(_mm_sub_epi32(_mm_castps_si128(a.m_v), _mm_castps_si128(b.m_v)));
    }
    // Shift counts above 31 give 0 (or all sign bits for the arithmetic shift), as the SIMD unit does.
    static void ShiftLeft(qCVec3f& out, const qCVec3f& a, u32 count)
    {
        out.m_v = _mm_castsi128_ps(_mm_sll_epi32(_mm_castps_si128(a.m_v), _mm_cvtsi32_si128(static_cast<i32>(count))));
    }
    static void ShiftRightLogical(qCVec3f& out, const qCVec3f& a, u32 count)
    {
        out.m_v = _mm_castsi128_ps(_mm_srl_epi32(_mm_castps_si128(a.m_v), _mm_cvtsi32_si128(static_cast<i32>(count))));
    }
    static void ShiftRightArithmetic(qCVec3f& out, const qCVec3f& a, u32 count)
    {
        out.m_v = _mm_castsi128_ps(_mm_sra_epi32(_mm_castps_si128(a.m_v), _mm_cvtsi32_si128(static_cast<i32>(count))));
    }
    static void IntToFloat(qCVec3f& out, const qCVec3f& a) { out.m_v = _mm_cvtepi32_ps(_mm_castps_si128(a.m_v)); }
    // Truncates; a lane that does not fit (or NaN) gives 0x80000000.
    static void FloatToInt(qCVec3f& out, const qCVec3f& a) { out.m_v = _mm_castsi128_ps(_mm_cvttps_epi32(a.m_v)); }

    // Shuffles.
    static void SwapHalves(qCVec3f& out, const qCVec3f& a) // (z, w, x, y)
    {
        out.m_v = _mm_shuffle_ps(a.m_v, a.m_v, _MM_SHUFFLE(1, 0, 3, 2));
    }
    static void SwapPairs(qCVec3f& out, const qCVec3f& a) // (y, x, w, z)
    {
        out.m_v = _mm_shuffle_ps(a.m_v, a.m_v, _MM_SHUFFLE(2, 3, 0, 1));
    }
    // Lanes 0-2 of xyz with lane 3 of w.
    static void MergeW(qCVec3f& out, const qCVec3f& xyz, const qCVec3f& w)
    {
        const __m128 mask = _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0));
        out.m_v = _mm_or_ps(_mm_and_ps(mask, xyz.m_v), _mm_andnot_ps(mask, w.m_v));
    }
    template <int Lane>
    static void Broadcast(qCVec3f& out, const qCVec3f& a)
    {
        static_assert(Lane >= 0 && Lane < 4);
        out.m_v = _mm_shuffle_ps(a.m_v, a.m_v, _MM_SHUFFLE(Lane, Lane, Lane, Lane));
    }
    static qCVec3f SplatOne() { return qCVec3f(_mm_set1_ps(1.0f)); }
    static qCVec3f SplatHalf() { return qCVec3f(_mm_set1_ps(0.5f)); }
    static qCVec3f SplatTwo() { return qCVec3f(_mm_set1_ps(2.0f)); }

    // Horizontal sums broadcast to all lanes: (x + y) + (z + w), and the same with lane 3 masked to 0.
    static void HorizontalSum4(qCVec3f& out, const qCVec3f& a)
    {
        const __m128 pairs = _mm_add_ps(a.m_v, _mm_shuffle_ps(a.m_v, a.m_v, _MM_SHUFFLE(2, 3, 0, 1)));
        out.m_v = _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
    }
    static void HorizontalSum3(qCVec3f& out, const qCVec3f& a)
    {
        qCVec3f masked(_mm_and_ps(a.m_v, _mm_castsi128_ps(_mm_setr_epi32(-1, -1, -1, 0))));
        HorizontalSum4(out, masked);
    }

    // Lanes 0-2 times the refined reciprocal square root of their squared length; lane 3 keeps its
    // input. No zero check: a zero vector gives infinities or NaNs.
    static void Normalize(qCVec3f& out, const qCVec3f& a)
    {
        qCVec3f len2;
        HorizontalSum3(len2, qCVec3f(_mm_mul_ps(a.m_v, a.m_v)));
        __m128 r = _mm_rsqrt_ps(len2.m_v);
        // Newton's step: r = 0.5 * r * (3 - r * r * len2)
        r = _mm_mul_ps(_mm_mul_ps(_mm_set1_ps(0.5f), r),
                       _mm_sub_ps(_mm_set1_ps(3.0f), _mm_mul_ps(_mm_mul_ps(r, r), len2.m_v)));
        qCVec3f scaled(_mm_mul_ps(a.m_v, r));
        MergeW(out, scaled, a);
    }
};

inline constexpr qCVec3f qCVec3f::Zero{0.0f, 0.0f, 0.0f, 0.0f};
inline constexpr qCVec3f qCVec3f::UnitX{1.0f, 0.0f, 0.0f, 0.0f};
inline constexpr qCVec3f qCVec3f::UnitY{0.0f, 1.0f, 0.0f, 0.0f};
inline constexpr qCVec3f qCVec3f::UnitZ{0.0f, 0.0f, 1.0f, 0.0f};
inline constexpr qCVec3f qCVec3f::One{1.0f, 1.0f, 1.0f, 0.0f};
inline constexpr qCVec3f qCVec3f::Lowest{kFloatLowest, kFloatLowest, kFloatLowest, kFloatLowest};
inline constexpr qCVec3f qCVec3f::Highest{kFloatHighest, kFloatHighest, kFloatHighest, kFloatHighest};
