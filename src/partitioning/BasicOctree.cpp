#include "partitioning/BasicOctree.h"

#include "partitioning/PartitionTree.inl"
#include "maths/ShapeTests.h"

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

void qCBasicOctreeTraverser::TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                            const qSPlaneList& planes)
{
    Query(
        partition, visitor,
        [&](const qSOctreeNode& node, u32 i) {
            return !IsBoxOutsidePlanes(planes, qSOctreeTraits::BoxOf(node.m_pChildren[i].m_oCell));
        },
        [&](const qCBasicOctreeAgent& agent) { return agent.IsValid() && BoxPassesPlanes(planes, agent.m_oBox); });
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
