/*
 * Converts integer vectors from float vectors, interpolates them, and writes them as text or
 * through a serializer. Floats become integers through either TruncToLow32 or TruncToI32, and the
 * choice decides what out-of-range values turn into.
 */
#include "maths/IntVector.h"

#include "kernel/text/Format.h"
#include "kernel/serialize/Serializer.h"

#include "maths/Scalar.h"
#include "maths/Vector.h"

u32 TruncToLow32(f32 x)
{
    // Values outside the i64 range (and NaN) give the conversion's "indefinite" 2^63, whose low
    // half is 0.
    if (x >= -9223372036854775808.0f && x < 9223372036854775808.0f)
        return static_cast<u32>(static_cast<u64>(static_cast<i64>(x)));
    return 0;
}

void qCInt2::Lerp(qCInt2& out, const qCInt2& a, const qCInt2& b, f32 t)
{
    const f32 u = 1.0f - t;
    out.m_iX = TruncToI32(u * static_cast<f32>(a.m_iX) + t * static_cast<f32>(b.m_iX));
    out.m_iY = TruncToI32(u * static_cast<f32>(a.m_iY) + t * static_cast<f32>(b.m_iY));
}

void qCInt2::FromVec2(const qCVec2& v)
{
    m_iX = static_cast<i32>(TruncToLow32(v.m_fX));
    m_iY = static_cast<i32>(TruncToLow32(v.m_fY));
}

// t is not clamped: from 3 to 1 at t = 2 the sum is -1, which wraps to 4294967295. Components
// above 2^24 may lose low bits in f32. out may be a or b, since each component is read before it
// is written.
void qCUInt2::Lerp(qCUInt2& out, const qCUInt2& a, const qCUInt2& b, f32 t)
{
    const f32 u = 1.0f - t;
    out.m_uX = TruncToLow32(u * static_cast<f32>(a.m_uX) + t * static_cast<f32>(b.m_uX));
    out.m_uY = TruncToLow32(u * static_cast<f32>(a.m_uY) + t * static_cast<f32>(b.m_uY));
}

void qCUInt2::FromVec2(const qCVec2& v)
{
    m_uX = TruncToLow32(v.m_fX);
    m_uY = TruncToLow32(v.m_fY);
}

void qCInt3::FromVec3(const qCVec3& v)
{
    m_iX = TruncToI32(v.m_fX);
    m_iY = TruncToI32(v.m_fY);
    m_iZ = TruncToI32(v.m_fZ);
}

// --- text and serialisation ----------------------------------------------------------------------

void qCInt2::ToText(qCTString<qChar>& out) const
{
    FormatText(out, "[{0},{1}]", m_iX, m_iY);
}

void qCInt2::ToText(qCTString<qCharW>& out) const
{
    FormatTextW(out, u"[{0},{1}]", m_iX, m_iY);
}

bool qCInt2::Serialize(qISerializer& s)
{
    // A failure on x skips y. The component order is the stored order, so it must stay the same
    // for reading and writing.
    return s.SerializeInt(m_iX, nullptr) && s.SerializeInt(m_iY, nullptr);
}

void qCUInt2::ToText(qCTString<qChar>& out) const
{
    FormatText(out, "[{0},{1}]", m_uX, m_uY);
}

void qCUInt2::ToText(qCTString<qCharW>& out) const
{
    FormatTextW(out, u"[{0},{1}]", m_uX, m_uY);
}

bool qCUInt2::Serialize(qISerializer& s)
{
    return s.SerializeUInt(m_uX, nullptr) && s.SerializeUInt(m_uY, nullptr);
}

void qCInt3::ToText(qCTString<qChar>& out) const
{
    FormatText(out, "[{0},{1},{2}]", m_iX, m_iY, m_iZ);
}

void qCInt3::ToText(qCTString<qCharW>& out) const
{
    FormatTextW(out, u"[{0},{1},{2}]", m_iX, m_iY, m_iZ);
}

bool qCInt3::Serialize(qISerializer& s)
{
    return s.SerializeInt(m_iX, nullptr) && s.SerializeInt(m_iY, nullptr) && s.SerializeInt(m_iZ, nullptr);
}
