// The compact stored forms of a triangle mesh: two encodings of the triangle indices and two
// quantised encodings of the vertex records.
#pragma once

#include "platform/Types.h"

class qISerializer;
struct qSTriangleMesh;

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
