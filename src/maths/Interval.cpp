/*
 * Draws random values from pairs of bounds, maps a value to its place between them, and writes the
 * pairs as text or through a serialiser. The scalar, vector and colour picks all consume draws
 * from one shared generator, so the number and order of draws in each function affect every later
 * pick. Float texts share one "%g" writer, and the colour and vector pairs share one loop that
 * serialises a list of field pointers.
 */
#include "maths/Interval.h"

#include "kernel/text/Format.h"
#include "maths/Random.h"
#include "kernel/serialize/Serializer.h"

i32 qCIntInterval::GetRandom() const
{
    // Drawn before the range check, so an empty interval advances the generator just as a filled
    // one does.
    const u32 r = qRand();
    // The maximum is excluded, so an interval of equal ends (or an inverted one) holds nothing to
    // pick: answer its lower bound. The width is taken in 64 bits, where it always fits.
    if (m_iMax <= m_iMin)
        return m_iMin;
    const i64 width = static_cast<i64>(m_iMax) - static_cast<i64>(m_iMin);
    // The draw is widened from unsigned, so the remainder is never negative. For (-3, 2) the width
    // is 5, and a draw of 13 gives 3 - 3 = 0.
    return static_cast<i32>(static_cast<i64>(r) % width + m_iMin);
}

u32 qCUIntInterval::GetRandom() const
{
    const u32 r = qRand();
    if (m_uMax < m_uMin)
        return m_uMin;
    // 64-bit width: the full range (0, 0xFFFFFFFF) is 2^32 wide, which 32 bits would wrap to 0.
    const u64 width = static_cast<u64>(m_uMax) - m_uMin + 1;
    // The remainder is below the width, so the sum cannot pass the maximum. For (10, 12) the width
    // is 3, and a draw of 7 gives 1 + 10 = 11.
    return static_cast<u32>(r % width) + m_uMin;
}

f32 qCFloatInterval::GetRandom() const
{
    // An inverted interval works too: the negative width steps down from the first end towards the
    // second.
    return qRandFraction1000() * (m_fMax - m_fMin) + m_fMin;
}

f32 qCFloatInterval::GetRatio(f32 x) const
{
    const f32 width = m_fMax - m_fMin;
    // An interval without width is a step at its end: 0 below it, 1 from it on.
    if (width == 0.0f)
        return x < m_fMin ? 0.0f : 1.0f;
    // Inverted ends keep their meaning because both signs cancel: for (10, 0) and x = 4 this is -6
    // / -10 = 0.6.
    const f32 r = (x - m_fMin) / width;
    if (r < 0.0f)
        return 0.0f;
    if (r > 1.0f)
        return 1.0f;
    return r;
}

qCColor qCColorInterval::GetRandomEnd() const
{
    return (qRand() & 1u) ? m_cMin : m_cMax;
}

qCColor qCColorInterval::GetRandom() const
{
    qCColor c;
    RandomColorBetween(c, m_cMin, m_cMax);
    return c;
}

qCVec3 qCVec3Interval::GetRandom() const
{
    qCVec3 v;
    // Separate statements fix the draw order z, y, x; as constructor arguments the draws would
    // have no guaranteed order.
    v.m_fZ = m_v3Min.m_fZ + (m_v3Max.m_fZ - m_v3Min.m_fZ) * (static_cast<f32>(qRand()) * kRandomUnitScale);
    v.m_fY = m_v3Min.m_fY + (m_v3Max.m_fY - m_v3Min.m_fY) * (static_cast<f32>(qRand()) * kRandomUnitScale);
    v.m_fX = m_v3Min.m_fX + (m_v3Max.m_fX - m_v3Min.m_fX) * (static_cast<f32>(qRand()) * kRandomUnitScale);
    return v;
}

namespace
{
f32 RandomChannel(f32 a, f32 b)
{
    // Sorting the ends makes the same draw give the same result whichever way round they are
    // passed.
    const f32 lo = a < b ? a : b;
    const f32 hi = a < b ? b : a;
    return qRandFraction1000() * (hi - lo) + lo;
}
} // namespace

void RandomColorBetween(qCColor& out, const qCColor& a, const qCColor& b)
{
    // Each channel is read from a and b before it is written, so out may be either of them.
    out.m_fA = RandomChannel(a.m_fA, b.m_fA);
    out.m_fB = RandomChannel(a.m_fB, b.m_fB);
    out.m_fG = RandomChannel(a.m_fG, b.m_fG);
    out.m_fR = RandomChannel(a.m_fR, b.m_fR);
}

// --- text and serialisation ----------------------------------------------------------------------

namespace
{
// Floats in the "%g" form (the placeholders of the interval texts carry no spec).
template <class C>
void WriteFloatG(const void* value, qCTString<C>& out, const qSTFormatSpec<C>&)
{
    const double v = *static_cast<const f32*>(value);
    if constexpr (sizeof(C) == 1)
        out.AppendFormat("%g", v);
    else
        out.AppendFormat(u"%g", v);
}

void FloatPairText(qCTString<qChar>& out, const f32& min, const f32& max)
{
    // The arguments are passed as untyped addresses, so writers[i] must match the type behind
    // args[i].
    const void* const args[2] = {&min, &max};
    const FormatArgWriter writers[2] = {&WriteFloatG<qChar>, &WriteFloatG<qChar>};
    FormatArgs(out, "[{0}:{1}]", args, writers, 2, &GetFormatHook());
}

bool SerializeFloats(qISerializer& s, f32* const* fields, u32 count)
{
    // Fields before a failing one have already been through the serialiser and are not restored.
    for (u32 i = 0; i < count; ++i)
        if (!s.SerializeFloat(*fields[i], nullptr))
            return false;
    return true;
}
} // namespace

void qCIntInterval::ToString(qCTString<qChar>& out) const
{
    FormatText(out, "[{0}:{1}]", m_iMin, m_iMax);
}

void qCIntInterval::ToStringW(qCTString<qCharW>& out) const
{
    FormatTextW(out, u"[{0}|{1}]", m_iMin, m_iMax);
}

bool qCIntInterval::Serialize(qISerializer& s)
{
    return s.SerializeInt(m_iMin, nullptr) && s.SerializeInt(m_iMax, nullptr);
}

void qCUIntInterval::ToString(qCTString<qChar>& out) const
{
    FormatText(out, "[{0}:{1}]", m_uMin, m_uMax);
}

void qCUIntInterval::ToStringW(qCTString<qCharW>& out) const
{
    FormatTextW(out, u"[{0}|{1}]", m_uMin, m_uMax);
}

bool qCUIntInterval::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uMin, nullptr) && s.SerializeUInt(m_uMax, nullptr);
}

void qCFloatInterval::ToString(qCTString<qChar>& out) const
{
    FloatPairText(out, m_fMin, m_fMax);
}

void qCFloatInterval::ToStringW(qCTString<qCharW>& out) const
{
    ToStringW(out, m_fMin, m_fMax);
}

void qCFloatInterval::ToStringW(qCTString<qCharW>& out, const f32& min, const f32& max)
{
    const void* const args[2] = {&min, &max};
    const FormatArgWriterW writers[2] = {&WriteFloatG<qCharW>, &WriteFloatG<qCharW>};
    FormatArgsW(out, u"[{0}|{1}]", args, writers, 2);
}

bool qCFloatInterval::Serialize(qISerializer& s)
{
    return s.SerializeFloat(m_fMin, nullptr) && s.SerializeFloat(m_fMax, nullptr);
}

bool qCColorInterval::Serialize(qISerializer& s)
{
    // This order is the layout of the serialised data; changing it would make existing data load
    // into the wrong channels.
    f32* const fields[8] = {&m_cMin.m_fR, &m_cMin.m_fG, &m_cMin.m_fB, &m_cMin.m_fA,
                            &m_cMax.m_fR, &m_cMax.m_fG, &m_cMax.m_fB, &m_cMax.m_fA};
    return SerializeFloats(s, fields, 8);
}

bool qCVec3Interval::Serialize(qISerializer& s)
{
    f32* const fields[6] = {&m_v3Min.m_fX, &m_v3Min.m_fY, &m_v3Min.m_fZ, &m_v3Max.m_fX, &m_v3Max.m_fY, &m_v3Max.m_fZ};
    return SerializeFloats(s, fields, 6);
}
