/*
 * Turns a geometry into draw records, either submitted to a collector (Render) or listed for the
 * caller (CollectDraws). Setting a geometry refreshes the local box, and Render draws nothing
 * while the world box is empty, so the box decides whether the object shows at all. The instance
 * object bakes its points into per-instance arrays whenever its points or matrix change, derives
 * its box from them, and then submits one record per mesh part that points at those arrays.
 */
#include "render/scenegraph/Graphic3dObject.h"

#include "render/Material.h"
#include "render/Mesh.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

Q_META_CLASS_REGISTER(qCGraphic3dObject, qI3dObject, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCGraphicInstance3dObject, qCGraphic3dObject, MetaClassOption_NoCopy, nullptr)

void qCGraphic3dObject::SetGeometry(const qCGeometryPtr& geometry)
{
    // The geometry is stored before the box is computed, because the box is read from m_pGeometry.
    // The call is virtual: an instance object spreads the box over its instances here.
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
    // Render reuses one record for the override sets of a mesh part, so each field that depends on
    // the override is written on every call, null and 0 included.
    record.m_pOverride = override;
    record.m_uOverrideWord = override ? override->m_uDrawTag : 0;
    record.m_pMaterial = ChooseDrawMaterial(override, partMaterial, defaultMaterial);
    const u32 nodeFlags = GetNode() ? GetNode()->GetFlags() : 0;
    if (record.m_pMaterial)
        SetMaterialDrawFlags(record, *record.m_pMaterial, nodeFlags);
    else
    {
        // With no material to ask, self-illumination comes from the node alone. The two other
        // flags are cleared so that nothing stays from the set drawn before.
        record.m_bSelfIllumination = (nodeFlags & qI3dGraphNode::Flag_SelfIllumination) != 0;
        record.m_bFlagA = record.m_bFlagB = false;
    }
}

void qCGraphic3dObject::Render(qIRenderCollector& collector, const void* skinningData, const void* skinningMatrices,
                               const void* skinningContext)
{
    qI3dGraphNode* node = GetNode();
    if (!m_pGeometry || !node || IsEmptyBox(GetWorldBox()))
        return;
    qIRenderBatchContext* batch = collector.GetBatchContext(node, skinningData);
    const qCTVector<qCMeshPtr>& meshes = m_pGeometry->m_vMeshes;
    // Set 0 is the object's own slots and set s is m_vExtraOverrideSets[s - 1]. With 4 meshes and
    // 2 extra sets, 3 sets give 12 records.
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
            // Each sub-mesh has its own 48-byte block: sub-mesh 2 reads from byte 96. A null base
            // stays null instead of becoming a small bogus address.
            record.m_pSkinningMatrices =
                skinningMatrices ? static_cast<const u8*>(skinningMatrices) + u64(48) * i : nullptr;
        }
        for (u32 s = 0; s < sets; ++s)
        {
            qCMaterialOverride* const* slots = s == 0 ? m_apOverrides : m_vExtraOverrideSets[s - 1].m_apOverrides;
            const qCMaterialOverride* override = i < kOverrideSlots ? slots[i] : nullptr;
            FillMaterial(record, override, mesh ? mesh->m_pMaterial.Get() : nullptr, collector.m_pDefaultMaterial);
            // A record joins the node's batch only if the collector batches, a batch context
            // exists, the chosen material allows instancing, the object is not skinned, and the
            // override is missing or empty. Otherwise it is submitted alone, together with its
            // override.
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
        // Skipped parts still advance i, so override slots stay matched to sub-meshes. The entries
        // in out are packed, however: their position does not tell the sub-mesh index, and the
        // returned count may be below the mesh count.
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

namespace
{
// Rows x, y, z of a rotation that turns the y axis onto normal (identity for a null normal).
qCMatrix4 NormalFrame(const qCVec3& normal)
{
    qCMatrix4 m;
    const f32 length = normal.GetNorm();
    // Written as a negated comparison so that a NaN length also ends in the identity instead of
    // being divided by.
    if (!(length > 1e-6f))
        return m;
    const qCVec3 y = normal * (1.0f / length);
    // Any axis not along y gives the other two.
    const qCVec3 helper = std::fabs(y.m_fX) < 0.9f ? qCVec3(1.0f, 0.0f, 0.0f) : qCVec3(0.0f, 0.0f, 1.0f);
    // The helper must not be near-parallel to y, or this cross product would shrink towards zero
    // and could not be normalized. For normal (0, 2, 0), y is (0, 1, 0), the helper is the x axis,
    // z becomes (0, 0, 1) and x (1, 0, 0): the identity. For (1, 0, 0) the helper is the z axis.
    qCVec3 z = helper.Cross(y);
    z.Normalize();
    const qCVec3 x = y.Cross(z);
    m.SetAxesAndTranslation(x, y, z, qCVec3(0.0f, 0.0f, 0.0f));
    return m;
}
} // namespace

void qCGraphicInstance3dObject::SetInstances(u32 count, const qSPlacerPoint* points)
{
    // points must hold at least count entries and stay valid after this call, since
    // SetInstanceMatrix reads them again. A null pointer is allowed with any count.
    m_uInstanceCount = count;
    m_pPoints = points;
    ComputeInstances();
}

void qCGraphicInstance3dObject::SetInstanceMatrix(const qCMatrix4& m)
{
    m_mInstance = m;
    ComputeInstances();
}

void qCGraphicInstance3dObject::ComputeInstances()
{
    // Without points every instance stands at the instance matrix alone.
    const u32 n = m_uInstanceCount;
    m_vInstanceMatrices.Resize(n);
    m_vInstanceColors.Resize(n);
    m_vInstanceData.Resize(n);
    for (u32 i = 0; i < n; ++i)
    {
        if (!m_pPoints)
        {
            m_vInstanceMatrices[i] = m_mInstance;
            m_vInstanceColors[i] = qCColor(1.0f, 1.0f, 1.0f, 1.0f);
            continue;
        }
        const qSPlacerPoint& point = m_pPoints[i];
        // The instance's own shape first, then the turn onto the normal, then the point.
        qCMatrix4 m;
        // The normal's frame has no translation, so the instance matrix's offset is turned with
        // the normal before the point's position is added. Offset (0, 1, 0) on normal (1, 0, 0)
        // becomes (1, 0, 0); with the point at (5, 0, 0) the instance stands at (6, 0, 0).
        m.SetProduct(NormalFrame(point.m_v3Normal), m_mInstance);
        m.SetTranslation(m.GetTranslation() + point.m_v3Position);
        m_vInstanceMatrices[i] = m;
        m_vInstanceColors[i] = point.m_cColor;
    }
    // Comes last, because the box is built from the matrices just written.
    UpdateLocalBoxFromGeometry();
}

void qCGraphicInstance3dObject::UpdateLocalBoxFromGeometry()
{
    if (!m_pGeometry || IsEmptyBox(m_pGeometry->m_oBounds))
        return SetLocalBox(qCBox3::Empty);
    qCBox3 box = qCBox3::Empty;
    for (const qCMatrix4& m : m_vInstanceMatrices)
    {
        qCBox3 placed;
        // Boxes the geometry's bounds under each matrix and joins the results. Bounds from -1 to 1
        // in x, with unrotated, unscaled instances at x 0 and 10, give -1 to 11.
        placed.SetTransformed(m, m_pGeometry->m_oBounds);
        box.ExtendByBox(placed);
    }
    // Before any instance is given the geometry's own box keeps the object filed.
    SetLocalBox(m_vInstanceMatrices.IsEmpty() ? m_pGeometry->m_oBounds : box);
}

void qCGraphicInstance3dObject::Render(qIRenderCollector& collector)
{
    qI3dGraphNode* node = GetNode();
    if (m_uInstanceCount == 0 || !m_pGeometry || !node || IsEmptyBox(GetWorldBox()))
        return;
    // One draw per mesh part carries every instance: the arrays (in the node's frame) keep their
    // storage, and the submitted draws point into them until the next frame.
    const qCTVector<qCMeshPtr>& meshes = m_pGeometry->m_vMeshes;
    // Overrides come from the object's own slots, and the draw distance is
    // m_fInstanceMaxDrawDistance, not the base class's field.
    for (u32 i = 0; i < meshes.GetCount(); ++i)
    {
        const qCMesh* mesh = meshes[i].Get();
        const qCMaterialOverride* override = i < kOverrideSlots ? m_apOverrides[i] : nullptr;
        qSRenderDrawRecord record;
        record.m_pRenderData = mesh ? mesh->m_pMeshBuffer.Get() : nullptr;
        record.m_pWorldMatrix = &node->GetWorldMatrix();
        record.m_fMaxDrawDistance = m_fInstanceMaxDrawDistance;
        record.m_pWorldBox = &GetWorldBox();
        FillMaterial(record, override, mesh ? mesh->m_pMaterial.Get() : nullptr, collector.m_pDefaultMaterial);
        record.m_pInstanceMatrices = m_vInstanceMatrices.GetData();
        record.m_pInstanceColors = m_vInstanceColors.GetData();
        record.m_pInstanceData = m_vInstanceData.GetData();
        record.m_uInstanceCount = m_uInstanceCount;
        collector.Submit(record, record.m_bFlagB, override);
    }
}
