#include "partitioning/BasicOctree.h"

#include "partitioning/PartitionTree.inl"
#include "maths/ShapeTests.h"

#include <cmath>

template class qCTPartitionTree<qSOctreeTraits>;
template class qCTPartitionTreeTraverser<qSOctreeTraits>;

// Copying a tree is refused: its agents belong to it.
Q_META_CLASS_REGISTER(qCBasicOctree, qIPartitioning, MetaClassOption_NoCopy, nullptr)

// --- Agent ------------------------------------------------------------------------------------------------

void qCBasicOctreeAgent::SetBox(const qCBox3& box)
{
    SetTreeAgentBounds<qCBasicOctree>(*this, m_oBox, box);
}

void qCBasicOctreeAgent::SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world)
{
    qCBox3 box;
    box.SetTransformed(world, localBox.m_v3Min, localBox.m_v3Max);
    SetBox(box);
}

void qCBasicOctreeAgent::SetSphere(const qCVec3& centre, f32 radius)
{
    SetBox(SphereBox(centre, radius));
}

void qCBasicOctreeAgent::SetRect(const qCVec4& rect)
{
    SetBox(RectBox(rect));
}

void qCBasicOctreeAgent::DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style)
{
    DrawPartitionBox(renderer, style, m_oBox, m_pPartition == nullptr);
}

// --- Traverser --------------------------------------------------------------------------------------------

namespace
{
constexpr f32 kPlaneTolerance = 0.001f;

// n . p at the box corner that minimises it (the maximum where the normal's sign bit is set) and
// at the one that maximises it.
f32 NearDot(const qCVec4& p, const qSTCellBounds<3>& b)
{
    return p.m_fX * (std::signbit(p.m_fX) ? b.m_afMax[0] : b.m_afMin[0]) +
           p.m_fY * (std::signbit(p.m_fY) ? b.m_afMax[1] : b.m_afMin[1]) +
           p.m_fZ * (std::signbit(p.m_fZ) ? b.m_afMax[2] : b.m_afMin[2]);
}

f32 FarDot(const qCVec4& p, const qSTCellBounds<3>& b)
{
    return p.m_fX * (std::signbit(p.m_fX) ? b.m_afMin[0] : b.m_afMax[0]) +
           p.m_fY * (std::signbit(p.m_fY) ? b.m_afMin[1] : b.m_afMax[1]) +
           p.m_fZ * (std::signbit(p.m_fZ) ? b.m_afMin[2] : b.m_afMax[2]);
}
} // namespace

// A cell is entered unless it lies beyond one plane (its near corner more than 0.001 outside).
// A plane that a cell lies wholly within (far corner at most 0.001 outside) is dropped for the
// cell's subtree: every agent listed there overlaps the cell, so its near corner passes that
// plane too, and where no plane is left the agents are reported untested.
void qCBasicOctreeTraverser::WalkPlanes(const qSOctreeNode& node, const qSPlaneList& planes, u32 active)
{
    if (node.IsLeaf())
    {
        for (qCBasicOctreeAgent* agent : node.m_vpAgents)
        {
            Consider(agent, [&](const qCBasicOctreeAgent& a) {
                const qSTCellBounds<3> b = qSOctreeTraits::BoundsOf(a);
                for (u32 j = 0; j < planes.m_uCount; ++j)
                {
                    if ((active >> j & 1u) && !(NearDot(planes.m_pPlanes[j], b) <= planes.m_pPlanes[j].m_fW + kPlaneTolerance))
                        return false;
                }
                return true;
            });
        }
        return;
    }
    for (u32 i = 0; i < qSOctreeTraits::kChildren; ++i)
    {
        const qSOctreeNode& child = node.m_pChildren[i];
        u32 childActive = active;
        bool outside = false;
        for (u32 j = 0; j < planes.m_uCount && !outside; ++j)
        {
            if (!(active >> j & 1u))
                continue;
            const qCVec4& p = planes.m_pPlanes[j];
            if (NearDot(p, child.m_oCell) > p.m_fW + kPlaneTolerance)
                outside = true;
            else if (FarDot(p, child.m_oCell) <= p.m_fW + kPlaneTolerance)
                childActive &= ~(1u << j);
        }
        if (!outside)
            WalkPlanes(child, planes, childActive);
    }
}

void qCBasicOctreeTraverser::TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                            const qSPlaneList& planes)
{
    auto accept = [&](const qCBasicOctreeAgent& agent) {
        return agent.IsValid() && BoxPassesPlanes(planes, agent.m_oBox);
    };
    if (planes.m_uCount > 32)
    {
        Query(
            partition, visitor,
            [&](const qSOctreeNode& node, u32 i) {
                return !IsBoxOutsidePlanes(planes, qSOctreeTraits::BoxOf(node.m_pChildren[i].m_oCell));
            },
            accept);
        return;
    }
    if (!Start(partition, visitor))
        return;
    for (qCBasicOctreeAgent* agent : m_pOwner->GetOutside())
        Consider(agent, accept);
    WalkPlanes(m_pOwner->GetRoot(), planes, planes.m_uCount == 32 ? ~0u : (1u << planes.m_uCount) - 1);
    Finish(partition);
}

void qCBasicOctreeTraverser::TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                             const qCVec3& from, const qCVec3& to)
{
    Query(
        partition, visitor,
        [&](const qSOctreeNode& node, u32 i) {
            const qSTCellBounds<3>& c = node.m_pChildren[i].m_oCell;
            return SegmentIntersectsBox(from, to, qCVec3(c.m_afMin[0], c.m_afMin[1], c.m_afMin[2]),
                                        qCVec3(c.m_afMax[0], c.m_afMax[1], c.m_afMax[2]), nullptr);
        },
        [&](const qCBasicOctreeAgent& agent) {
            return agent.IsValid() &&
                   SegmentIntersectsBox(from, to, agent.m_oBox.m_v3Min, agent.m_oBox.m_v3Max, nullptr);
        });
}
