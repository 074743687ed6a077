// Segment queries for light-map baking: the triangle and ray records, the segment tests, and the
// octree that groups the scene's triangles. A query answers on the first hit found, not the nearest.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "platform/Types.h"

#include <vector>

// A triangle prepared for segment tests.
struct qSLmTriangle
{
    f32 m_afPlane[4] = {0, 0, 0, 0};         // unit normal and d: n.p = d on the plane
    f32 m_afOrigin[2] = {0, 0};              // first vertex on the projection axes
    f32 m_afVertexNormals[9] = {};           // three vertex normals
    f32 m_afBarycentric[4] = {0, 0, 0, 0};   // inverse of the edge matrix: a00, a01, a10, a11
    u32 m_uAxisU = 1;
    u32 m_uAxisV = 2;
    f32 m_afBox[6] = {3.4e38f, 3.4e38f, 3.4e38f, -3.4e38f, -3.4e38f, -3.4e38f}; // min xyz, max xyz; empty

    void Setup(const qCVec3& p0, const qCVec3& p1, const qCVec3& p2, const qCVec3& n0, const qCVec3& n1,
               const qCVec3& n2);
};

// A segment query and, after a hit, where it hit.
struct qSLmRay
{
    f32 m_afStart[3] = {0, 0, 0};
    f32 m_afEnd[3] = {0, 0, 0};
    f32 m_afDelta[3] = {0, 0, 0};
    f32 m_afDirection[3] = {0, 0, 0}; // zero for a segment of no length
    f32 m_fLength = 0.0f;
    u32 m_uSourceId = 0;
    f32 m_afHitPoint[3] = {0, 0, 0};
    f32 m_fHitU = 0.0f;
    f32 m_fHitV = 0.0f;
    const qSLmTriangle* m_pHitTriangle = nullptr;

    void Setup(const qCVec3& start, const qCVec3& end, u32 sourceId);
    qCVec3 GetHitPoint() const { return {m_afHitPoint[0], m_afHitPoint[1], m_afHitPoint[2]}; }
    // The hit triangle's vertex normals blended at the hit, normalised into normal; answers the
    // blend's length before normalising (0 and a zero normal without a hit).
    f32 GetHitNormal(qCVec3& normal) const;
};

// The segment crosses the triangle's plane strictly, entering its front face, inside the triangle
// (an edge is not inside; the far edge beta + gamma = 1 is). Writes the hit fields on a hit only.
bool LmIntersectTriangle(qSLmRay& ray, const qSLmTriangle& triangle);
// Slab test of the segment against a box (min xyz, max xyz); touching counts.
bool LmIntersectBox(const qSLmRay& ray, const f32* box);

// Answers whether a segment is blocked, for the baker's shadow, occlusion and bounce rays.
class qILmRayCaster
{
public:
    virtual ~qILmRayCaster() = default;
    virtual bool Intersect(qSLmRay& ray) = 0;
};

struct qSLmLeafIndex;

class qCLmOctreeNode
{
public:
    qCLmOctreeNode() = default;
    ~qCLmOctreeNode();
    qCLmOctreeNode(const qCLmOctreeNode&) = delete;
    qCLmOctreeNode& operator=(const qCLmOctreeNode&) = delete;

    // Builds the node over triangles; box null for a root (its box is the triangles' union and it is
    // split), else the node's box (split only when the triangles spread far beyond it).
    void Build(const qCTVector<qSLmTriangle>& triangles, const f32* box);
    // True when the segment hits a triangle of the subtree: children in order, a leaf's triangles in
    // order, the first hit answering.
    bool Intersect(qSLmRay& ray) const;

    const f32* GetBox() const { return m_afBox; }
    const qCLmOctreeNode* GetChildren() const { return m_pChildren; }
    const qCTVector<qSLmTriangle>& GetTriangles() const { return m_vTriangles; }

private:
    void BuildAtDepth(const qCTVector<qSLmTriangle>& triangles, const f32* box, u32 depth);
    void Clear();

    f32 m_afBox[6] = {0, 0, 0, 0, 0, 0};
    qCLmOctreeNode* m_pChildren = nullptr; // eight, or null for a leaf
    qCTVector<qSLmTriangle> m_vTriangles;  // a leaf's own copies
    // A leaf with many triangles also keeps a bounding-volume index over them that finds the same
    // first triangle in list order without testing them all.
    qSLmLeafIndex* m_pIndex = nullptr;
};

// The octree over a scene's triangles as the baker's ray caster.
class qCLmOctreeRayCaster : public qILmRayCaster
{
public:
    void Build(const qCTVector<qSLmTriangle>& triangles) { m_oRoot.Build(triangles, nullptr); }
    bool Intersect(qSLmRay& ray) override { return m_oRoot.Intersect(ray); }
    const qCLmOctreeNode& GetRoot() const { return m_oRoot; }

private:
    qCLmOctreeNode m_oRoot;
};
