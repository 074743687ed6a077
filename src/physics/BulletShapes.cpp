/*
 * Turns engine meshes into library shapes: a convex hull from the vertex positions, or a triangle
 * mesh over indexed data. For the second, Build packs vertices and indices into one block, an
 * index-vertex array points into it, and the shape builds its hierarchy from that array. The block
 * and the array must live as long as the shape, and m_bOwnsData tells whether the shape frees the
 * block.
 */
#include "physics/BulletShapes.h"

#include "partitioning/TriangleMesh.h"

#include <cstring>

static_assert(sizeof(qSVertex) == 48 && offsetof(qSVertex, m_v3Position) == 0,
              "hull points are read in place from the vertex records");

// An empty mesh has no element 0 to address, so it passes null with a count of 0. The library
// copies the points, so the mesh may go afterwards.
qBtConvexHullShape::qBtConvexHullShape(const qSTriangleMesh& mesh)
    : btConvexHullShape(mesh.m_vVertices.IsEmpty() ? nullptr : &mesh.m_vVertices[0].m_v3Position.m_fX,
                        int(mesh.m_vVertices.GetCount()), int(sizeof(qSVertex)))
{
}

qBtConvexHullShape::qBtConvexHullShape(u32 count, const f32* points)
    : btConvexHullShape(points, int(count), int(4 * sizeof(f32)))
{
}

qSBulletMeshData qSBulletMeshData::Build(const qSTriangleMesh& mesh, const qCMatrix4* transform)
{
    qSBulletMeshData data;
    const u32 vertexCount = mesh.m_vVertices.GetCount();
    const u32 triangleCount = mesh.m_vTriangles.GetCount();
    if (triangleCount == 0)
        return data;
    // With 8 vertices and 12 triangles the block is 96 + 144 = 240 bytes, and the indices start at
    // byte 96.
    auto* block = static_cast<u8*>(btAlignedAlloc(int(vertexCount * 12u + triangleCount * 12u), 16));
    auto* vertices = reinterpret_cast<f32*>(block);
    for (u32 i = 0; i < vertexCount; ++i)
    {
        const qCVec3& p = mesh.m_vVertices[i].m_v3Position;
        f32* out = vertices + 3 * i;
        if (transform)
        {
            // Positions are row vectors: row 3 of the matrix is the translation, and its fourth
            // column is not used.
            const auto& m = transform->m_af;
            out[0] = p.m_fX * m[0][0] + p.m_fY * m[1][0] + p.m_fZ * m[2][0] + m[3][0];
            out[1] = p.m_fX * m[0][1] + p.m_fY * m[1][1] + p.m_fZ * m[2][1] + m[3][1];
            out[2] = p.m_fX * m[0][2] + p.m_fY * m[1][2] + p.m_fZ * m[2][2] + m[3][2];
        }
        else
        {
            out[0] = p.m_fX;
            out[1] = p.m_fY;
            out[2] = p.m_fZ;
        }
    }
    auto* indices = reinterpret_cast<u32*>(block + vertexCount * 12u);
    // The records are copied whole, so a triangle must be exactly three 32-bit indices, 12 bytes.
    std::memcpy(indices, &mesh.m_vTriangles[0], triangleCount * 12u);
    data.m_pIndices = indices;
    data.m_pVertices = vertices;
    data.m_uTriangleCount = triangleCount;
    data.m_uIndexStride = 12;
    data.m_uVertexCount = vertexCount;
    data.m_uVertexStride = 12;
    data.m_pAllocation = block;
    return data;
}

void qSBulletMeshData::Free()
{
    // Copies of this structure share the block, so just one of them may free it; the reset below
    // makes a second call on the same one do nothing.
    if (m_pAllocation)
        btAlignedFree(m_pAllocation);
    *this = qSBulletMeshData();
}

namespace
{
// The library cannot build a hierarchy over no triangle: an empty mesh stands as one triangle of
// no area at the origin, which nothing ever touches.
const f32 kPlaceholderVertex[3] = {0.0f, 0.0f, 0.0f};
const u32 kPlaceholderTriangle[3] = {0, 0, 0};

btIndexedMesh ToIndexedMesh(const qSBulletMeshData& data)
{
    btIndexedMesh part;
    if (data.IsEmpty())
    {
        part.m_numTriangles = 1;
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(kPlaceholderTriangle);
        part.m_triangleIndexStride = 12;
        part.m_numVertices = 1;
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(kPlaceholderVertex);
        part.m_vertexStride = 12;
    }
    else
    {
        part.m_numTriangles = int(data.m_uTriangleCount);
        part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(data.m_pIndices);
        part.m_triangleIndexStride = int(data.m_uIndexStride);
        part.m_numVertices = int(data.m_uVertexCount);
        part.m_vertexBase = reinterpret_cast<const unsigned char*>(data.m_pVertices);
        part.m_vertexStride = int(data.m_uVertexStride);
    }
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    return part;
}
} // namespace

qCBulletTriangleIndexVertexArray::qCBulletTriangleIndexVertexArray(const qSBulletMeshData& data)
{
    // The index type is passed again because addIndexedMesh writes its argument over the part's
    // own.
    addIndexedMesh(ToIndexedMesh(data), PHY_INTEGER);
}

// The first true asks for quantized boxes. The second builds the hierarchy at once, which reads
// the triangles, so the array must already be filled.
qCBulletTriangleMeshShape::qCBulletTriangleMeshShape(SParts parts, bool ownsData)
    : btBvhTriangleMeshShape(parts.m_pArray, true, true), m_pArray(parts.m_pArray), m_oData(parts.m_oData),
      m_bOwnsData(ownsData)
{
}

// The caller keeps the block behind data alive for as long as the shape lives.
qCBulletTriangleMeshShape::qCBulletTriangleMeshShape(const qSBulletMeshData& data)
    : qCBulletTriangleMeshShape(SParts{data, new qCBulletTriangleIndexVertexArray(data)}, false)
{
}

qCBulletTriangleMeshShape::qCBulletTriangleMeshShape(const qSTriangleMesh& mesh)
    : qCBulletTriangleMeshShape(
          [&] {
              const qSBulletMeshData data = qSBulletMeshData::Build(mesh);
              return SParts{data, new qCBulletTriangleIndexVertexArray(data)};
          }(),
          true)
{
}

qCBulletTriangleMeshShape::qCBulletTriangleMeshShape(const qSTriangleMesh& mesh, const qCMatrix4& transform)
    : qCBulletTriangleMeshShape(
          [&] {
              const qSBulletMeshData data = qSBulletMeshData::Build(mesh, &transform);
              return SParts{data, new qCBulletTriangleIndexVertexArray(data)};
          }(),
          true)
{
}

qCBulletTriangleMeshShape::~qCBulletTriangleMeshShape()
{
    // The base's destructor frees its hierarchy without reading the mesh, so the data and the
    // array can go before it runs.
    if (m_bOwnsData)
        m_oData.Free();
    delete m_pArray;
    m_pArray = nullptr;
}
