/*
 * Turns the objects a culler finds in two spatial partitions into draws for the point of view's
 * passes. CullPartition collects objects in m_vpSeen through OnVisible; EndFrame then lets each of
 * them render into this collector, which submits a draw at once through Submit or gathers it in a
 * batch through the batch context. Batches and shared particle tanks are drawn after that loop,
 * because only then are they complete. ResetFrame has to come before the next frame's culling, or
 * the old objects and batches would be drawn again.
 */
#include "render/pipeline/RenderPov.h"

#include "maths/PartitioningInterfaces.h"
#include "partitioning/Partitioning.h"
#include "render/particles/ParticleBatches.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "render/scenegraph/3dObject.h"
#include "render/scenegraph/SceneGraph.h"
#include "app/ApplicationSettings.h"
#include "render/RenderSettings.h"
#include "render/Skeleton.h"

#include <algorithm>

qCRenderPov::qCRenderPov() = default;

qCRenderPov::~qCRenderPov()
{
    // The partitions made the queries and take them back here, so the scene data must still be
    // alive at this point or have been set to null before.
    SetSceneData(nullptr);
}

void qCRenderPov::SetSceneData(qSScenePartitionSet* data)
{
    // The old queries go back through the old partitions, so this has to happen before
    // m_pSceneData is overwritten.
    if (m_pSceneData)
        for (u32 i = 0; i < 2; ++i)
            if (m_apQueries[i] && m_pSceneData->m_apPartitions[i])
                m_pSceneData->m_apPartitions[i]->DestroyTraverser(m_apQueries[i]);
    m_apQueries[0] = m_apQueries[1] = nullptr;
    m_pSceneData = data;
    // The seen objects belong to the old scene; kept, they would still be rendered by the next
    // EndFrame.
    m_vpSeen.Clear();
    if (data)
        for (u32 i = 0; i < 2; ++i)
            if (data->m_apPartitions[i])
                m_apQueries[i] = data->m_apPartitions[i]->CreateTraverser();
}

void qCRenderPov::ResetFrame()
{
    m_vpSeen.Clear();
    for (qSRenderInstanceBatch* batch : m_vpUsedBatches)
    {
        // Clearing a std::vector keeps its capacity, so a recycled batch can take new matrices
        // without allocating again.
        batch->m_vMatrices.clear();
        m_vpFreeBatches.push_back(batch);
    }
    m_vpUsedBatches.clear();
}

qSRenderInstanceBatch& qCRenderPov::FindOrAddBatch(const qCMeshBuffer* meshBuffer, qCMaterial* material)
{
    // Only used batches are searched, since free ones still carry the key of an earlier frame. A
    // null material is a key of its own: it does not share a batch with the default material that
    // EndFrame puts in its place.
    for (qSRenderInstanceBatch* batch : m_vpUsedBatches)
        if (batch->m_pMeshBuffer == meshBuffer && batch->m_pMaterial == material)
            return *batch;
    qSRenderInstanceBatch* batch = nullptr;
    if (!m_vpFreeBatches.empty())
    {
        batch = m_vpFreeBatches.back();
        m_vpFreeBatches.pop_back();
    }
    else
    {
        // Each batch is allocated on its own, so the pointers in the used and free lists stay
        // valid when m_vBatches grows.
        m_vBatches.push_back(std::make_unique<qSRenderInstanceBatch>());
        batch = m_vBatches.back().get();
    }
    batch->m_pMeshBuffer = meshBuffer;
    batch->m_pMaterial = material;
    batch->m_vMatrices.clear();
    // The box starts inverted so that the first instance replaces it: an x range of 2 to 5 gives
    // min(3.4e38, 2) = 2 and max(-3.4e38, 5) = 5.
    for (u32 i = 0; i < 3; ++i)
    {
        batch->m_afBox[i] = 3.4028235e38f;
        batch->m_afBox[i + 3] = -3.4028235e38f;
    }
    m_vpUsedBatches.push_back(batch);
    return *batch;
}

void qCRenderPov::CBatchContext::SubmitBatched(const qSRenderDrawRecord& record)
{
    qSRenderInstanceBatch& batch = m_rPov.FindOrAddBatch(record.m_pRenderData, record.m_pMaterial);
    // A record without a matrix still adds one, because the number of matrices is the instance
    // count.
    batch.m_vMatrices.push_back(record.m_pWorldMatrix ? *record.m_pWorldMatrix : qCMatrix4::Identity);
    if (const qCBox3* box = record.m_pWorldBox)
    {
        const f32* b = &box->m_v3Min.m_fX;
        for (u32 i = 0; i < 3; ++i)
        {
            batch.m_afBox[i] = std::min(batch.m_afBox[i], b[i]);
            batch.m_afBox[i + 3] = std::max(batch.m_afBox[i + 3], b[i + 3]);
        }
    }
}

u32 qCRenderPov::GetInstancingThreshold() const
{
    // The point of view's own value wins, then the application setting raised to at least 1. A
    // threshold of 1 draws every non-empty batch instanced.
    if (m_uInstancingThreshold)
        return m_uInstancingThreshold;
    if (const auto* section = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>())
        return std::max(1u, section->m_oInstancingThreshold.Get());
    return 1u;
}

bool qCRenderPov::CanCull() const
{
    return m_pSceneData && m_pCuller;
}

void qCRenderPov::OnVisible(void* pov, qIPartitioningTraverser*, qIPartitioningAgent* agent)
{
    if (!agent || !agent->m_pUser)
        return;
    auto* self = static_cast<qCRenderPov*>(pov);
    auto* object = static_cast<qI3dObject*>(agent->m_pUser);
    // An object passes when its render mask has no bit outside m_uMask: with a mask of 5 (binary
    // 101), an object with 1 is kept and one with 3 (binary 011) is dropped. An object with mask 0
    // passes.
    if ((~self->m_uMask & object->GetRenderMask()) == 0)
        self->m_vpSeen.Append(object);
}

void qCRenderPov::CullPartition(u32 index)
{
    // CanCull comes first because it vouches for m_pSceneData, which is dereferenced further
    // right; an override must keep that promise.
    if (!CanCull() || index > 1 || !m_pSceneData->m_apPartitions[index] || !m_apQueries[index])
        return;
    qSPartitioningVisitor visitor;
    visitor.m_pContext = this;
    visitor.m_pfnCallback = &qCRenderPov::OnVisible;
    m_pCuller->VisitVisible(m_pSceneData->m_apPartitions[index], m_apQueries[index], &visitor);
}

namespace
{
// One draw of a shared tank: its particles are in world space already.
void DrawSharedParticleTank(void* pov, qCParticleTank& tank, const qSParticleBatchKey& key)
{
    qSRenderDrawRecord record;
    record.m_pParticleTank = &tank;
    record.m_pMaterial = const_cast<qCMaterial*>(key.m_pMaterial);
    record.m_iOrientType = key.m_iOrientType;
    record.m_bSelfIllumination = key.m_uUnlit != 0;
    record.m_bFlagA = key.m_uNodeFlag != 0;
    record.m_bFlagB = key.m_uReceiveShadow != 0;
    record.m_fMaxDrawDistance = key.m_fMaxDistance;
    record.m_pWorldBox = &tank.m_oBox;
    static_cast<qCRenderPov*>(pov)->Submit(record, false, nullptr);
}
} // namespace

qCParticleBatchMap* qCRenderPov::GetParticleBatches()
{
    if (!m_pParticleBatches)
        m_pParticleBatches = std::make_unique<qCParticleBatchMap>();
    return m_pParticleBatches.get();
}

void qCRenderPov::EndFrame()
{
    // Fetched before anything renders, because Submit falls back to it for records without a
    // material.
    if (!m_pDefaultMaterial)
        m_pDefaultMaterial = GetDefaultDrawMaterial();
    if (m_pParticleBatches)
        m_pParticleBatches->EmptyAll();
    for (qI3dObject* object : m_vpSeen)
        object->Render(*this);
    // Tested again because an object may have created the map through GetParticleBatches during
    // the loop above.
    if (m_pParticleBatches)
    {
        m_pParticleBatches->ReleaseEmpty();
        m_pParticleBatches->DrawAll(&DrawSharedParticleTank, this);
    }
    const u32 threshold = GetInstancingThreshold();
    for (const qSRenderInstanceBatch* batch : m_vpUsedBatches)
    {
        const u32 count = u32(batch->m_vMatrices.size());
        if (count == 0)
            continue;
        qSRenderDraw draw;
        draw.m_pMeshBuffer = batch->m_pMeshBuffer;
        draw.m_pMaterial = batch->m_pMaterial ? batch->m_pMaterial : m_pDefaultMaterial;
        draw.m_pBox = batch->m_afBox;
        // With a threshold of 3, a batch of 5 becomes one draw of 5 instances, while a batch of 2
        // becomes two draws with one world matrix each. Those single draws still carry the box of
        // the whole batch.
        if (count >= threshold)
        {
            draw.m_uInstanceCount = count;
            draw.m_pInstanceMatrices = batch->m_vMatrices.data();
            DrawPrimitive(draw);
            continue;
        }
        for (const qCMatrix4& matrix : batch->m_vMatrices)
        {
            draw.m_pWorldMatrix = &matrix;
            DrawPrimitive(draw);
        }
    }
}

qIRenderBatchContext* qCRenderPov::GetBatchContext(const qI3dGraphNode*, const void* skinningData)
{
    // A batch stores only a world matrix per instance and has no room for a pose, so skinned nodes
    // get no context.
    return skinningData ? nullptr : &m_oBatchContext;
}

bool qCRenderPov::Submit(const qSRenderDrawRecord& record, bool, const qCMaterialOverride* override)
{
    qSRenderDraw draw;
    draw.m_pMeshBuffer = record.m_pRenderData;
    draw.m_pMaterial = record.m_pMaterial ? record.m_pMaterial : m_pDefaultMaterial;
    // An override passed by the caller takes precedence over the one in the record.
    draw.m_pOverride = const_cast<qCMaterialOverride*>(override ? override : record.m_pOverride);
    draw.m_pWorldMatrix = record.m_pWorldMatrix;
    draw.m_uInstanceCount = record.m_uInstanceCount;
    draw.m_pInstanceMatrices = record.m_pInstanceMatrices;
    static_assert(sizeof(qCColor) == sizeof(qCVec4) && sizeof(qSInstanceData) == sizeof(qCVec4),
                  "instance colours and data are read as four floats");
    draw.m_pInstanceColors = reinterpret_cast<const qCVec4*>(record.m_pInstanceColors);
    draw.m_pInstanceAnimUvs = reinterpret_cast<const qCVec4*>(record.m_pInstanceData);
    // A skinned part: its object's pose, the part's bone map and the skeleton.
    if (const auto* pose = static_cast<const qSWorldPose*>(record.m_pSkinningData); pose && !pose->m_vMatrices.IsEmpty())
    {
        draw.m_pBindPose = pose->m_vMatrices.GetData();
        draw.m_uBindPoseCount = pose->m_vMatrices.GetCount();
        draw.m_pBoneMap = static_cast<const qSSkinBoneMap*>(record.m_pSkinningMatrices);
        draw.m_pSkeleton = static_cast<const qCSkeleton*>(record.m_pSkinningContext);
    }
    static_assert(sizeof(qCBox3) == 6 * sizeof(f32), "a world box is read as six floats");
    draw.m_pBox = record.m_pWorldBox ? &record.m_pWorldBox->m_v3Min.m_fX : nullptr;
    if (record.m_pParticleTank)
    {
        // Copied only for particle draws, so mesh draws keep the defaults of these fields.
        draw.m_pParticleTank = record.m_pParticleTank;
        draw.m_iOrientType = record.m_iOrientType;
        draw.m_bUnlit = record.m_bSelfIllumination;
        draw.m_bWantsShadows = record.m_bFlagB;
    }
    return DrawPrimitive(draw) != 0;
}
