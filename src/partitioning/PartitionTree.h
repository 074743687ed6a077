// The tree shared by the octree and the quadtree: cells over fixed bounds split in half on each of
// their axes (three for the octree, the ground axes x and z for the quadtree). Agents live only in
// leaves, listed in every leaf their bounds overlap; agents not wholly inside the root cell (and
// agents whose bounds are not finite with min <= max) sit in an outside list that every query
// scans. Insertion never splits: Update splits crowded leaves by one level and merges sparse
// subtrees. TTraits names the agent, traverser and tree classes and maps their bounds to cells.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/PooledNodeList.h"
#include "kernel/containers/Vector.h"
#include "partitioning/Partitioning.h"

// A cell or an agent's bounds on the tree's axes.
template <u32 D>
struct qSTCellBounds
{
    f32 m_afMin[D] = {};
    f32 m_afMax[D] = {};
};

template <class TTraits>
class qCTPartitionTree;

template <class TTraits>
struct qSTPartitionNode
{
    using Agent = typename TTraits::Agent;

    qCTPartitionTree<TTraits>* m_pOwner = nullptr;
    qSTPartitionNode* m_pParent = nullptr;
    qSTPartitionNode* m_pChildren = nullptr; // kChildren nodes in one block, null for a leaf
    qSTCellBounds<TTraits::kAxes> m_oCell;
    u32 m_uChildIndex = TTraits::kChildren;  // the root's is kChildren
    qCTVector<Agent*> m_vpAgents;            // leaves only

    bool IsLeaf() const { return m_pChildren == nullptr; }
};

// The part of a tree agent that the tree manages.
class qCPartitionTreeAgentBase : public qIPartitioningAgent
{
public:
    qIPartitioning* m_pPartition = nullptr; // the tree while added
    // Position among the tree's agents. After destroys it is brought up to date by the tree's next
    // call that counts, lists, creates or reshapes (a run of destroys renumbers once).
    i32 m_iIndex = -1;
    u32 m_uQueryMark = 0;                   // the mark of the last outermost query that met it
};

template <class TTraits>
class qCTPartitionTree : public qIPartitioning
{
public:
    using Traits = TTraits;
    using Agent = typename TTraits::Agent;
    using Traverser = typename TTraits::Traverser;
    using Node = qSTPartitionNode<TTraits>;
    using Bounds = qSTCellBounds<TTraits::kAxes>;
    static constexpr u32 kAxes = TTraits::kAxes;
    static constexpr u32 kChildren = TTraits::kChildren;
    static constexpr u32 kDepthCap = 64;

    qCTPartitionTree();
    qCTPartitionTree(const qCTPartitionTree&) = delete;
    qCTPartitionTree& operator=(const qCTPartitionTree&) = delete;
    ~qCTPartitionTree() override;

    // Every created agent, added or not.
    u32 GetAgentCount() const override
    {
        Settled();
        return m_vpAllAgents.GetCount();
    }
    qIPartitioningAgent* CreateAgent() override;
    void DestroyAgent(qIPartitioningAgent* agent) override;
    void AddAgent(qIPartitioningAgent* agent) override;
    void RemoveAgent(qIPartitioningAgent* agent) override;
    qIPartitioningTraverser* CreateTraverser() override;
    void DestroyTraverser(qIPartitioningTraverser* traverser) override;
    void BeginTraversal(qIPartitioningTraverser* traverser) override;
    void EndTraversal(qIPartitioningTraverser* traverser) override;
    void Update() override;
    void Idle() override {}
    // Refused (reported) with a NaN or infinite component on the tree's axes.
    void SetBounds(const qCBox3& box) override;
    void SetMinNodeSize(f32 size) override { m_fMinNodeSize = size; }
    f32 GetMinNodeSize() const override { return m_fMinNodeSize; }

    const Node& GetRoot() const { return Settled().m_oRoot; }
    const qCTVector<Agent*>& GetOutside() const { return Settled().m_vpOutside; }
    // In creation order, each at its index.
    const qCTVector<Agent*>& GetAllAgents() const { return Settled().m_vpAllAgents; }
    // What queries walk, as it stands: until the tree settles, the leaves and the outside list may
    // still list destroyed agents, no longer added (queries skip them), and indices are not closed
    // up, though each stays below GetIndexBound. Queries change nothing, so they may run on several
    // threads.
    const Node& GetQueryRoot() const { return m_oRoot; }
    const qCTVector<Agent*>& GetQueryOutside() const { return m_vpOutside; }
    u32 GetIndexBound() const { return m_vpAllAgents.GetCount(); }
    u32 GetMaxDepth() const { return m_uMaxDepth; }
    u32 GetLeafCapacity() const { return m_uLeafCapacity; }
    i32 GetTraversalCount() const { return m_iTraversals; }
    // A fresh mark for an outermost query to leave on the agents it meets (never 0).
    u32 NextQueryMark();

    // min <= max and finite on every axis: bounds that can sit in a cell and be found.
    static bool IsUsable(const Bounds& bounds);
    // Whether bounds lie wholly inside the cell (NaN never does).
    static bool IsInside(const Bounds& bounds, const Bounds& cell);
    // Whether bounds reach child i of the cell: a lower half when centre > min, an upper half when
    // max >= centre, on every axis.
    static bool ReachesChild(const Bounds& cell, u32 child, const Bounds& bounds);
    // Closed overlap (touching counts).
    static bool Overlap(const Bounds& a, const Bounds& b);

    // The agent as one of this tree's, or null after reporting what is wrong. The agent setters
    // call it before moving an added agent.
    Agent* Own(qIPartitioningAgent* agent, const char* operation);
    Agent* Own(Agent* agent, const char* operation);
    // Bit i set when the bounds reach child i of the node (ReachesChild on every child at once).
    static u32 ReachedChildren(const Node& node, const Bounds& bounds);
    // The agent's bounds changed from old: moves it in the tree when it is added.
    void MoveAgent(Agent& agent, const Bounds& old);

private:
    Node m_oRoot;
    qCTVector<Agent*> m_vpOutside;
    qCTPooledNodeList<Agent> m_oAgents;
    // Destroyed agents leave null slots, and those that were added stay listed where they were
    // (m_vpDoomed), until Settle takes them out and closes the gaps: tearing down N agents stays
    // O(N) however they are destroyed.
    qCTVector<Agent*> m_vpAllAgents;
    u32 m_uGaps = 0;     // null slots
    u32 m_uFirstGap = 0; // the lowest null slot while m_uGaps > 0
    qCTVector<Agent*> m_vpDoomed;
    i32 m_iTraversals = 0;
    u32 m_uMaxDepth = 8;
    f32 m_fMinNodeSize = 1.0f;
    u32 m_uLeafCapacity = 8;
    qCTVector<u8> m_vGathered; // per agent index, while a collapse merges lists
    u32 m_uQueryMark = 0;

    bool InQuery(const char* operation) const;
    // Takes destroyed agents out of the leaves and the outside list, frees them, closes the gaps
    // they left in creation order and renumbers the agents behind the first.
    void Settle();
    void Purge(Node& node);
    const qCTPartitionTree& Settled() const
    {
        const_cast<qCTPartitionTree*>(this)->Settle();
        return *this;
    }
    void Place(Agent* agent);
    void Unplace(Agent* agent, const Bounds& bounds);
    void Insert(Node& node, Agent* agent, const Bounds& bounds);
    void Remove(Node& node, Agent* agent, const Bounds& bounds);
    // Removal from old's leaves and insertion into the new bounds' in one walk; both are inside.
    void Relocate(Node& node, Agent* agent, const Bounds& old, const Bounds& bounds);
    u32 Rebalance(Node& node, u32 depth);
    void Split(Node& node);
    void Collapse(Node& node);
    void FreeChildren(Node& node);
};

// The query walk of a tree traverser: outside agents first, then the leaves depth first, children
// in order; one visited mark per agent index keeps each agent to one report.
template <class TTraits>
class qCTPartitionTreeTraverser : public qIPartitioningTraverser
{
public:
    using Tree = typename TTraits::Tree;
    using Agent = typename TTraits::Agent;
    using Node = qSTPartitionNode<TTraits>;
    using Bounds = qSTCellBounds<TTraits::kAxes>;

    explicit qCTPartitionTreeTraverser(Tree* owner) : m_pOwner(owner) {}

    void TraverseAgent(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                       const qIPartitioningAgent& agent) override;
    void TraverseBox(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCBox3& box) override;
    void TraverseSphere(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& centre,
                        f32 radius) override;

    Tree* GetOwner() const { return m_pOwner; }

protected:
    Tree* m_pOwner;
    // An outermost query on a tree queried from one thread marks the agents themselves (no
    // per-traverser memory to clear or to miss in cache, however many traversers there are):
    // m_uAgentMark is its mark, 0 otherwise.
    u32 m_uAgentMark = 0;
    // Otherwise (a query nested in another's callback, or a tree queried from several threads),
    // per agent index, the mark of the last query that reported (or refused) it: a query takes
    // the next mark, so the flags are cleared only when the marks wrap.
    qCTVector<u8> m_vVisited;
    u8 m_uMark = 0;

    void QueryBounds(qIPartitioning* partition, qSPartitioningVisitor* visitor, const Bounds& query);
    // descend(node, child index) chooses the children to enter; accept(agent) tests a candidate.
    template <class TDescend, class TAccept>
    void Query(qIPartitioning* partition, qSPartitioningVisitor* visitor, const TDescend& descend,
               const TAccept& accept);

    // A query's frame: false (nothing to report) when the partition or the visitor is wrong;
    // otherwise the visited flags are cleared. Finish ends what Start began.
    bool Start(qIPartitioning* partition, qSPartitioningVisitor* visitor);
    void Finish(qIPartitioning* partition) { EndQuery(partition); }
    // Reports the agent once per query when accept(agent) holds.
    template <class TAccept>
    void Consider(Agent* agent, const TAccept& accept)
    {
        if (!agent->m_pPartition) // destroyed, not yet taken out
            return;
        if (m_uAgentMark != 0)
        {
            if (agent->m_uQueryMark == m_uAgentMark)
                return;
            agent->m_uQueryMark = m_uAgentMark;
        }
        else
        {
            u8& visited = m_vVisited[u32(agent->m_iIndex)];
            if (visited == m_uMark)
                return;
            visited = m_uMark;
        }
        if (accept(*agent))
            Report(agent);
    }

private:
    template <class TDescend, class TAccept>
    void Walk(const Node& node, const TDescend& descend, const TAccept& accept);
    void WalkBounds(const Node& node, const Bounds& query);
};

// Moves an added agent after stored = value; nothing for an equal value (NaN is never equal).
template <class TTree, class TAgent, class TValue>
void SetTreeAgentBounds(TAgent& agent, TValue& stored, const TValue& value)
{
    if (stored == value)
        return;
    auto* tree = static_cast<TTree*>(agent.m_pPartition);
    if (!tree)
    {
        stored = value;
        return;
    }
    if (!tree->Own(&agent, "moving an agent"))
        return;
    const auto old = TTree::Traits::BoundsOf(agent);
    stored = value;
    tree->MoveAgent(agent, old);
}
