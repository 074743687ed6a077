/*
 * Keeps an object's world box in step with its node and files the object in the scene graph's
 * partition through an agent. Entering a graph creates the agent, _Insert and _Remove file it or
 * take it out, and leaving the graph destroys it. m_bInPartition says whether the object qualifies
 * for filing, m_bInserted whether its agent really is filed. Box changes are marked stale and
 * worked out in UpdateWorldBox.
 */
#include "render/scenegraph/3dObject.h"

#include "kernel/memory/MemoryManager.h"
#include "partitioning/Partitioning.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qI3dObject, qCNullClass, MetaClassOption_Abstract, nullptr)

namespace
{
void* ObjectAlloc(std::size_t size)
{
    // Blocks come from the memory manager, so they must go back through the matching operator
    // delete, not the global one.
    void* block = GetMemoryManager()->Alloc(size, 16);
    if (!block)
        qFatalOutOfMemory(size, 16);
    return block;
}
} // namespace

void* qI3dObject::operator new(std::size_t size)
{
    return ObjectAlloc(size);
}
void* qI3dObject::operator new(std::size_t size, std::align_val_t)
{
    return ObjectAlloc(size);
}
void qI3dObject::operator delete(void* block)
{
    GetMemoryManager()->Free(block);
}
void qI3dObject::operator delete(void* block, std::align_val_t)
{
    GetMemoryManager()->Free(block);
}

bool qI3dObject::IsEmptyBox(const qCBox3& box)
{
    // One reversed axis is enough. A flat box, with minimum equal to maximum, is not empty.
    return box.m_v3Min.m_fX > box.m_v3Max.m_fX || box.m_v3Min.m_fY > box.m_v3Max.m_fY ||
           box.m_v3Min.m_fZ > box.m_v3Max.m_fZ;
}

void qI3dObject::OnAttachedToNode(qI3dGraphNode* node)
{
    m_pNode = node;
    m_bBoxStale = true;
    m_bInPartition = !m_bLocalBoxEmpty && m_pSceneGraph && m_pNode && m_pNode->IsActive() && m_pAgent;
}

void qI3dObject::OnDetachedFromNode()
{
    m_pNode = nullptr;
    m_bInPartition = false;
}

void qI3dObject::SetWorldBoxFromNode()
{
    if (m_bLocalBoxEmpty)
        m_oWorldBox = qCBox3::Empty;
    else
        m_oWorldBox.SetTransformed(m_pNode ? m_pNode->GetWorldMatrix() : qCMatrix4(), m_oLocalBox);
}

void qI3dObject::_RefreshWorldBox()
{
    SetWorldBoxFromNode();
    // An empty box is never moved in the partition.
    if (!m_bLocalBoxEmpty && m_pAgent)
        m_pAgent->SetBox(m_oWorldBox);
}

void qI3dObject::OnEnterSceneGraph(qCSceneGraph* graph)
{
    // The graph pointer and world box are set first: the box goes to the new agent, and
    // _UpdateInPartition tests the pointer.
    m_pSceneGraph = graph;
    m_bBoxStale = false;
    SetWorldBoxFromNode();
    m_pPartition = graph->GetPartitioner(qCSceneGraph::GetPartitionIndex(GetTypeId()));
    if (!m_pPartition)
    {
        // Not filed: there is nothing to file it in.
        graph->ReportMissingPartition(*this);
        m_bInPartition = false;
        return;
    }
    m_pAgent = m_pPartition->CreateAgent();
    if (m_pAgent)
    {
        m_pAgent->m_pUser = this;
        m_pAgent->SetBox(m_oWorldBox);
    }
    _UpdateInPartition();
}

void qI3dObject::OnLeaveSceneGraph()
{
    if (m_pPartition && m_pAgent)
        m_pPartition->DestroyAgent(m_pAgent);
    m_pAgent = nullptr;
    m_pPartition = nullptr;
    m_bInserted = false;
    m_oWorldBox = qCBox3::Empty;
    m_pSceneGraph = nullptr;
    m_bInPartition = false;
}

bool qI3dObject::_UpdateInPartition()
{
    // Filing takes a box that isn't empty, a graph, an active node and an agent; losing any one
    // makes this false.
    m_bInPartition = !m_bLocalBoxEmpty && m_pSceneGraph && m_pNode && m_pNode->IsActive() && m_pAgent;
    return m_bInPartition;
}

void qI3dObject::_Insert()
{
    // The flag is refreshed even if the agent is already filed, and m_bInserted prevents a second
    // AddAgent. An agent comes from m_pPartition, so that pointer needs no test here.
    if (!_UpdateInPartition() || m_bInserted)
        return;
    m_pPartition->AddAgent(m_pAgent);
    m_bInserted = true;
}

void qI3dObject::_Remove()
{
    m_bInPartition = false;
    if (!m_bInserted)
        return;
    m_bInserted = false;
    if (m_pPartition && m_pAgent)
        m_pPartition->RemoveAgent(m_pAgent);
}

void qI3dObject::UpdateWorldBox(bool force)
{
    if (!force && !m_bBoxStale)
        return;
    m_bBoxStale = false;
    _RefreshWorldBox();
}

void qI3dObject::SetLocalBox(const qCBox3& box)
{
    const bool wasEmpty = m_bLocalBoxEmpty;
    m_oLocalBox = box;
    m_bLocalBoxEmpty = IsEmptyBox(box);
    m_bBoxStale = true;
    if (m_pNode)
        UpdateWorldBox(false);
    // Filing changes only when the box turns from empty to filled or back; a move between two
    // filled boxes is handled by the refresh above.
    if (wasEmpty == m_bLocalBoxEmpty)
        return;
    if (m_bLocalBoxEmpty)
    {
        m_oWorldBox = qCBox3::Empty;
        m_bBoxStale = false;
        _Remove();
    }
    else if (m_pAgent)
    {
        // The agent takes the box before it is filed.
        m_pAgent->SetBox(m_oWorldBox);
        _Insert();
    }
}

void qI3dObject::ClearLocalBox()
{
    const bool wasEmpty = m_bLocalBoxEmpty;
    m_oLocalBox = qCBox3::Empty;
    m_bLocalBoxEmpty = true;
    if (wasEmpty)
        return;
    m_oWorldBox = qCBox3::Empty;
    m_bBoxStale = false;
    _Remove();
}
