// The faces of a spatial partition that code below the partitions uses: the agent that holds one
// thing's bounds in a partition and the reusable query (traverser) that reports every agent
// overlapping a box, a sphere, a set of planes or a segment. The partitions themselves
// (qIPartitioning and its implementations) live in src/partitioning.
#pragma once

#include "platform/Types.h"
#include "kernel/color/Color.h"
#include "maths/Box.h"
#include "maths/PlaneList.h"
#include "maths/Vector.h"

class qIPartitioning;
class qIPartitioningAgent;
class qIPartitioningTraverser;
class qCImRenderer;
class qCMatrix4;

// The callback record of one query: called once per reported agent with the context handed back
// unchanged. The callback finds the thing through the agent's m_pUser. A query cannot be stopped
// early.
struct qSPartitioningVisitor
{
    void* m_pContext = nullptr;
    void (*m_pfnCallback)(void* context, qIPartitioningTraverser* traverser, qIPartitioningAgent* agent) = nullptr;
};

// What DebugDraw reads of its style: the colour (after one word left to the caller).
struct qSPartitioningDrawStyle
{
    u64 m_uUserWord = 0;
    qCColor m_oColor;
};

// One thing located in a partition. Created, added, removed and destroyed through its partition;
// each setter moves an added agent at once.
class qIPartitioningAgent
{
public:
    // A few words the user keeps beside the bounds, so that a query can decide on an agent
    // without reading the thing itself (agents lie together, things apart); never read by the
    // partition.
    struct SUserRecord
    {
        const void* m_pKey = nullptr;
        f32 m_afValues[3] = {};
        i32 m_iValue = 0;
        u32 m_uFlags = 0;
    };

    void* m_pUser = nullptr; // the thing; never read by the partition
    SUserRecord m_oUserRecord;

    virtual ~qIPartitioningAgent() = default;
    virtual void SetBox(const qCBox3& box) = 0;
    // The axis-aligned box bounding localBox transformed by world.
    virtual void SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world) = 0;
    // centre ± radius on every axis.
    virtual void SetSphere(const qCVec3& centre, f32 radius) = 0;
    // (x0, z0, x1, z1) on the ground plane; trees with a vertical axis store (x0, -1, z0)-(x1, 1, z1).
    virtual void SetRect(const qCVec4& rect) = 0;
    // The bounds as corner marks in the style's colour.
    virtual void DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style) = 0;
};

// A reusable query over the partition that created it. Each call reports every overlapping added
// agent once through the visitor.
class qIPartitioningTraverser
{
public:
    qSPartitioningVisitor* m_pVisitor = nullptr; // set only while a query runs

    virtual ~qIPartitioningTraverser() = default;
    // With the bounds of the given agent (an added agent reports itself).
    virtual void TraverseAgent(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                               const qIPartitioningAgent& agent) = 0;
    // Closed overlap: touching boxes overlap.
    virtual void TraverseBox(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCBox3& box) = 0;
    // Agents not outside any plane (0.001 tolerance); an empty list accepts every agent.
    virtual void TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                const qSPlaneList& planes) = 0;
    // The box centre ± radius: agents in its corners outside the sphere are reported too.
    virtual void TraverseSphere(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& centre,
                                f32 radius) = 0;
    virtual void TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& from,
                                 const qCVec3& to) = 0;

protected:
    // Stores the visitor and tells the partition a query starts; false (nothing to report) for a
    // missing partition, visitor or callback. Defined with qIPartitioning.
    bool BeginQuery(qIPartitioning* partition, qSPartitioningVisitor* visitor);
    // Tells the partition the query ended and clears the visitor.
    void EndQuery(qIPartitioning* partition);
    void Report(qIPartitioningAgent* agent) { m_pVisitor->m_pfnCallback(m_pVisitor->m_pContext, this, agent); }
};
