/*
 * Brings boxes, transformed boxes and spheres down to a ground rect and sends them through
 * SetRect, so a change of bounds takes one path into the tree. There SetTreeAgentBounds stores the
 * rect and, for an added agent, has the tree move it on from its old bounds. Plane and segment
 * queries end in a warning without touching the tree or the visitor.
 */
#include "partitioning/BasicQuadTree2.h"

#include "partitioning/PartitionTree.inl"

template class qCTPartitionTree<qSQuadTreeTraits>;
template class qCTPartitionTreeTraverser<qSQuadTreeTraits>;

// Copying a tree is refused: its agents belong to it.
Q_META_CLASS_REGISTER(qCBasicQuadTree2, qIPartitioning, MetaClassOption_NoCopy, nullptr)

// --- Agent ------------------------------------------------------------------------------------------------

void qCBasicQuadTree2Agent::SetBox(const qCBox3& box)
{
    SetRect(qCVec4(box.m_v3Min.m_fX, box.m_v3Min.m_fZ, box.m_v3Max.m_fX, box.m_v3Max.m_fZ));
}

void qCBasicQuadTree2Agent::SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world)
{
    qCBox3 box;
    // The box is transformed with its height before it is flattened, since a tilt can turn height
    // into extent on x or z.
    box.SetTransformed(world, localBox.m_v3Min, localBox.m_v3Max);
    SetBox(box);
}

void qCBasicQuadTree2Agent::SetSphere(const qCVec3& centre, f32 radius)
{
    SetRect(qCVec4(centre.m_fX - radius, centre.m_fZ - radius, centre.m_fX + radius, centre.m_fZ + radius));
}

void qCBasicQuadTree2Agent::SetRect(const qCVec4& rect)
{
    SetTreeAgentBounds<qCBasicQuadTree2>(*this, m_oRect, rect);
}

void qCBasicQuadTree2Agent::DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style)
{
    DrawPartitionBox(renderer, style, RectBox(m_oRect), m_pPartition == nullptr);
}

bool qCBasicQuadTree2Agent::IsValid() const
{
    // The rect holds x0, z0, x1, z1, so m_fX pairs with m_fZ and m_fY with m_fW.
    return m_oRect.m_fX <= m_oRect.m_fZ && m_oRect.m_fY <= m_oRect.m_fW;
}

// --- Traverser --------------------------------------------------------------------------------------------

void qCBasicQuadTree2Traverser::WarnUnsupported(const char* query)
{
    // Both queries share the flag: after a warning for planes, a segment query on the same
    // traverser stays silent.
    if (m_bWarned)
        return;
    m_bWarned = true;
    qLogWarn("qCBasicQuadTree2Traverser::%s: a ground tree offers no such query; nothing reported", query);
}

void qCBasicQuadTree2Traverser::TraversePlanes(qIPartitioning*, qSPartitioningVisitor*, const qSPlaneList&)
{
    WarnUnsupported("TraversePlanes");
}

void qCBasicQuadTree2Traverser::TraverseSegment(qIPartitioning*, qSPartitioningVisitor*, const qCVec3&, const qCVec3&)
{
    WarnUnsupported("TraverseSegment");
}
