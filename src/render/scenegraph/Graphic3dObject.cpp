#include "render/scenegraph/Graphic3dObject.h"

#include "render/Material.h"
#include "render/Mesh.h"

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
    m_oLocalBox = m_pGeometry ? m_pGeometry->m_oBounds : qCBox3::Empty;
}

u32 qCGraphic3dObject::CollectDraws(qCTVector<qSGraphicDraw>& out, u32 nodeFlags, qCMaterial* defaultMaterial,
                                    bool globalInstancing, bool perInstanceData) const
{
    if (!m_pGeometry || !m_bVisible || !m_oLocalBox.IsValid())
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
