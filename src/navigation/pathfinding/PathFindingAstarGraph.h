// Explicit graphs for the grid path finder: points in 3-D linked both ways, with the box bounding
// them. A graph registered with an A* world reports its changes there, and its nodes may link to
// the nodes of the world's other graphs. No search runs over them here.
#pragma once

#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "kernel/color/Color.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

class qCImRenderer;
class qCPathFindingAstarGraph;
class qIPathFindingAstarWorld;

class qCPathFindingAstarNode : public qISerializable
{
    Q_META_CLASS(qCPathFindingAstarNode, 0x015FA337u)

public:
    qCPathFindingAstarNode() = default;
    explicit qCPathFindingAstarNode(const qCVec3& position) : m_v3Position(position) {}
    // Copies the neighbour pointers, the graph pointer, the position and the radius.
    qCPathFindingAstarNode(const qCPathFindingAstarNode&) = default;
    qCPathFindingAstarNode& operator=(const qCPathFindingAstarNode&) = delete;
    // Frees the list only: whoever destroys a linked node disconnects it first.
    ~qCPathFindingAstarNode() override = default;

    // The graph as a reference, the neighbours as references, the position, the radius. Loaded
    // neighbours are not held by the node: the graph checks them once the file is read.
    bool Serialize(qISerializer& s) override;
    void PostLoad(qISerializerPostLoad&) override {}
    bool NeedsPostLoad() const override { return true; }

    // No duplicate check.
    virtual void AddNeighbour(qCPathFindingAstarNode* node) { m_vpNeighbours.Append(node); }
    // The first occurrence; nothing when absent.
    virtual void RemoveNeighbour(qCPathFindingAstarNode* node) { m_vpNeighbours.Remove(node); }
    // Without telling the neighbours.
    virtual void ClearNeighbours() { m_vpNeighbours.Clear(); }
    // Every neighbour forgets this node, then the list goes.
    virtual void Disconnect();
    // Links to the nodes of the world's other graphs within the connection radius (needs a world).
    virtual void LinkToOtherGraphs();
    // Drops every link to a node of another graph, the world told first.
    virtual void UnlinkFromOtherGraphs();

    // Both ways; the world hears of it afterwards.
    void Link(qCPathFindingAstarNode* other);
    // The world hears of it first; then both ways.
    void Unlink(qCPathFindingAstarNode* other);
    // The graph (and its world) hear of the move before it happens.
    void SetPosition(const qCVec3& position);

    const qCVec3& GetPosition() const { return m_v3Position; }
    qCPathFindingAstarGraph* GetGraph() const { return m_pGraph; }
    void _SetGraph(qCPathFindingAstarGraph* graph) { m_pGraph = graph; }
    const qCTVector<qCPathFindingAstarNode*>& GetNeighbours() const { return m_vpNeighbours; }
    qCTVector<qCPathFindingAstarNode*>& _GetNeighbours() { return m_vpNeighbours; }
    f32 GetConnectionRadius() const { return m_fConnectionRadius; }
    void SetConnectionRadius(f32 radius) { m_fConnectionRadius = radius; }
    // The position alone, no notice (the graph's translation and its world use it).
    void _SetPositionQuiet(const qCVec3& position) { m_v3Position = position; }

private:
    qCTVector<qCPathFindingAstarNode*> m_vpNeighbours; // not owned, each link on both nodes
    qCPathFindingAstarGraph* m_pGraph = nullptr;
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    f32 m_fConnectionRadius = 0.0f;
};

// Box tests of a graph's bounds.
namespace qPathFindingAstarBox
{
// Inside the box grown by r and within r of it (squared distance to the clamped point).
bool IsNear(const qCBox3& box, const qCVec3& point, f32 r);
// Any coordinate equal to the matching min or max.
bool IsOnBoundary(const qCBox3& box, const qCVec3& point);
// min >= max on any axis.
bool IsEmpty(const qCBox3& box);
} // namespace qPathFindingAstarBox

class qCPathFindingAstarGraph : public qISerializable
{
    Q_META_CLASS(qCPathFindingAstarGraph, 0x015FA336u)

public:
    qCPathFindingAstarGraph() = default;
    // Shares the nodes (pointers copied), the world, the bounds, the moving flag and the colour.
    // The copy does not own the nodes: destroying or clearing it lets them go without touching
    // them, so they are never freed twice. It must not be used after the original's nodes go.
    qCPathFindingAstarGraph(const qCPathFindingAstarGraph& other);
    qCPathFindingAstarGraph& operator=(const qCPathFindingAstarGraph&) = delete;
    // Destroys the nodes; a graph still in a world first drops its links to other graphs and
    // leaves it.
    ~qCPathFindingAstarGraph() override;

    // The nodes as references (taken as owned), the colour, the bounds.
    bool Serialize(qISerializer& s) override;
    // The loaded nodes are made this graph's, and neighbours that are not nodes of it, or that do
    // not list the node back, are dropped (logged).
    void PostLoad(qISerializerPostLoad& s) override;
    bool NeedsPostLoad() const override { return true; }

    void AddNode(qCPathFindingAstarNode* node);
    qCPathFindingAstarNode* CreateNode(const qCVec3& position);
    // Not added anywhere.
    static qCPathFindingAstarNode* CreateLooseNode(const qCVec3& position);
    // Disconnected, removed and destroyed; nothing for a node of another graph.
    void RemoveNode(qCPathFindingAstarNode* node);
    // Every node disconnected and destroyed; bounds empty.
    void Clear();
    // A node is about to move (the world is told first).
    void OnNodeMoved(qCPathFindingAstarNode* node, const qCVec3& position);
    void RecomputeBounds();
    void Translate(const qCVec3& offset);
    // Strictly below limitSq; the earliest of equal distances; outSq gets the distance or limitSq.
    // Larger graphs answer through a grid of buckets over x and z, made on the first query after
    // a change; the answer is the scan's.
    qCPathFindingAstarNode* FindNearestNode(const qCVec3& point, f32 limitSq, f32& outSq) const;
    // The same over every node in order.
    qCPathFindingAstarNode* FindNearestNodeByScan(const qCVec3& point, f32 limitSq, f32& outSq) const;
    qCPathFindingAstarNode* FindNearestNodeWithin(const qCVec3& point, f32 radius) const;
    // Over the nodes whose connection radius is exactly 0.
    void LinkAllToOtherGraphs();
    void UnlinkAllFromOtherGraphs();
    void DebugDraw(qCImRenderer& renderer) const;

    // Lets the nodes go without destroying them (what a copy does when it goes).
    void ReleaseShared();
    bool SharesNodes() const { return m_bSharesNodes; }
    // Neighbours that are not nodes of this graph or not linked back are dropped; how many.
    u32 DropBrokenLinks();

    static void _RegisterMembers(qIMetaClass* meta);

    const qCTVector<qCPathFindingAstarNode*>& GetNodes() const { return m_vpNodes; }
    u32 GetNodeCount() const { return m_vpNodes.GetCount(); }
    const qCBox3& GetBounds() const { return m_b3Bounds; }
    qIPathFindingAstarWorld* GetWorld() const { return m_pWorld; }
    void _SetWorld(qIPathFindingAstarWorld* world) { m_pWorld = world; }
    bool IsMoving() const { return m_bMoving; }
    const qCColor& GetColour() const { return m_oColour; }
    void SetColour(const qCColor& colour) { m_oColour = colour; }

private:
    // Graphs below this many nodes are scanned.
    static constexpr u32 kIndexMinNodes = 64;

    void DestroyNodes(bool disconnect);
    void InvalidateIndex() { m_bIndexValid = false; }
    // False when no grid fits (too few nodes, no extent, or coordinates that are not finite).
    bool BuildIndex() const;

    qCTVector<qCPathFindingAstarNode*> m_vpNodes; // owned
    qIPathFindingAstarWorld* m_pWorld = nullptr;
    qCBox3 m_b3Bounds = qCBox3::Empty;
    bool m_bMoving = false;
    qCColor m_oColour{1.0f, 1.0f, 1.0f, 1.0f};
    // A copy's nodes are the original's.
    bool m_bSharesNodes = false;

    // The bucket grid: node indices by cell (x outer), cell i's run from m_vuCellStart[i].
    mutable qCTVector<u32> m_vuIndexNodes;
    mutable qCTVector<u32> m_vuCellStart;
    mutable f32 m_fIndexOriginX = 0.0f;
    mutable f32 m_fIndexOriginZ = 0.0f;
    mutable f32 m_fIndexCell = 0.0f;
    mutable u32 m_uIndexCountX = 0;
    mutable u32 m_uIndexCountZ = 0;
    mutable bool m_bIndexValid = false;
    mutable bool m_bIndexUsable = false;
};
