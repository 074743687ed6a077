// The octree and the quadtree driven by random adds, moves, removals, Updates, bounds changes and
// every query kind, each answer checked against the null partitioner holding the same boxes (for
// the quadtree: the same ground rects with heights -1 to 1). Coordinates come from a half-unit
// grid (so boxes often sit exactly on cell centre planes) or are any float (NaN and infinities
// included). The tree's bounds stay on the grid and its minimum node size in a small table, which
// keeps the depth limit (and the memory a split of large overlapping boxes takes) small.
#include "FuzzSupport.h"

#include "partitioning/BasicOctree.h"
#include "partitioning/BasicQuadTree2.h"
#include "partitioning/NullPartitioner.h"
#include "maths/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
constexpr u32 kMaxAgents = 48;
constexpr u32 kMaxOps = 400;
constexpr f32 kNodeSizes[] = {0.5f, 1.0f, 2.0f, 8.0f, 100.0f};

f32 Raw(qCFuzzInput& in)
{
    const u32 bits = in.U32();
    f32 f;
    std::memcpy(&f, &bits, 4);
    return f;
}

f32 Coord(qCFuzzInput& in, bool raw)
{
    return raw ? Raw(in) : (f32(in.Byte() % 64) - 32.0f) * 0.5f;
}

qCVec3 Point(qCFuzzInput& in, bool raw)
{
    const f32 x = Coord(in, raw), y = Coord(in, raw);
    return {x, y, Coord(in, raw)};
}

// Mostly well-formed boxes (min + a size), sometimes any six values.
qCBox3 Box(qCFuzzInput& in)
{
    const u8 kind = in.Byte();
    if (kind % 8 == 7)
    {
        const qCVec3 a = Point(in, true);
        return {a, Point(in, true)};
    }
    const qCVec3 min = Point(in, false);
    const qCVec3 size(f32(in.Byte() % 16) * 0.5f, f32(in.Byte() % 16) * 0.5f, f32(in.Byte() % 16) * 0.5f);
    return {min, min + size};
}

qCVec4 RectOf(const qCBox3& b)
{
    return {b.m_v3Min.m_fX, b.m_v3Min.m_fZ, b.m_v3Max.m_fX, b.m_v3Max.m_fZ};
}

struct SCollect
{
    std::vector<qIPartitioningAgent*> m_vFound;
    qSPartitioningVisitor m_oVisitor{this, [](void* c, qIPartitioningTraverser*, qIPartitioningAgent* a) {
                                         static_cast<SCollect*>(c)->m_vFound.push_back(a);
                                     }};
};

template <class TTree>
class CRun
{
public:
    static constexpr bool kGround = TTree::kChildren == 4;
    using Agent = typename TTree::Agent;
    using Node = typename TTree::Node;

    explicit CRun(qCFuzzInput& in) : m_oIn(in) {}

    void Go()
    {
        m_oTree.SetBounds(GridBounds());
        m_oTree.SetMinNodeSize(kNodeSizes[m_oIn.Byte() % 5]);
        m_pTreeTraverser = m_oTree.CreateTraverser();
        m_pNullTraverser = m_oNull.CreateTraverser();
        for (u32 op = 0; op < kMaxOps && !m_oIn.IsEmpty(); ++op)
            Step();
        CheckTree();
        m_oTree.DestroyTraverser(m_pTreeTraverser);
        m_oNull.DestroyTraverser(m_pNullTraverser);
        while (!m_vPairs.empty())
            Destroy(0);
        Q_FUZZ_CHECK(m_oTree.GetAgentCount() == 0 && m_oNull.GetAgentCount() == 0);
    }

private:
    struct SPair
    {
        qIPartitioningAgent* m_pTree;
        qIPartitioningAgent* m_pNull;
        bool m_bAdded;
    };

    qCFuzzInput& m_oIn;
    TTree m_oTree;
    qCNullPartitioner m_oNull;
    qIPartitioningTraverser* m_pTreeTraverser = nullptr;
    qIPartitioningTraverser* m_pNullTraverser = nullptr;
    std::vector<SPair> m_vPairs;

    qCBox3 GridBounds()
    {
        const qCVec3 min = Point(m_oIn, false);
        const f32 w = f32(m_oIn.Byte() % 64) * 0.5f;
        return {min, min + qCVec3(w, kGround ? 1.0f : w, w)};
    }

    // Both agents of a pair take the same bounds (the null one as the tree stores them).
    void SetBox(SPair& p, const qCBox3& b)
    {
        p.m_pTree->SetBox(b);
        if (kGround)
            p.m_pNull->SetRect(RectOf(b));
        else
            p.m_pNull->SetBox(b);
    }

    void Destroy(u32 i)
    {
        m_oTree.DestroyAgent(m_vPairs[i].m_pTree);
        m_oNull.DestroyAgent(m_vPairs[i].m_pNull);
        m_vPairs.erase(m_vPairs.begin() + i);
    }

    void Step()
    {
        const u8 op = m_oIn.Byte() % 16;
        if (op == 0 || (m_vPairs.empty() && op < 7))
        {
            if (m_vPairs.size() >= kMaxAgents)
                return;
            SPair p{m_oTree.CreateAgent(), m_oNull.CreateAgent(), false};
            p.m_pNull->m_pUser = p.m_pTree;
            SetBox(p, Box(m_oIn));
            m_vPairs.push_back(p);
            return;
        }
        if (op < 7)
        {
            const u32 i = m_oIn.Byte() % m_vPairs.size();
            SPair& p = m_vPairs[i];
            switch (op)
            {
            case 1:
                Destroy(i);
                return;
            case 2:
                if (p.m_bAdded)
                {
                    m_oTree.RemoveAgent(p.m_pTree);
                    m_oNull.RemoveAgent(p.m_pNull);
                }
                else
                {
                    m_oTree.AddAgent(p.m_pTree);
                    m_oNull.AddAgent(p.m_pNull);
                }
                p.m_bAdded = !p.m_bAdded;
                return;
            case 3:
                SetBox(p, Box(m_oIn));
                return;
            case 4:
            {
                const bool raw = m_oIn.Byte() % 4 == 0;
                const qCVec3 c = Point(m_oIn, raw);
                const f32 r = raw ? Raw(m_oIn) : f32(m_oIn.Byte() % 16) * 0.5f;
                p.m_pTree->SetSphere(c, r);
                if (kGround)
                    p.m_pNull->SetRect({c.m_fX - r, c.m_fZ - r, c.m_fX + r, c.m_fZ + r});
                else
                    p.m_pNull->SetSphere(c, r);
                return;
            }
            case 5:
            {
                const qCBox3 b = Box(m_oIn);
                const qCVec4 rect = RectOf(b);
                p.m_pTree->SetRect(rect);
                p.m_pNull->SetRect(rect);
                return;
            }
            default:
            {
                const qCBox3 local = Box(m_oIn);
                const f32 angle = f32(m_oIn.Byte()) * 0.05f;
                const f32 c = std::cos(angle), s = std::sin(angle);
                const qCMatrix4 m({c, 0, -s}, {0, 1, 0}, {s, 0, c}, Point(m_oIn, false));
                qCBox3 world;
                world.SetTransformed(m, local.m_v3Min, local.m_v3Max);
                p.m_pTree->SetTransformedBox(local, m);
                if (kGround)
                    p.m_pNull->SetRect(RectOf(world));
                else
                    p.m_pNull->SetTransformedBox(local, m);
                return;
            }
            }
        }
        switch (op)
        {
        case 7:
        case 8:
            m_oTree.Update();
            CheckTree();
            return;
        case 9:
        {
            const qCBox3 q = Box(m_oIn);
            Compare([&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v, bool isNull) {
                t->TraverseBox(p, v, isNull && kGround ? qCBox3(q.m_v3Min.m_fX, -1, q.m_v3Min.m_fZ, q.m_v3Max.m_fX, 1,
                                                               q.m_v3Max.m_fZ)
                                                       : q);
            });
            return;
        }
        case 10:
        {
            const bool raw = m_oIn.Byte() % 4 == 0;
            const qCVec3 c = Point(m_oIn, raw);
            const f32 r = raw ? Raw(m_oIn) : f32(m_oIn.Byte() % 16) * 0.5f;
            // The quadtree's sphere is its ground square: the null one sees it with heights -1 to 1.
            Compare([&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v, bool isNull) {
                if (isNull && kGround)
                    t->TraverseBox(p, v, qCBox3(c.m_fX - r, -1, c.m_fZ - r, c.m_fX + r, 1, c.m_fZ + r));
                else
                    t->TraverseSphere(p, v, c, r);
            });
            return;
        }
        case 11:
        {
            if (m_vPairs.empty())
                return;
            const SPair& pair = m_vPairs[m_oIn.Byte() % m_vPairs.size()];
            Compare([&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v, bool isNull) {
                t->TraverseAgent(p, v, isNull ? *pair.m_pNull : *pair.m_pTree);
            });
            return;
        }
        case 12:
        {
            qCVec4 planes[6];
            const u32 n = m_oIn.Byte() % 7;
            for (u32 k = 0; k < n; ++k)
            {
                const bool raw = m_oIn.Byte() % 8 == 0;
                qCVec3 normal = Point(m_oIn, raw);
                if (!raw)
                    normal.Normalize();
                planes[k] = {normal.m_fX, normal.m_fY, normal.m_fZ, Coord(m_oIn, raw)};
            }
            const qSPlaneList list{planes, n};
            if (kGround)
            {
                SCollect none;
                m_pTreeTraverser->TraversePlanes(&m_oTree, &none.m_oVisitor, list);
                Q_FUZZ_CHECK(none.m_vFound.empty());
                return;
            }
            // Cells are pruned plane by plane, so an agent that passes every plane only at different
            // corners can be dropped by the tree where the null partitioner keeps it: the tree must
            // report exactly the null partitioner's agents that sit outside or in a leaf it reaches.
            std::vector<u8> reached(m_oTree.GetAgentCount(), 0);
            for (const Agent* a : m_oTree.GetOutside())
                reached[u32(a->m_iIndex)] = 1;
            Reach(m_oTree.GetRoot(), list, reached);
            Compare(
                [&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v, bool) {
                    t->TraversePlanes(p, v, list);
                },
                [&](qIPartitioningAgent* a) { return reached[u32(static_cast<Agent*>(a)->m_iIndex)] != 0; });
            return;
        }
        case 13:
        {
            const bool raw = m_oIn.Byte() % 4 == 0;
            const qCVec3 from = Point(m_oIn, raw), to = Point(m_oIn, raw);
            ComparePlanesOrSegment([&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v) {
                t->TraverseSegment(p, v, from, to);
            });
            return;
        }
        case 14:
        {
            if (m_oIn.Byte() % 8 == 0)
            {
                // Bounds that are not finite are refused; finite ones stay on the grid.
                const qCBox3 b(Raw(m_oIn), 0, 0, Raw(m_oIn), 1, 1);
                if (!std::isfinite(b.m_v3Min.m_fX) || !std::isfinite(b.m_v3Max.m_fX))
                    m_oTree.SetBounds(b);
            }
            else
                m_oTree.SetBounds(GridBounds());
            CheckTree();
            return;
        }
        default:
            m_oTree.SetMinNodeSize(kNodeSizes[m_oIn.Byte() % 5]);
            return;
        }
    }

    // The tree's answer equals the null partitioner's (restricted to the agents keep accepts).
    template <class TQuery, class TKeep>
    void Compare(const TQuery& query, const TKeep& keep)
    {
        SCollect fromTree, fromNull;
        query(m_pTreeTraverser, &m_oTree, &fromTree.m_oVisitor, false);
        query(m_pNullTraverser, &m_oNull, &fromNull.m_oVisitor, true);
        std::vector<qIPartitioningAgent*> kept;
        for (qIPartitioningAgent* a : fromNull.m_vFound)
            if (keep(static_cast<qIPartitioningAgent*>(a->m_pUser)))
                kept.push_back(static_cast<qIPartitioningAgent*>(a->m_pUser));
        fromNull.m_vFound = kept;
        std::sort(fromTree.m_vFound.begin(), fromTree.m_vFound.end());
        std::sort(fromNull.m_vFound.begin(), fromNull.m_vFound.end());
        Q_FUZZ_CHECK(fromTree.m_vFound == fromNull.m_vFound);
        Q_FUZZ_CHECK(m_oTree.GetTraversalCount() == 0);
    }
    template <class TQuery>
    void Compare(const TQuery& query)
    {
        Compare(query, [](qIPartitioningAgent*) { return true; });
    }

    // Marks the agents of the leaves a plane query enters.
    void Reach(const Node& node, const qSPlaneList& planes, std::vector<u8>& reached)
    {
        if (node.IsLeaf())
        {
            for (const Agent* a : node.m_vpAgents)
                reached[u32(a->m_iIndex)] = 1;
            return;
        }
        if constexpr (!kGround)
        {
            for (u32 i = 0; i < TTree::kChildren; ++i)
            {
                const auto& c = node.m_pChildren[i].m_oCell;
                const qCBox3 cell(c.m_afMin[0], c.m_afMin[1], c.m_afMin[2], c.m_afMax[0], c.m_afMax[1],
                                  c.m_afMax[2]);
                if (!IsBoxOutsidePlanes(planes, cell))
                    Reach(node.m_pChildren[i], planes, reached);
            }
        }
    }

    template <class TQuery>
    void ComparePlanesOrSegment(const TQuery& query)
    {
        if (kGround)
        {
            SCollect none;
            query(m_pTreeTraverser, &m_oTree, &none.m_oVisitor);
            Q_FUZZ_CHECK(none.m_vFound.empty());
            return;
        }
        Compare([&](qIPartitioningTraverser* t, qIPartitioning* p, qSPartitioningVisitor* v, bool) { query(t, p, v); });
    }

    // Every added agent is listed exactly once in the outside list or in at least one leaf, and
    // no agent that is not added is listed; indices run 0 to count - 1; leaves lie within the
    // depth limit plus one (a collapse happens on the Update after the limit drops).
    void CheckTree()
    {
        const auto& all = m_oTree.GetAllAgents();
        std::vector<u32> listed(all.GetCount(), 0);
        for (u32 i = 0; i < all.GetCount(); ++i)
            Q_FUZZ_CHECK(all[i]->m_iIndex == i32(i));
        u32 outside = 0;
        for (const Agent* a : m_oTree.GetOutside())
        {
            Q_FUZZ_CHECK(a->m_pPartition == &m_oTree);
            ++outside;
            listed[u32(a->m_iIndex)] += 1000;
        }
        Walk(m_oTree.GetRoot(), listed, 0);
        for (const SPair& p : m_vPairs)
        {
            const auto* a = static_cast<const Agent*>(p.m_pTree);
            const u32 n = listed[u32(a->m_iIndex)];
            Q_FUZZ_CHECK((a->m_pPartition != nullptr) == p.m_bAdded);
            Q_FUZZ_CHECK(p.m_bAdded ? (n == 1000 || (n >= 1 && n < 1000)) : n == 0);
        }
        (void)outside;
    }

    void Walk(const Node& node, std::vector<u32>& listed, u32 depth)
    {
        Q_FUZZ_CHECK(depth <= 65);
        if (node.IsLeaf())
        {
            for (const Agent* a : node.m_vpAgents)
            {
                Q_FUZZ_CHECK(a->m_pPartition == &m_oTree);
                listed[u32(a->m_iIndex)] += 1;
            }
            return;
        }
        Q_FUZZ_CHECK(node.m_vpAgents.IsEmpty());
        for (u32 i = 0; i < TTree::kChildren; ++i)
        {
            Q_FUZZ_CHECK(node.m_pChildren[i].m_pParent == &node && node.m_pChildren[i].m_uChildIndex == i);
            Walk(node.m_pChildren[i], listed, depth + 1);
        }
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzStart(false);
    qCFuzzInput in(data, size);
    if (in.Byte() % 2 == 0)
        CRun<qCBasicOctree>(in).Go();
    else
        CRun<qCBasicQuadTree2>(in).Go();
    return 0;
}
