/*
 * Reads and writes triangle indices and vertex records in compact binary forms, with one function
 * per form serving saving, loading and releasing. Saving fills a byte or bit buffer from the mesh
 * and hands it to the serializer; loading takes the buffer back, sizes the mesh and decodes into
 * it; releasing consumes the same input but leaves the mesh alone. Index width, bit width and
 * record size are not stored but worked out again from n and form, so a reader must be given the
 * writer's values.
 */
#include "partitioning/TriangleMeshStorage.h"

#include "kernel/containers/BitVector.h"
#include "kernel/serialize/Serializer.h"
#include "maths/RangeQuantizer.h"
#include "partitioning/TriangleMesh.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{
// Passed for the texture coordinate ranges as well as the positions.
constexpr u32 kPositionCodes = 65534;
// About 1/255, so a stored 255 decodes to about 1.0, undoing the scaling in ColourByte.
constexpr f32 kColourStep = 0.003921569f;

// Low byte first whatever the host order: 0x1234 is stored as 34 12. Bits above the sixteenth are
// dropped.
void PutU16(u8* at, u32 v)
{
    at[0] = u8(v);
    at[1] = u8(v >> 8);
}

u16 GetU16(const u8* at)
{
    return u16(at[0] | (u32(at[1]) << 8));
}

// Colours outside 0 to 1 wrap instead of clamping: 1.0 gives 255, but 2.0 gives 510, stored as
// 254.
u8 ColourByte(f32 c)
{
    // The low 8 bits of the truncated product; values that do not fit an integer give 0.
    const f32 v = c * 255.0f;
    // Negated so that NaN, which fails both comparisons, also returns 0 and never reaches the
    // integer cast, which is undefined for it.
    if (!(v > -2147483648.0f && v < 2147483648.0f))
        return 0;
    return u8(u32(i32(v)));
}

// Refuses a blob the rest of the input cannot hold before anything is allocated for it.
bool CheckStoredSize(qISerializer& s, u64 bytes, const char* what)
{
    // The 32-bit limit matters as much as the remaining input, because callers narrow the size to
    // u32 after this check.
    if (bytes <= 0xFFFFFFFFull && bytes <= s.GetBytesRemaining())
        return true;
    s.ReportError("triangle mesh: %s of %llu bytes is more than the input holds", what,
                  static_cast<unsigned long long>(bytes));
    return false;
}

// Computed from the mesh when saving and read from the stream when loading; the records hold only
// codes relative to these ranges.
struct SRanges
{
    qSRangeQuantizer m_aPos[3];
    qSRangeQuantizer m_aUv[2];
};

// The five ranges over all vertices (from the largest float and its negation).
void ComputeRanges(const qSTriangleMesh& mesh, SRanges& r)
{
    f32 lo[5], hi[5];
    // With no vertices these start values reach the quantizers unchanged, the low end above the
    // high end.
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
            // A NaN fails both comparisons and so leaves the range as it was.
            lo[k] = values[k] < lo[k] ? values[k] : lo[k];
            hi[k] = values[k] > hi[k] ? values[k] : hi[k];
        }
    }
    for (u32 k = 0; k < 3; ++k)
        r.m_aPos[k].Set(lo[k], hi[k], kPositionCodes);
    for (u32 k = 0; k < 2; ++k)
        r.m_aUv[k].Set(lo[3 + k], hi[3 + k], kPositionCodes);
}
} // namespace

// -------------------------------------------------------------------------------------------------
// Triangle forms

namespace qTriangleMeshStorage
{
u32 MinimumBitsPerIndex(u32 n)
{
    if (n < 2)
        return 0;
    u32 bits = 0;
    // Counts the bits of the largest index, n - 1: n = 4 gives 2 bits (index 3), n = 5 gives 3
    // bits (index 4).
    for (u32 v = n - 1; v; v >>= 1)
        ++bits;
    return bits;
}

// The limits are part of the stored format: 255 vertices take one byte per index, 256 already take
// two.
u32 SmallestIndexBytes(u32 n)
{
    return n <= 255 ? 1 : (n <= 65535 ? 2 : 4);
}

// Stores the triangle count, then three indices per triangle, low byte first. Indices must be
// below n when saving, since bytes beyond the width are cut off.
bool SerializeSmallestInteger(qISerializer& s, qSTriangleMesh& mesh, u32 n)
{
    u32 count = mesh.GetNbTriangles();
    if (!s.SerializeUInt(count, nullptr))
        return false;
    const u32 width = SmallestIndexBytes(n);
    // Multiplied in 64 bits, as a count read from the input could overflow 32 bits before it is
    // checked.
    const u64 size = u64(count) * 3 * width;
    if (!s.IsSaving())
    {
        if (!CheckStoredSize(s, size, "a triangle index block"))
            return false;
        if (!s.IsReleasing())
            mesh.SetTriangleCount(count);
    }
    // An empty mesh has no data block at all, on saving and loading alike.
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

// Packs indices back to back with no padding between corners or triangles, lowest bit first. With
// b = 3 the second corner takes bits 3 to 5, and an index of 5 there sets bits 3 and 5.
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
        // The loop below only sets bits and never clears them, so the buffer has to start at zero.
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
        // No triangle count is stored in this form: with b = 3 a triangle takes 9 bits, so 36 bits
        // make 4 triangles and 35 are refused.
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
            // When b is 0 this loop never runs, so each index of the kept triangles becomes 0.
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
    // Packed: position at 0, normal at 6, texture coordinates at 10, colour at 14. Otherwise:
    // colour at 0, position at 4, normal at 10, texture coordinates at 16. The encoder and decoder
    // below must agree on these offsets.
    const u32 record = packed ? 18 : 20;
    SRanges r;
    qSNormalAxes axes;
    if (saving)
    {
        ComputeRanges(mesh, r);
        if (packed)
        {
            f32 sums[3] = {0.0f, 0.0f, 0.0f};
            // The axes are chosen once for the whole mesh from the summed sizes of the normal
            // components, then stored ahead of the records that depend on them.
            for (const qSVertex& v : mesh.m_vVertices)
                for (u32 k = 0; k < 3; ++k)
                    sums[k] += std::fabs(v.m_v3Normal[k]);
            axes = qSNormalAxes::Choose(sums);
        }
    }
    const u64 size = u64(n) * record;
    if (!saving && !CheckStoredSize(s, size, "a quantised vertex block"))
        return false;

    // Written as 0 before each group of ranges and ignored when read, but it must stay in the
    // sequence or everything after it shifts.
    u8 zero = 0;
    if (!s.SerializeUChar(zero, nullptr))
        return false;
    for (qSRangeQuantizer& q : r.m_aPos)
        if (!q.Serialize(s))
            return false;
    if (packed && !axes.Serialize(s, "triangle mesh"))
        return false;
    zero = 0;
    if (!s.SerializeUChar(zero, nullptr))
        return false;
    for (qSRangeQuantizer& q : r.m_aUv)
        if (!q.Serialize(s))
            return false;

    qCTVector<u8> bytes;
    if (saving)
    {
        // Sized from n while the loop runs over the mesh's vertices, so n must equal their count
        // when saving.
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
                PutU16(at + posAt + 2 * k, r.m_aPos[k].Quantize(v.m_v3Position[k]));
            if (packed)
            {
                u16 words[2];
                EncodeNormal(v.m_v3Normal, axes, words);
                PutU16(at + 6, words[0]);
                PutU16(at + 8, words[1]);
                PutU16(at + 10, r.m_aUv[0].Quantize(v.m_v2TexCoord.m_fX));
                PutU16(at + 12, r.m_aUv[1].Quantize(v.m_v2TexCoord.m_fY));
            }
            else
            {
                for (u32 k = 0; k < 3; ++k)
                    PutU16(at + 10 + 2 * k, NormalQuantizer16().Quantize(v.m_v3Normal[k]));
                PutU16(at + 16, r.m_aUv[0].Quantize(v.m_v2TexCoord.m_fX));
                PutU16(at + 18, r.m_aUv[1].Quantize(v.m_v2TexCoord.m_fY));
            }
            at += record;
        }
    }
    if (!s.SerializeDataBlock(bytes, u32(size), "Tris"))
        return false;
    // Releasing stops here, after the ranges and the block have been consumed, so the stream
    // stands at the next item.
    if (saving || s.IsReleasing())
        return true;

    // The vertex vector only; the layers come with their own counts.
    mesh.m_vVertices.Resize(n);
    // Fields of qSVertex that the record does not carry are left at zero.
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
            v.m_v3Position[k] = r.m_aPos[k].Dequantize(GetU16(at + posAt + 2 * k));
        if (packed)
        {
            const u16 words[2] = {GetU16(at + 6), GetU16(at + 8)};
            v.m_v3Normal = DecodeNormal(words, axes);
            v.m_v2TexCoord = qCVec2(r.m_aUv[0].Dequantize(GetU16(at + 10)), r.m_aUv[1].Dequantize(GetU16(at + 12)));
        }
        else
        {
            for (u32 k = 0; k < 3; ++k)
                v.m_v3Normal[k] = NormalQuantizer16().Dequantize(GetU16(at + 10 + 2 * k));
            v.m_v2TexCoord = qCVec2(r.m_aUv[0].Dequantize(GetU16(at + 16)), r.m_aUv[1].Dequantize(GetU16(at + 18)));
        }
        at += record;
    }
    return true;
}
} // namespace qTriangleMeshStorage
