/*
 * Answers spatial queries by testing the box of every added agent in turn. Agents are created in
 * an owning pool and join the registered list only when added; destroying, adding and removing
 * pass through Own, which refuses foreign agents and calls made while a query runs. A traverser
 * turns its query into a test on one box and hands it to Run, which walks the registered list and
 * reports the matches. BeginTraversal and EndTraversal keep the count that Own reads.
 */
#include "partitioning/NullPartitioner.h"

#include "kernel/containers/Atomic.h"
#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "maths/ShapeTests.h"

#include <new>

Q_META_CLASS_REGISTER(qCNullPartitioner, qIPartitioning, MetaClassOption_None, nullptr)

// --- Agent ------------------------------------------------------------------------------------------------

void qCNullPartitionerAgent::SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world)
{
    m_oBox.SetTransformed(world, localBox.m_v3Min, localBox.m_v3Max);
}

void qCNullPartitionerAgent::DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style)
{
    // The last argument is the dimming flag; it is fixed at false, so an agent that is not added
    // looks the same as an added one.
    DrawPartitionBox(renderer, style, m_oBox, false);
}

bool qCNullPartitionerAgent::IsValid() const
{
    return IsOrderedBox(m_oBox);
}

// --- Partitioner --------------------------------------------------------------------------------------------

qCNullPartitionerAgent* qCNullPartitioner::Own(qIPartitioningAgent* agent, const char* operation)
{
    // The cast turns null and other agent types into null, and Contains then rejects an agent that
    // another null partitioner made.
    auto* own = dynamic_cast<qCNullPartitionerAgent*>(agent);
    if (!own || !m_oAgents.Contains(own))
    {
        qLogError("qCNullPartitioner::%s: the agent was not created by this partitioner; ignored", operation);
        return nullptr;
    }
    // The lists must hold still while Run walks them, so a visitor that wants to add, remove or
    // destroy agents has to collect them and act after the query.
    if (m_iTraversals > 0)
    {
        qLogError("qCNullPartitioner::%s: called from inside a query; ignored", operation);
        return nullptr;
    }
    return own;
}

qIPartitioningAgent* qCNullPartitioner::CreateAgent()
{
    // The pool owns the new agent, and queries do not meet it until AddAgent links it into the
    // registered list.
    return m_oAgents.AppendNew();
}

void qCNullPartitioner::DestroyAgent(qIPartitioningAgent* agent)
{
    qCNullPartitionerAgent* own = Own(agent, "DestroyAgent");
    if (!own)
        return;
    // Unlinking comes first, since the registered list would otherwise still lead to an agent the
    // pool has given up.
    if (own->IsAdded())
        decltype(m_oRegistered)::Unlink(own);
    m_oAgents.Remove(own);
}

void qCNullPartitioner::AddAgent(qIPartitioningAgent* agent)
{
    qCNullPartitionerAgent* own = Own(agent, "AddAgent");
    if (!own)
        return;
    // An agent has a single link for this list, so linking it twice would break the chain.
    if (own->IsAdded())
    {
        qLogError("qCNullPartitioner::AddAgent: the agent is already added; ignored");
        return;
    }
    m_oRegistered.Prepend(own);
}

void qCNullPartitioner::RemoveAgent(qIPartitioningAgent* agent)
{
    qCNullPartitionerAgent* own = Own(agent, "RemoveAgent");
    if (!own)
        return;
    if (!own->IsAdded())
    {
        qLogError("qCNullPartitioner::RemoveAgent: the agent is not added; ignored");
        return;
    }
    decltype(m_oRegistered)::Unlink(own);
}

qIPartitioningTraverser* qCNullPartitioner::CreateTraverser()
{
    // The traverser is built in place in a block from the memory manager, so it must go back
    // through DestroyTraverser, which runs the destructor and frees the block; a plain delete
    // would not match.
    void* block = GetMemoryManager()->Alloc(sizeof(qCNullPartitionerTraverser), alignof(qCNullPartitionerTraverser));
    return ::new (block) qCNullPartitionerTraverser(this);
}

void qCNullPartitioner::DestroyTraverser(qIPartitioningTraverser* traverser)
{
    auto* own = dynamic_cast<qCNullPartitionerTraverser*>(traverser);
    if (!own || own->GetOwner() != this)
    {
        // A null traverser is ignored without a message; one from another partitioner is logged
        // and left alive.
        if (traverser)
            qLogError("qCNullPartitioner::DestroyTraverser: the traverser was not created by this partitioner; ignored");
        return;
    }
    own->~qCNullPartitionerTraverser();
    GetMemoryManager()->Free(own);
}

void qCNullPartitioner::BeginTraversal(qIPartitioningTraverser*)
{
    // The atomic add keeps the count right when queries start on several threads. It is a count
    // and not a flag, so with two queries open, ending one leaves 1 and Own still refuses changes.
    AtomicAdd(&m_iTraversals, 1);
}

void qCNullPartitioner::EndTraversal(qIPartitioningTraverser*)
{
    AtomicAdd(&m_iTraversals, -1);
}

i32 qCNullPartitioner::GetTraversalCount() const
{
    return m_iTraversals;
}

// --- Traverser ----------------------------------------------------------------------------------------------

template <class TTest>
void qCNullPartitionerTraverser::Run(qIPartitioning* partition, qSPartitioningVisitor* visitor, const TTest& test)
{
    if (partition != m_pOwner)
    {
        qLogError("qCNullPartitionerTraverser: queried with a partition that did not create it; nothing reported");
        return;
    }
    // A refused query leaves before the walk and must not reach EndQuery, which closes only what
    // BeginQuery opened.
    if (!BeginQuery(partition, visitor))
        return;
    const auto& agents = m_pOwner->GetRegistered();
    for (qCNullPartitionerAgent* a = agents.GetFirst(); a != agents.GetEnd();)
    {
        // The successor is read before Report hands the agent to the visitor, so the walk does not
        // rely on the agent's link afterwards.
        qCNullPartitionerAgent* next = agents.Next(a);
        if (test(a->m_oBox))
            Report(a);
        a = next;
    }
    EndQuery(partition);
}

void qCNullPartitionerTraverser::TraverseAgent(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                               const qIPartitioningAgent& agent)
{
    const auto* own = dynamic_cast<const qCNullPartitionerAgent*>(&agent);
    if (!own)
    {
        qLogError("qCNullPartitionerTraverser::TraverseAgent: not an agent of a null partitioner; nothing reported");
        return;
    }
    // Only the box of the agent is used, so it may belong to another null partitioner and need not
    // be added.
    TraverseBox(partition, visitor, own->m_oBox);
}

void qCNullPartitionerTraverser::TraverseBox(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                             const qCBox3& box)
{
    // An inverted query box reports nothing: a tree, which descends by it, could report only part
    // of what the overlap test accepts.
    const bool ordered = IsOrderedBox(box);
    Run(partition, visitor, [&](const qCBox3& b) { return ordered && BoxesOverlap(box, b); });
}

void qCNullPartitionerTraverser::TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                const qSPlaneList& planes)
{
    Run(partition, visitor, [&](const qCBox3& b) { return BoxPassesPlanes(planes, b); });
}

void qCNullPartitionerTraverser::TraverseSphere(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                const qCVec3& centre, f32 radius)
{
    // The sphere is searched as its box, so corners count too: with radius 10 about the origin, a
    // small agent at (9, 9, 9) is reported although it lies about 15.6 away.
    TraverseBox(partition, visitor, SphereBox(centre, radius));
}

void qCNullPartitionerTraverser::TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                                                 const qCVec3& from, const qCVec3& to)
{
    // Hits come in list order, not sorted by distance from the segment's start.
    Run(partition, visitor,
        [&](const qCBox3& b) { return SegmentIntersectsBox(from, to, b.m_v3Min, b.m_v3Max, nullptr); });
}
