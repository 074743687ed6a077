#include "partitioning/TriangleMeshStorage.h"

#include "kernel/containers/BitVector.h"
#include "kernel/serialize/Serializer.h"
#include "partitioning/TriangleMesh.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
constexpr u32 kPositionCodes = 65534;
constexpr f32 kNormalStep16 = 2.0f / 65534.0f;
constexpr f32 kNormalStep15 = 2.0f / 32766.0f;
constexpr f32 kColourStep = 0.003921569f;

const qSQuantizer& NormalQuantizer16()
{
    static const qSQuantizer q = [] {
        qSQuantizer r;
        r.Setup(-1.0f, 1.0f, 65534);
        return r;
    }();
    return q;
}

const qSQuantizer& NormalQuantizer15()
{
    static const qSQuantizer q = [] {
        qSQuantizer r;
        r.Setup(-1.0f, 1.0f, 32766);
        return r;
    }();
    return q;
}

void PutU16(u8* at, u32 v)
{
    at[0] = u8(v);
    at[1] = u8(v >> 8);
}

u16 GetU16(const u8* at)
{
    return u16(at[0] | (u32(at[1]) << 8));
}

u8 ColourByte(f32 c)
{
    // The low 8 bits of the truncated product; values that do not fit an integer give 0.
    const f32 v = c * 255.0f;
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return u8(u32(i32(v)));
}

// Refuses a blob the rest of the input cannot hold before anything is allocated for it.
bool CheckStoredSize(qISerializer& s, u64 bytes, const char* what)
{
    if (bytes <= 0xFFFFFFFFull && bytes <= s.GetBytesRemaining())
        return true;
    s.ReportError("triangle mesh: %s of %llu bytes is more than the input holds", what,
                  static_cast<unsigned long long>(bytes));
    return false;
}

struct SRanges
{
    qSQuantizer m_aPos[3];
    qSQuantizer m_aUv[2];
};

// The five ranges over all vertices (from the largest float and its negation).
void ComputeRanges(const qSTriangleMesh& mesh, SRanges& r)
{
    f32 lo[5], hi[5];
    for (u32 k = 0; k < 5; ++k)
    {
        lo[k] = FLT_MAX;
        hi[k] = -FLT_MAX;
    }
    for (const qSVertex& v : mesh.m_vVertices)
    {
        const f32 values[5] = {v.m_v3Position.m_fX, v.m_v3Position.m_fY, v.m_v3Position.m_fZ, v.m_v2TexCoord.m_fX,
                               v.m_v2TexCoord.m_fY};
        for (u32 k = 0; k < 5; ++k)
        {
            lo[k] = values[k] < lo[k] ? values[k] : lo[k];
            hi[k] = values[k] > hi[k] ? values[k] : hi[k];
        }
    }
    for (u32 k = 0; k < 3; ++k)
        r.m_aPos[k].Setup(lo[k], hi[k], kPositionCodes);
    for (u32 k = 0; k < 2; ++k)
        r.m_aUv[k].Setup(lo[3 + k], hi[3 + k], kPositionCodes);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Quantiser, axes and packed normals

void qSQuantizer::Setup(f32 minimum, f32 maximum, u32 maxCode)
{
    m_fMin = minimum;
    m_fMax = maximum;
    m_uMaxCode = maxCode;
    if (maximum - minimum > 1e-7f)
    {
        m_fStep = (maximum - minimum) / f32(maxCode);
        m_fInvStep = f32(maxCode) / (maximum - minimum);
    }
    else
    {
        m_fStep = 0.0f;
        m_fInvStep = 0.0f;
    }
}

u16 qSQuantizer::Encode(f32 v) const
{
    if (!(v > m_fMin))
        return 0;
    if (v >= m_fMax)
        return u16(m_uMaxCode);
    const f32 code = (v - m_fMin) * m_fInvStep + 0.5f;
    // An infinite or huge range cannot pass the largest code.
    return code < f32(m_uMaxCode) ? u16(u32(code)) : u16(m_uMaxCode);
}

bool qSQuantizer::Serialize(qISerializer& s)
{
    u8 zero = 0;
    if (!s.SerializeUChar(zero, nullptr) || !s.SerializeFloat(m_fMin, nullptr) || !s.SerializeFloat(m_fMax, nullptr) ||
        !s.SerializeUInt(m_uMaxCode, nullptr))
        return false;
    if (!s.IsSaving())
        Setup(m_fMin, m_fMax, m_uMaxCode);
    return true;
}

bool qSNormalAxes::Serialize(qISerializer& s)
{
    u8 zero = 0;
    u8 a = u8(m_uA);
    u8 b = u8(m_uB);
    if (!s.SerializeUChar(zero, nullptr) || !s.SerializeUChar(a, nullptr) || !s.SerializeUChar(b, nullptr))
        return false;
    if (s.IsSaving())
        return true;
    if (a > 2 || b > 2 || a == b)
    {
        s.ReportError("triangle mesh: normal axes %u and %u are not two different axes", u32(a), u32(b));
        return false;
    }
    m_uA = a;
    m_uB = b;
    m_uC = Third(a, b);
    return true;
}

void PackNormalA16B15(const qCVec3& normal, const qSNormalAxes& axes, u16 out[2])
{
    const f32 length = normal.GetNorm();
    if (!(length > 0.0f))
    {
        out[0] = NormalQuantizer16().Encode(0.0f);
        out[1] = NormalQuantizer15().Encode(0.0f);
        return;
    }
    const qCVec3 n = normal / length;
    out[0] = NormalQuantizer16().Encode(n[axes.m_uA]);
    out[1] = u16(NormalQuantizer15().Encode(n[axes.m_uB]) | (std::signbit(n[axes.m_uC]) ? 0x8000u : 0u));
}

qCVec3 UnpackNormalA16B15(const u16 words[2], const qSNormalAxes& axes)
{
    const f32 a = f32(words[0]) * kNormalStep16 - 1.0f;
    const f32 b = f32(words[1] & 0x7FFFu) * kNormalStep15 - 1.0f;
    const f32 sum = a * a + b * b;
    f32 c = std::sqrt(1.0f - (sum < 1.0f ? sum : 1.0f));
    if (words[1] & 0x8000u)
        c = -c;
    qCVec3 n;
    n[axes.m_uA] = a;
    n[axes.m_uB] = b;
    n[axes.m_uC] = c;
    const f32 length = n.GetNorm();
    return length > 0.0f ? n / length : n;
}

// -------------------------------------------------------------------------------------------------
// Triangle forms

namespace qTriangleMeshStorage
{
u32 MinimumBitsPerIndex(u32 n)
{
    if (n < 2)
        return 0;
    u32 bits = 0;
    for (u32 v = n - 1; v; v >>= 1)
        ++bits;
    return bits;
}

u32 SmallestIndexBytes(u32 n)
{
    return n <= 255 ? 1 : (n <= 65535 ? 2 : 4);
}

bool SerializeSmallestInteger(qISerializer& s, qSTriangleMesh& mesh, u32 n)
{
    u32 count = mesh.GetNbTriangles();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    const u32 width = SmallestIndexBytes(n);
    const u64 size = u64(count) * 3 * width;
    if (!s.IsSaving())
    {
        if (!CheckStoredSize(s, size, "a triangle index block"))
            return false;
        if (!s.IsReleasing())
            mesh.SetTriangleCount(count);
    }
    if (count == 0)
        return true;
    qCTVector<u8> bytes;
    if (s.IsSaving())
    {
        bytes.Resize(u32(size));
        u8* at = bytes.GetData();
        for (const qSTriangle& t : mesh.m_vTriangles)
            for (u32 c = 0; c < 3; ++c, at += width)
                for (u32 b = 0; b < width; ++b)
                    at[b] = u8(t.m_auIndex[c] >> (8 * b));
    }
    if (!s.SerializeDataBlock(bytes, u32(size), "Tris"))
        return false;
    if (!s.IsSaving() && !s.IsReleasing())
    {
        const u8* at = bytes.GetData();
        for (qSTriangle& t : mesh.m_vTriangles)
            for (u32 c = 0; c < 3; ++c, at += width)
            {
                u32 v = 0;
                for (u32 b = 0; b < width; ++b)
                    v |= u32(at[b]) << (8 * b);
                t.m_auIndex[c] = v;
            }
    }
    return true;
}

bool SerializeMinimumBits(qISerializer& s, qSTriangleMesh& mesh, u32 n)
{
    const u32 b = MinimumBitsPerIndex(n);
    qCBitVector bits;
    if (s.IsSaving())
    {
        const u64 total = u64(mesh.GetNbTriangles()) * 3 * b;
        if (total > 0xFFFFFFFFull)
        {
            s.ReportError("triangle mesh: %u triangles are too many for the bit-packed form", mesh.GetNbTriangles());
            return false;
        }
        bits.Resize(u32(total));
        if (total)
            std::memset(bits.GetData(), 0, u32((total + 7) / 8));
        u8* data = bits.GetData();
        u64 at = 0;
        for (const qSTriangle& t : mesh.m_vTriangles)
            for (u32 c = 0; c < 3; ++c)
                for (u32 k = 0; k < b; ++k, ++at)
                    if ((t.m_auIndex[c] >> k) & 1u)
                        data[at >> 3] = u8(data[at >> 3] | (1u << (at & 7)));
        return SerializeBitsVector(s, bits);
    }
    if (!SerializeBitsVector(s, bits))
        return false;
    if (s.IsReleasing())
        return true;
    // The stored bit count gives the triangle count (an empty stream with b = 0 keeps it).
    if (b > 0)
    {
        const u32 count = bits.GetBitCount();
        if (count % (3 * b) != 0)
        {
            s.ReportError("triangle mesh: %u packed bits are not whole triangles of %u-bit indices", count, b);
            return false;
        }
        mesh.SetTriangleCount(count / (3 * b));
    }
    else if (bits.GetBitCount() != 0)
    {
        s.ReportError("triangle mesh: %u packed bits where indices take no bits", bits.GetBitCount());
        return false;
    }
    const u8* data = bits.GetData();
    u64 at = 0;
    for (qSTriangle& t : mesh.m_vTriangles)
        for (u32 c = 0; c < 3; ++c)
        {
            u32 v = 0;
            for (u32 k = 0; k < b; ++k, ++at)
                v |= u32((data[at >> 3] >> (at & 7)) & 1u) << k;
            t.m_auIndex[c] = v;
        }
    return true;
}

// -------------------------------------------------------------------------------------------------
// Quantised vertex forms

bool SerializeQuantisedVertices(qISerializer& s, qSTriangleMesh& mesh, u32 n, u8 form)
{
    const bool saving = s.IsSaving();
    const bool packed = form >= 2;
    const u32 record = packed ? 18 : 20;
    SRanges r;
    qSNormalAxes axes;
    if (saving)
    {
        ComputeRanges(mesh, r);
        if (packed)
        {
            f32 sums[3] = {0.0f, 0.0f, 0.0f};
            for (const qSVertex& v : mesh.m_vVertices)
                for (u32 k = 0; k < 3; ++k)
                    sums[k] += std::fabs(v.m_v3Normal[k]);
            u32 a = 0;
            if (sums[0] > sums[1])
                a = 1;
            if (sums[a] > sums[2])
                a = 2;
            const u32 first = (a + 1) % 3;
            const u32 second = (a + 2) % 3;
            const u32 b = sums[second] < sums[first] ? second : first;
            axes.m_uA = a;
            axes.m_uB = b;
            axes.m_uC = qSNormalAxes::Third(a, b);
        }
    }
    const u64 size = u64(n) * record;
    if (!saving && !CheckStoredSize(s, size, "a quantised vertex block"))
        return false;

    u8 zero = 0;
    if (!s.SerializeUChar(zero, nullptr))
        return false;
    for (qSQuantizer& q : r.m_aPos)
        if (!q.Serialize(s))
            return false;
    if (packed && !axes.Serialize(s))
        return false;
    zero = 0;
    if (!s.SerializeUChar(zero, nullptr))
        return false;
    for (qSQuantizer& q : r.m_aUv)
        if (!q.Serialize(s))
            return false;

    qCTVector<u8> bytes;
    if (saving)
    {
        bytes.Resize(u32(size));
        u8* at = bytes.GetData();
        for (const qSVertex& v : mesh.m_vVertices)
        {
            const u8 colour[4] = {ColourByte(v.m_cColor.m_fR), ColourByte(v.m_cColor.m_fG), ColourByte(v.m_cColor.m_fB),
                                  ColourByte(v.m_cColor.m_fA)};
            const u32 colourAt = packed ? 14 : 0;
            const u32 posAt = packed ? 0 : 4;
            std::memcpy(at + colourAt, colour, 4);
            for (u32 k = 0; k < 3; ++k)
                PutU16(at + posAt + 2 * k, r.m_aPos[k].Encode(v.m_v3Position[k]));
            if (packed)
            {
                u16 words[2];
                PackNormalA16B15(v.m_v3Normal, axes, words);
                PutU16(at + 6, words[0]);
                PutU16(at + 8, words[1]);
                PutU16(at + 10, r.m_aUv[0].Encode(v.m_v2TexCoord.m_fX));
                PutU16(at + 12, r.m_aUv[1].Encode(v.m_v2TexCoord.m_fY));
            }
            else
            {
                for (u32 k = 0; k < 3; ++k)
                    PutU16(at + 10 + 2 * k, NormalQuantizer16().Encode(v.m_v3Normal[k]));
                PutU16(at + 16, r.m_aUv[0].Encode(v.m_v2TexCoord.m_fX));
                PutU16(at + 18, r.m_aUv[1].Encode(v.m_v2TexCoord.m_fY));
            }
            at += record;
        }
    }
    if (!s.SerializeDataBlock(bytes, u32(size), "Tris"))
        return false;
    if (saving || s.IsReleasing())
        return true;

    // The vertex vector only; the layers come with their own counts.
    mesh.m_vVertices.Resize(n);
    if (n)
        std::memset(static_cast<void*>(mesh.m_vVertices.GetData()), 0, sizeof(qSVertex) * n);
    const u8* at = bytes.GetData();
    for (qSVertex& v : mesh.m_vVertices)
    {
        const u32 colourAt = packed ? 14 : 0;
        const u32 posAt = packed ? 0 : 4;
        v.m_cColor = qCColor(f32(at[colourAt]) * kColourStep, f32(at[colourAt + 1]) * kColourStep,
                             f32(at[colourAt + 2]) * kColourStep, f32(at[colourAt + 3]) * kColourStep);
        for (u32 k = 0; k < 3; ++k)
            v.m_v3Position[k] = r.m_aPos[k].Decode(GetU16(at + posAt + 2 * k));
        if (packed)
        {
            const u16 words[2] = {GetU16(at + 6), GetU16(at + 8)};
            v.m_v3Normal = UnpackNormalA16B15(words, axes);
            v.m_v2TexCoord = qCVec2(r.m_aUv[0].Decode(GetU16(at + 10)), r.m_aUv[1].Decode(GetU16(at + 12)));
        }
        else
        {
            for (u32 k = 0; k < 3; ++k)
                v.m_v3Normal[k] = f32(GetU16(at + 10 + 2 * k)) * kNormalStep16 - 1.0f;
            v.m_v2TexCoord = qCVec2(r.m_aUv[0].Decode(GetU16(at + 16)), r.m_aUv[1].Decode(GetU16(at + 18)));
        }
        at += record;
    }
    return true;
}
} // namespace qTriangleMeshStorage
