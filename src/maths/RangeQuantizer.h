// Quantised storage of floats: a range quantiser maps a known range onto integer levels; vectors,
// buffers of them, unit vectors and rotations are stored through it.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Quaternion.h"
#include "maths/Vector.h"
#include "platform/Types.h"

#include <cfloat>
#include <cmath>

class qISerializer;

// A float interval; the empty form includes nothing.
struct qSRange
{
    f32 m_fMin = FLT_MAX;
    f32 m_fMax = -FLT_MAX;

    void Set(f32 minimum, f32 maximum)
    {
        m_fMin = minimum;
        m_fMax = maximum;
    }
    void Include(f32 v)
    {
        m_fMin = v < m_fMin ? v : m_fMin;
        m_fMax = v > m_fMax ? v : m_fMax;
    }
    void MakeEmpty() { *this = qSRange(); }
};

// One range per axis (x, y) or (x, y, z).
template <u32 N>
struct qSTRangeN
{
    qSRange m_a[N];

    void Include(const f32* point)
    {
        for (u32 k = 0; k < N; ++k)
            m_a[k].Include(point[k]);
    }
    void MakeEmpty() { *this = qSTRangeN(); }
};
using qSRange2 = qSTRangeN<2>;
using qSRange3 = qSTRangeN<3>;

// Maps [min, max] onto the indices 0 to maxIndex.
struct qSRangeQuantizer
{
    f32 m_fMin = FLT_MAX;
    f32 m_fMax = -FLT_MAX;
    f32 m_fStep = 0.0f;
    f32 m_fInvStep = 0.0f;
    u32 m_uMaxIndex = 0;

    // levels is the number of indices (maxIndex + 1). Returns maxIndex, or 0 for a degenerate range.
    u32 Init(const qSRange& range, u32 levels) { return Set(range.m_fMin, range.m_fMax, levels - 1); }
    u32 Set(f32 minimum, f32 maximum, u32 maxIndex);
    // Step 0 (every index dequantises to min) for a range not wider than 1e-7, an infinite or NaN
    // end or a maxIndex of 0; returns maxIndex or 0 then. Finite ends whose distance overflows a
    // float still get finite steps.
    u32 Update();
    bool IsDegenerate() const { return m_fStep == 0.0f; }

    // 0 at or below min (NaN included), maxIndex at or above max.
    u32 Quantize(f32 x) const;
    // The code in the width of the output (its low bits).
    void Quantize8(f32 x, u8& out) const { out = u8(Quantize(x)); }
    u16 Quantize16(f32 x, u16& out) const { return out = u16(Quantize(x)); }
    void Quantize32(f32 x, u32& out) const { out = Quantize(x); }
    void Dequantize16(u16 code, f32& out) const { out = Dequantize(code); }
    // i x step + min, not clamped: an index past maxIndex reads back past max, as it was stored.
    f32 Dequantize(u32 i) const
    {
        const f32 v = f32(i) * m_fStep + m_fMin;
        if (std::isfinite(v) || !std::isfinite(m_fMin))
            return v;
        // A range near the largest floats (whose step Update keeps finite): halve both terms, and
        // a result past the largest float is the largest float, not infinity.
        const f32 half = f32(i) * (m_fStep * 0.5f) + m_fMin * 0.5f;
        return std::fabs(half) < FLT_MAX * 0.5f ? half * 2.0f : std::copysign(FLT_MAX, half);
    }
    f32 Error(f32 x) const;
    u64 LevelCount() const { return u64(m_uMaxIndex) + 1; }
    // The largest error with that many levels.
    f32 HalfStep(u32 levels) const { return (m_fMax - m_fMin) * 0.5f / f32(levels - 1); }
    // The levels that keep the error within tolerance.
    u32 LevelsFor(f32 tolerance) const;

    // A version byte (0), min, max, maxIndex; reading sets the steps up again.
    bool Serialize(qISerializer& s);
};
// The scalar quantiser of stored meshes, vertex layers and animation tracks.
using qSQuantizer = qSRangeQuantizer;

// One quantiser per axis.
template <u32 N>
struct qSTRangeQuantizerN
{
    qSRangeQuantizer m_a[N];

    void Init(const qSTRangeN<N>& range, u32 levels)
    {
        for (u32 k = 0; k < N; ++k)
            m_a[k].Init(range.m_a[k], levels);
    }
    // The same levels on every axis: max code levels - 1.
    void SetRange(const qSTRangeN<N>& range, u32 levels) { Init(range, levels); }
    // One code per axis, in order.
    void Quantize8(const qCVec3& v, u8 out[3]) const
        requires(N == 3)
    {
        m_a[0].Quantize8(v.m_fX, out[0]);
        m_a[1].Quantize8(v.m_fY, out[1]);
        m_a[2].Quantize8(v.m_fZ, out[2]);
    }
    void Dequantize8(const u8 in[3], qCVec3& out) const
        requires(N == 3)
    {
        out.Set(f32(in[0]) * m_a[0].m_fStep + m_a[0].m_fMin, f32(in[1]) * m_a[1].m_fStep + m_a[1].m_fMin,
                f32(in[2]) * m_a[2].m_fStep + m_a[2].m_fMin);
    }
    // count records of N floats to count x N codes, components in order, the codes Quantize gives.
    // Branch-free (and vectorisable) where every axis's range and maxIndex allow it.
    template <class TIndex>
    void QuantizeArray(const f32* in, u32 count, TIndex* out) const;
    // A version byte (0), then each axis's quantiser.
    bool Serialize(qISerializer& s);
};
struct qSRangeQuantizer2 : qSTRangeQuantizerN<2>
{
    using qSTRangeQuantizerN<2>::Init;
    void Init(const qSRange2& range, u32 levelsX, u32 levelsY)
    {
        m_a[0].Init(range.m_a[0], levelsX);
        m_a[1].Init(range.m_a[1], levelsY);
    }
    // Levels per axis from the tolerance.
    void InitForTolerance(const qSRange2& range, f32 tolerance);
};
using qSRangeQuantizer3 = qSTRangeQuantizerN<3>;

// Buffers of vectors (qCVec2, qCVec3) stored as one "Buff" chunk of TIndex-wide indices
// (u8, u16 or u32), components in order, little-endian. The caller sizes the vector before reading;
// a failed read leaves its elements unchanged.
template <class TIndex, class TVec>
bool SerializeQuantizedBuffer(const qSTRangeQuantizerN<sizeof(TVec) / sizeof(f32)>& quantizer, qISerializer& s,
                              qCTVector<TVec>& elements);
// The same with the quantisers fitted to the data (maxIndex 254, 65534 or 4294967294), stored
// first. Saving refuses values whose indices would not read back to themselves (an infinite range),
// naming what in the report.
// With flatAsMinimum a degenerate range (empty, NaN-only or narrower than 1e-7) is written as the
// reader sees it, max = min (the vertex layers' stored form).
template <class TIndex, class TVec>
bool SerializeFittedBuffer(qISerializer& s, qCTVector<TVec>& elements, const char* what = "a quantised buffer",
                           bool flatAsMinimum = false);

// Unit vectors in two 16-bit words: A on 16 bits, B on 15 bits with the sign of C in bit 15.
struct qSNormalAxes
{
    u32 m_uA = 0;
    u32 m_uB = 1;
    u32 m_uC = 2;

    static u32 Third(u32 a, u32 b) { return 3 - a - b; }
    // A = the axis of the smallest magnitude, B = the smaller of the other two (the earlier axis on
    // ties), C the last.
    static qSNormalAxes Choose(const f32 magnitudes[3]);
    // A version byte (0), then A and B as one byte each; reading refuses axes that are not two
    // different ones of 0, 1, 2, naming owner in the report.
    bool Serialize(qISerializer& s, const char* owner = "packed normals");
};
const qSRangeQuantizer& NormalQuantizer16();
const qSRangeQuantizer& NormalQuantizer15();
// A zero-length or non-finite vector stores the indices of (0, 0) with the sign clear.
void EncodeNormal(const qCVec3& v, const qSNormalAxes& axes, u16 out[2]);
qCVec3 DecodeNormal(const u16 words[2], const qSNormalAxes& axes);

// Rotations in four words: the axis components, then the angle (2 acos w, stored in [-pi, pi]).
// A rotation near the identity stores the axis (0, 0, 1) and the angle 0.
void EncodeRotation(const qCQuaternion& q, u16 out[4]);
qCQuaternion DecodeRotation(const u16 words[4]);
