// The scene graph as the game scene drives it: a schedule step of the scaled list (priority 0)
// holding the scene's 3D nodes, which recomputes the world transform of every node marked dirty.
// The render modules' nodes derive from qI3dGraphNode and compute their own transforms.
#pragma once

#include "app/Scheduler.h"
#include "kernel/containers/NodeList.h"

class qI3dGraphNode : public qCTNodeListNode<qI3dGraphNode>
{
public:
    qI3dGraphNode() = default;
    virtual ~qI3dGraphNode() = default;

    // The world transform is computed again at the graph's next step.
    void _MarkDirty() { m_bDirty = true; }
    bool IsDirty() const { return m_bDirty; }

    // Called by the graph step for a dirty node, which is then clean.
    virtual void _UpdateWorldTransform() {}

private:
    friend class qCSceneGraph;
    bool m_bDirty = true;
};

class qCSceneGraph : public qIScheduleStep
{
public:
    static constexpr i32 kPriority = 0;

    qCSceneGraph() : qIScheduleStep(kPriority) {}

    // Updates the dirty nodes, in list order.
    void Execute(const qSTime& time) override;

    // A node is in at most one graph.
    void AddNode(qI3dGraphNode* node) { m_oNodes.Append(node); }
    void RemoveNode(qI3dGraphNode* node) { qCTNodeList<qI3dGraphNode>::Unlink(node); }
    const qCTNodeList<qI3dGraphNode>& GetNodes() const { return m_oNodes; }
    // Marks every node dirty (levels joining or leaving the scene, restored states).
    void MarkAllNodesDirty();

private:
    qCTNodeList<qI3dGraphNode> m_oNodes;
};
