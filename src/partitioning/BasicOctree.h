// The octree: cells halved on x, y and z. The game scene's partition for graphic objects.
#pragma once

#include "platform/Types.h"
#include "partitioning/PartitionTree.h"

class qCBasicOctree;
class qCBasicOctreeAgent;
class qCBasicOctreeTraverser;

struct qSOctreeTraits
{
    using Tree = qCBasicOctree;
    using Agent = qCBasicOctreeAgent;
    using Traverser = qCBasicOctreeTraverser;
    static constexpr u32 kAxes = 3;
    static constexpr u32 kChildren = 8;
    // Child index bit of the upper half per axis x, y, z.
    static constexpr u32 kAxisBit[3] = {2, 4, 1};
    static constexpr u32 kZAxis = 2;
    static constexpr bool kAtomicCounter = true;
    static constexpr const char* kName = "qCBasicOctree";
    static constexpr const char* kTraverserName = "qCBasicOctreeTraverser";

    static qSTCellBounds<3> BoundsOfBox(const qCBox3& b)
    {
        return {{b.m_v3Min.m_fX, b.m_v3Min.m_fY, b.m_v3Min.m_fZ}, {b.m_v3Max.m_fX, b.m_v3Max.m_fY, b.m_v3Max.m_fZ}};
    }
    static qSTCellBounds<3> BoundsOf(const qCBasicOctreeAgent& agent);
    static qCBox3 BoxOf(const qSTCellBounds<3>& b)
    {
        return qCBox3(b.m_afMin[0], b.m_afMin[1], b.m_afMin[2], b.m_afMax[0], b.m_afMax[1], b.m_afMax[2]);
    }
};

using qSOctreeNode = qSTPartitionNode<qSOctreeTraits>;

class qCBasicOctreeAgent : public qCPartitionTreeAgentBase
{
public:
    qCBox3 m_oBox{-kFloatHighest, -kFloatHighest, -kFloatHighest, -kFloatHighest, -kFloatHighest, -kFloatHighest};

    void SetBox(const qCBox3& box) override;
    void SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world) override;
    void SetSphere(const qCVec3& centre, f32 radius) override;
    void SetRect(const qCVec4& rect) override;
    // Dimmed while not added.
    void DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style) override;

    // min <= max on every axis.
    bool IsValid() const { return IsOrderedBox(m_oBox); }
};

inline qSTCellBounds<3> qSOctreeTraits::BoundsOf(const qCBasicOctreeAgent& agent)
{
    return BoundsOfBox(agent.m_oBox);
}

class qCBasicOctreeTraverser : public qCTPartitionTreeTraverser<qSOctreeTraits>
{
public:
    using qCTPartitionTreeTraverser::qCTPartitionTreeTraverser;

    // Children whose cell is not outside a plane (the root's own cell is not tested).
    void TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qSPlaneList& planes) override;
    // Children whose cell the segment crosses (the root's own cell is not tested).
    void TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& from,
                         const qCVec3& to) override;

private:
    // active: bit j set while plane j still cuts the cells below.
    void WalkPlanes(const qSOctreeNode& node, const qSPlaneList& planes, u32 active);
};

class qCBasicOctree : public qCTPartitionTree<qSOctreeTraits>
{
    Q_META_CLASS(qCBasicOctree, 0x13E05744)
public:
    qCBasicOctree() = default;
};

extern template class qCTPartitionTree<qSOctreeTraits>;
extern template class qCTPartitionTreeTraverser<qSOctreeTraits>;
