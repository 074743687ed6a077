/*
 * Keeps the world matrices, activity and partition filing of a node tree consistent while nodes
 * are moved, switched on and off or deleted. A setter stores its value and calls _MarkDirty, which
 * lists the top-level ancestor with the graph; Execute later walks down from the listed nodes and
 * recomputes what changed. AddChild and RemoveChild carry a whole subtree into or out of the
 * graph, and both depend on the counting links being in place while dirty nodes are counted up or
 * down. The graph's m_bUpdating flag decides whether a mark goes to the dirty list or to the side
 * list. Partitions are updated last, once boxes have followed their nodes.
 */
#include "render/scenegraph/SceneGraph.h"

#include "kernel/memory/MemoryManager.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "partitioning/NullPartitioner.h"
#include "partitioning/Partitioning.h"
#include "render/scenegraph/Light.h"

namespace
{
void RegisterNodeLabel(qIMetaClass* meta)
{
    meta->SetLabel("3d Graph Node"_qs);
}
void RegisterSceneGraphLabel(qIMetaClass* meta)
{
    meta->SetLabel("Scene graph"_qs);
}
} // namespace

// The node base is abstract because _ComputeWorldMatrix is pure, and its copy constructor is
// deleted, so the node classes derived from it cannot be copied either.
Q_META_CLASS_REGISTER(qI3dGraphNode, qCNullClass, MetaClassOption_Abstract, &RegisterNodeLabel)
Q_META_CLASS_REGISTER(qC3dRootNode, qI3dGraphNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCBasic3dGraphNode, qI3dGraphNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCMatrix3dGraphNode, qI3dGraphNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCLocalRotation3dGraphNode, qCBasic3dGraphNode, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCSceneGraph, qCNullClass, MetaClassOption_NoCopy, &RegisterSceneGraphLabel)


namespace
{
void* NodeAlloc(std::size_t size)
{
    // The alignment of 16 matches the alignas(16) of qI3dGraphNode. The aligned operator new
    // ignores its align_val_t argument and ends here too, so a derived node class that asks for
    // more than 16 would not get it.
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    return block;
}
} // namespace

void* qI3dGraphNode::operator new(std::size_t size)
{
    return NodeAlloc(size);
}
void* qI3dGraphNode::operator new(std::size_t size, std::align_val_t)
{
    return NodeAlloc(size);
}
void qI3dGraphNode::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}
void qI3dGraphNode::operator delete(void* block, std::align_val_t)
{
    GetMemoryManager()->Free(block);
}

// ---------------------------------------------------------------------------------------------
// qI3dGraphNode: construction and hierarchy

qI3dGraphNode::qI3dGraphNode(qCSceneGraph* graph)
    : m_pSceneGraph(graph), m_uFlags(Flag_Enabled | Flag_Active | Flag_RenderA | Flag_RenderB | Flag_GraphRoot)
{
}

// Each loop takes the head of the list afresh, because DropChild unlinks it and an iterator would
// be left on a removed node. Leaving the parent comes last, when the subtree is already gone.
qI3dGraphNode::~qI3dGraphNode()
{
    while (qI3dGraphNode* child = m_lChildren.IsEmpty() ? nullptr : m_lChildren.GetFirst())
        DropChild(child);
    Delete3dObjects();
    if (m_pParent)
        m_pParent->RemoveChild(this);
}

void qI3dGraphNode::DropChild(qI3dGraphNode* child)
{
    // A held child is only unlinked and keeps its own children and objects; its owner destroys it.
    if (child->IsHeldByOwner())
    {
        RemoveChild(child);
        return;
    }
    child->DeleteChildren();
    child->Delete3dObjects();
    // The child leaves before the delete so that its own class's OnDetachFromGraph runs. Inside
    // ~qI3dGraphNode the derived part is already destroyed, and a virtual call would reach only
    // the base version.
    RemoveChild(child);
    delete child;
}

// Walks up the parent links, starting with the node itself, so a node counts as being in its own
// subtree. AddChild relies on this to refuse adding a node to itself.
bool qI3dGraphNode::IsInSubtreeOf(const qI3dGraphNode* node) const
{
    for (const qI3dGraphNode* n = this; n; n = n->m_pParent)
        if (n == node)
            return true;
    return false;
}

qI3dGraphNode* qI3dGraphNode::GetRootNode() const
{
    return m_pSceneGraph ? &m_pSceneGraph->GetRoot() : nullptr;
}

void qI3dGraphNode::LinkChild(qI3dGraphNode* child)
{
    m_lChildren.Prepend(child);
    child->m_pParent = this;
}

// Adding a child that already hangs here is not a shortcut: it leaves, enters again and ends up at
// the head of the list. A graph's root is refused as a child through Flag_GraphRoot.
bool qI3dGraphNode::AddChild(qI3dGraphNode* child)
{
    if (!child || IsInSubtreeOf(child) || (child->m_uFlags & Flag_GraphRoot) != 0)
        return false;
    // A move (within one graph or across) is a leave, then an enter.
    if (child->m_pParent)
        child->m_pParent->RemoveChild(child);
    _OnHierarchyChanged();
    child->_OnHierarchyChanged();
    LinkChild(child);
    // Counting is set before the child enters the graph, because entering marks each node dirty
    // and _MarkDirty needs the counting target. Done later, the nodes would carry the dirty flag
    // without their top-level node being listed.
    _SetCountingFromParent(this, child);
    if (m_pSceneGraph)
        child->_EnterSceneGraph(m_pSceneGraph);
    _OnHierarchyChanged();
    child->_OnHierarchyChanged();
    return true;
}

void qI3dGraphNode::RemoveChild(qI3dGraphNode* child)
{
    if (!child || child->m_pParent != this)
        return;
    _OnHierarchyChanged();
    child->_OnHierarchyChanged();
    // Leaving comes before the counting reset and the unlink: each node that leaves takes itself
    // off its top-level node's counter, which it finds through the counting links.
    if (m_pSceneGraph)
        child->_LeaveSceneGraph(m_pSceneGraph);
    child->_ResetCounting();
    Children::Unlink(child);
    child->m_pParent = nullptr;
    _OnHierarchyChanged();
    child->_OnHierarchyChanged();
}

bool qI3dGraphNode::ReparentChild(qI3dGraphNode* child)
{
    if (!AddChild(child))
        return false;
    // The child was marked by entering the graph; this marks the new parent as well, so the parent
    // and everything below it is recomputed.
    _MarkDirty();
    return true;
}

bool qI3dGraphNode::RemoveFromParent()
{
    if (!m_pParent)
        return false;
    m_pParent->RemoveChild(this);
    return true;
}

void qI3dGraphNode::DeleteChildren()
{
    while (qI3dGraphNode* child = m_lChildren.IsEmpty() ? nullptr : m_lChildren.GetFirst())
        DropChild(child);
}

// Takes the whole subtree apart, deepest nodes first, until every node in it stands alone without
// a parent. Nothing is deleted, so ownership of these nodes passes to the caller; their objects
// stay attached.
void qI3dGraphNode::DetachChildren()
{
    while (qI3dGraphNode* child = m_lChildren.IsEmpty() ? nullptr : m_lChildren.GetFirst())
    {
        child->DetachChildren();
        RemoveChild(child);
    }
}

// ---------------------------------------------------------------------------------------------
// Objects

qI3dObject* qI3dGraphNode::Attach3dObject(qI3dObject* object)
{
    // An object that already sits on a node, this one or another, is returned unchanged, so the
    // return value does not tell whether it was attached here.
    if (!object || object->GetNode())
        return object;
    m_lObjects.Prepend(object);
    object->OnAttachedToNode(this);
    if (m_pSceneGraph)
    {
        object->OnEnterSceneGraph(m_pSceneGraph);
        m_pSceneGraph->Add3dObject(object);
    }
    return object;
}

void qI3dGraphNode::Detach3dObject(qI3dObject* object)
{
    if (!object || object->GetNode() != this)
        return;
    // The reverse of Attach3dObject: the object leaves the partition and the graph while it still
    // has its node, and is unlinked last.
    if (m_pSceneGraph)
    {
        m_pSceneGraph->Remove3dObject(object);
        object->OnLeaveSceneGraph();
    }
    object->OnDetachedFromNode();
    Objects::Unlink(object);
}

void qI3dGraphNode::Delete3dObjects()
{
    while (qI3dObject* object = m_lObjects.IsEmpty() ? nullptr : m_lObjects.GetFirst())
    {
        Detach3dObject(object);
        delete object;
    }
}

void qI3dGraphNode::Detach3dObjects()
{
    while (qI3dObject* object = m_lObjects.IsEmpty() ? nullptr : m_lObjects.GetFirst())
        Detach3dObject(object);
}

// ---------------------------------------------------------------------------------------------
// State

void qI3dGraphNode::SetRenderFlag(EFlag flag, bool on)
{
    // Despite its name this sets any flag; enabling, activity and the held-by-owner state go
    // through it too.
    if (on)
        m_uFlags = u8(m_uFlags | flag);
    else
        m_uFlags = u8(m_uFlags & ~flag);
}

void qI3dGraphNode::SetEnabled(bool enabled)
{
    _OnHierarchyChanged();
    if (IsEnabled() == enabled)
        return;
    SetRenderFlag(Flag_Enabled, enabled);
    if (enabled)
    {
        // Enabled is the node's own switch, active means the chain up to the root is enabled as
        // well. With P disabled and its child C being enabled, only C's flag changes; enabling P
        // later activates both through _ActivateTree.
        if (m_pParent && m_pParent->IsActive() && !IsActive())
            _ActivateTree();
    }
    else if (IsActive())
        _DeactivateTree();
    _OnHierarchyChanged();
}

void qI3dGraphNode::_ActivateTree()
{
    m_uFlags |= Flag_Active;
    for (qI3dObject* object : m_lObjects)
        object->_Insert();
    // A disabled child is skipped with all that hangs below it, and becomes active only through
    // its own SetEnabled or a later walk.
    for (qI3dGraphNode* child : m_lChildren)
        if (child->IsEnabled())
            child->_ActivateTree();
}

void qI3dGraphNode::_DeactivateTree()
{
    m_uFlags = u8(m_uFlags & ~Flag_Active);
    for (qI3dObject* object : m_lObjects)
        object->_Remove();
    // Disabled children are inactive already, so their subtrees need no visit.
    for (qI3dGraphNode* child : m_lChildren)
        if (child->IsEnabled())
            child->_DeactivateTree();
}

// ---------------------------------------------------------------------------------------------
// Counting and dirty marking

void qI3dGraphNode::_SetCountingFromParent(qI3dGraphNode* parent, qI3dGraphNode* child)
{
    // Gives each node the top-level ancestor that counts for it. For a chain root, A, B, C: A
    // becomes top-level with no counting node, B is deep and points to A, and C copies B's pointer
    // and so points to A too. A parent without counting resets the child's whole subtree.
    switch (parent->m_iCountingMode)
    {
    case Counting_Root:
        child->m_iCountingMode = Counting_TopLevel;
        child->m_pCountingNode = nullptr;
        break;
    case Counting_TopLevel:
        child->m_iCountingMode = Counting_Deep;
        child->m_pCountingNode = parent;
        break;
    case Counting_Deep:
        child->m_iCountingMode = Counting_Deep;
        child->m_pCountingNode = parent->m_pCountingNode;
        break;
    default:
        child->_ResetCounting();
        return;
    }
    for (qI3dGraphNode* grandChild : child->m_lChildren)
        _SetCountingFromParent(child, grandChild);
}

void qI3dGraphNode::_ResetCounting()
{
    m_iCountingMode = Counting_None;
    m_pCountingNode = nullptr;
    for (qI3dGraphNode* child : m_lChildren)
        child->_ResetCounting();
}

qI3dGraphNode* qI3dGraphNode::CountingTarget()
{
    if (m_iCountingMode == Counting_Deep)
        return m_pCountingNode;
    if (m_iCountingMode == Counting_TopLevel)
        return this;
    return nullptr;
}

void qI3dGraphNode::_MarkDirty()
{
    // A node that is already dirty stops here, so it is counted once however many setters run.
    // Outside a graph nothing is marked.
    if (IsDirty() || !m_pSceneGraph)
        return;
    m_uFlags |= Flag_Dirty;
    qI3dGraphNode* target = CountingTarget();
    if (!target)
        return;
    qCSceneGraph* graph = target->m_pSceneGraph ? target->m_pSceneGraph : m_pSceneGraph;
    // During a pass the dirty list is being walked, so the target goes to the side list. Otherwise
    // the first dirty node lists the target: with two dirty nodes below A, the first finds A's
    // counter at 0 and lists it, the second only raises the counter from 1 to 2.
    if (graph->m_bUpdating)
        graph->AppendPending(target);
    else if (target->m_uDirtyCounter == 0 && !target->m_bListed)
        graph->AppendDirty(target);
    ++target->m_uDirtyCounter;
}

void qI3dGraphNode::DropListEntry()
{
    if (!m_bListed)
        return;
    if (m_pSceneGraph)
    {
        qCTVector<qI3dGraphNode*>& list = m_pSceneGraph->m_vpDirty;
        // The slot is set to null, not removed, so the indices stored in the other listed nodes
        // stay right; UpdateDirtyNodes skips null slots.
        if (m_uListIndex < list.GetCount() && list[m_uListIndex] == this)
            list[m_uListIndex] = nullptr;
    }
    m_bListed = false;
    m_uListIndex = kNotListed;
}

void qI3dGraphNode::DecrementCounter(qI3dGraphNode* target)
{
    if (!target || target->m_uDirtyCounter == 0)
        return;
    --target->m_uDirtyCounter;
    // While a pass runs the entry stays even at zero, since UpdateDirtyNodes resets the listing
    // itself once it is through with the node.
    if (target->m_uDirtyCounter == 0 && target->m_pSceneGraph && !target->m_pSceneGraph->m_bUpdating)
        target->DropListEntry();
}

void qI3dGraphNode::_ClearDirty()
{
    if (!IsDirty())
        return;
    m_uFlags = u8(m_uFlags & ~Flag_Dirty);
    DecrementCounter(CountingTarget());
}

void qI3dGraphNode::OnAttachToGraph()
{
    _MarkDirty();
}

void qI3dGraphNode::OnDetachFromGraph()
{
    // Runs while m_pSceneGraph and the counting links are still set, as both calls need them. An
    // override has to call this base version, or the counters above keep a node that has gone.
    _ClearDirty();
    DropListEntry();
    if (m_iCountingMode == Counting_TopLevel)
        m_uDirtyCounter = 0;
    _ResetCounting();
}

// ---------------------------------------------------------------------------------------------
// Transforms

void qI3dGraphNode::_UpdateTransform()
{
    // The matrix comes first because the objects' world boxes are refreshed after it. Only this
    // node is handled; the caller must see to the parent before and the children after.
    _ComputeWorldMatrix();
    for (qI3dObject* object : m_lObjects)
    {
        object->_SetBoxStale(false);
        object->_RefreshWorldBox();
    }
    _ClearDirty();
}

void qI3dGraphNode::_UpdateChildrenTransforms()
{
    for (qI3dGraphNode* child : m_lChildren)
    {
        child->_UpdateTransform();
        child->_UpdateChildrenTransforms();
    }
}

bool qI3dGraphNode::UpdateTransformNow()
{
    if (!m_pSceneGraph)
    {
        // Outside a graph nothing tracks changes: the chain is computed on every request, so
        // that a free node (an entity not in a scene yet) still answers its current place.
        if (m_pParent)
            m_pParent->UpdateTransformNow();
        _UpdateTransform();
        return true;
    }
    if (!m_pParent)
        return false;
    m_pParent->UpdateTransformNow();
    // A dirty ancestor recomputes its whole subtree in the call above, which clears this node too.
    // False then means that no work was left here, not that the matrix is old.
    if (!IsDirty())
        return false;
    _UpdateTransform();
    _UpdateChildrenTransforms();
    return true;
}

// ---------------------------------------------------------------------------------------------
// Entering and leaving a graph

void qI3dGraphNode::_EnterSceneGraph(qCSceneGraph* graph)
{
    m_pSceneGraph = graph;
    // Nodes enter from the top down, since each one derives its activity from its parent's flag,
    // which must be settled by then.
    const bool active = IsEnabled() && m_pParent && m_pParent->IsActive();
    SetRenderFlag(Flag_Active, active);
    OnAttachToGraph();
    for (qI3dObject* object : m_lObjects)
    {
        object->OnEnterSceneGraph(graph);
        graph->Add3dObject(object);
    }
    for (qI3dGraphNode* child : m_lChildren)
        child->_EnterSceneGraph(graph);
}

void qI3dGraphNode::_LeaveSceneGraph(qCSceneGraph* graph)
{
    // Nodes leave from the bottom up, so the top-level node is still in the graph and still
    // counting when those below it take themselves off its counter.
    for (qI3dGraphNode* child : m_lChildren)
        child->_LeaveSceneGraph(graph);
    for (qI3dObject* object : m_lObjects)
    {
        graph->Remove3dObject(object);
        object->OnLeaveSceneGraph();
    }
    OnDetachFromGraph();
    m_uFlags = u8(m_uFlags & ~Flag_Active);
    m_pSceneGraph = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Node classes

void qCBasic3dGraphNode::SetTranslation(const qCVec3& translation)
{
    if (translation.m_fX == m_v3Translation.m_fX && translation.m_fY == m_v3Translation.m_fY &&
        translation.m_fZ == m_v3Translation.m_fZ)
        return;
    m_v3Translation = translation;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetRotation(const qCQuaternion& rotation)
{
    if (rotation.m_fX == m_qRotation.m_fX && rotation.m_fY == m_qRotation.m_fY && rotation.m_fZ == m_qRotation.m_fZ &&
        rotation.m_fW == m_qRotation.m_fW)
        return;
    m_qRotation = rotation;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetScale(const qCVec3& scale)
{
    if (scale.m_fX == m_v3Scale.m_fX && scale.m_fY == m_v3Scale.m_fY && scale.m_fZ == m_v3Scale.m_fZ)
        return;
    m_v3Scale = scale;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetTransform(const qCVec3& translation, const qCQuaternion& rotation, const qCVec3& scale)
{
    if (translation == m_v3Translation && rotation == m_qRotation && scale == m_v3Scale)
        return;
    m_v3Translation = translation;
    m_qRotation = rotation;
    m_v3Scale = scale;
    _MarkDirty();
}

void qCBasic3dGraphNode::SetTransformFromMatrix(const qCMatrix4& m)
{
    qCMatrix4 axes = m;
    qCVec3 scale(0.0f, 0.0f, 0.0f);
    qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    qCVec3 lengths;
    // The lengths are used only when NormalizeAxes succeeds. Rows of length 2, 3 and 4 give the
    // scale (2, 3, 4), and the rows, now of unit length, give the rotation. The translation is
    // taken from m in either case.
    if (axes.NormalizeAxes(lengths))
    {
        scale = lengths;
        rotation.SetFromRotationRows(axes.GetRow(0), axes.GetRow(1), axes.GetRow(2));
    }
    SetTransform(m.GetTranslation(), rotation, scale);
}

void qCBasic3dGraphNode::SetLocalMatrix(const qCMatrix4& m)
{
    qCMatrix4 rotation = m;
    // A degenerate axis gives no rotation to read: the node gets none and no size.
    qCVec3 lengths(0.0f, 0.0f, 0.0f);
    qCQuaternion q(0.0f, 0.0f, 0.0f, 1.0f);
    if (rotation.NormalizeAxes(lengths))
        q.SetFromRotationRows(rotation.GetRow(0), rotation.GetRow(1), rotation.GetRow(2));
    SetTranslation(m.GetTranslation());
    SetRotation(q);
    SetScale(lengths);
}

void qCBasic3dGraphNode::GetLocalMatrix(qCMatrix4& out) const
{
    out.SetIdentity();
    out.SetRotationScale(m_qRotation, m_v3Scale);
    out.SetTranslation(m_v3Translation);
}

void qCBasic3dGraphNode::_ComputeWorldMatrix()
{
    qCMatrix4 local;
    GetLocalMatrix(local);
    // Reads the parent's matrix as it stands, so the parent must be up to date first; the graph's
    // pass and UpdateTransformNow both work from the top down.
    if (const qI3dGraphNode* parent = GetParent())
        m_mWorld.SetProduct(parent->GetWorldMatrix(), local);
    else
        m_mWorld = local;
}

void qCMatrix3dGraphNode::SetLocalMatrix(const qCMatrix4& m)
{
    bool same = true;
    // Stops at the first element that differs. A NaN never equals itself, so a matrix holding one
    // marks the node on every call.
    for (u32 r = 0; r < 4 && same; ++r)
        for (u32 c = 0; c < 4 && same; ++c)
            same = m.m_af[r][c] == m_mLocal.m_af[r][c];
    if (same)
        return;
    m_mLocal = m;
    _MarkDirty();
}

void qCMatrix3dGraphNode::_ComputeWorldMatrix()
{
    if (const qI3dGraphNode* parent = GetParent())
        m_mWorld.SetProduct(parent->GetWorldMatrix(), m_mLocal);
    else
        m_mWorld = m_mLocal;
}

void qCLocalRotation3dGraphNode::_ComputeWorldMatrix()
{
    GetLocalMatrix(m_mWorld);
    // Only the parent's position is added, unrotated and unscaled. A translation of (0, 2, 0)
    // under a parent at (10, 0, 5) gives (10, 2, 5) whichever way the parent is turned.
    if (const qI3dGraphNode* parent = GetParent())
        m_mWorld.SetTranslation(GetTranslation() + parent->GetWorldPosition());
}

// ---------------------------------------------------------------------------------------------
// qCSceneGraph

qCSceneGraph::qCSceneGraph() : qIScheduleStep(kPriority), m_oRoot(this)
{
    // This mode makes the root's children top-level nodes; without it no node below would have a
    // counting target and nothing would be listed.
    m_oRoot.m_iCountingMode = qI3dGraphNode::Counting_Root;
}

qCSceneGraph::~qCSceneGraph()
{
    // The nodes go while the partitions their objects are filed in still exist.
    m_oRoot.DeleteChildren();
    // The root is declared before the partition set and the listener list and is therefore
    // destroyed after them. Emptying it here leaves its own destructor nothing that would still
    // reach them.
    m_oRoot.Delete3dObjects();
    for (qIPartitioning*& partition : m_oPartitions.m_apPartitions)
    {
        DestroyPartition(partition);
        partition = nullptr;
    }
}

void qCSceneGraph::Execute(const qSTime& time)
{
    m_bUpdating = true;
    UpdateDirtyNodes();
    // The flag is down while the local steps run, so what they mark goes straight to the dirty
    // list and the second pass brings it up to date in the same frame.
    m_bUpdating = false;
    m_oLocalSteps.Update(time);
    m_bUpdating = true;
    UpdateDirtyNodes();
    m_bUpdating = false;
    UpdatePartitioners();
}

void qCSceneGraph::VisitNode(qI3dGraphNode* node, bool parentChanged)
{
    const bool recompute = parentChanged || node->IsDirty();
    if (recompute)
        node->_UpdateTransform();
    // The walk covers the whole subtree, as a list entry tells only that something below is dirty,
    // not where. Once a node is recomputed, everything under it is too: a clean child of a dirty
    // node gets a new matrix, a clean sibling of that node does not.
    for (qI3dGraphNode* child : node->m_lChildren)
        VisitNode(child, recompute);
}

void qCSceneGraph::UpdateDirtyNodes()
{
    const u32 count = m_vpDirty.GetCount();
    for (u32 i = 0; i < count; ++i)
    {
        qI3dGraphNode* entry = m_vpDirty[i];
        if (!entry)
            continue;
        bool changed = false;
        if (entry->IsDirty())
        {
            entry->_UpdateTransform();
            changed = true;
        }
        for (qI3dGraphNode* child : entry->m_lChildren)
            VisitNode(child, changed);
        entry->m_uListIndex = qI3dGraphNode::kNotListed;
        entry->m_bListed = false;
    }
    if (count != 0)
        m_vpDirty.SetCountGrow(0);
    // Runs even when no node was listed. The root has no counting target and never enters the
    // list, so objects attached directly to it are found by their stale boxes instead.
    UpdateRootObjects();
    // Nodes marked while the pass ran wait for the next one.
    for (u32 i = 0; i < m_vpPending.GetCount(); ++i)
    {
        qI3dGraphNode* target = m_vpPending[i];
        target->m_bPending = false;
        // A node marked during the pass may have been visited later in the same pass, which
        // brought the counter back down; a target whose counter is 0 is not listed again.
        if (target->m_pSceneGraph == this && target->m_uDirtyCounter != 0 && !target->m_bListed)
            AppendDirty(target);
    }
    m_vpPending.SetCountGrow(0);
}

void qCSceneGraph::AppendDirty(qI3dGraphNode* target)
{
    target->m_uListIndex = m_vpDirty.GetCount();
    target->m_bListed = true;
    m_vpDirty.Append(target);
}

void qCSceneGraph::AppendPending(qI3dGraphNode* target)
{
    if (target->m_bPending)
        return;
    target->m_bPending = true;
    m_vpPending.Append(target);
}

void qCSceneGraph::UpdateRootObjects()
{
    for (qI3dObject* object : m_oRoot.m_lObjects)
    {
        if (!object->IsBoxStale())
            continue;
        object->_SetBoxStale(false);
        object->_RefreshWorldBox();
    }
}

void qCSceneGraph::MarkTopNodesDirty()
{
    // Marking the top level is enough, because the pass recomputes everything below a changed
    // node.
    for (qI3dGraphNode* child : m_oRoot.m_lChildren)
        child->_MarkDirty();
}

void qCSceneGraph::Add3dObject(qI3dObject* object)
{
    const u32 count = m_vListeners.GetCount();
    const qSSceneGraphEvent event{this, object, true};
    // The count is taken before the loop, so a listener added by a callback does not hear of this
    // event; the second bound holds when a callback removes one. The object is filed only after
    // the listeners have been told.
    for (u32 i = 0; i < count && i < m_vListeners.GetCount(); ++i)
        m_vListeners[i].m_pfnCallback(m_vListeners[i].m_pContext, &event);
    if (object->IsInPartition())
        object->_Insert();
}

void qCSceneGraph::Remove3dObject(qI3dObject* object)
{
    const u32 count = m_vListeners.GetCount();
    const qSSceneGraphEvent event{this, object, false};
    for (u32 i = 0; i < count && i < m_vListeners.GetCount(); ++i)
        m_vListeners[i].m_pfnCallback(m_vListeners[i].m_pContext, &event);
    if (object->IsInserted())
        object->_Remove();
}

void qCSceneGraph::AddListener(const qSSceneGraphListener& listener)
{
    // A pair added twice is called twice, and RemoveListener takes out one match per call.
    if (listener.m_pfnCallback)
        m_vListeners.Append(listener);
}

void qCSceneGraph::RemoveListener(const qSSceneGraphListener& listener)
{
    for (u32 i = 0; i < m_vListeners.GetCount(); ++i)
        if (m_vListeners[i].m_pContext == listener.m_pContext && m_vListeners[i].m_pfnCallback == listener.m_pfnCallback)
        {
            m_vListeners.RemoveAt(i);
            return;
        }
}

void qCSceneGraph::ReportMissingPartition(const qI3dObject& object)
{
    if (m_bMissingPartitionReported)
        return;
    m_bMissingPartitionReported = true;
    qLogError("Scene graph: a 3D object of type id 0x%X entered before the partitions were installed; it is not filed",
              object.GetTypeId());
}

// ---------------------------------------------------------------------------------------------
// Partitions

u32 qCSceneGraph::GetPartitionIndex(u32 typeId)
{
    return typeId == 0x16AB || typeId == 0x1600 || typeId == 0x12CB83E2 ? 1 : 0;
}

void qCSceneGraph::DestroyPartition(qIPartitioning* partition)
{
    // Partitions are made by CreateInstance of their meta class, so they are destroyed through the
    // meta class too.
    if (partition)
        partition->GetMetaClass()->DeleteInstance(partition);
}

bool qCSceneGraph::InstallPartitioner(u32 index, const qIMetaClass* partitionClass, f32 parameter)
{
    if (index >= 2 || !partitionClass || !partitionClass->IsKindOf(qIPartitioning::GetStaticMetaClass()))
    {
        qLogError("Scene graph: partition %u needs a partition class", index);
        return false;
    }
    // A reference, so the assignment below changes the graph's own slot. An empty slot may be
    // filled while nodes hang under the root, but nothing here files objects that entered earlier.
    qIPartitioning*& slot = m_oPartitions.m_apPartitions[index];
    // Objects below the root may hold agents of the old partition.
    if (slot && (!m_oRoot.m_lChildren.IsEmpty() || !m_oRoot.m_lObjects.IsEmpty()))
    {
        qLogError("Scene graph: partition %u is in use by the graph's nodes and is kept", index);
        return false;
    }
    auto* partition = static_cast<qIPartitioning*>(partitionClass->CreateInstance());
    if (!partition)
    {
        qLogError("Scene graph: partition %u could not be made", index);
        return false;
    }
    // The old partition goes only after the new one exists, so a failed creation leaves the slot
    // as it was.
    DestroyPartition(slot);
    slot = partition;
    slot->SetBounds(m_oPartitions.m_oBounds);
    slot->SetMinNodeSize(parameter);
    return true;
}

void qCSceneGraph::InstallNullPartitioners()
{
    for (u32 index = 0; index < 2; ++index)
        InstallPartitioner(index, qCNullPartitioner::GetStaticMetaClass(), kPartitionParameter);
}

void qCSceneGraph::SetPartitionerParameter(u32 index, f32 value)
{
    if (qIPartitioning* partition = GetPartitioner(index))
        partition->SetMinNodeSize(value);
}

void qCSceneGraph::ResetPartitionBounds()
{
    // The stored bounds change too, because a partition installed later takes its bounds from
    // them.
    m_oPartitions.m_oBounds = qCBox3(-1000.0f, -1000.0f, -1000.0f, 1000.0f, 1000.0f, 1000.0f);
    for (qIPartitioning* partition : m_oPartitions.m_apPartitions)
        if (partition)
            partition->SetBounds(m_oPartitions.m_oBounds);
}

void qCSceneGraph::UpdatePartitioners()
{
    for (qIPartitioning* partition : m_oPartitions.m_apPartitions)
        if (partition)
            partition->Update();
}
