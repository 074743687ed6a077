// The quadtree over the ground plane: cells halved on x and z, heights ignored. Point networks
// keep one per point layer. Plane and segment queries are not offered (they report nothing).
#pragma once

#include "platform/Types.h"
#include "partitioning/PartitionTree.h"

class qCBasicQuadTree2;
class qCBasicQuadTree2Agent;
class qCBasicQuadTree2Traverser;

struct qSQuadTreeTraits
{
    using Tree = qCBasicQuadTree2;
    using Agent = qCBasicQuadTree2Agent;
    using Traverser = qCBasicQuadTree2Traverser;
    static constexpr u32 kAxes = 2;
    static constexpr u32 kChildren = 4;
    // Child index bit of the upper half per axis x, z.
    static constexpr u32 kAxisBit[2] = {2, 1};
    static constexpr u32 kZAxis = 1;
    static constexpr bool kAtomicCounter = false;
    static constexpr const char* kName = "qCBasicQuadTree2";
    static constexpr const char* kTraverserName = "qCBasicQuadTree2Traverser";

    static qSTCellBounds<2> BoundsOfBox(const qCBox3& b)
    {
        return {{b.m_v3Min.m_fX, b.m_v3Min.m_fZ}, {b.m_v3Max.m_fX, b.m_v3Max.m_fZ}};
    }
    static qSTCellBounds<2> BoundsOf(const qCBasicQuadTree2Agent& agent);
};

using qSQuadTreeNode = qSTPartitionNode<qSQuadTreeTraits>;

class qCBasicQuadTree2Agent : public qCPartitionTreeAgentBase
{
public:
    // x0, z0, x1, z1.
    qCVec4 m_oRect{-kFloatHighest, -kFloatHighest, -kFloatHighest, -kFloatHighest};

    // The box's ground rect.
    void SetBox(const qCBox3& box) override;
    void SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world) override;
    void SetSphere(const qCVec3& centre, f32 radius) override;
    void SetRect(const qCVec4& rect) override;
    // The rect with heights -1 to 1, dimmed while not added.
    void DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style) override;

    // min <= max on both axes of the rect.
    bool IsValid() const;
};

inline qSTCellBounds<2> qSQuadTreeTraits::BoundsOf(const qCBasicQuadTree2Agent& agent)
{
    return {{agent.m_oRect.m_fX, agent.m_oRect.m_fY}, {agent.m_oRect.m_fZ, agent.m_oRect.m_fW}};
}

class qCBasicQuadTree2Traverser : public qCTPartitionTreeTraverser<qSQuadTreeTraits>
{
public:
    using qCTPartitionTreeTraverser::qCTPartitionTreeTraverser;

    // Not offered by a ground tree: nothing reported, one warning per traverser.
    void TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qSPlaneList& planes) override;
    void TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& from,
                         const qCVec3& to) override;

private:
    bool m_bWarned = false;
    void WarnUnsupported(const char* query);
};

class qCBasicQuadTree2 : public qCTPartitionTree<qSQuadTreeTraits>
{
    Q_META_CLASS(qCBasicQuadTree2, 0x139CD531)
public:
    qCBasicQuadTree2() = default;
};

extern template class qCTPartitionTree<qSQuadTreeTraits>;
extern template class qCTPartitionTreeTraverser<qSQuadTreeTraits>;
