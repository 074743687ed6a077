/*
 * Keeps graphs of linked points in step with their bounding box, with the world that may list them
 * and with a bucket grid for nearest-node queries. A link is stored on both of its nodes, so
 * whatever drops one side has to drop the other. Adding, removing or moving a node through its
 * graph marks the grid stale, and the next query rebuilds it. Loading takes two steps: Serialize
 * reads the nodes with unchecked neighbour pointers, then PostLoad gives each node its graph and
 * drops the links that do not match. Neighbours must not be followed between the two.
 */
#include "navigation/pathfinding/PathFindingAstarGraph.h"

#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/Aspect.h"
#include "meta/MetaClass.h"
#include "meta/Variant.h"
#include "navigation/pathfinding/PathFindingAstarWorld.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCPathFindingAstarNode, qISerializable, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCPathFindingAstarGraph, qISerializable, MetaClassOption_None,
                      &qCPathFindingAstarGraph::_RegisterMembers)

namespace
{
f32 DistanceSq(const qCVec3& a, const qCVec3& b)
{
    const qCVec3 d = a - b;
    return d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ;
}

} // namespace

// --- Box tests ---------------------------------------------------------------------------------------

bool qPathFindingAstarBox::IsNear(const qCBox3& box, const qCVec3& point, f32 r)
{
    const f32 p[3] = {point.m_fX, point.m_fY, point.m_fZ};
    const f32 lo[3] = {box.m_v3Min.m_fX, box.m_v3Min.m_fY, box.m_v3Min.m_fZ};
    const f32 hi[3] = {box.m_v3Max.m_fX, box.m_v3Max.m_fY, box.m_v3Max.m_fZ};
    f32 sq = 0.0f;
    for (int i = 0; i < 3; ++i)
    {
        // The axis test rejects most far points early, but near a corner it is not enough. With r
        // = 1 and a point 0.8 outside on both x and z it passes, while the squared distance 0.64 +
        // 0.64 = 1.28 exceeds 1.
        if (p[i] < lo[i] - r || p[i] > hi[i] + r)
            return false;
        const f32 d = p[i] < lo[i] ? lo[i] - p[i] : (p[i] > hi[i] ? p[i] - hi[i] : 0.0f);
        sq += d * d;
    }
    return sq <= r * r;
}

// Tells whether taking this point away could shrink the box: a point strictly inside set none of
// its sides. The comparison is exact, so it relies on the box holding the very floats of the nodes
// that span it.
bool qPathFindingAstarBox::IsOnBoundary(const qCBox3& box, const qCVec3& point)
{
    const qCVec3& lo = box.m_v3Min;
    const qCVec3& hi = box.m_v3Max;
    return point.m_fX == lo.m_fX || point.m_fY == lo.m_fY || point.m_fZ == lo.m_fZ || point.m_fX == hi.m_fX ||
           point.m_fY == hi.m_fY || point.m_fZ == hi.m_fZ;
}

// A box without thickness on one axis counts as empty too, so the bounds of a single node, or of
// nodes all at one height, give true.
bool qPathFindingAstarBox::IsEmpty(const qCBox3& box)
{
    const qCVec3& lo = box.m_v3Min;
    const qCVec3& hi = box.m_v3Max;
    return lo.m_fX >= hi.m_fX || lo.m_fY >= hi.m_fY || lo.m_fZ >= hi.m_fZ;
}

// --- Node --------------------------------------------------------------------------------------------

bool qCPathFindingAstarNode::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    // The serializer has three modes: loading, saving and releasing. Each branch below must leave
    // the stream at the same place as its counterpart when saving.
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    qISerializable* graph = m_pGraph;
    if (!s.SerializeReference(&graph, nullptr))
        return false;
    if (loading)
    {
        // The graph that lists the node makes it its own after the load; the stored link is only
        // a hint and holds nothing.
        s._ReleaseReference(graph);
        m_pGraph = nullptr;
    }
    else if (s.IsReleasing())
        m_pGraph = nullptr;
    bool ok;
    if (loading)
    {
        m_vpNeighbours.Clear();
        qCTVector<qISerializable*> read;
        ok = SerializeVector(s, read);
        // Neighbours hold nothing either: a node that no graph lists is the load's to free, and the
        // graph drops links to it before that.
        for (qISerializable* object : read)
        {
            if (!object)
                continue;
            s._ReleaseReference(object);
            // An object of another class becomes a null entry here. It stays in the list until the
            // graph's DropBrokenLinks removes it.
            m_vpNeighbours.Append(dynamic_cast<qCPathFindingAstarNode*>(object));
        }
    }
    else if (s.IsReleasing())
    {
        m_vpNeighbours.Clear();
        ok = true;
    }
    else
    {
        qCTVector<qISerializable*> write;
        for (qCPathFindingAstarNode* node : m_vpNeighbours)
            write.Append(node);
        ok = SerializeVector(s, write);
    }
    return ok && s.SerializeFloat(m_v3Position.m_fX, nullptr) && s.SerializeFloat(m_v3Position.m_fY, nullptr) &&
           s.SerializeFloat(m_v3Position.m_fZ, nullptr) && s.SerializeFloat(m_fConnectionRadius, nullptr);
}

// Each entry takes one occurrence of this node out of the neighbour's list, so a neighbour linked
// twice is called twice and ends up with none. A link to itself is skipped, because removing it
// would change the list being walked.
void qCPathFindingAstarNode::Disconnect()
{
    for (qCPathFindingAstarNode* node : m_vpNeighbours)
        if (node && node != this)
            node->RemoveNeighbour(this);
    m_vpNeighbours.Clear();
}

// Linking the same pair twice stores two entries on each side, and it then takes two calls of
// Unlink to part them.
void qCPathFindingAstarNode::Link(qCPathFindingAstarNode* other)
{
    if (!other)
        return;
    AddNeighbour(other);
    other->AddNeighbour(this);
    if (m_pGraph && m_pGraph->GetWorld())
        m_pGraph->GetWorld()->OnNodesLinked(*this, *other);
}

void qCPathFindingAstarNode::Unlink(qCPathFindingAstarNode* other)
{
    if (!other)
        return;
    if (m_pGraph && m_pGraph->GetWorld())
        m_pGraph->GetWorld()->OnNodesUnlinked(*this, *other);
    RemoveNeighbour(other);
    other->RemoveNeighbour(this);
}

void qCPathFindingAstarNode::SetPosition(const qCVec3& position)
{
    // The graph compares the old position with its bounds, so the node must still hold it during
    // this call. The new one goes along as an argument.
    if (m_pGraph)
        m_pGraph->OnNodeMoved(this, position);
    m_v3Position = position;
}

void qCPathFindingAstarNode::LinkToOtherGraphs()
{
    qIPathFindingAstarWorld* world = m_pGraph ? m_pGraph->GetWorld() : nullptr;
    if (!world)
        return;
    // With a radius of 0 only nodes at exactly the same position are linked, since the distance
    // test below accepts equality.
    const f32 r = m_fConnectionRadius;
    for (qCPathFindingAstarGraph* graph : world->GetGraphs())
    {
        // The bounds spare a walk over the nodes of graphs out of reach, so a graph with outdated
        // bounds could be passed over.
        if (graph == m_pGraph || !qPathFindingAstarBox::IsNear(graph->GetBounds(), m_v3Position, r))
            continue;
        for (qCPathFindingAstarNode* node : graph->GetNodes())
        {
            const qCVec3& p = node->GetPosition();
            if (std::abs(p.m_fX - m_v3Position.m_fX) > r || std::abs(p.m_fY - m_v3Position.m_fY) > r ||
                std::abs(p.m_fZ - m_v3Position.m_fZ) > r || DistanceSq(p, m_v3Position) > r * r)
                continue;
            Link(node);
        }
    }
}

void qCPathFindingAstarNode::UnlinkFromOtherGraphs()
{
    // Entries before i all belong to this graph, so the first occurrence that Unlink removes is
    // the one at i, even when a node is listed twice. Entries must not be null.
    for (u32 i = 0; i < m_vpNeighbours.GetCount();)
    {
        qCPathFindingAstarNode* node = m_vpNeighbours[i];
        if (node->GetGraph() == m_pGraph)
        {
            ++i;
            continue;
        }
        // Unlink takes this entry out, so the same index is looked at again.
        Unlink(node);
    }
}

// --- Graph -------------------------------------------------------------------------------------------

namespace
{
u32 CountGraphNodes(const qCVariant& value, qCTVector<qCSubject>&, u32)
{
    const qIMetaType* type = value.GetType();
    if (!type || !value.GetValue() || !type->IsKindOf(GetMetaType<qCPathFindingAstarGraph>()))
        return 0;
    return static_cast<const qCPathFindingAstarGraph*>(value.GetValue())->GetNodeCount();
}
} // namespace

void qCPathFindingAstarGraph::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Pathfinding A* graph"_qs);
    // The editor edits the graph node by node.
    auto* nodes = new qCCustomMetaAspect;
    nodes->SetSubjectCountCallback(&CountGraphNodes);
    static_cast<qCMetaClass*>(meta)->AddAspect(nodes, 0, "Node"_qs);
}

// With an empty original there is nothing to share, so the copy starts as the owner of whatever is
// added to it later. The bucket grid is not copied; the copy builds its own on its first query.
qCPathFindingAstarGraph::qCPathFindingAstarGraph(const qCPathFindingAstarGraph& other)
    : qISerializable(other), m_vpNodes(other.m_vpNodes), m_pWorld(other.m_pWorld), m_b3Bounds(other.m_b3Bounds),
      m_bMoving(other.m_bMoving), m_oColour(other.m_oColour), m_bSharesNodes(!other.m_vpNodes.IsEmpty())
{
}

qCPathFindingAstarGraph::~qCPathFindingAstarGraph()
{
    if (m_bSharesNodes)
    {
        // The original's: neither its nodes nor its links are this copy's to change.
        if (m_pWorld)
            m_pWorld->RemoveGraph(*this);
        m_vpNodes.Clear();
        return;
    }
    // In a world, links to other graphs' nodes go first so that none is left pointing here. Out
    // of one, only the graph's own nodes can be neighbours, and they all go together: no node
    // needs telling (a load that failed may have left links to nodes already freed).
    if (m_pWorld)
    {
        for (qCPathFindingAstarNode* node : m_vpNodes)
            if (node)
                node->UnlinkFromOtherGraphs();
        // Nor is the world left listing a dead graph.
        m_pWorld->RemoveGraph(*this);
    }
    DestroyNodes(false);
}

// Clear passes true because nodes of other graphs may live on with links to these. Loading and the
// destructor pass false, and no neighbour is followed then. A graph that shares its nodes only
// forgets them and afterwards owns what it gets.
void qCPathFindingAstarGraph::DestroyNodes(bool disconnect)
{
    if (m_bSharesNodes)
    {
        m_vpNodes.Clear();
        m_bSharesNodes = false;
        InvalidateIndex();
        return;
    }
    for (qCPathFindingAstarNode* node : m_vpNodes)
    {
        if (!node)
            continue;
        if (disconnect)
            node->Disconnect();
        node->_SetGraph(nullptr);
        delete node;
    }
    m_vpNodes.Clear();
    InvalidateIndex();
}

bool qCPathFindingAstarGraph::Serialize(qISerializer& s)
{
    if (!qISerializable::Serialize(s))
        return false;
    const bool loading = !s.IsSaving() && !s.IsReleasing();
    if (loading)
        DestroyNodes(false);
    bool ok = SerializeVector(s, m_vpNodes);
    if (loading)
    {
        // Null entries must go before PostLoad and the queries, which use every node without a
        // test.
        m_vpNodes.Remove(nullptr);
        while (m_vpNodes.Remove(nullptr))
        {
        }
        // The call stands left of ok so that it also runs after a failed read, when some nodes may
        // already be in the list.
        ok = TakeOwnedReferences(s, m_vpNodes, "an A* graph's nodes") && ok;
    }
    f32 colour[4] = {m_oColour.m_fR, m_oColour.m_fG, m_oColour.m_fB, m_oColour.m_fA};
    ok = ok && SerializeFloat4(s, colour) && ::Serialize(s, m_b3Bounds);
    // The colour is taken over only once everything was read, so a failed load keeps the old one.
    if (ok && loading)
        m_oColour = qCColor(colour[0], colour[1], colour[2], colour[3]);
    return ok;
}

void qCPathFindingAstarGraph::PostLoad(qISerializerPostLoad& s)
{
    InvalidateIndex();
    // Loading left every node without a graph, so the link back is set here, once all the nodes
    // exist.
    for (qCPathFindingAstarNode* node : m_vpNodes)
        node->_SetGraph(this);
    const u32 dropped = DropBrokenLinks();
    if (dropped != 0)
    {
        qCTString<qChar> stream;
        s.GetStreamName(stream);
        qLogWarn("%s: A* graph of %u nodes: %u neighbour links name no node of the graph and were dropped",
                 stream.CStr(), m_vpNodes.GetCount(), dropped);
    }
}

u32 qCPathFindingAstarGraph::DropBrokenLinks()
{
    qCTVector<const qCPathFindingAstarNode*> sorted;
    sorted.Reserve(m_vpNodes.GetCount());
    for (const qCPathFindingAstarNode* node : m_vpNodes)
        sorted.Append(node);
    std::sort(sorted.begin(), sorted.end());
    // Only compares addresses and never follows the pointer, so it can be asked about an entry
    // that is null or names a node already freed. Sorting first makes each question a binary
    // search instead of a walk over all nodes.
    auto isMine = [&sorted](const qCPathFindingAstarNode* node) {
        return node && std::binary_search(sorted.begin(), sorted.end(), node);
    };
    // Counts of a in b's list, so that a link stored twice needs its twin on the other side.
    auto count = [](const qCPathFindingAstarNode* in, const qCPathFindingAstarNode* what) {
        u32 n = 0;
        for (const qCPathFindingAstarNode* node : in->GetNeighbours())
            n += node == what ? 1u : 0u;
        return n;
    };
    u32 dropped = 0;
    // First every link that leaves the graph, then every one not matched on the other side.
    for (qCPathFindingAstarNode* node : m_vpNodes)
    {
        qCTVector<qCPathFindingAstarNode*>& list = node->_GetNeighbours();
        for (u32 i = 0; i < list.GetCount();)
            if (!isMine(list[i]) || list[i] == node)
            {
                list.RemoveAt(i);
                ++dropped;
            }
            else
                ++i;
    }
    // This pass reads the neighbours' own lists, so it may start only when the first pass has
    // finished for every node and each remaining entry is known to be a live node of this graph.
    for (qCPathFindingAstarNode* node : m_vpNodes)
    {
        qCTVector<qCPathFindingAstarNode*>& list = node->_GetNeighbours();
        for (u32 i = 0; i < list.GetCount();)
        {
            qCPathFindingAstarNode* other = list[i];
            u32 seenBefore = 0;
            for (u32 j = 0; j < i; ++j)
                seenBefore += list[j] == other ? 1u : 0u;
            // Keeps as many entries for other as it has for node. If A lists B twice and B lists A
            // once, A's first entry sees 0 before it and stays, the second sees 1 and goes. One
            // pass is enough, since trimming one side never takes it below the other's count.
            if (seenBefore >= count(other, node))
            {
                list.RemoveAt(i);
                ++dropped;
            }
            else
                ++i;
        }
    }
    return dropped;
}

// Deletes nothing even when this graph owns its nodes, so someone else must hold them by then.
// With the world pointer gone as well, the destructor makes no RemoveGraph call.
void qCPathFindingAstarGraph::ReleaseShared()
{
    m_vpNodes.Clear();
    m_bSharesNodes = false;
    InvalidateIndex();
    m_pWorld = nullptr;
}

// The graph takes ownership, so the node must not be listed in this or another owning graph
// already, or it would be deleted twice. The world is told last, when list and bounds already
// include the node.
void qCPathFindingAstarGraph::AddNode(qCPathFindingAstarNode* node)
{
    if (!node)
        return;
    node->_SetGraph(this);
    m_vpNodes.Append(node);
    InvalidateIndex();
    m_b3Bounds.ExtendByPoint(node->GetPosition());
    if (m_pWorld)
        m_pWorld->OnNodeAdded(*node);
}

qCPathFindingAstarNode* qCPathFindingAstarGraph::CreateNode(const qCVec3& position)
{
    qCPathFindingAstarNode* node = CreateLooseNode(position);
    AddNode(node);
    return node;
}

qCPathFindingAstarNode* qCPathFindingAstarGraph::CreateLooseNode(const qCVec3& position)
{
    // The caller owns the node until it is handed to AddNode.
    return new qCPathFindingAstarNode(position);
}

void qCPathFindingAstarGraph::RemoveNode(qCPathFindingAstarNode* node)
{
    if (!node || !m_vpNodes.Remove(node))
        return;
    InvalidateIndex();
    node->Disconnect();
    node->_SetGraph(nullptr);
    // The node has left the list by now, so the recomputed bounds no longer include it. Its
    // position is still needed here, hence the delete comes last.
    if (qPathFindingAstarBox::IsOnBoundary(m_b3Bounds, node->GetPosition()))
        RecomputeBounds();
    delete node;
}

void qCPathFindingAstarGraph::Clear()
{
    DestroyNodes(true);
    m_b3Bounds = qCBox3::Empty;
}

void qCPathFindingAstarGraph::OnNodeMoved(qCPathFindingAstarNode* node, const qCVec3& position)
{
    if (m_pWorld)
        m_pWorld->OnNodeMoved(*node, position);
    InvalidateIndex();
    // Translate shifts the box itself after the last node, so the bounds stay untouched while it
    // runs.
    if (m_bMoving)
        return;
    // Tests the old position. With x from 0 to 10, a node going from 5 to 12 only needs the box
    // extended, but the one at 10 going to 4 may shrink it, which takes a pass over all nodes.
    if (!qPathFindingAstarBox::IsOnBoundary(m_b3Bounds, node->GetPosition()))
    {
        m_b3Bounds.ExtendByPoint(position);
        return;
    }
    m_b3Bounds = qCBox3::Empty;
    // The node still holds its old position, so the new one stands in for it.
    for (const qCPathFindingAstarNode* each : m_vpNodes)
        m_b3Bounds.ExtendByPoint(each == node ? position : each->GetPosition());
}

void qCPathFindingAstarGraph::RecomputeBounds()
{
    m_b3Bounds = qCBox3::Empty;
    for (const qCPathFindingAstarNode* node : m_vpNodes)
        m_b3Bounds.ExtendByPoint(node->GetPosition());
}

void qCPathFindingAstarGraph::Translate(const qCVec3& offset)
{
    // Without the flag each move would also adjust the bounds, and the shift below would then be
    // added on top. The world still hears of every single move and can ask IsMoving.
    m_bMoving = true;
    for (qCPathFindingAstarNode* node : m_vpNodes)
        node->SetPosition(node->GetPosition() + offset);
    // Nodes on the boundary and the box get the same addition, so their coordinates stay exactly
    // equal for IsOnBoundary.
    m_b3Bounds.m_v3Min = m_b3Bounds.m_v3Min + offset;
    m_b3Bounds.m_v3Max = m_b3Bounds.m_v3Max + offset;
    m_bMoving = false;
}

qCPathFindingAstarNode* qCPathFindingAstarGraph::FindNearestNodeByScan(const qCVec3& point, f32 limitSq,
                                                                       f32& outSq) const
{
    qCPathFindingAstarNode* best = nullptr;
    f32 bestSq = limitSq;
    for (qCPathFindingAstarNode* node : m_vpNodes)
    {
        const f32 sq = DistanceSq(node->GetPosition(), point);
        // The strict comparison keeps the earliest of equal nodes and rejects one exactly at the
        // limit. With no hit, outSq returns limitSq unchanged.
        if (sq < bestSq)
        {
            bestSq = sq;
            best = node;
        }
    }
    outSq = bestSq;
    return best;
}

bool qCPathFindingAstarGraph::BuildIndex() const
{
    // Set before the checks, so a graph that gets no grid is not tried again on every query but
    // only after its next change.
    m_bIndexValid = true;
    m_bIndexUsable = false;
    const u32 count = m_vpNodes.GetCount();
    if (count < kIndexMinNodes)
        return false;
    f32 minX = kFloatHighest, minZ = kFloatHighest, maxX = -kFloatHighest, maxZ = -kFloatHighest;
    for (const qCPathFindingAstarNode* node : m_vpNodes)
    {
        const qCVec3& p = node->GetPosition();
        if (!std::isfinite(p.m_fX) || !std::isfinite(p.m_fY) || !std::isfinite(p.m_fZ))
            return false;
        minX = std::min(minX, p.m_fX);
        maxX = std::max(maxX, p.m_fX);
        minZ = std::min(minZ, p.m_fZ);
        maxZ = std::max(maxZ, p.m_fZ);
    }
    const f32 dx = maxX - minX, dz = maxZ - minZ;
    // About two nodes a cell over the area (or along the line when the graph is flat on one axis).
    const f32 area = dx > 0.0f && dz > 0.0f ? dx * dz : std::max(dx, dz) * std::max(dx, dz);
    // For 200 nodes over 100 by 50 this gives sqrt(5000 * 2 / 200), about 7.07, and so 15 by 8
    // cells. Height plays no part in the grid.
    const f32 cell = std::sqrt(area * 2.0f / f32(count));
    // Catches nodes that all share one x and z, where the cell size is 0; written as a negation,
    // it catches NaN too.
    if (!(cell > 0.0f) || !std::isfinite(cell))
        return false;
    constexpr f32 kMaxCellsPerAxis = 1024.0f;
    const f32 cx = std::min(kMaxCellsPerAxis, std::floor(dx / cell) + 1.0f);
    const f32 cz = std::min(kMaxCellsPerAxis, std::floor(dz / cell) + 1.0f);
    // Widens the cell when the cap on cells has cut an axis short. 10000 nodes over 10000 by 1 ask
    // for a cell of 1.41 and 7072 columns; capped at 1024, the cell grows to about 9.77. The small
    // factor keeps the farthest node inside the last column despite rounding.
    m_fIndexCell = std::max(cell, std::max(dx / cx, dz / cz) * 1.0001f);
    m_uIndexCountX = u32(cx);
    m_uIndexCountZ = u32(cz);
    m_fIndexOriginX = minX;
    m_fIndexOriginZ = minZ;
    const u32 cells = m_uIndexCountX * m_uIndexCountZ;
    m_vuCellStart.Clear();
    m_vuCellStart.Resize(cells + 1);
    qCTVector<u32> cellOf;
    cellOf.Resize(count);
    for (u32 i = 0; i < count; ++i)
    {
        const qCVec3& p = m_vpNodes[i]->GetPosition();
        const u32 x = std::min(m_uIndexCountX - 1, u32((p.m_fX - minX) / m_fIndexCell));
        const u32 z = std::min(m_uIndexCountZ - 1, u32((p.m_fZ - minZ) / m_fIndexCell));
        cellOf[i] = x * m_uIndexCountZ + z;
        // Counts one slot ahead, so that the sums below turn the counts into start offsets. The
        // array must be all zeros before this loop.
        ++m_vuCellStart[cellOf[i] + 1];
    }
    // Cells holding 2, 0 and 3 nodes give the starts 0, 2, 2, 5. The extra last entry closes the
    // final cell's run.
    for (u32 c = 0; c < cells; ++c)
        m_vuCellStart[c + 1] += m_vuCellStart[c];
    m_vuIndexNodes.Clear();
    m_vuIndexNodes.Resize(count);
    // A copy serves as the write positions, because the queries still need the starts themselves.
    qCTVector<u32> next(m_vuCellStart);
    // In node order within each cell, so that ties keep the earliest node.
    for (u32 i = 0; i < count; ++i)
        m_vuIndexNodes[next[cellOf[i]]++] = i;
    m_bIndexUsable = true;
    return true;
}

qCPathFindingAstarNode* qCPathFindingAstarGraph::FindNearestNode(const qCVec3& point, f32 limitSq, f32& outSq) const
{
    // The first query after a change writes the mutable grid although the method is const, so it
    // must not run alongside another query on the same graph.
    if (!m_bIndexValid)
        BuildIndex();
    if (!m_bIndexUsable || !std::isfinite(point.m_fX) || !std::isfinite(point.m_fZ))
        return FindNearestNodeByScan(point, limitSq, outSq);
    const f32 s = m_fIndexCell;
    // A point outside the grid starts from the nearest border cell. The limits are compared as
    // floats before the cast, so a far point cannot overflow the integer.
    const auto clampCell = [](f32 v, u32 n) {
        return v <= 0.0f ? 0 : (v >= f32(n - 1) ? i32(n - 1) : i32(v));
    };
    const i32 ci = clampCell((point.m_fX - m_fIndexOriginX) / s, m_uIndexCountX);
    const i32 cj = clampCell((point.m_fZ - m_fIndexOriginZ) / s, m_uIndexCountZ);
    const i32 nx = i32(m_uIndexCountX), nz = i32(m_uIndexCountZ);
    u32 bestIndex = ~0u;
    f32 bestSq = limitSq;
    auto visit = [&](i32 i, i32 j) {
        const u32 cell = u32(i) * m_uIndexCountZ + u32(j);
        for (u32 k = m_vuCellStart[cell]; k < m_vuCellStart[cell + 1]; ++k)
        {
            const u32 index = m_vuIndexNodes[k];
            const f32 sq = DistanceSq(m_vpNodes[index]->GetPosition(), point);
            // Cells are not visited in node order, so equal distances are settled by the lower
            // index, as the scan would. The test for ~0u keeps a node exactly at limitSq out while
            // nothing has been found.
            if (sq < bestSq || (sq == bestSq && index < bestIndex && bestIndex != ~0u))
            {
                bestSq = sq;
                bestIndex = index;
            }
        }
    };
    // The larger side is enough rings to cover the whole grid from any starting cell.
    const i32 rings = std::max(nx, nz);
    for (i32 r = 0; r <= rings; ++r)
    {
        // Every node of ring r lies at least (r - 1) cells away on x or z.
        const f32 bound = r > 1 ? f32(r - 1) * s : 0.0f;
        const f32 boundSq = bound * bound;
        // With cells of 5 and a best squared distance of 30, ring 2 is still searched (25) and
        // ring 3 ends the loop (100). An equal bound goes on while there is a hit, since a tie
        // with a lower index may lie there; without a hit it stops, as only nodes strictly below
        // the limit count.
        if (boundSq > bestSq || (bestIndex == ~0u && boundSq >= limitSq))
            break;
        for (i32 i = ci - r; i <= ci + r; ++i)
        {
            if (i < 0 || i >= nx)
                continue;
            const bool edge = i == ci - r || i == ci + r;
            // The outer columns visit every cell and the inner ones just their two ends, so ring 1
            // takes 3 + 2 + 3 = 8 cells. Ring 0 needs the step of 1, because 2 * r would be 0 and
            // never advance.
            for (i32 j = cj - r; j <= cj + r; j += (edge || r == 0) ? 1 : 2 * r)
                if (j >= 0 && j < nz)
                    visit(i, j);
        }
    }
    outSq = bestSq;
    return bestIndex == ~0u ? nullptr : m_vpNodes[bestIndex];
}

// A node exactly radius away is not found, and a radius of 0 finds nothing.
qCPathFindingAstarNode* qCPathFindingAstarGraph::FindNearestNodeWithin(const qCVec3& point, f32 radius) const
{
    f32 sq = 0.0f;
    return FindNearestNode(point, radius * radius, sq);
}

// These nodes join other graphs only where positions coincide exactly. Nodes with a radius of
// their own are left to a direct call of LinkToOtherGraphs.
void qCPathFindingAstarGraph::LinkAllToOtherGraphs()
{
    for (qCPathFindingAstarNode* node : m_vpNodes)
        if (node->GetConnectionRadius() == 0.0f)
            node->LinkToOtherGraphs();
}

// Drops every cross-graph link of these nodes, including one that was made from the other graph's
// side.
void qCPathFindingAstarGraph::UnlinkAllFromOtherGraphs()
{
    for (qCPathFindingAstarNode* node : m_vpNodes)
        if (node->GetConnectionRadius() == 0.0f)
            node->UnlinkFromOtherGraphs();
}

void qCPathFindingAstarGraph::DebugDraw(qCImRenderer& renderer) const
{
    const qCColor white(1.0f, 1.0f, 1.0f, 1.0f);
    for (const qCPathFindingAstarNode* node : m_vpNodes)
    {
        const qCPathFindingAstarGraph* graph = node->GetGraph();
        // The colour comes from the node's own graph, so a copy draws the shared nodes in the
        // original's colour and only the box in its own.
        const qCColor colour = graph ? graph->GetColour() : white;
        for (const qCPathFindingAstarNode* other : node->GetNeighbours())
        {
            // The two directions of a link are drawn apart.
            const qCVec3 up(0.0f, node < other ? 0.1f : 0.2f, 0.0f);
            qSImDrawParams line;
            line.m_fSize = 0.1f;
            const qCPathFindingAstarGraph* otherGraph = other->GetGraph();
            if (otherGraph == graph)
                line.m_oColor = colour;
            else
            {
                const qCColor b = otherGraph ? otherGraph->GetColour() : white;
                // A link between graphs gets the mean of both colours: red and blue give half of
                // each.
                line.m_oColor = (colour + b) * 0.5f;
            }
            renderer.DrawLine(node->GetPosition() + up, other->GetPosition() + up, line);
        }
        renderer.DrawSphere(qSImSphere(node->GetPosition(), 0.2f, 0.04f), qSImDrawParams(colour));
    }
    renderer.DrawBox(m_b3Bounds, qCMatrix4::Identity, qSImDrawParams(m_oColour));
}
