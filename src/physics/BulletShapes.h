// Engine meshes as library shapes: the convex hull of a mesh's vertices, and a triangle mesh with
// its bounding-volume hierarchy over a copy of (or a borrowed) indexed mesh. Also the shape set the
// physics module builds from a collision mesh's 3D shape list.
#pragma once

#include "maths/Matrix.h"
#include "platform/Types.h"

#include <btBulletCollisionCommon.h>

struct qSTriangleMesh;
class qC3dShapeList;

class qBtConvexHullShape : public btConvexHullShape
{
public:
    // Every vertex record gives one point; duplicates stay.
    explicit qBtConvexHullShape(const qSTriangleMesh& mesh);
    // count points of four floats (the fourth not read).
    qBtConvexHullShape(u32 count, const f32* points);
};

// A mesh in the library's indexed form: three 32-bit indices per triangle, three floats per
// vertex, both in one block (vertices first). Whoever made it frees it (Free).
struct qSBulletMeshData
{
    const u32* m_pIndices = nullptr;
    const f32* m_pVertices = nullptr;
    u32 m_uTriangleCount = 0;
    u32 m_uIndexStride = 0;
    u32 m_uVertexCount = 0;
    u32 m_uVertexStride = 0;
    void* m_pAllocation = nullptr;

    // All zero for a mesh without triangles; with a transform, each position p becomes p x M.
    static qSBulletMeshData Build(const qSTriangleMesh& mesh, const qCMatrix4* transform = nullptr);
    void Free();
    bool IsEmpty() const { return m_uTriangleCount == 0; }
};

// The library's index-vertex array over one part: the data is referenced, not copied.
class qCBulletTriangleIndexVertexArray : public btTriangleIndexVertexArray
{
public:
    explicit qCBulletTriangleIndexVertexArray(const qSBulletMeshData& data);
};

// A triangle mesh with its quantized hierarchy. Made from mesh data it borrows the data; made from
// a mesh it owns a private copy.
class qCBulletTriangleMeshShape : public btBvhTriangleMeshShape
{
public:
    explicit qCBulletTriangleMeshShape(const qSBulletMeshData& data);
    explicit qCBulletTriangleMeshShape(const qSTriangleMesh& mesh);
    qCBulletTriangleMeshShape(const qSTriangleMesh& mesh, const qCMatrix4& transform);
    ~qCBulletTriangleMeshShape() override;

    const qSBulletMeshData& GetMeshData() const { return m_oData; }
    bool OwnsData() const { return m_bOwnsData; }

private:
    // The base is built on the array before it is filled in: the array lives behind a pointer made
    // first.
    struct SParts
    {
        qSBulletMeshData m_oData;
        qCBulletTriangleIndexVertexArray* m_pArray;
    };
    qCBulletTriangleMeshShape(SParts parts, bool ownsData);

    qCBulletTriangleIndexVertexArray* m_pArray;
    qSBulletMeshData m_oData;
    bool m_bOwnsData;
};

// What the physics module makes of a 3D shape list: one library shape per 3D shape, in list order.
struct qSPhysicShapeSet
{
    btAlignedObjectArray<btCollisionShape*> m_vpShapes;
    btAlignedObjectArray<btCollisionShape*> m_vpExtra; // empty; freed with the set
    const qC3dShapeList* m_pSource = nullptr;
};
