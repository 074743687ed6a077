// The plain-list partition: every query tests every added agent; Update does nothing. Most
// recently added agents are reported first.
#pragma once

#include "platform/Types.h"
#include "kernel/containers/NodeList.h"
#include "kernel/containers/PooledNodeList.h"
#include "partitioning/Partitioning.h"

class qCNullPartitioner;

// The agent is its own list node, so adding it needs no separate node, and it can be in one
// registered list at a time.
class qCNullPartitionerAgent : public qIPartitioningAgent, public qCTNodeListNode<qCNullPartitionerAgent, 0>
{
public:
    // Each query reads this box afresh, so the setters only store it: an added agent can move
    // without being relinked or waiting for Update.
    qCBox3 m_oBox = qCBox3::Empty;

    void SetBox(const qCBox3& box) override { m_oBox = box; }
    void SetTransformedBox(const qCBox3& localBox, const qCMatrix4& world) override;
    void SetSphere(const qCVec3& centre, f32 radius) override { m_oBox = SphereBox(centre, radius); }
    // A rect has no height, so the box gets heights -1 to 1: (1, 2, 3, 4) covers x 1 to 3 and z 2
    // to 4, and a box query well above that misses it.
    void SetRect(const qCVec4& rect) override { m_oBox = RectBox(rect); }
    void DebugDraw(qCImRenderer& renderer, const qSPartitioningDrawStyle& style) override;

    // min <= max on every axis.
    bool IsValid() const;
    // The link itself is the record of being added; there is no separate flag to keep in step.
    bool IsAdded() const { return IsLinked(); }
};

// Holds no state between queries but its owner. It needs no visited marks as the trees do, because
// an agent is in the list once.
class qCNullPartitionerTraverser : public qIPartitioningTraverser
{
public:
    explicit qCNullPartitionerTraverser(qCNullPartitioner* owner) : m_pOwner(owner) {}

    void TraverseAgent(qIPartitioning* partition, qSPartitioningVisitor* visitor,
                       const qIPartitioningAgent& agent) override;
    void TraverseBox(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCBox3& box) override;
    void TraversePlanes(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qSPlaneList& planes) override;
    void TraverseSphere(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& centre,
                        f32 radius) override;
    void TraverseSegment(qIPartitioning* partition, qSPartitioningVisitor* visitor, const qCVec3& from,
                         const qCVec3& to) override;

    qCNullPartitioner* GetOwner() const { return m_pOwner; }

private:
    // Not owned. Run and DestroyTraverser compare against it, and queries read the owner's list
    // through it, so the partitioner must outlive its use.
    qCNullPartitioner* m_pOwner;

    // Defined in the .cpp, so only code there can call it with a new kind of test.
    template <class TTest>
    void Run(qIPartitioning* partition, qSPartitioningVisitor* visitor, const TTest& test);
};

class qCNullPartitioner : public qIPartitioning
{
    Q_META_CLASS(qCNullPartitioner, 0x14311F4F)
public:
    qCNullPartitioner() = default;
    // A copy is a new, empty partitioner: agents belong to the partitioner that made them.
    qCNullPartitioner(const qCNullPartitioner&) : qIPartitioning() {}
    qCNullPartitioner& operator=(const qCNullPartitioner&) = delete;
    // Traversers are not tracked here, so those still alive are not freed and must be handed to
    // DestroyTraverser beforehand.
    ~qCNullPartitioner() override = default;

    // Counts added agents only, whereas the trees count every created one.
    u32 GetAgentCount() const override { return m_oRegistered.GetCount(); }
    qIPartitioningAgent* CreateAgent() override;
    void DestroyAgent(qIPartitioningAgent* agent) override;
    void AddAgent(qIPartitioningAgent* agent) override;
    void RemoveAgent(qIPartitioningAgent* agent) override;
    qIPartitioningTraverser* CreateTraverser() override;
    void DestroyTraverser(qIPartitioningTraverser* traverser) override;
    void BeginTraversal(qIPartitioningTraverser* traverser) override;
    void EndTraversal(qIPartitioningTraverser* traverser) override;
    void Update() override {}
    void Idle() override {}

    const qCTNodeList<qCNullPartitionerAgent, 0>& GetRegistered() const { return m_oRegistered; }
    i32 GetTraversalCount() const;

private:
    // Owns every created agent, added or not. It is declared before m_oRegistered so that it is
    // destroyed after it, and the list never outlives the agents it links.
    qCTPooledNodeList<qCNullPartitionerAgent> m_oAgents;
    qCTNodeList<qCNullPartitionerAgent, 0> m_oRegistered;
    // Queries now running; Own lets agents be changed only when it is not above zero.
    i32 m_iTraversals = 0;

    // The agent as one of ours, or null after reporting what is wrong.
    qCNullPartitionerAgent* Own(qIPartitioningAgent* agent, const char* operation);
};
