/*
 * Floats are mapped to integer codes by rounding to the nearest of evenly spaced levels, and back
 * by multiplying with the step. The single-axis quantiser is the base: vector buffers run one per
 * component, while normals and rotations use fixed ranges built on first use. A fitted buffer
 * stores its quantisers ahead of the codes, because reading needs them before it can decode. The
 * steps are derived state that Update must rebuild whenever an end or the maximum index changes.
 */
#include "maths/RangeQuantizer.h"

#include "kernel/serialize/Serializer.h"
#include "maths/Scalar.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace
{
qSRangeQuantizer FixedQuantizer(f32 minimum, f32 maximum, u32 maxIndex)
{
    qSRangeQuantizer q;
    q.Set(minimum, maximum, maxIndex);
    return q;
}

const qSRangeQuantizer& AngleQuantizer()
{
    // Built once, on the first call. The even maximum index puts angle 0 on the middle code,
    // 32767.
    static const qSRangeQuantizer q = FixedQuantizer(-kPi, kPi, 65534);
    return q;
}

// Two below the number of codes, so the maximum is even and the centre of the range has its own
// code: for u8 the maximum is 254 and the centre 127.
template <class TIndex>
constexpr u32 kFittedMaxIndex = u32((u64(1) << (8 * sizeof(TIndex))) - 2);

// Holds for vector types made of nothing but f32 members, which the casts to const f32* below rely
// on too.
template <class TVec>
inline constexpr u32 kComponents = u32(sizeof(TVec) / sizeof(f32));

template <class TIndex>
void PutIndex(u8* at, u32 v)
{
    // Low byte first whatever the host order: the u16 code 0x1234 is written as 0x34, 0x12.
    for (u32 b = 0; b < sizeof(TIndex); ++b)
        at[b] = u8(v >> (8 * b));
}

template <class TIndex>
u32 GetIndex(const u8* at)
{
    u32 v = 0;
    for (u32 b = 0; b < sizeof(TIndex); ++b)
        v |= u32(at[b]) << (8 * b);
    return v;
}
} // namespace

// -------------------------------------------------------------------------------------------------
// One axis

u32 qSRangeQuantizer::Set(f32 minimum, f32 maximum, u32 maxIndex)
{
    m_fMin = minimum;
    m_fMax = maximum;
    m_uMaxIndex = maxIndex;
    return Update();
}

u32 qSRangeQuantizer::Update()
{
    const f32 range = m_fMax - m_fMin;
    // A NaN end fails the first comparison. An infinite end can pass it with an infinite range, so
    // the ends are tested on their own.
    if (range > 1e-7f && std::isfinite(m_fMin) && std::isfinite(m_fMax) && m_uMaxIndex != 0)
    {
        if (std::isfinite(range))
        {
            m_fStep = range / f32(m_uMaxIndex);
            m_fInvStep = f32(m_uMaxIndex) / range;
        }
        else
        {
            // Ends near the largest floats: the half range still fits.
            const f32 half = m_fMax * 0.5f - m_fMin * 0.5f;
            m_fStep = half / f32(m_uMaxIndex) * 2.0f;
            m_fInvStep = f32(m_uMaxIndex) * 0.5f / half;
        }
        return m_uMaxIndex;
    }
    // With both steps 0 every index reads back as the minimum, and IsDegenerate reports the state.
    // The maximum index is kept, so Quantize still returns it for values at or above the maximum.
    m_fStep = 0.0f;
    m_fInvStep = 0.0f;
    return 0;
}

u32 qSRangeQuantizer::Quantize(f32 x) const
{
    // Written as a negation so that NaN, which fails every comparison, also gets index 0.
    if (!(x > m_fMin))
        return 0;
    if (x >= m_fMax)
        return m_uMaxIndex;
    // x - min may overflow where the range does: halve both terms then.
    const f32 offset = x - m_fMin;
    // Adding 0.5 before the truncating cast rounds to the nearest level: on [0, 1] with maximum
    // index 10, 0.26 gives 2.6 + 0.5 = 3.1, so index 3, which reads back as about 0.3.
    const f32 index = (std::isfinite(offset) ? offset * m_fInvStep : (x * 0.5f - m_fMin * 0.5f) * (2.0f * m_fInvStep)) + 0.5f;
    if (!(index >= 0.0f))
        return 0;
    // For 4294967294 the float bound rounds up to 2^32, so the cast sees nothing that a u32 cannot
    // hold.
    return index < f32(m_uMaxIndex) ? u32(index) : m_uMaxIndex;
}

f32 qSRangeQuantizer::Error(f32 x) const
{
    // For x outside the range this includes the distance to the nearer end, since Quantize clamps.
    return std::fabs(x - Dequantize(Quantize(x)));
}

u32 qSRangeQuantizer::LevelsFor(f32 tolerance) const
{
    // The error is at most half a step, so steps may be twice the tolerance. On [0, 1] with
    // tolerance 0.125 this gives 0.5 / 0.125 + 1 = 5 levels, 0.25 apart.
    const f32 levels = std::ceil((m_fMax - m_fMin) * 0.5f / tolerance + 1.0f);
    // A zero or negative tolerance, or an empty range, asks for no sensible count.
    if (!(levels >= 1.0f))
        return 1;
    // Capped because converting a float of 2^32 or more to u32 is undefined; an infinite quotient
    // ends here as well. The result is at least 1 on every path, so the levels - 1 in Init cannot
    // wrap.
    return levels < 4294967296.0f ? u32(levels) : 0xFFFFFFFFu;
}

bool qSRangeQuantizer::Serialize(qISerializer& s)
{
    u8 version = 0;
    if (!s.SerializeUChar(version, nullptr) || !s.SerializeFloat(m_fMin, nullptr) || !s.SerializeFloat(m_fMax, nullptr) ||
        !s.SerializeUInt(m_uMaxIndex, nullptr))
        return false;
    // The steps are not stored, so they are derived again from the ends and maximum index just
    // read.
    if (!s.IsSaving())
        Update();
    return true;
}

template <u32 N>
bool qSTRangeQuantizerN<N>::Serialize(qISerializer& s)
{
    u8 version = 0;
    if (!s.SerializeUChar(version, nullptr))
        return false;
    // Stops at the first failure; when reading, the axes before it already hold their new values.
    for (qSRangeQuantizer& q : m_a)
        if (!q.Serialize(s))
            return false;
    return true;
}

namespace
{
// Quantize without branches for a finite range: x is first held inside [min, max] so that every
// lane computes a finite index, then the ends and NaN pick their codes by selection.
inline u32 QuantizeSelect(f32 x, f32 lo, f32 hi, f32 inv, f32 top, u32 maxIndex)
{
    // NaN fails x < hi and is held at hi, which keeps the arithmetic finite; the last selection
    // then gives it code 0.
    const f32 held = x < hi ? (x > lo ? x : lo) : hi;
    const f32 index = (held - lo) * inv + 0.5f;
    // The caller admits maximum indices up to 2^24, so the signed conversion cannot overflow.
    u32 code = u32(i32(index < top ? index : top));
    code = x >= hi ? maxIndex : code;
    // Applied last so that it overrides the upper end, just as Quantize tests the minimum first.
    return x > lo ? code : 0u;
}
} // namespace

template <u32 N>
template <class TIndex>
void qSTRangeQuantizerN<N>::QuantizeArray(const f32* in, u32 count, TIndex* out) const
{
    // Taken in 64 bits because count x N can exceed a u32.
    const u64 total = u64(count) * N;
    // Whole blocks of N x 8 values line the axes up with 4- and 8-lane vectors.
    constexpr u32 kBlock = N * 8;
    f32 lo[kBlock], hi[kBlock], inv[kBlock], top[kBlock];
    u32 maxIndex[kBlock];
    bool selectable = true;
    for (const qSRangeQuantizer& q : m_a)
        // An overflowing range takes Quantize's halved terms; indices past 2^24 are not exact floats.
        selectable = selectable && std::isfinite(q.m_fMax - q.m_fMin) && q.m_uMaxIndex <= (1u << 24);
    u64 i = 0;
    if (selectable)
    {
        for (u32 j = 0; j < kBlock; ++j)
        {
            // Blocks start at a multiple of N, so lane j always belongs to axis j % N.
            const qSRangeQuantizer& q = m_a[j % N];
            lo[j] = q.m_fMin;
            hi[j] = q.m_fMax;
            inv[j] = q.m_fInvStep;
            top[j] = f32(q.m_uMaxIndex);
            maxIndex[j] = q.m_uMaxIndex;
        }
        for (; i + kBlock <= total; i += kBlock)
            for (u32 j = 0; j < kBlock; ++j)
                out[i + j] = TIndex(QuantizeSelect(in[i + j], lo[j], hi[j], inv[j], top[j], maxIndex[j]));
    }
    // Handles the remainder, or the whole array if some axis is not selectable. Ten 3-component
    // records are 30 values: one block of 24, then 6 here.
    for (; i < total; ++i)
        out[i] = TIndex(m_a[i % N].Quantize(in[i]));
}

// The member templates are defined in this source file, so other sources can link only against the
// forms instantiated here; a new axis count or index type needs its own line.
template struct qSTRangeQuantizerN<2>;
template struct qSTRangeQuantizerN<3>;
#define Q_QUANTIZE_ARRAY_FORMS(TIndex)                                                                                 \
    template void qSTRangeQuantizerN<2>::QuantizeArray<TIndex>(const f32*, u32, TIndex*) const;                       \
    template void qSTRangeQuantizerN<3>::QuantizeArray<TIndex>(const f32*, u32, TIndex*) const;
Q_QUANTIZE_ARRAY_FORMS(u8)
Q_QUANTIZE_ARRAY_FORMS(u16)
Q_QUANTIZE_ARRAY_FORMS(u32)
#undef Q_QUANTIZE_ARRAY_FORMS

void qSRangeQuantizer2::InitForTolerance(const qSRange2& range, f32 tolerance)
{
    for (u32 k = 0; k < 2; ++k)
    {
        // LevelsFor reads the ends from the quantiser itself, so they are set first with a
        // placeholder maximum index of 0; Init then replaces it.
        m_a[k].Set(range.m_a[k].m_fMin, range.m_a[k].m_fMax, 0);
        m_a[k].Init(range.m_a[k], m_a[k].LevelsFor(tolerance));
    }
}

// -------------------------------------------------------------------------------------------------
// Buffers

template <class TIndex, class TVec>
bool SerializeQuantizedBuffer(const qSTRangeQuantizerN<sizeof(TVec) / sizeof(f32)>& quantizer, qISerializer& s,
                              qCTVector<TVec>& elements)
{
    constexpr u32 kC = kComponents<TVec>;
    constexpr u32 kRecord = kC * u32(sizeof(TIndex));
    // Computed in 64 bits and checked before any narrowing: the block size is passed as a u32, and
    // the element count times kC below is then known to fit too.
    const u64 size = u64(elements.GetCount()) * kRecord;
    if (size > 0xFFFFFFFFull)
    {
        s.ReportError("a quantised buffer of %llu bytes is too large", static_cast<unsigned long long>(size));
        return false;
    }
    qCTVector<u8> bytes;
    if (s.IsSaving())
    {
        bytes.Resize(u32(size));
        if constexpr (std::endian::native == std::endian::little)
        {
            // The host order is the stored order: codes go straight into the block.
            qCTVector<TIndex> codes;
            codes.Resize(elements.GetCount() * kC);
            quantizer.QuantizeArray(reinterpret_cast<const f32*>(elements.GetData()), elements.GetCount(), codes.GetData());
            if (size)
                std::memcpy(bytes.GetData(), codes.GetData(), size_t(size));
        }
        else
        {
            u8* at = bytes.GetData();
            for (const TVec& element : elements)
                for (u32 k = 0; k < kC; ++k, at += sizeof(TIndex))
                    PutIndex<TIndex>(at, quantizer.m_a[k].Quantize(reinterpret_cast<const f32*>(&element)[k]));
        }
    }
    if (!s.SerializeDataBlock(bytes, u32(size), "Buff"))
        return false;
    // Elements are overwritten only from a block of exactly the expected size, so the decoding
    // loop cannot run past the bytes.
    if (s.IsSaving() || s.IsReleasing() || bytes.GetCount() != size)
        return true;
    const u8* at = bytes.GetData();
    for (TVec& element : elements)
        for (u32 k = 0; k < kC; ++k, at += sizeof(TIndex))
            reinterpret_cast<f32*>(&element)[k] = quantizer.m_a[k].Dequantize(GetIndex<TIndex>(at));
    return true;
}

template <class TIndex, class TVec>
bool SerializeFittedBuffer(qISerializer& s, qCTVector<TVec>& elements, const char* what, bool flatAsMinimum)
{
    constexpr u32 kC = kComponents<TVec>;
    qSTRangeQuantizerN<kC> quantizer;
    if (s.IsSaving())
    {
        // Starts empty, and NaN components never widen it because both comparisons in Include
        // fail.
        qSTRangeN<kC> range;
        for (const TVec& element : elements)
            range.Include(reinterpret_cast<const f32*>(&element));
        for (u32 k = 0; k < kC; ++k)
        {
            qSRangeQuantizer& q = quantizer.m_a[k];
            // Set runs for every axis; the flag only decides whether a degenerate one is
            // rewritten. Without elements the ends are FLT_MAX and -FLT_MAX, and the rewrite
            // stores FLT_MAX for both.
            if (!q.Set(range.m_a[k].m_fMin, range.m_a[k].m_fMax, kFittedMaxIndex<TIndex>) && flatAsMinimum)
                q.Set(q.m_fMin, q.m_fMin, q.m_uMaxIndex);
        }
        // Narrow indices must read back to themselves; floats near a huge or infinite range cannot
        // tell them apart. (32-bit indices are finer than a float and are not checked.)
        if constexpr (sizeof(TIndex) < 4)
            for (const TVec& element : elements)
                for (u32 k = 0; k < kC; ++k)
                {
                    const qSRangeQuantizer& q = quantizer.m_a[k];
                    const u32 index = q.Quantize(reinterpret_cast<const f32*>(&element)[k]);
                    // With the values 0 and infinity the step is 0: infinity gets the maximum
                    // index, reads back as 0 and quantises to 0, so saving is refused.
                    if (q.Quantize(q.Dequantize(index)) != index)
                    {
                        s.ReportError("%s: its values cannot be stored quantised (component %u)", what, k);
                        return false;
                    }
                }
    }
    // The order matters when reading: the first call fills the quantiser that the second decodes
    // with.
    return quantizer.Serialize(s) && SerializeQuantizedBuffer<TIndex>(quantizer, s, elements);
}

#define Q_QUANTIZED_BUFFER_FORMS(TIndex, TVec)                                                                          \
    template bool SerializeQuantizedBuffer<TIndex, TVec>(const qSTRangeQuantizerN<sizeof(TVec) / sizeof(f32)>&,          \
                                                         qISerializer&, qCTVector<TVec>&);                              \
    template bool SerializeFittedBuffer<TIndex, TVec>(qISerializer&, qCTVector<TVec>&, const char*, bool);
Q_QUANTIZED_BUFFER_FORMS(u8, qCVec2)
Q_QUANTIZED_BUFFER_FORMS(u16, qCVec2)
Q_QUANTIZED_BUFFER_FORMS(u32, qCVec2)
Q_QUANTIZED_BUFFER_FORMS(u8, qCVec3)
Q_QUANTIZED_BUFFER_FORMS(u16, qCVec3)
Q_QUANTIZED_BUFFER_FORMS(u32, qCVec3)
#undef Q_QUANTIZED_BUFFER_FORMS

// -------------------------------------------------------------------------------------------------
// Unit vectors

const qSRangeQuantizer& NormalQuantizer16()
{
    static const qSRangeQuantizer q = FixedQuantizer(-1.0f, 1.0f, 65534);
    return q;
}

const qSRangeQuantizer& NormalQuantizer15()
{
    // Codes end at 32766 and so fit in 15 bits, leaving bit 15 for the sign; 0 falls on code
    // 16383.
    static const qSRangeQuantizer q = FixedQuantizer(-1.0f, 1.0f, 32766);
    return q;
}

qSNormalAxes qSNormalAxes::Choose(const f32 magnitudes[3])
{
    // Leaving the largest component as C keeps its reconstruction from the other two accurate, as
    // their rounding error is divided by C. Magnitudes 0.5, 0.2, 0.8 give A = 1, B = 0, C = 2.
    u32 a = 0;
    if (magnitudes[0] > magnitudes[1])
        a = 1;
    if (magnitudes[a] > magnitudes[2])
        a = 2;
    const u32 first = (a + 1) % 3;
    const u32 second = (a + 2) % 3;
    const u32 b = magnitudes[second] < magnitudes[first] ? second : first;
    return {a, b, Third(a, b)};
}

bool qSNormalAxes::Serialize(qISerializer& s, const char* owner)
{
    // The mesh store's form: a byte written 0 and ignored when read, then the two axes.
    u8 version = 0;
    u8 a = u8(m_uA);
    u8 b = u8(m_uB);
    if (!s.SerializeUChar(version, nullptr) || !s.SerializeUChar(a, nullptr) || !s.SerializeUChar(b, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    // Checked before the members change, as the axes are used to index vectors. A pair such as 2
    // and 2 would also make Third wrap below zero.
    if (a > 2 || b > 2 || a == b)
    {
        s.ReportError("%s: normal axes %u and %u are not two different axes", owner, u32(a), u32(b));
        return false;
    }
    m_uA = a;
    m_uB = b;
    m_uC = Third(a, b);
    return true;
}

void EncodeNormal(const qCVec3& v, const qSNormalAxes& axes, u16 out[2])
{
    const f32 length = v.GetNorm();
    // The negated comparison also catches a NaN length.
    if (!(length > 0.0f) || !std::isfinite(length))
    {
        out[0] = u16(NormalQuantizer16().Quantize(0.0f));
        out[1] = u16(NormalQuantizer15().Quantize(0.0f));
        return;
    }
    const qCVec3 n = v / length;
    out[0] = u16(NormalQuantizer16().Quantize(n[axes.m_uA]));
    // With axes 0, 1, 2 the normal (0, 0.6, -0.8) stores 32767 and 26213 | 0x8000 = 58981.
    out[1] = u16(NormalQuantizer15().Quantize(n[axes.m_uB]) | (std::signbit(n[axes.m_uC]) ? 0x8000u : 0u));
}

qCVec3 DecodeNormal(const u16 words[2], const qSNormalAxes& axes)
{
    const f32 a = NormalQuantizer16().Dequantize(words[0]);
    const f32 b = NormalQuantizer15().Dequantize(words[1] & 0x7FFFu);
    const f32 sum = a * a + b * b;
    // Rounding can push the sum just past 1, and the square root of a negative number would be
    // NaN.
    f32 c = std::sqrt(1.0f - (sum < 1.0f ? sum : 1.0f));
    if (words[1] & 0x8000u)
        c = -c;
    qCVec3 n;
    n[axes.m_uA] = a;
    n[axes.m_uB] = b;
    n[axes.m_uC] = c;
    // Where the sum was capped the vector is longer than 1, so it is scaled back to unit length.
    const f32 length = n.GetNorm();
    return length > 0.0f ? n / length : n;
}

// -------------------------------------------------------------------------------------------------
// Rotations

void EncodeRotation(const qCQuaternion& q, u16 out[4])
{
    // Rounding can leave w slightly outside [-1, 1], where acos returns NaN.
    const f32 w = q.m_fW < -1.0f ? -1.0f : (q.m_fW > 1.0f ? 1.0f : q.m_fW);
    qCVec3 axis{q.m_fX, q.m_fY, q.m_fZ};
    f32 angle = 2.0f * std::acos(w);
    const f32 sq = axis.GetSquaredNorm();
    // For a unit quaternion this is the squared sine of the half angle, so the limit is a rotation
    // of about 0.0035 radians. Below it the division would magnify rounding noise into an
    // arbitrary axis.
    if (sq > 3e-6f)
        axis = axis * (1.0f / std::sqrt(sq));
    else
    {
        // No axis is defined near the identity.
        axis = {0.0f, 0.0f, 1.0f};
        angle = 0.0f;
    }
    for (u32 k = 0; k < 3; ++k)
        out[k] = u16(NormalQuantizer16().Quantize(axis[k]));
    out[3] = u16(AngleQuantizer().Quantize(angle));
}

qCQuaternion DecodeRotation(const u16 words[4])
{
    // A unit quaternion holds the axis times the sine of the half angle, and its cosine as w. The
    // result is not renormalised, so its length is as close to 1 as the stored axis was.
    const f32 half = AngleQuantizer().Dequantize(words[3]) * 0.5f;
    const f32 sh = std::sin(half);
    return {NormalQuantizer16().Dequantize(words[0]) * sh, NormalQuantizer16().Dequantize(words[1]) * sh,
            NormalQuantizer16().Dequantize(words[2]) * sh, std::cos(half)};
}
