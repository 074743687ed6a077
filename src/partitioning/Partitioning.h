// A spatial partition: it owns agents (one per located thing) and hands out traversers that report
// the added agents overlapping a query volume. Implementations: qCNullPartitioner (a plain list),
// qCBasicOctree and qCBasicQuadTree2 (trees of cells over fixed bounds).
//
// Calling order: create, SetBounds, SetMinNodeSize; CreateAgent, set m_pUser and the bounds,
// AddAgent / RemoveAgent as the thing comes and goes, DestroyAgent at the end; CreateTraverser once
// and query any number of times; Update once per step; agents and traversers go before the
// partition. Broken orders that are cheap to see (an agent or traverser of another partition,
// adding an added agent, removing one that is not added) are refused with a logged error.
// Main thread only.
#pragma once

#include "platform/Types.h"
#include "maths/Box.h"
#include "maths/PartitioningInterfaces.h"
#include "meta/ClassRegistration.h"

class qIPartitioning
{
    Q_META_CLASS(qIPartitioning, 0x139CD503)
public:
    qIPartitioning() = default;
    virtual ~qIPartitioning() = default;

    virtual u32 GetAgentCount() const = 0;
    // A new agent, not added; null box (or rect) as the partition defines it.
    virtual qIPartitioningAgent* CreateAgent() = 0;
    // Removes an added agent first.
    virtual void DestroyAgent(qIPartitioningAgent* agent) = 0;
    virtual void AddAgent(qIPartitioningAgent* agent) = 0;
    virtual void RemoveAgent(qIPartitioningAgent* agent) = 0;
    virtual qIPartitioningTraverser* CreateTraverser() = 0;
    virtual void DestroyTraverser(qIPartitioningTraverser* traverser) = 0;
    // Around every query; the count is kept for diagnosis only.
    virtual void BeginTraversal(qIPartitioningTraverser* traverser) = 0;
    virtual void EndTraversal(qIPartitioningTraverser* traverser) = 0;
    // Once per step after the bounds changes of that step.
    virtual void Update() = 0;
    virtual void Idle() = 0;
    virtual void SetBounds(const qCBox3& box);
    virtual void SetMinNodeSize(f32 size);
    virtual f32 GetMinNodeSize() const;
};

// Closed overlap of two boxes: touching boxes overlap; a NaN anywhere never overlaps.
inline bool BoxesOverlap(const qCBox3& a, const qCBox3& b)
{
    return b.m_v3Max.m_fX >= a.m_v3Min.m_fX && a.m_v3Max.m_fX >= b.m_v3Min.m_fX &&
           b.m_v3Max.m_fY >= a.m_v3Min.m_fY && a.m_v3Max.m_fY >= b.m_v3Min.m_fY &&
           b.m_v3Max.m_fZ >= a.m_v3Min.m_fZ && a.m_v3Max.m_fZ >= b.m_v3Min.m_fZ;
}

// min <= max on every axis (infinite sides allowed; NaN fails): an agent's valid bounds.
bool IsOrderedBox(const qCBox3& box);

// The box centre ± radius.
qCBox3 SphereBox(const qCVec3& centre, f32 radius);
// The box of a ground rect (x0, z0, x1, z1): heights -1 to 1.
qCBox3 RectBox(const qCVec4& rect);
// Agent test of a plane query: for every plane the box corner nearest its inner side is at most
// 0.001 beyond it (a NaN fails).
bool BoxPassesPlanes(const qSPlaneList& planes, const qCBox3& box);

// The corner marks of a partition agent, lightness halved when dim (an agent that is not added).
void DrawPartitionBox(qCImRenderer& renderer, const qSPartitioningDrawStyle& style, const qCBox3& box, bool dim);
