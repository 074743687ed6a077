// The compact stored forms of a triangle mesh: two encodings of the triangle indices and two
// quantised encodings of the vertex records, with the scalar quantiser and normal packing they use.
#pragma once

#include "platform/Types.h"
#include "maths/Vector.h"

class qISerializer;
struct qSTriangleMesh;

// Maps [minimum, maximum] onto the codes 0 to the largest code.
struct qSQuantizer
{
    f32 m_fMin = 0.0f;
    f32 m_fMax = 0.0f;
    f32 m_fStep = 0.0f;
    f32 m_fInvStep = 0.0f;
    u32 m_uMaxCode = 0;

    // A range not wider than 1e-7 gets step 0: every code decodes to the minimum.
    void Setup(f32 minimum, f32 maximum, u32 maxCode);
    // 0 at or below the minimum (NaN included), the largest code at or above the maximum.
    u16 Encode(f32 v) const;
    f32 Decode(u32 code) const { return f32(code) * m_fStep + m_fMin; }
    // A zero byte, minimum, maximum, largest code; reading sets the steps up again.
    bool Serialize(qISerializer& s);
};

// Which axes a packed normal stores (A, B) and rebuilds (C); 0 x, 1 y, 2 z.
struct qSNormalAxes
{
    u32 m_uA = 0;
    u32 m_uB = 1;
    u32 m_uC = 2;

    // The axis named by neither a nor b (a != b, both below 3).
    static u32 Third(u32 a, u32 b) { return 3 - a - b; }
    // A zero byte, then A and B as one byte each; reading refuses axes that are not two different
    // ones of 0, 1, 2.
    bool Serialize(qISerializer& s);
};

// Two 16-bit words: A on 16 bits, B on 15 bits with the sign of C in bit 15. A zero-length normal
// stores the codes of (0, 0) with the sign clear.
void PackNormalA16B15(const qCVec3& normal, const qSNormalAxes& axes, u16 out[2]);
qCVec3 UnpackNormalA16B15(const u16 words[2], const qSNormalAxes& axes);

namespace qTriangleMeshStorage
{
// Bits per index of the "MinimumBits" form for vertex count n: 0 below 2, else the significant
// bits of n - 1.
u32 MinimumBitsPerIndex(u32 n);
// Index width in bytes of the "SmallestInteger" form.
u32 SmallestIndexBytes(u32 n);

bool SerializeSmallestInteger(qISerializer& s, qSTriangleMesh& mesh, u32 n);
bool SerializeMinimumBits(qISerializer& s, qSTriangleMesh& mesh, u32 n);
// form 1: 20-byte records; 2 or more: 18-byte records with packed normals.
bool SerializeQuantisedVertices(qISerializer& s, qSTriangleMesh& mesh, u32 n, u8 form);
} // namespace qTriangleMeshStorage
