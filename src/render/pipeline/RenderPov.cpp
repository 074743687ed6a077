#include "render/pipeline/RenderPov.h"

#include "maths/PartitioningInterfaces.h"
#include "partitioning/Partitioning.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/scenegraph/3dObject.h"
#include "render/scenegraph/SceneGraph.h"

qCRenderPov::qCRenderPov()
{
    // Draws are filed one by one: batches would outlive the frame's records.
    m_bBatching = false;
}

qCRenderPov::~qCRenderPov()
{
    SetSceneData(nullptr);
}

void qCRenderPov::SetSceneData(qSScenePartitionSet* data)
{
    if (m_pSceneData)
        for (u32 i = 0; i < 2; ++i)
            if (m_apQueries[i] && m_pSceneData->m_apPartitions[i])
                m_pSceneData->m_apPartitions[i]->DestroyTraverser(m_apQueries[i]);
    m_apQueries[0] = m_apQueries[1] = nullptr;
    m_pSceneData = data;
    m_vpSeen.Clear();
    if (data)
        for (u32 i = 0; i < 2; ++i)
            if (data->m_apPartitions[i])
                m_apQueries[i] = data->m_apPartitions[i]->CreateTraverser();
}

void qCRenderPov::ResetFrame()
{
    m_vpSeen.Clear();
}

bool qCRenderPov::CanCull() const
{
    return m_pSceneData && m_pCuller;
}

void qCRenderPov::OnVisible(void* pov, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (agent && agent->m_pUser)
        static_cast<qCRenderPov*>(pov)->m_vpSeen.Append(static_cast<qI3dObject*>(agent->m_pUser));
}

void qCRenderPov::CullPartition(u32 index)
{
    if (!CanCull() || index > 1 || !m_pSceneData->m_apPartitions[index] || !m_apQueries[index])
        return;
    qSPartitioningVisitor visitor;
    visitor.m_pContext = this;
    visitor.m_pfnCallback = &qCRenderPov::OnVisible;
    m_pCuller->VisitVisible(m_pSceneData->m_apPartitions[index], m_apQueries[index], &visitor);
}

void qCRenderPov::EndFrame()
{
    if (!m_pDefaultMaterial)
        m_pDefaultMaterial = GetDefaultDrawMaterial();
    for (qI3dObject* object : m_vpSeen)
        object->Render(*this);
}

qIRenderBatchContext* qCRenderPov::GetBatchContext(const qI3dGraphNode*, const void*)
{
    return nullptr;
}

void qCRenderPov::Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride* override)
{
    qSRenderDraw draw;
    draw.m_pMeshBuffer = record.m_pRenderData;
    draw.m_pMaterial = record.m_pMaterial ? record.m_pMaterial : m_pDefaultMaterial;
    draw.m_pOverride = const_cast<qCMaterialOverride*>(override ? override : record.m_pOverride);
    draw.m_pWorldMatrix = record.m_pWorldMatrix;
    draw.m_uInstanceCount = record.m_uInstanceCount;
    static_assert(sizeof(qCBox3) == 6 * sizeof(f32), "a world box is read as six floats");
    draw.m_pBox = record.m_pWorldBox ? &record.m_pWorldBox->m_v3Min.m_fX : nullptr;
    DrawPrimitive(draw);
}
