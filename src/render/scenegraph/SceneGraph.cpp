#include "render/scenegraph/SceneGraph.h"

// ---------------------------------------------------------------------------------------------
// qI3dGraphNode

qI3dGraphNode::~qI3dGraphNode()
{
    if (m_pParent)
        m_pParent->RemoveChild(this);
    else if (m_pGraph)
        m_pGraph->RemoveNode(this);
    while (!m_lChildren.IsEmpty())
        RemoveChild(m_lChildren.GetFirst());
}

void qI3dGraphNode::_UpdateTransform()
{
    m_bDirty = false;
    _UpdateWorldTransform();
}

void qI3dGraphNode::_UpdateChildrenTransforms()
{
    for (qI3dGraphNode* child : m_lChildren)
    {
        child->_UpdateTransform();
        child->_UpdateChildrenTransforms();
    }
}

void qI3dGraphNode::UpdateTransformNow()
{
    if (m_pParent)
        m_pParent->UpdateTransformNow();
    if (!m_bDirty)
        return;
    _UpdateTransform();
    _UpdateChildrenTransforms();
}

bool qI3dGraphNode::IsInSubtreeOf(const qI3dGraphNode* node) const
{
    for (const qI3dGraphNode* n = this; n; n = n->m_pParent)
        if (n == node)
            return true;
    return false;
}

bool qI3dGraphNode::AddChild(qI3dGraphNode* child)
{
    if (!child || IsInSubtreeOf(child))
        return false;
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child);
    else if (child->m_pGraph)
        child->m_pGraph->RemoveNode(child);
    m_lChildren.Prepend(child);
    child->m_pParent = this;
    child->m_bDirty = true;
    child->UpdateActive();
    if (m_pGraph)
        child->EnterGraph(m_pGraph);
    return true;
}

void qI3dGraphNode::RemoveChild(qI3dGraphNode* child)
{
    if (!child || child->m_pParent != this)
        return;
    child->LeaveGraph();
    Children::Unlink(child);
    child->m_pParent = nullptr;
    child->UpdateActive();
}

void qI3dGraphNode::SetEnabled(bool enabled)
{
    if (m_bEnabled == enabled)
        return;
    m_bEnabled = enabled;
    UpdateActive();
}

void qI3dGraphNode::UpdateActive()
{
    // The root of a graph has no parent and is active by being the root.
    const bool active = m_bEnabled && m_pParent && m_pParent->m_bActive;
    if (active == m_bActive)
        return;
    m_bActive = active;
    for (qI3dGraphNode* child : m_lChildren)
        child->UpdateActive();
}

void qI3dGraphNode::EnterGraph(qCSceneGraph* graph)
{
    graph->AddNode(this);
    for (qI3dGraphNode* child : m_lChildren)
        child->EnterGraph(graph);
}

void qI3dGraphNode::LeaveGraph()
{
    for (qI3dGraphNode* child : m_lChildren)
        child->LeaveGraph();
    if (m_pGraph)
        m_pGraph->RemoveNode(this);
}

// ---------------------------------------------------------------------------------------------
// qCBasic3dGraphNode

void qCBasic3dGraphNode::SetPosition(const qCVec3& position)
{
    if (position == m_v3Position)
        return;
    m_v3Position = position;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetRotation(const qCQuaternion& rotation)
{
    if (rotation == m_qRotation)
        return;
    m_qRotation = rotation;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetScale(const qCVec3& scale)
{
    if (scale == m_v3Scale)
        return;
    m_v3Scale = scale;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetLocalMatrix(const qCMatrix4& m)
{
    qCMatrix4 rotation = m;
    qCVec3 lengths(1.0f, 1.0f, 1.0f);
    qCQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    if (rotation.NormalizeAxes(lengths))
        q.SetFromRotationRows(rotation.GetRow(0), rotation.GetRow(1), rotation.GetRow(2));
    SetPosition(m.GetTranslation());
    SetRotation(q);
    SetScale(lengths);
}

void qCBasic3dGraphNode::GetLocalMatrix(qCMatrix4& out) const
{
    out.SetIdentity();
    out.SetRotationScale(m_qRotation, m_v3Scale);
    out.SetTranslation(m_v3Position);
}

void qCBasic3dGraphNode::_UpdateWorldTransform()
{
    GetLocalMatrix(m_mWorld);
    if (const qI3dGraphNode* parent = GetParent())
        m_mWorld.SetProduct(parent->GetWorldMatrix(), m_mWorld);
}

// ---------------------------------------------------------------------------------------------
// qCSceneGraph

qCSceneGraph::qCSceneGraph() : qIScheduleStep(kPriority)
{
    m_oRoot.m_bActive = true;
    AddNode(&m_oRoot);
}

qCSceneGraph::~qCSceneGraph()
{
    // Nodes that outlive the graph must not reach back to it or to its root.
    while (!m_oRoot.m_lChildren.IsEmpty())
        m_oRoot.RemoveChild(m_oRoot.m_lChildren.GetFirst());
    while (qI3dGraphNode* node = m_oNodes.PopFirst())
        node->m_pGraph = nullptr;
}

void qCSceneGraph::AddNode(qI3dGraphNode* node)
{
    if (!node || node->m_pGraph == this)
        return;
    if (node->m_pGraph)
        node->m_pGraph->RemoveNode(node);
    m_oNodes.Append(node);
    node->m_pGraph = this;
}

void qCSceneGraph::RemoveNode(qI3dGraphNode* node)
{
    if (!node || node->m_pGraph != this)
        return;
    qCTNodeList<qI3dGraphNode, 0>::Unlink(node);
    node->m_pGraph = nullptr;
}

void qCSceneGraph::Execute(const qSTime&)
{
    for (qI3dGraphNode* node : m_oNodes)
        if (node->m_bDirty)
            node->UpdateTransformNow();
}

void qCSceneGraph::MarkAllNodesDirty()
{
    for (qI3dGraphNode* node : m_oNodes)
        node->_MarkDirty();
}
