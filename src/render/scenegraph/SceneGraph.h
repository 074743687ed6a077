// The scene graph as the game scene drives it: a schedule step of the scaled list (priority 0)
// holding the scene's 3D nodes, which recomputes the world transform of every node marked dirty.
// Nodes form a tree under the graph's root node; a subtree joins the graph when it is hung under a
// node of the graph. The render modules' nodes derive from qI3dGraphNode and compute their own
// transforms.
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/NodeList.h"
#include "maths/Matrix.h"
#include "maths/Quaternion.h"

class qCSceneGraph;

// Two lists hold a node: its graph's (link 0) and its parent's children (link 1).
class qI3dGraphNode : public qCTNodeListNode<qI3dGraphNode, 0>, public qCTNodeListNode<qI3dGraphNode, 1>
{
public:
    using Children = qCTNodeList<qI3dGraphNode, 1>;

    qI3dGraphNode() = default;
    qI3dGraphNode(const qI3dGraphNode&) = delete;
    qI3dGraphNode& operator=(const qI3dGraphNode&) = delete;
    // Leaves its parent and its graph; its children are left without a parent.
    virtual ~qI3dGraphNode();

    // The world transform is computed again at the graph's next step.
    void _MarkDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }

    // Computes the world transform from the parent's; the node is then clean.
    virtual void _UpdateWorldTransform() {}
    void _UpdateTransform();
    void _UpdateChildrenTransforms();
    // The parent chain first, then, when dirty, the node and its subtree.
    void UpdateTransformNow();

    // At the head of the child list; the child leaves its former parent first. The child's
    // subtree joins this node's graph and takes its activity. A node this one hangs under (or
    // this one itself) is refused: the tree would become a loop.
    bool AddChild(qI3dGraphNode* child);
    bool IsInSubtreeOf(const qI3dGraphNode* node) const;
    // Takes the child's subtree out of the graph and unlinks it; nothing for another's child.
    void RemoveChild(qI3dGraphNode* child);
    // A node is active while enabled under an active parent (the root of a graph is active).
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_bEnabled; }
    bool IsActive() const { return m_bActive; }

    qI3dGraphNode* GetParent() const { return m_pParent; }
    const Children& GetChildren() const { return m_lChildren; }
    qCSceneGraph* GetSceneGraph() const { return m_pGraph; }
    bool IsInSceneGraph() const { return m_pGraph != nullptr; }
    const qCMatrix4& GetWorldMatrix() const { return m_mWorld; }

protected:
    qCMatrix4 m_mWorld;

private:
    friend class qCSceneGraph;
    void EnterGraph(qCSceneGraph* graph);
    void LeaveGraph();
    void UpdateActive();

    qI3dGraphNode* m_pParent = nullptr;
    Children m_lChildren;
    qCSceneGraph* m_pGraph = nullptr;
    bool m_bDirty = true;
    bool m_bEnabled = true;
    bool m_bActive = false;
};

// A node with a local transform: position, rotation and scale, applied scale first.
class qCBasic3dGraphNode : public qI3dGraphNode
{
public:
    // The setters mark the node dirty when the value differs.
    void SetPosition(const qCVec3& position);
    void SetRotation(const qCQuaternion& rotation);
    void SetScale(const qCVec3& scale);
    // Translation, rotation and scale taken from m (scale: the axes' lengths).
    void SetLocalMatrix(const qCMatrix4& m);
    void GetLocalMatrix(qCMatrix4& out) const;

    const qCVec3& GetPosition() const { return m_v3Position; }
    const qCQuaternion& GetRotation() const { return m_qRotation; }
    const qCVec3& GetScale() const { return m_v3Scale; }

    void _UpdateWorldTransform() override;

private:
    qCVec3 m_v3Position{0.0f, 0.0f, 0.0f};
    qCQuaternion m_qRotation{0.0f, 0.0f, 0.0f, 1.0f};
    qCVec3 m_v3Scale{1.0f, 1.0f, 1.0f};
};

class qCSceneGraph : public qIScheduleStep
{
public:
    static constexpr i32 kPriority = 0;

    qCSceneGraph();
    ~qCSceneGraph() override;

    // Updates the dirty nodes, in list order, each after its parent chain.
    void Execute(const qSTime& time) override;

    // A node is in at most one graph.
    void AddNode(qI3dGraphNode* node);
    void RemoveNode(qI3dGraphNode* node);
    const qCTNodeList<qI3dGraphNode, 0>& GetNodes() const { return m_oNodes; }
    // Marks every node dirty (levels joining or leaving the scene, restored states).
    void MarkAllNodesDirty();
    // The node everything of the scene hangs under: identity, always active.
    qCBasic3dGraphNode& GetRoot() { return m_oRoot; }

private:
    qCTNodeList<qI3dGraphNode, 0> m_oNodes;
    qCBasic3dGraphNode m_oRoot;
};
