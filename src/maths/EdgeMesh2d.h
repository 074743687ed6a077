// A flat outline of vertices and edges in the ground plane (2D x is world X, 2D y world Z): the
// shape of a line-of-sight occluder, its placed copy in the world, and the ray and circle queries
// that a spatial partition runs over the placed copies.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/Vector.h"
#include "maths/Matrix2d.h"
#include "maths/PartitioningInterfaces.h"
#include "maths/Rect.h"
#include "maths/Vector.h"

class qISerializer;

struct qS2dEdge
{
    u32 m_uFirst = 0;
    u32 m_uSecond = 0;

    constexpr void Set(u32 first, u32 second)
    {
        m_uFirst = first;
        m_uSecond = second;
    }
    constexpr void Clear() { Set(0, 0); }
};

// origin + t direction, t in [0, 1].
struct qS2dSegment
{
    qCVec2 m_v2Origin;
    qCVec2 m_v2Direction;

    constexpr void Set(const qCVec2& a, const qCVec2& b)
    {
        m_v2Origin = a;
        m_v2Direction = b - a;
    }
};

class qC2dEdgeMesh
{
public:
    static constexpr u32 kVersion = 1;

    qCTVector<qCVec2> m_v2Vertices; // mesh space
    qCTVector<qS2dEdge> m_vEdges;
    qCBox2 m_b2Bounds; // of the vertices, kept by whoever edits the mesh

    qC2dEdgeMesh() = default;
    virtual ~qC2dEdgeMesh() = default;

    // An edge naming a vertex past the vertex count.
    bool HasBadEdge() const;

    // Each appends one closed loop (indices into the whole vertex vector), then recomputes the bounds.
    // The circle starts at +y from the centre and runs towards +x; 0 segments append nothing.
    void AddCircle(const qCVec2& centre, f32 radius, u32 segments);
    // (min x, min y), (max x, min y), (max x, max y), (min x, max y).
    void AddRectangle(f32 minX, f32 minY, f32 maxX, f32 maxY);
    void AddCenteredRectangle(const qCVec2& size);
    // Over all vertices; an empty mesh gets the empty box (largest float as min, its negative as max).
    void ComputeBounds();
    // Both vectors empty, their storage freed.
    void Clear();

    // u32 version (1), the edges, the vertices (each element after a u32 0), then from version 1 the
    // bounds as four floats. Reading refuses edges that name a missing vertex (reported, false).
    bool Serialize(qISerializer& s);
};

// The placed copy of a mesh, held by an occluder component.
class qC2dEdgeMeshInstance
{
public:
    uintptr_t m_uOwner = 0;
    qIPartitioningAgent* m_pAgent = nullptr; // represents the instance in the partition, may be null
    uintptr_t m_uOwnerData = 0;
    const qC2dEdgeMesh* m_pMesh = nullptr;   // not owned
    qC2dTransform m_oTransform;
    qCBox2 m_b2Bounds;                       // world bounds after the last update
    qCTVector<qS2dSegment> m_vSegments;      // one per edge, in world space
    qCTVector<qCVec2> m_v2WorldVertices;

    // Places the mesh with the transform: world vertices, segments and bounds; the agent is told the
    // bounds. Without a mesh the bounds collapse to the translation and the segments stay. Edges that
    // name a missing vertex become zero-length segments at the origin.
    void Update();
};

// A segment (optionally widened into two side rays) cast against the placed edges near it.
class qC2dEdgeMeshRayQuery
{
public:
    qIPartitioning* m_pPartition = nullptr; // handed to the traverser
    qIPartitioningTraverser* m_pTraverser = nullptr;
    qSPartitioningVisitor m_oMainDelegate;
    qSPartitioningVisitor m_oSideDelegate;
    qCVec2 m_v2Origin;
    qCVec2 m_v2Vector;
    f32 m_fAngle = 0.0f; // half opening of the side rays
    qCVec2 m_v2PlusDirection;
    qCVec2 m_v2MinusDirection;
    f32 m_fFraction = 0.0f; // 1 = free
    f32 m_fPlusFraction = 0.0f;
    f32 m_fMinusFraction = 0.0f;

    qC2dEdgeMeshRayQuery();
    qC2dEdgeMeshRayQuery(const qC2dEdgeMeshRayQuery&) = delete;
    qC2dEdgeMeshRayQuery& operator=(const qC2dEdgeMeshRayQuery&) = delete;

    // out = origin + vector * fraction; 1 when something was hit. With a positive angle only the two
    // side rays are cast and the farther of their hits counts.
    u32 Cast(qCVec2* out, const qCVec2& origin, const qCVec2& vector, f32 angle);
    qCVec2 GetFreerSideDirection() const;
    qCVec2 GetBlockedSideDirection() const;
    void ClearDelegates()
    {
        m_oMainDelegate = {};
        m_oSideDelegate = {};
    }

    // The partition callbacks; the agent's user pointer is a qC2dEdgeMeshInstance.
    static void OnVisitMainRay(void* query, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);
    static void OnVisitSideRays(void* query, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);
};

// Collects the placed meshes whose bounds reach a circle.
class qC2dEdgeMeshCircleQuery
{
public:
    qIPartitioning* m_pPartition = nullptr; // handed to the traverser
    qIPartitioningTraverser* m_pTraverser = nullptr;
    qSPartitioningVisitor m_oDelegate;
    qCVec2 m_v2Centre;
    f32 m_fRadius = 1.0f;
    qCTVector<qC2dEdgeMeshInstance*>* m_pOutput = nullptr; // set during a query only

    qC2dEdgeMeshCircleQuery();
    qC2dEdgeMeshCircleQuery(const qC2dEdgeMeshCircleQuery&) = delete;
    qC2dEdgeMeshCircleQuery& operator=(const qC2dEdgeMeshCircleQuery&) = delete;

    // Appends the instances found. The partition's sphere query gives no result, so there is none
    // to pass on; callers count the output.
    void Collect(qCTVector<qC2dEdgeMeshInstance*>* output, const qCVec2& centre, f32 radius);
    void ClearDelegate() { m_oDelegate = {}; }

    static void OnVisitCircle(void* query, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent);
};
