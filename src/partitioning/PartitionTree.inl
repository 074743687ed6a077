// The tree's operations, instantiated once per tree in its source file.
#pragma once

#include "partitioning/PartitionTree.h"

#include "kernel/containers/Atomic.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"

#include <cmath>
#include <cstring>
#include <new>

// --- Bounds ---------------------------------------------------------------------------------------------

template <class TTraits>
bool qCTPartitionTree<TTraits>::IsUsable(const Bounds& b)
{
    for (u32 a = 0; a < kAxes; ++a)
    {
        if (!(b.m_afMin[a] <= b.m_afMax[a] && b.m_afMin[a] >= -kFloatHighest && b.m_afMax[a] <= kFloatHighest))
            return false;
    }
    return true;
}

template <class TTraits>
bool qCTPartitionTree<TTraits>::IsInside(const Bounds& b, const Bounds& cell)
{
    for (u32 a = 0; a < kAxes; ++a)
    {
        if (!(b.m_afMin[a] >= cell.m_afMin[a] && cell.m_afMax[a] >= b.m_afMax[a]))
            return false;
    }
    return true;
}

template <class TTraits>
bool qCTPartitionTree<TTraits>::ReachesChild(const Bounds& cell, u32 child, const Bounds& b)
{
    for (u32 a = 0; a < kAxes; ++a)
    {
        const f32 c = cell.m_afMin[a] * 0.5f + cell.m_afMax[a] * 0.5f;
        if ((child & TTraits::kAxisBit[a]) != 0 ? !(b.m_afMax[a] >= c) : !(c > b.m_afMin[a]))
            return false;
    }
    return true;
}

template <class TTraits>
bool qCTPartitionTree<TTraits>::Overlap(const Bounds& q, const Bounds& b)
{
    for (u32 a = 0; a < kAxes; ++a)
    {
        if (!(q.m_afMax[a] >= b.m_afMin[a] && b.m_afMax[a] >= q.m_afMin[a]))
            return false;
    }
    return true;
}

// --- Life -----------------------------------------------------------------------------------------------

template <class TTraits>
qCTPartitionTree<TTraits>::qCTPartitionTree()
{
    m_oRoot.m_pOwner = this;
}

template <class TTraits>
qCTPartitionTree<TTraits>::~qCTPartitionTree()
{
    FreeChildren(m_oRoot);
}

template <class TTraits>
bool qCTPartitionTree<TTraits>::InQuery(const char* operation) const
{
    if (m_iTraversals <= 0)
        return false;
    qLogError("%s::%s: called from inside a query; ignored", TTraits::kName, operation);
    return true;
}

template <class TTraits>
typename TTraits::Agent* qCTPartitionTree<TTraits>::Own(qIPartitioningAgent* agent, const char* operation)
{
    return Own(dynamic_cast<Agent*>(agent), operation);
}

template <class TTraits>
typename TTraits::Agent* qCTPartitionTree<TTraits>::Own(Agent* own, const char* operation)
{
    if (!own || own->m_iIndex < 0 || u32(own->m_iIndex) >= m_vpAllAgents.GetCount() ||
        m_vpAllAgents[u32(own->m_iIndex)] != own)
    {
        qLogError("%s::%s: the agent was not created by this tree; ignored", TTraits::kName, operation);
        return nullptr;
    }
    return InQuery(operation) ? nullptr : own;
}

template <class TTraits>
u32 qCTPartitionTree<TTraits>::NextQueryMark()
{
    if (++m_uQueryMark == 0)
    {
        for (Agent* agent : m_vpAllAgents)
        {
            if (agent)
                agent->m_uQueryMark = 0;
        }
        m_uQueryMark = 1;
    }
    return m_uQueryMark;
}

template <class TTraits>
qIPartitioningAgent* qCTPartitionTree<TTraits>::CreateAgent()
{
    Settle();
    Agent* agent = m_oAgents.AppendNew();
    agent->m_iIndex = i32(m_vpAllAgents.GetCount());
    m_vpAllAgents.Append(agent);
    return agent;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::DestroyAgent(qIPartitioningAgent* agent)
{
    Agent* own = Own(agent, "DestroyAgent");
    if (!own)
        return;
    // An added agent stays listed, no longer added, until the tree settles: then a run of
    // destroys leaves the tree in one pass, or a few of them one by one. Creation order is kept:
    // the agents behind close the gap when the numbering is next read, so a run of destroys moves
    // each survivor once. Slots at the end simply go.
    const u32 index = u32(own->m_iIndex);
    m_vpAllAgents[index] = nullptr;
    if (m_uGaps == 0 || index < m_uFirstGap)
        m_uFirstGap = index;
    ++m_uGaps;
    u32 count = m_vpAllAgents.GetCount();
    while (count != 0 && m_vpAllAgents[count - 1] == nullptr)
    {
        --count;
        --m_uGaps;
    }
    m_vpAllAgents.Shrink(count);
    if (own->m_pPartition)
    {
        own->m_pPartition = nullptr;
        m_vpDoomed.Append(own);
    }
    else
        m_oAgents.Remove(own);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Settle()
{
    if (!m_vpDoomed.IsEmpty())
    {
        // Only Update, SetBounds and the destructor reshape the cells: with no agent left the
        // lists are emptied and the cells stay, so agents added next go where they would have gone.
        const u32 live = m_vpAllAgents.GetCount() - m_uGaps;
        if (m_vpDoomed.GetCount() * 16 < live)
        {
            for (Agent* agent : m_vpDoomed)
                Unplace(agent, TTraits::BoundsOf(*agent));
        }
        else
        {
            Purge(m_oRoot);
            u32 kept = 0;
            for (Agent* agent : m_vpOutside)
            {
                if (agent->m_pPartition)
                    m_vpOutside[kept++] = agent;
            }
            m_vpOutside.Shrink(kept);
        }
        for (Agent* agent : m_vpDoomed)
            m_oAgents.Remove(agent);
        m_vpDoomed.Clear();
    }
    if (m_uGaps == 0)
        return;
    Agent** agents = m_vpAllAgents.GetData();
    const u32 count = m_vpAllAgents.GetCount();
    u32 kept = m_uFirstGap;
    for (u32 i = m_uFirstGap; i < count; ++i)
    {
        if (agents[i])
        {
            agents[i]->m_iIndex = i32(kept);
            agents[kept++] = agents[i];
        }
    }
    m_vpAllAgents.Shrink(kept);
    m_uGaps = 0;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Purge(Node& node)
{
    if (!node.IsLeaf())
    {
        for (u32 i = 0; i < kChildren; ++i)
            Purge(node.m_pChildren[i]);
        return;
    }
    Agent** agents = node.m_vpAgents.GetData();
    const u32 count = node.m_vpAgents.GetCount();
    u32 kept = 0;
    for (u32 i = 0; i < count; ++i)
    {
        if (agents[i]->m_pPartition)
            agents[kept++] = agents[i];
    }
    node.m_vpAgents.Shrink(kept);
}

// --- Adding and removing --------------------------------------------------------------------------------

template <class TTraits>
void qCTPartitionTree<TTraits>::Place(Agent* agent)
{
    agent->m_pPartition = this;
    const Bounds b = TTraits::BoundsOf(*agent);
    if (IsUsable(b) && IsInside(b, m_oRoot.m_oCell))
        Insert(m_oRoot, agent, b);
    else
        m_vpOutside.Append(agent);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Unplace(Agent* agent, const Bounds& b)
{
    if (IsUsable(b) && IsInside(b, m_oRoot.m_oCell))
        Remove(m_oRoot, agent, b);
    else
        m_vpOutside.Remove(agent);
    agent->m_pPartition = nullptr;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::AddAgent(qIPartitioningAgent* agent)
{
    Agent* own = Own(agent, "AddAgent");
    if (!own)
        return;
    if (own->m_pPartition)
    {
        qLogError("%s::AddAgent: the agent is already added; ignored", TTraits::kName);
        return;
    }
    Place(own);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::RemoveAgent(qIPartitioningAgent* agent)
{
    Agent* own = Own(agent, "RemoveAgent");
    if (!own)
        return;
    if (own->m_pPartition != this)
    {
        qLogError("%s::RemoveAgent: the agent is not added; ignored", TTraits::kName);
        return;
    }
    Unplace(own, TTraits::BoundsOf(*own));
}

template <class TTraits>
void qCTPartitionTree<TTraits>::MoveAgent(Agent& agent, const Bounds& old)
{
    const Bounds b = TTraits::BoundsOf(agent);
    if (IsUsable(old) && IsInside(old, m_oRoot.m_oCell) && IsUsable(b) && IsInside(b, m_oRoot.m_oCell))
    {
        // One walk instead of a removal and an insertion, with the same leaves after it: the agent
        // last in each leaf it stays in.
        Relocate(m_oRoot, &agent, old, b);
        return;
    }
    Unplace(&agent, old);
    Place(&agent);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Relocate(Node& node, Agent* agent, const Bounds& old, const Bounds& b)
{
    if (node.IsLeaf())
    {
        Agent** agents = node.m_vpAgents.GetData();
        const u32 count = node.m_vpAgents.GetCount();
        u32 index;
        if (!node.m_vpAgents.IndexOf(agent, index))
            node.m_vpAgents.Append(agent);
        else if (index + 1 < count)
        {
            std::memmove(static_cast<void*>(agents + index), agents + index + 1, (count - index - 1) * sizeof(Agent*));
            agents[count - 1] = agent;
        }
        return;
    }
    const u32 left = ReachedChildren(node, old);
    const u32 reached = ReachedChildren(node, b);
    for (u32 children = left | reached; children != 0; children &= children - 1)
    {
        const u32 i = u32(__builtin_ctz(children));
        const u32 bit = 1u << i;
        if (left & reached & bit)
            Relocate(node.m_pChildren[i], agent, old, b);
        else if (left & bit)
            Remove(node.m_pChildren[i], agent, old);
        else
            Insert(node.m_pChildren[i], agent, b);
    }
}

template <class TTraits>
u32 qCTPartitionTree<TTraits>::ReachedChildren(const Node& node, const Bounds& b)
{
    // A child is reached when, on every axis, the half it takes (the upper one where its index has
    // the axis bit) is reached: one mask of children per axis.
    constexpr u32 kAll = (1u << kChildren) - 1;
    u32 reached = kAll;
    for (u32 a = 0; a < kAxes; ++a)
    {
        u32 upperChildren = 0;
        for (u32 i = 0; i < kChildren; ++i)
            upperChildren |= (i & TTraits::kAxisBit[a]) != 0 ? 1u << i : 0u;
        const f32 c = node.m_oCell.m_afMin[a] * 0.5f + node.m_oCell.m_afMax[a] * 0.5f;
        const u32 lowerMask = c > b.m_afMin[a] ? kAll & ~upperChildren : 0u;
        const u32 upperMask = b.m_afMax[a] >= c ? upperChildren : 0u;
        reached &= lowerMask | upperMask;
    }
    return reached;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Insert(Node& node, Agent* agent, const Bounds& b)
{
    if (node.IsLeaf())
    {
        node.m_vpAgents.Append(agent);
        return;
    }
    const u32 reached = ReachedChildren(node, b);
    for (u32 pending = reached; pending != 0; pending &= pending - 1)
    {
        const u32 i = u32(__builtin_ctz(pending));
        Insert(node.m_pChildren[i], agent, b);
    }
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Remove(Node& node, Agent* agent, const Bounds& b)
{
    if (node.IsLeaf())
    {
        node.m_vpAgents.Remove(agent);
        return;
    }
    const u32 reached = ReachedChildren(node, b);
    for (u32 pending = reached; pending != 0; pending &= pending - 1)
    {
        const u32 i = u32(__builtin_ctz(pending));
        Remove(node.m_pChildren[i], agent, b);
    }
}

// --- Traversers -----------------------------------------------------------------------------------------

template <class TTraits>
qIPartitioningTraverser* qCTPartitionTree<TTraits>::CreateTraverser()
{
    void* block = GetMemoryManager()->Alloc(sizeof(Traverser), alignof(Traverser));
    return ::new (block) Traverser(static_cast<typename TTraits::Tree*>(this));
}

template <class TTraits>
void qCTPartitionTree<TTraits>::DestroyTraverser(qIPartitioningTraverser* traverser)
{
    auto* own = dynamic_cast<Traverser*>(traverser);
    if (!own || own->GetOwner() != this)
    {
        if (traverser)
            qLogError("%s::DestroyTraverser: the traverser was not created by this tree; ignored", TTraits::kName);
        return;
    }
    own->~Traverser();
    GetMemoryManager()->Free(own);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::BeginTraversal(qIPartitioningTraverser*)
{
    if constexpr (TTraits::kAtomicCounter)
        AtomicAdd(&m_iTraversals, 1);
    else
        ++m_iTraversals;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::EndTraversal(qIPartitioningTraverser*)
{
    if constexpr (TTraits::kAtomicCounter)
        AtomicAdd(&m_iTraversals, -1);
    else
        --m_iTraversals;
}

// --- Shape ----------------------------------------------------------------------------------------------

template <class TTraits>
void qCTPartitionTree<TTraits>::Update()
{
    if (InQuery("Update"))
        return;
    Settle();
    const Bounds& r = m_oRoot.m_oCell;
    const f32 wx = r.m_afMax[0] - r.m_afMin[0];
    const f32 wz = r.m_afMax[TTraits::kZAxis] - r.m_afMin[TTraits::kZAxis];
    f32 s = (wx < wz ? wx : wz) * 0.5f;
    u32 depth = 0;
    while (s > m_fMinNodeSize && depth < kDepthCap)
    {
        s *= 0.5f;
        ++depth;
    }
    m_uMaxDepth = depth;
    Rebalance(m_oRoot, 0);
}

template <class TTraits>
u32 qCTPartitionTree<TTraits>::Rebalance(Node& node, u32 depth)
{
    if (!node.IsLeaf())
    {
        u32 count = 0;
        for (u32 i = 0; i < kChildren; ++i)
            count += Rebalance(node.m_pChildren[i], depth + 1);
        if (count < m_uLeafCapacity || depth > m_uMaxDepth)
            Collapse(node);
        return count;
    }
    const u32 count = node.m_vpAgents.GetCount();
    if (count > m_uLeafCapacity && depth < m_uMaxDepth)
        Split(node);
    return count;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Split(Node& node)
{
    void* block = GetMemoryManager()->Alloc(sizeof(Node) * kChildren, alignof(Node));
    Node* children = static_cast<Node*>(block);
    const Bounds& cell = node.m_oCell;
    for (u32 i = 0; i < kChildren; ++i)
    {
        Node* child = ::new (static_cast<void*>(children + i)) Node();
        child->m_pOwner = this;
        child->m_pParent = &node;
        child->m_uChildIndex = i;
        for (u32 a = 0; a < kAxes; ++a)
        {
            const f32 c = cell.m_afMin[a] * 0.5f + cell.m_afMax[a] * 0.5f;
            const bool upper = (i & TTraits::kAxisBit[a]) != 0;
            child->m_oCell.m_afMin[a] = upper ? c : cell.m_afMin[a];
            child->m_oCell.m_afMax[a] = upper ? cell.m_afMax[a] : c;
        }
    }
    node.m_pChildren = children;
    for (Agent* agent : node.m_vpAgents)
    {
        const u32 reached = ReachedChildren(node, TTraits::BoundsOf(*agent));
        for (u32 pending = reached; pending != 0; pending &= pending - 1)
        {
            const u32 i = u32(__builtin_ctz(pending));
            children[i].m_vpAgents.Append(agent);
        }
    }
    node.m_vpAgents.Clear();
}

template <class TTraits>
void qCTPartitionTree<TTraits>::Collapse(Node& node)
{
    if (node.IsLeaf())
        return;
    // Children first, so that the flags below serve one merge at a time.
    for (u32 i = 0; i < kChildren; ++i)
        Collapse(node.m_pChildren[i]);
    if (m_vGathered.GetCount() < m_vpAllAgents.GetCount())
        m_vGathered.Resize(m_vpAllAgents.GetCount());
    for (Agent* agent : node.m_vpAgents)
        m_vGathered[u32(agent->m_iIndex)] = 1;
    for (u32 i = 0; i < kChildren; ++i)
    {
        for (Agent* agent : node.m_pChildren[i].m_vpAgents)
        {
            u8& gathered = m_vGathered[u32(agent->m_iIndex)];
            if (!gathered)
            {
                gathered = 1;
                node.m_vpAgents.Append(agent);
            }
        }
    }
    for (Agent* agent : node.m_vpAgents)
        m_vGathered[u32(agent->m_iIndex)] = 0;
    FreeChildren(node);
}

template <class TTraits>
void qCTPartitionTree<TTraits>::FreeChildren(Node& node)
{
    if (node.IsLeaf())
        return;
    for (u32 i = 0; i < kChildren; ++i)
    {
        FreeChildren(node.m_pChildren[i]);
        node.m_pChildren[i].~Node();
    }
    GetMemoryManager()->Free(node.m_pChildren);
    node.m_pChildren = nullptr;
}

template <class TTraits>
void qCTPartitionTree<TTraits>::SetBounds(const qCBox3& box)
{
    const Bounds cell = TTraits::BoundsOfBox(box);
    for (u32 a = 0; a < kAxes; ++a)
    {
        if (!std::isfinite(cell.m_afMin[a]) || !std::isfinite(cell.m_afMax[a]))
        {
            qLogError("%s::SetBounds: the bounds have a NaN or infinite side; ignored", TTraits::kName);
            return;
        }
    }
    if (InQuery("SetBounds"))
        return;
    Settle();
    qCTVector<Agent*> outside = static_cast<qCTVector<Agent*>&&>(m_vpOutside);
    m_vpOutside.Clear();
    Collapse(m_oRoot);
    m_oRoot.m_oCell = cell;
    for (u32 i = m_oRoot.m_vpAgents.GetCount(); i-- > 0;)
    {
        Agent* agent = m_oRoot.m_vpAgents[i];
        if (!IsInside(TTraits::BoundsOf(*agent), cell))
        {
            m_oRoot.m_vpAgents.RemoveAt(i);
            m_vpOutside.Append(agent);
        }
    }
    for (Agent* agent : outside)
        Place(agent);
}

// --- Traverser ------------------------------------------------------------------------------------------

template <class TTraits>
template <class TDescend, class TAccept>
void qCTPartitionTreeTraverser<TTraits>::Walk(const Node& node, const TDescend& descend, const TAccept& accept)
{
    if (node.IsLeaf())
    {
        for (Agent* agent : node.m_vpAgents)
            Consider(agent, accept);
        return;
    }
    for (u32 i = 0; i < TTraits::kChildren; ++i)
    {
        if (descend(node, i))
            Walk(node.m_pChildren[i], descend, accept);
    }
}

template <class TTraits>
bool qCTPartitionTreeTraverser<TTraits>::Start(qIPartitioning* partition, qSPartitioningVisitor* visitor)
{
    if (partition != m_pOwner)
    {
        qLogError("%s: queried with a partition that did not create it; nothing reported", TTraits::kTraverserName);
        return false;
    }
    const bool outermost = !TTraits::kAtomicCounter && m_pOwner->GetTraversalCount() == 0;
    if (!BeginQuery(partition, visitor))
        return false;
    m_uAgentMark = outermost ? m_pOwner->NextQueryMark() : 0u;
    if (m_uAgentMark != 0)
        return true;
    const u32 count = m_pOwner->GetIndexBound();
    if (m_vVisited.GetCount() != count)
        m_vVisited.Resize(count); // new entries 0: never a query's mark
    if (++m_uMark == 0)
    {
        if (count)
            std::memset(m_vVisited.GetData(), 0, count);
        m_uMark = 1;
    }
    return true;
}

template <class TTraits>
template <class TDescend, class TAccept>
void qCTPartitionTreeTraverser<TTraits>::Query(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                               const TDescend& descend, const TAccept& accept)
{
    if (!Start(partition, visitor))
        return;
    for (Agent* agent : m_pOwner->GetQueryOutside())
        Consider(agent, accept);
    Walk(m_pOwner->GetQueryRoot(), descend, accept);
    Finish(partition);
}

// The box query's walk: the children a box reaches are decided once per axis (lower half when
// centre > min, upper half when max >= centre); agents in the tree have usable bounds.
template <class TTraits>
void qCTPartitionTreeTraverser<TTraits>::WalkBounds(const Node& node, const Bounds& q)
{
    using TreeBase = qCTPartitionTree<TTraits>;
    if (node.IsLeaf())
    {
        // The agents lie apart in memory: ask for all of them (a leaf holds few) before the first.
        Agent* const* agents = node.m_vpAgents.GetData();
        const u32 count = node.m_vpAgents.GetCount();
        for (u32 k = 0; k < count && k < 16; ++k)
            __builtin_prefetch(agents[k]);
        for (u32 k = 0; k < count; ++k)
        {
            if (k + 16 < count)
                __builtin_prefetch(agents[k + 16]);
            Consider(agents[k], [&](const Agent& a) { return TreeBase::Overlap(q, TTraits::BoundsOf(a)); });
        }
        return;
    }
    const u32 reached = TreeBase::ReachedChildren(node, q);
    for (u32 pending = reached; pending != 0; pending &= pending - 1)
    {
        const u32 i = u32(__builtin_ctz(pending));
        WalkBounds(node.m_pChildren[i], q);
    }
}

template <class TTraits>
void qCTPartitionTreeTraverser<TTraits>::QueryBounds(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                     const Bounds& q)
{
    using TreeBase = qCTPartitionTree<TTraits>;
    if (!Start(partition, visitor))
        return;
    // An inverted query box reports nothing: the descent by it would find only part of what the
    // overlap test accepts.
    bool ordered = true;
    for (u32 a = 0; a < TTraits::kAxes; ++a)
        ordered = ordered && q.m_afMin[a] <= q.m_afMax[a];
    if (ordered)
    {
        for (Agent* agent : m_pOwner->GetQueryOutside())
            Consider(agent, [&](const Agent& a) { return TreeBase::Overlap(q, TTraits::BoundsOf(a)); });
        WalkBounds(m_pOwner->GetQueryRoot(), q);
    }
    Finish(partition);
}

template <class TTraits>
void qCTPartitionTreeTraverser<TTraits>::TraverseBox(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                     const qCBox3& box)
{
    QueryBounds(partition, visitor, TTraits::BoundsOfBox(box));
}

template <class TTraits>
void qCTPartitionTreeTraverser<TTraits>::TraverseAgent(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                       const qIPartitioningAgent& agent)
{
    const auto* own = dynamic_cast<const Agent*>(&agent);
    if (!own)
    {
        qLogError("%s::TraverseAgent: not an agent of this kind of tree; nothing reported", TTraits::kTraverserName);
        return;
    }
    QueryBounds(partition, visitor, TTraits::BoundsOf(*own));
}

template <class TTraits>
void qCTPartitionTreeTraverser<TTraits>::TraverseSphere(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                        const qCVec3& centre, f32 radius)
{
    QueryBounds(partition, visitor, TTraits::BoundsOfBox(SphereBox(centre, radius)));
}
