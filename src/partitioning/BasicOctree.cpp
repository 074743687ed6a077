#include "partitioning/BasicOctree.h"

#include "partitioning/PartitionTree.inl"
#include "maths/ShapeTests.h"

#include <cmath>

#include <xmmintrin.h>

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

// n . p at the box corner that minimises it (the maximum where the normal's sign bit is set).
f32 NearDot(const qCVec4& p, const qSTCellBounds<3>& b)
{
    return p.m_fX * (std::signbit(p.m_fX) ? b.m_afMax[0] : b.m_afMin[0]) +
           p.m_fY * (std::signbit(p.m_fY) ? b.m_afMax[1] : b.m_afMin[1]) +
           p.m_fZ * (std::signbit(p.m_fZ) ? b.m_afMax[2] : b.m_afMin[2]);
}

// The near and far terms of one plane and one axis for the lower and upper halves of a cell
// [m, M] cut at c. The products are those of the corner dots, so the sums match them bit for bit.
struct qSAxisTerms
{
    f32 m_fNearLow, m_fNearHigh, m_fFarLow, m_fFarHigh;
};

inline qSAxisTerms AxisTerms(f32 n, f32 m, f32 c, f32 M)
{
    const f32 nm = n * m, nc = n * c, nM = n * M;
    if (std::signbit(n))
        return {nc, nM, nm, nc};
    return {nm, nc, nc, nM};
}

// Bit i set where lane i of x + y + z (added in that order) is above, or for the far test at
// most, the limit: children 0-3 in the low register, 4-7 in the high one.
inline u32 ChildMask(__m128 x, __m128 yLow, __m128 yHigh, __m128 z, __m128 limit, bool above)
{
    const __m128 low = _mm_add_ps(_mm_add_ps(x, yLow), z);
    const __m128 high = _mm_add_ps(_mm_add_ps(x, yHigh), z);
    if (above)
        return u32(_mm_movemask_ps(_mm_cmpgt_ps(low, limit)) | _mm_movemask_ps(_mm_cmpgt_ps(high, limit)) << 4);
    return u32(_mm_movemask_ps(_mm_cmple_ps(low, limit)) | _mm_movemask_ps(_mm_cmple_ps(high, limit)) << 4);
}
} // namespace

// A cell is entered unless it lies beyond one plane (its near corner more than 0.001 outside).
// A plane that a cell lies wholly within (far corner at most 0.001 outside) is dropped for the
// cell's subtree: every agent listed there overlaps the cell, so its near corner passes that
// plane too, and where no plane is left the agents are reported untested.
//
// The eight children are tested together: their cells are the halves of the node's cell on each
// axis (child i takes the upper half of x where bit 2 is set, of y for bit 4, of z for bit 1), so
// each plane needs three products per axis and one sum per child and test.
void qCBasicOctreeTraverser::WalkPlanes(const qSOctreeNode& node, const qSPlaneList& planes, u32 active)
{
    if (node.IsLeaf())
    {
        qCBasicOctreeAgent* const* agents = node.m_vpAgents.GetData();
        const u32 count = node.m_vpAgents.GetCount();
        // The agents lie apart in memory: ask for all of them (a leaf holds few) before the first.
        for (u32 k = 0; k < count && k < 16; ++k)
            __builtin_prefetch(agents[k]);
        for (u32 k = 0; k < count; ++k)
        {
            if (k + 16 < count)
                __builtin_prefetch(agents[k + 16]);
            Consider(agents[k], [&](const qCBasicOctreeAgent& a) {
                const qSTCellBounds<3> b = qSOctreeTraits::BoundsOf(a);
                for (u32 left = active; left != 0; left &= left - 1)
                {
                    const qCVec4& p = planes.m_pPlanes[__builtin_ctz(left)];
                    if (!(NearDot(p, b) <= p.m_fW + kPlaneTolerance))
                        return false;
                }
                return true;
            });
        }
        return;
    }
    const qSTCellBounds<3>& low = node.m_pChildren[0].m_oCell;
    const qSTCellBounds<3>& high = node.m_pChildren[qSOctreeTraits::kChildren - 1].m_oCell;
    u32 outside = 0;
    u32 childActive[qSOctreeTraits::kChildren];
    for (u32& a : childActive)
        a = active;
    for (u32 left = active; left != 0; left &= left - 1)
    {
        const u32 j = u32(__builtin_ctz(left));
        const qCVec4& p = planes.m_pPlanes[j];
        const qSAxisTerms x = AxisTerms(p.m_fX, low.m_afMin[0], low.m_afMax[0], high.m_afMax[0]);
        const qSAxisTerms y = AxisTerms(p.m_fY, low.m_afMin[1], low.m_afMax[1], high.m_afMax[1]);
        const qSAxisTerms z = AxisTerms(p.m_fZ, low.m_afMin[2], low.m_afMax[2], high.m_afMax[2]);
        const __m128 limit = _mm_set1_ps(p.m_fW + kPlaneTolerance);
        // _mm_setr_ps: lane 0 first.
        outside |= ChildMask(_mm_setr_ps(x.m_fNearLow, x.m_fNearLow, x.m_fNearHigh, x.m_fNearHigh),
                             _mm_set1_ps(y.m_fNearLow), _mm_set1_ps(y.m_fNearHigh),
                             _mm_setr_ps(z.m_fNearLow, z.m_fNearHigh, z.m_fNearLow, z.m_fNearHigh), limit, true);
        const u32 within = ChildMask(_mm_setr_ps(x.m_fFarLow, x.m_fFarLow, x.m_fFarHigh, x.m_fFarHigh),
                                     _mm_set1_ps(y.m_fFarLow), _mm_set1_ps(y.m_fFarHigh),
                                     _mm_setr_ps(z.m_fFarLow, z.m_fFarHigh, z.m_fFarLow, z.m_fFarHigh), limit, false);
        for (u32 w = within; w != 0; w &= w - 1)
            childActive[__builtin_ctz(w)] &= ~(1u << j);
    }
    for (u32 i = 0; i < qSOctreeTraits::kChildren; ++i)
    {
        if (!(outside >> i & 1u))
            WalkPlanes(node.m_pChildren[i], planes, childActive[i]);
    }
}

void qCBasicOctreeTraverser::TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                            const qSPlaneList& planes)
{
    auto accept = [&](const qCBasicOctreeAgent& agent) {
        return BoxPassesPlanes(planes, agent.m_oBox);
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
    for (qCBasicOctreeAgent* agent : m_pOwner->GetQueryOutside())
        Consider(agent, accept);
    WalkPlanes(m_pOwner->GetQueryRoot(), planes, planes.m_uCount == 32 ? ~0u : (1u << planes.m_uCount) - 1);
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
            return SegmentIntersectsBox(from, to, agent.m_oBox.m_v3Min, agent.m_oBox.m_v3Max, nullptr);
        });
}
