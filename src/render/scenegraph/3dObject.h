// A 3D object: something with a place and an extent in a scene graph, attached to one node. It
// keeps a local box in its node's frame and a world box that follows the node, filed through an
// agent in the partition that the graph chooses for its class. Drawing is its subclasses' business.
#pragma once

#include <cstddef>
#include <new>


#include "kernel/containers/NodeList.h"
#include "maths/Box.h"
#include "meta/ClassRegistration.h"

class qCSceneGraph;
class qI3dGraphNode;
class qIMetaClass;
class qIPartitioning;
class qIPartitioningAgent;
class qIRenderCollector;

class qI3dObject : public qCTNodeListNode<qI3dObject, 0>, public qCTNodeListNode<qI3dObject, 1>
{
    Q_META_CLASS(qI3dObject, 0x16FC)

public:
    qI3dObject() = default;
    qI3dObject(const qI3dObject&) = delete;
    qI3dObject& operator=(const qI3dObject&) = delete;
    // Expects the object detached (its node does that before it deletes it).
    virtual ~qI3dObject() = default;
    // Objects live in the engine's heap, like the instances their meta classes create.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t);
    static void operator delete(void* block);
    static void operator delete(void* block, std::align_val_t);

    virtual void Render(qIRenderCollector& collector) = 0;
    virtual void OnAttachedToNode(qI3dGraphNode* node);
    virtual void OnDetachedFromNode();
    virtual void OnEnterSceneGraph(qCSceneGraph* graph);
    virtual void OnLeaveSceneGraph();

    void SetLocalBox(const qCBox3& box);
    void ClearLocalBox();
    void UpdateWorldBox(bool force);
    bool _UpdateInPartition();
    void _ClearInPartition() { m_bInPartition = false; }
    // The world box from the node's matrix (empty for an empty local box); the agent follows.
    void _RefreshWorldBox();
    // Files the agent when the object qualifies and is not filed yet.
    void _Insert();
    // Takes the agent out when it is filed; the in-partition flag is cleared.
    void _Remove();

    qI3dGraphNode* GetNode() const { return m_pNode; }
    qCSceneGraph* GetSceneGraph() const { return m_pSceneGraph; }
    const qCBox3& GetLocalBox() const { return m_oLocalBox; }
    const qCBox3& GetWorldBox() const { return m_oWorldBox; }
    bool IsLocalBoxEmpty() const { return m_bLocalBoxEmpty; }
    bool IsBoxStale() const { return m_bBoxStale; }
    // Points of view whose mask lacks one of these bits never see the object; an entity's drawable
    // carries the entity's cached object flags here.
    u64 GetRenderMask() const { return m_uRenderMask; }
    void SetRenderMask(u64 mask) { m_uRenderMask = mask; }
    void _SetBoxStale(bool stale) { m_bBoxStale = stale; }
    bool IsInPartition() const { return m_bInPartition; }
    bool IsInserted() const { return m_bInserted; }
    qIPartitioning* GetPartition() const { return m_pPartition; }
    qIPartitioningAgent* GetAgent() const { return m_pAgent; }

    void SetOwner(void* owner, const qIMetaClass* ownerClass)
    {
        m_pOwner = owner;
        m_pOwnerClass = ownerClass;
    }
    void* GetOwner() const { return m_pOwner; }
    const qIMetaClass* GetOwnerClass() const { return m_pOwnerClass; }

    static bool IsEmptyBox(const qCBox3& box);

private:
    void SetWorldBoxFromNode();

    qCSceneGraph* m_pSceneGraph = nullptr;
    qI3dGraphNode* m_pNode = nullptr;
    qCBox3 m_oLocalBox = qCBox3::Empty;
    void* m_pOwner = nullptr;
    const qIMetaClass* m_pOwnerClass = nullptr;
    qCBox3 m_oWorldBox = qCBox3::Empty;
    bool m_bLocalBoxEmpty = true;
    bool m_bBoxStale = false;
    bool m_bInPartition = false;
    qIPartitioning* m_pPartition = nullptr;
    qIPartitioningAgent* m_pAgent = nullptr;
    bool m_bInserted = false;
    u64 m_uRenderMask = 0;
};
