#include "render/scenegraph/Graphic3dObject.h"

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/scenegraph/SceneGraph.h"

Q_META_CLASS_REGISTER(qCGraphic3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGraphicInstance3dObject, qCGraphic3dObject, MetaClassOption_NoCopy, nullptr)

void qCGraphic3dObject::SetGeometry(const qCGeometryPtr& geometry)
{
    m_pGeometry = geometry;
    UpdateLocalBoxFromGeometry();
}

void qCGraphic3dObject::ClearGeometry()
{
    m_pGeometry = qCGeometryPtr();
    UpdateLocalBoxFromGeometry();
}

void qCGraphic3dObject::UpdateLocalBoxFromGeometry()
{
    if (m_pGeometry)
        SetLocalBox(m_pGeometry->m_oBounds);
    else
        SetLocalBox(qCBox3::Empty);
}

void qCGraphic3dObject::FillMaterial(qSRenderDrawRecord& record, const qCMaterialOverride* override,
                                    qCMaterial* partMaterial, qCMaterial* defaultMaterial) const
{
    record.m_pOverride = override;
    record.m_uOverrideWord = override ? override->m_uDrawTag : 0;
    record.m_pMaterial = ChooseDrawMaterial(override, partMaterial, defaultMaterial);
    const u32 nodeFlags = GetNode() ? GetNode()->GetFlags() : 0;
    qSMaterialDrawFlags flags;
    if (record.m_pMaterial)
        flags = GetMaterialDrawFlags(*record.m_pMaterial, nodeFlags);
    else
        flags.m_bA = (nodeFlags & qI3dGraphNode::Flag_SelfIllumination) != 0;
    record.m_bSelfIllumination = flags.m_bA;
    record.m_bFlagA = flags.m_bB;
    record.m_bFlagB = flags.m_bC;
}

void qCGraphic3dObject::Render(qIRenderCollector& collector, const void* skinningData, const void* skinningMatrices,
                               const void* skinningContext)
{
    qI3dGraphNode* node = GetNode();
    if (!m_pGeometry || !node || IsEmptyBox(GetWorldBox()))
        return;
    qIRenderBatchContext* batch = collector.GetBatchContext(node, skinningData);
    const qCTVector<qCMeshPtr>& meshes = m_pGeometry->m_vMeshes;
    const u32 sets = 1 + m_vExtraOverrideSets.GetCount();
    for (u32 i = 0; i < meshes.GetCount(); ++i)
    {
        const qCMesh* mesh = meshes[i].Get();
        qSRenderDrawRecord record;
        record.m_pRenderData = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        record.m_pWorldMatrix = &node->GetWorldMatrix();
        record.m_fMaxDrawDistance = m_fMaxDrawDistance;
        record.m_pWorldBox = &GetWorldBox();
        if (skinningData)
        {
            record.m_pSkinningData = skinningData;
            record.m_pSkinningContext = skinningContext;
            record.m_pSkinningMatrices =
                skinningMatrices ? static_cast<const u8*>(skinningMatrices) + u64(48) * i : nullptr;
        }
        for (u32 s = 0; s < sets; ++s)
        {
            qCMaterialOverride* const* slots = s == 0 ? m_apOverrides : m_vExtraOverrideSets[s - 1].m_apOverrides;
            const qCMaterialOverride* override = i < kOverrideSlots ? slots[i] : nullptr;
            FillMaterial(record, override, mesh ? mesh->m_pMaterial.Get() : nullptr, collector.m_pDefaultMaterial);
            const bool batched = collector.m_bBatching && batch && record.m_pMaterial &&
                                 record.m_pMaterial->m_bInstancing && !skinningData &&
                                 (!override || override->IsEmpty());
            if (batched)
                batch->SubmitBatched(record);
            else
                collector.Submit(record, record.m_bFlagB, override);
        }
    }
}

u32 qCGraphic3dObject::CollectDraws(qCTVector<qSGraphicDraw>& out, u32 nodeFlags, qCMaterial* defaultMaterial,
                                    bool globalInstancing, bool perInstanceData) const
{
    if (!m_pGeometry || !m_bVisible || IsLocalBoxEmpty())
        return 0;
    u32 added = 0;
    const qCTVector<qCMeshPtr>& meshes = m_pGeometry->m_vMeshes;
    for (u32 i = 0; i < meshes.GetCount(); ++i)
    {
        const qCMesh* mesh = meshes[i].Get();
        if (!mesh || !mesh->m_pMeshBuffer)
            continue;
        qCMaterialOverride* override = i < kOverrideSlots ? m_apOverrides[i] : nullptr;
        qCMaterial* material = ChooseDrawMaterial(override, mesh->m_pMaterial.Get(), defaultMaterial);
        if (!material)
            continue;
        qSGraphicDraw draw;
        draw.m_pMeshBuffer = mesh->m_pMeshBuffer.Get();
        draw.m_pMaterial = material;
        draw.m_pOverride = override;
        draw.m_uDrawTag = override ? override->m_uDrawTag : 0;
        draw.m_oFlags = GetMaterialDrawFlags(*material, nodeFlags);
        draw.m_fMaxDrawDistance = m_fMaxDrawDistance;
        draw.m_bInstanced = CanBatchForInstancing(globalInstancing, *material, perInstanceData, override);
        out.Append(draw);
        ++added;
    }
    return added;
}

// ---------------------------------------------------------------------------------------------
// qCGraphicInstance3dObject

void qCGraphicInstance3dObject::SizeInstanceArrays()
{
    const u32 n = m_uInstanceCount;
    m_vInstanceMatrices.SetCountGrow(n);
    for (u32 i = 0; i < n; ++i)
        new (&m_vInstanceMatrices[i]) qCMatrix4();
    const u32 colors = m_vInstanceColors.GetCount();
    m_vInstanceColors.SetCountGrow(n);
    for (u32 i = colors; i < n; ++i)
        new (&m_vInstanceColors[i]) qCColor(1.0f, 1.0f, 1.0f, 1.0f);
    const u32 data = m_vInstanceData.GetCount();
    m_vInstanceData.SetCountGrow(n);
    for (u32 i = data; i < n; ++i)
        new (&m_vInstanceData[i]) qSInstanceData();
}

void qCGraphicInstance3dObject::Render(qIRenderCollector& collector)
{
    qI3dGraphNode* node = GetNode();
    if (m_uInstanceCount == 0 || !m_pGeometry || !node || IsEmptyBox(GetWorldBox()))
        return;
    const qCTVector<qCMeshPtr>& meshes = m_pGeometry->m_vMeshes;
    for (u32 i = 0; i < meshes.GetCount(); ++i)
    {
        const qCMesh* mesh = meshes[i].Get();
        qSRenderDrawRecord record;
        record.m_pRenderData = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        record.m_pWorldMatrix = &node->GetWorldMatrix();
        record.m_fMaxDrawDistance = m_fInstanceMaxDrawDistance;
        record.m_pWorldBox = &GetWorldBox();
        const qCMaterialOverride* override = i < kOverrideSlots ? m_apOverrides[i] : nullptr;
        FillMaterial(record, override, mesh ? mesh->m_pMaterial.Get() : nullptr, collector.m_pDefaultMaterial);
        SizeInstanceArrays();
        record.m_pInstanceMatrices = m_vInstanceMatrices.GetData();
        record.m_pInstanceColors = m_vInstanceColors.GetData();
        record.m_pInstanceData = m_vInstanceData.GetData();
        record.m_uInstanceCount = m_uInstanceCount;
        collector.Submit(record, record.m_bFlagB, override);
    }
}
