// The scene graph of one 3D world and its transform nodes. Nodes form a tree under the graph's
// root; a node's world matrix is its local transform times its parent's world matrix (row
// vectors). Setters mark a node dirty; the graph's step brings every dirty node up to date once
// per frame, keeping one dirty-list entry per top-level subtree (a child of the root) with a count
// of the dirty nodes below it. Attached 3D objects follow their node into one of the graph's two
// spatial partitions. A node owns its children and objects and destroys them with itself, except
// children held by an owner of their own (embedded nodes), which are only taken out.
#pragma once

#include "app/Scheduler.h"

#include <cstddef>
#include <new>

#include "kernel/containers/NodeList.h"
#include "kernel/containers/Vector.h"
#include "maths/Box.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"
#include "meta/ClassRegistration.h"
#include "render/scenegraph/3dObject.h"

class qCSceneGraph;
class qIPartitioning;
class qC3dOmniLight;
class qC3dSpotLight;
class qC3dDirectionalLight;
class qC3dAmbientLight;

class alignas(16) qI3dGraphNode : public qCTNodeListNode<qI3dGraphNode, 0>
{
    Q_META_CLASS(qI3dGraphNode, 0x17A7)

public:
    using Children = qCTNodeList<qI3dGraphNode, 0>;
    using Objects = qCTNodeList<qI3dObject, 0>;

    enum EFlag : u8
    {
        Flag_Dirty = 0x01,
        Flag_Enabled = 0x02,
        Flag_Active = 0x04,
        // Held by an owner of its own (an embedded member): a parent that goes only takes it out.
        Flag_HeldByOwner = 0x08,
        Flag_RenderA = 0x10,
        Flag_RenderB = 0x20,
        Flag_SelfIllumination = 0x40,
        Flag_GraphRoot = 0x80,
    };
    enum ECountingMode : i32
    {
        Counting_None = -1,
        Counting_Root = 0,
        Counting_TopLevel = 1,
        Counting_Deep = 2,
    };
    static constexpr u32 kNotListed = 0xFFFFFFFFu;

    qI3dGraphNode() = default;
    // The root of graph: active, in the graph from the start.
    explicit qI3dGraphNode(qCSceneGraph* graph);
    qI3dGraphNode(const qI3dGraphNode&) = delete;
    qI3dGraphNode& operator=(const qI3dGraphNode&) = delete;
    // Deletes the owned subtree and objects, then leaves the parent.
    virtual ~qI3dGraphNode();
    // Nodes live in the engine's heap, like the instances their meta classes create.
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t);
    static void operator delete(void* block);
    static void operator delete(void* block, std::align_val_t);

    virtual void _OnHierarchyChanged() {}
    virtual void _ComputeWorldMatrix() = 0;
    // Joined a graph: marks itself dirty. Left a graph: clears its dirty state and counting.
    virtual void OnAttachToGraph();
    virtual void OnDetachFromGraph();

    // --- Hierarchy --------------------------------------------------------------------------
    // At the head of the child list; a child with a parent leaves it first. Refuses null and a
    // node this one hangs under (or this one): the tree would become a loop.
    bool AddChild(qI3dGraphNode* child);
    // Nothing for another node's child.
    void RemoveChild(qI3dGraphNode* child);
    // AddChild, then this node is marked dirty. A move within one graph leaves and enters again.
    bool ReparentChild(qI3dGraphNode* child);
    bool RemoveFromParent();
    void DeleteChildren();
    void DetachChildren();
    qI3dGraphNode* GetRootNode() const;
    bool IsInSubtreeOf(const qI3dGraphNode* node) const;

    // --- Objects ------------------------------------------------------------------------------
    qI3dObject* Attach3dObject(qI3dObject* object);
    void Detach3dObject(qI3dObject* object);
    void Delete3dObjects();
    void Detach3dObjects();

    // --- State --------------------------------------------------------------------------------
    void SetEnabled(bool enabled);
    void _ActivateTree();
    void _DeactivateTree();
    bool IsEnabled() const { return (m_uFlags & Flag_Enabled) != 0; }
    bool IsActive() const { return (m_uFlags & Flag_Active) != 0; }
    bool IsDirty() const { return (m_uFlags & Flag_Dirty) != 0; }
    bool IsListed() const { return m_bListed; }
    u8 GetFlags() const { return m_uFlags; }
    void SetRenderFlag(EFlag flag, bool on);
    void SetHeldByOwner(bool held) { SetRenderFlag(Flag_HeldByOwner, held); }
    bool IsHeldByOwner() const { return (m_uFlags & Flag_HeldByOwner) != 0; }

    // --- Transforms ---------------------------------------------------------------------------
    void _MarkDirty();
    void _ClearDirty();
    // Brings the parent chain and then this node up to date; true when this node was recomputed.
    // In a graph only dirty nodes are; outside a graph (nothing tracks changes there) the chain is
    // computed on every call.
    bool UpdateTransformNow();
    void _UpdateTransform();
    void _UpdateChildrenTransforms();
    const qCMatrix4& GetWorldMatrix() const { return m_mWorld; }
    qCVec3 GetWorldPosition() const { return m_mWorld.GetTranslation(); }

    qI3dGraphNode* GetParent() const { return m_pParent; }
    const Children& GetChildren() const { return m_lChildren; }
    const Objects& GetObjects() const { return m_lObjects; }
    qCSceneGraph* GetSceneGraph() const { return m_pSceneGraph; }
    bool IsInSceneGraph() const { return m_pSceneGraph != nullptr; }
    i32 GetCountingMode() const { return m_iCountingMode; }
    qI3dGraphNode* GetCountingNode() const { return m_pCountingNode; }
    u32 GetDirtyCounter() const { return m_uDirtyCounter; }
    u32 GetListIndex() const { return m_uListIndex; }

protected:
    qCMatrix4 m_mWorld;

private:
    friend class qCSceneGraph;

    static void _SetCountingFromParent(qI3dGraphNode* parent, qI3dGraphNode* child);
    void _ResetCounting();
    qI3dGraphNode* CountingTarget();
    // One less dirty node below target; at zero outside a pass its list entry goes.
    static void DecrementCounter(qI3dGraphNode* target);
    void DropListEntry();
    void _EnterSceneGraph(qCSceneGraph* graph);
    void _LeaveSceneGraph(qCSceneGraph* graph);
    void LinkChild(qI3dGraphNode* child);
    // Removes child and deletes it unless an owner holds it.
    void DropChild(qI3dGraphNode* child);

    qI3dGraphNode* m_pCountingNode = nullptr;
    i32 m_iCountingMode = Counting_None;
    u32 m_uListIndex = kNotListed;
    bool m_bListed = false;
    // Waiting in the graph's side list (marked during a pass).
    bool m_bPending = false;
    u32 m_uDirtyCounter = 0;
    qCSceneGraph* m_pSceneGraph = nullptr;
    qI3dGraphNode* m_pParent = nullptr;
    Children m_lChildren;
    Objects m_lObjects;
    u8 m_uFlags = Flag_Enabled | Flag_RenderA | Flag_RenderB;
};

class qC3dRootNode : public qI3dGraphNode
{
    Q_META_CLASS(qC3dRootNode, 0x16F9)

public:
    qC3dRootNode() = default;
    explicit qC3dRootNode(qCSceneGraph* graph) : qI3dGraphNode(graph) {}
    void _ComputeWorldMatrix() override {}
};

// A node with a local rotation, scale and translation: scaled, then rotated, then translated.
class qCBasic3dGraphNode : public qI3dGraphNode
{
    Q_META_CLASS(qCBasic3dGraphNode, 0x16FA)

public:
    qCBasic3dGraphNode() = default;

    // The setters mark the node dirty when a component differs (a NaN always differs).
    void SetTranslation(const qCVec3& translation);
    void SetRotation(const qCQuaternion& rotation);
    void SetScale(const qCVec3& scale);
    void SetUniformScale(f32 scale) { SetScale(qCVec3(scale, scale, scale)); }
    const qCVec3& GetTranslation() const { return m_v3Translation; }
    const qCQuaternion& GetRotation() const { return m_qRotation; }
    const qCVec3& GetScale() const { return m_v3Scale; }
    void SetPosition(const qCVec3& position) { SetTranslation(position); }
    const qCVec3& GetPosition() const { return m_v3Translation; }

    // All three at once: the node is marked only when one of the ten components differs.
    void SetTransform(const qCVec3& translation, const qCQuaternion& rotation, const qCVec3& scale);
    // SetTransform from m: the axes' lengths as scale; an axis too short to normalise gives no
    // rotation and a zero scale.
    void SetTransformFromMatrix(const qCMatrix4& m);
    // Translation, rotation and scale taken from m (scale: the axes' lengths).
    void SetLocalMatrix(const qCMatrix4& m);
    void GetLocalMatrix(qCMatrix4& out) const;

    void _ComputeWorldMatrix() override;

private:
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
    qCVec3 m_v3Translation{0.0f, 0.0f, 0.0f};
};

// A node with a full local matrix.
class qCMatrix3dGraphNode : public qI3dGraphNode
{
    Q_META_CLASS(qCMatrix3dGraphNode, 0x16FB)

public:
    qCMatrix3dGraphNode() = default;
    void SetLocalMatrix(const qCMatrix4& m);
    const qCMatrix4& GetLocalMatrix() const { return m_mLocal; }
    void _ComputeWorldMatrix() override;

private:
    qCMatrix4 m_mLocal;
};

// Follows only its parent's world position: its own rotation and scale stay as they are.
class qCLocalRotation3dGraphNode : public qCBasic3dGraphNode
{
    Q_META_CLASS(qCLocalRotation3dGraphNode, 0x111863AE)

public:
    qCLocalRotation3dGraphNode() = default;
    void _ComputeWorldMatrix() override;
};

struct qSSceneGraphEvent
{
    qCSceneGraph* m_pSceneGraph = nullptr;
    qI3dObject* m_pObject = nullptr;
    bool m_bAdded = false;
};

struct qSSceneGraphListener
{
    void* m_pContext = nullptr;
    void (*m_pfnCallback)(void* context, const qSSceneGraphEvent* event) = nullptr;
};

struct qSScenePartitionSet
{
    qCBox3 m_oBounds{-1000.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 1000.0f};
    qIPartitioning* m_apPartitions[2] = {nullptr, nullptr};
    qCTNodeList<qC3dOmniLight, 0> m_lOmniLights;
    qCTNodeList<qC3dSpotLight, 0> m_lSpotLights;
    qCTNodeList<qC3dDirectionalLight, 0> m_lDirectionalLights;
    qCTNodeList<qC3dAmbientLight, 0> m_lAmbientLights;
};

class qCSceneGraph : public qIScheduleStep
{
    Q_META_CLASS(qCSceneGraph, 0x140F8887)

public:
    // After every other step of the game scene's scaled list.
    static constexpr i32 kPriority = -20000;
    static constexpr f32 kPartitionParameter = 5.0f;

    qCSceneGraph();
    qCSceneGraph(const qCSceneGraph&) = delete;
    qCSceneGraph& operator=(const qCSceneGraph&) = delete;
    // Deletes the nodes still below the root (held ones are taken out), then the partitions.
    ~qCSceneGraph() override;

    // Dirty nodes, the local steps, dirty nodes again, then both partitions.
    void Execute(const qSTime& time) override;
    void UpdateDirtyNodes();
    void SetUpdating(bool updating) { m_bUpdating = updating; }
    bool IsUpdating() const { return m_bUpdating; }

    void Add3dObject(qI3dObject* object);
    void Remove3dObject(qI3dObject* object);

    qC3dRootNode& GetRoot() { return m_oRoot; }
    void MarkTopNodesDirty();
    void MarkAllNodesDirty() { MarkTopNodesDirty(); }

    // --- Partitions ---------------------------------------------------------------------------
    // The partition gets the bounds and the parameter. Replacing a partition is
    // refused (false, reported) while nodes hang under the root: their objects hold its agents.
    // Made through partitionClass (a qIPartitioning class) in the engine's heap, as the game scene
    // names them.
    bool InstallPartitioner(u32 index, const qIMetaClass* partitionClass, f32 parameter = kPartitionParameter);
    void InstallNullPartitioners();
    qIPartitioning* GetPartitioner(u32 index) const { return index < 2 ? m_oPartitions.m_apPartitions[index] : nullptr; }
    static u32 GetPartitionIndex(u32 typeId);
    void SetPartitionerParameter(u32 index, f32 value);
    void ResetPartitionBounds();
    void UpdatePartitioners();
    const qCBox3& GetBounds() const { return m_oPartitions.m_oBounds; }
    qSScenePartitionSet& GetPartitionSet() { return m_oPartitions; }
    const qSScenePartitionSet& GetPartitionSet() const { return m_oPartitions; }

    qCScheduler& GetLocalSteps() { return m_oLocalSteps; }

    // --- Listeners ----------------------------------------------------------------------------
    void AddListener(const qSSceneGraphListener& listener);
    void RemoveListener(const qSSceneGraphListener& listener);

    const qCTVector<qI3dGraphNode*>& GetDirtyList() const { return m_vpDirty; }
    // An object entered without a partition to file it in (reported once per graph).
    void ReportMissingPartition(const qI3dObject& object);

private:
    friend class qI3dGraphNode;
    void VisitNode(qI3dGraphNode* node, bool parentChanged);
    void AppendDirty(qI3dGraphNode* target);
    void AppendPending(qI3dGraphNode* target);
    void UpdateRootObjects();
    static void DestroyPartition(qIPartitioning* partition);

    qCScheduler m_oLocalSteps;
    qC3dRootNode m_oRoot;
    qCTVector<qI3dGraphNode*> m_vpDirty;
    bool m_bUpdating = false;
    // Top-level nodes marked during a pass: listed for the next one.
    qCTVector<qI3dGraphNode*> m_vpPending;
    qSScenePartitionSet m_oPartitions;
    qCTVector<qSSceneGraphListener> m_vListeners;
    bool m_bMissingPartitionReported = false;
};
