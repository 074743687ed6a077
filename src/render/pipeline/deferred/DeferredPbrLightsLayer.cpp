/*
 * Accumulates the frame's deferred lights into the layer's target, one light kind after another.
 * Render clears the target and has PrepareCameraFrame store the camera values; RenderLightKind
 * then walks each kind's list and opens a new batch when the material or the use of shadows
 * changes. For each light of an open batch, DrawLight asks GetVolume whether the light's mesh can
 * be drawn or a full-screen quad is needed. The steps share state through members: the camera
 * values, m_oRenderState and m_pBatchVariant. GetVolume is therefore meaningful only after
 * PrepareCameraFrame.
 */
#include "render/pipeline/deferred/DeferredPbrLightsLayer.h"

#include "maths/Box.h"
#include "maths/PlaneList.h"
#include "maths/VectorOps.h"
#include "partitioning/TriangleMesh.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/DrawItem.h"
#include "render/RenderDefaults.h"
#include "render/RenderModule.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/deferred/LightHarvester.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCDeferredPbrLightsRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

namespace
{
// The light volumes, built by the mesh's own shape builders: a sphere of radius 1 (16 segments,
// 12 rings), the box from (-0.5, -0.5, 0) to (0.5, 0.5, 1) and a cone of radius 1 opening along +z
// with its base at z = 0.5.
void BuildSphereVolume(qSTriangleMesh& mesh)
{
    mesh.AddSphere(1.0f, 16, 12);
}

void BuildBoxVolume(qSTriangleMesh& mesh)
{
    // Centred in x and y but starting at z = 0, so scaling the axes by width, height and depth
    // keeps the box attached to the light's position: a width of 10 gives x from -5 to 5.
    mesh.AddBox(qCVec3(-0.5f, -0.5f, 0.0f), qCVec3(0.5f, 0.5f, 1.0f), qCColor(1.0f, 1.0f, 1.0f, 1.0f));
}

void BuildConeVolume(qSTriangleMesh& mesh)
{
    // GetVolume relies on the base lying at z = 0.5 and scales z by twice the range; changing the
    // height here means changing that factor too.
    mesh.AddCone(1.0f, 0.5f);
}

// Rows 0 to 2 of a world matrix hold its axes and row 3 its position; the fourth column is
// dropped.
qCVec3 LightsRow(const qCMatrix4& m, u32 r)
{
    return qCVec3(m.m_af[r][0], m.m_af[r][1], m.m_af[r][2]);
}

// Leaves the fourth column alone, so an identity matrix filled row by row keeps 0, 0, 0, 1 there.
void LightsSetRow(qCMatrix4& m, u32 r, const qCVec3& v)
{
    m.m_af[r][0] = v.m_fX;
    m.m_af[r][1] = v.m_fY;
    m.m_af[r][2] = v.m_fZ;
}

f32 LightsDot(const qCVec3& a, const qCVec3& b)
{
    return a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ;
}
} // namespace

// Fills a dynamic mesh buffer from the library between Lock and Unlock. Kinds other than
// directional and spot, ambient included, get the sphere. The result is a null pointer when the
// library gives no buffer.
qCMeshBufferPtr CreateLightVolumeMesh(i32 kind)
{
    qCMeshBufferPtr buffer;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, buffer);
    if (!buffer)
        return buffer;
    buffer->Lock();
    buffer->Invalidate();
    qSTriangleMesh* mesh = buffer->m_oMeshSet.GetFirstMesh();
    mesh->m_vVertices.Clear();
    mesh->m_vTriangles.Clear();
    if (kind == LightKind_Directional)
        BuildBoxVolume(*mesh);
    else if (kind == LightKind_Spot)
        BuildConeVolume(*mesh);
    else
        BuildSphereVolume(*mesh);
    mesh->ComputeNormals();
    // Set after ComputeNormals, which would otherwise replace it: the cone's first vertex gets a
    // normal straight down its axis, towards -z.
    if (kind == LightKind_Spot)
        mesh->m_vVertices[0].m_v3Normal = qCVec3(0.0f, 0.0f, -1.0f);
    buffer->Unlock();
    // Drawn with the lights' programs: the GPU buffers are needed.
    if (buffer->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
        buffer->Restore();
    return buffer;
}

qCDeferredPbrLightsRenderLayer::qCDeferredPbrLightsRenderLayer()
{
    m_fSizeScale = 1.0f;
    m_pSphere = CreateLightVolumeMesh(LightKind_Omni);
    m_pBox = CreateLightVolumeMesh(LightKind_Directional);
    m_pCone = CreateLightVolumeMesh(LightKind_Spot);
    // The array position is the light kind (0 ambient, 1 directional, 2 spot, 3 omni), since the
    // loop below uses it as the index into m_avMaterials; reordering the entries would give kinds
    // the wrong material.
    qILightTypeMaterial* generic[4] = {new qCGenPbrAmbLightTypeMaterial, new qCGenPbrDirLightTypeMaterial,
                                       new qCGenPbrSpotLightTypeMaterial, new qCGenPbrOmniLightTypeMaterial};
    for (u32 kind = 0; kind < 4; ++kind)
    {
        generic[kind]->Init();
        m_avMaterials[kind].push_back(generic[kind]);
    }
}

// The material lists hold raw owning pointers, so each entry is deleted here, including any
// installed later through SetLightTypeMaterial.
qCDeferredPbrLightsRenderLayer::~qCDeferredPbrLightsRenderLayer()
{
    for (auto& list : m_avMaterials)
        for (qILightTypeMaterial* material : list)
            delete material;
    m_pSphere.Release();
    m_pBox.Release();
    m_pCone.Release();
}

// Ambient falls through to the sphere. GetVolume refuses ambient lights, so for them that mesh
// only serves to select the shader variant.
const qCMeshBufferPtr& qCDeferredPbrLightsRenderLayer::GetVolumeMesh(i32 kind) const
{
    return kind == LightKind_Directional ? m_pBox : kind == LightKind_Spot ? m_pCone : m_pSphere;
}

void qCDeferredPbrLightsRenderLayer::CreateTarget(const qCRenderView& view, const qCTexturePtr& depthTexture)
{
    const u32 width = view.m_pTarget ? view.m_pTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = view.m_pTarget ? view.m_pTarget->m_uHeight : view.m_oViewport.m_uHeight;
    // A scale of zero or below counts as 1. Sizes are truncated and then raised to at least 1:
    // 1920 x 1080 at 0.5 gives 960 x 540, while a width of 1 at 0.5 truncates to 0 and becomes 1.
    const f32 scale = m_fSizeScale > 0.0f ? m_fSizeScale : 1.0f;
    m_oTarget = CreateDynamicRenderTarget();
    if (!m_oTarget)
        return;
    m_oTarget->Lock();
    m_oTarget->m_uWidth = std::max(1u, u32(f32(width) * scale));
    m_oTarget->m_uHeight = std::max(1u, u32(f32(height) * scale));
    m_oTarget->m_bUsesFramebuffer = true;
    m_oTarget->CreateColorTexture(TextureFormat_RGBA16F, 0);
    m_oTarget->CreateColorTexture(TextureFormat_RGBA16F, 1);
    // The depth texture is shared rather than created, so the light volumes are tested against the
    // depth that the geometry layer wrote. A null texture leaves the target without depth.
    m_oTarget->m_pDepthTexture = depthTexture;
    m_oTarget->m_bHasDepth = bool(depthTexture);
    m_oTarget->Unlock();
    if (m_oTarget->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
        m_oTarget->Restore();
}

// Takes ownership of material and deletes the entry it replaces, so pointers obtained earlier from
// GetLightTypeMaterial for index 0 become invalid. Further entries of the list stay. A kind
// outside 0 to 2, such as -1 or 7, goes to the omni list.
void qCDeferredPbrLightsRenderLayer::SetLightTypeMaterial(qILightTypeMaterial* material, i32 kind)
{
    auto& list = m_avMaterials[kind >= 0 && kind <= 2 ? kind : 3];
    if (list.empty())
        list.push_back(material);
    else
    {
        delete list[0];
        list[0] = material;
    }
}

qILightTypeMaterial* qCDeferredPbrLightsRenderLayer::GetLightTypeMaterial(i32 kind, u32 index) const
{
    const auto& list = m_avMaterials[kind >= 0 && kind <= 2 ? kind : 3];
    // An index past the end gives null, which RenderLightKind also treats as a light that cannot
    // be drawn.
    return index < list.size() ? list[index] : nullptr;
}

void qCDeferredPbrLightsRenderLayer::InstallDefaultPbrMaterial(i32 kind)
{
    qILightTypeMaterial* material = nullptr;
    switch (kind)
    {
    case LightKind_Ambient:
        material = new qCDefaultDeferredPBRAmbLightTypeMaterial;
        break;
    case LightKind_Directional:
        material = new qCDefaultDeferredPBRDirLightTypeMaterial;
        break;
    case LightKind_Spot:
        material = new qCDefaultDeferredPBRSpotLightTypeMaterial;
        break;
    default:
        material = new qCDefaultDeferredPBROmniLightTypeMaterial;
        break;
    }
    // Init comes before the hand-over, so the list does not receive a material that is not set up;
    // from SetLightTypeMaterial on, the layer owns it.
    material->Init();
    SetLightTypeMaterial(material, kind);
}

void qCDeferredPbrLightsRenderLayer::Render(qCRenderPipeline&, qCRenderView& view)
{
    // The statistics are reset before the camera test, so a frame without a camera reports no
    // draws and no batches instead of those of the frame before.
    m_vDrawn.clear();
    m_uBatches = 0;
    if (!m_pCamera)
        return;
    const qCCamera& camera = *m_pCamera;
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (module)
    {
        module->BindTarget(m_oTarget.Get());
        module->BeginLayer(*this, view);
        module->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);
    }
    // The projection has to match the pixels being written, so the target's size, which may be
    // scaled, takes precedence over the viewport's.
    const u32 width = m_oTarget ? m_oTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = m_oTarget ? m_oTarget->m_uHeight : view.m_oViewport.m_uHeight;
    PrepareCameraFrame(camera, width, height);

    m_oRenderState = qSRenderState();
    m_oRenderState.m_iDepthTest = 1;
    m_oRenderState.m_bDepthWrite = false;
    // Blending is set per colour slot, and only for slots that have a texture, so that each light
    // adds to what earlier lights left in both buffers. Without a target the description keeps its
    // defaults.
    qSBlendDescription blend;
    for (u32 slot = 0; slot < 4; ++slot)
        if (m_oTarget && m_oTarget->m_aColorTextures[slot])
            blend.m_aSlots[slot].m_iBlendMode = 3;
    m_oRenderState.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    if (module)
        module->ApplyRenderState(m_oRenderState);

    // Stands in for the lists when there is no harvester: the loop runs over nothing and the layer
    // still ends properly, leaving a cleared target.
    static const qCTVector<qSLightDescription> kNone;
    const i32 order[4] = {LightKind_Ambient, LightKind_Directional, LightKind_Omni, LightKind_Spot};
    for (i32 kind : order)
        RenderLightKind(kind, m_pHarvester ? m_pHarvester->GetLights(kind) : kNone);
    if (module)
        module->EndLayer(*this, view);
}

// Stores what RenderLightKind, GetVolume and DrawLight read for the rest of the frame. It must run
// again whenever the camera or the output size changes.
void qCDeferredPbrLightsRenderLayer::PrepareCameraFrame(const qCCamera& camera, u32 width, u32 height)
{
    qCMatrix4 viewMatrix, projection;
    camera.GetViewMatrix(viewMatrix);
    camera.GetProjMatrix(qCUInt2(width, height), projection);
    // Used for full-screen quads, which are not moved by the camera, and as the base of the view
    // data that selects the shader variant.
    m_oIdentityView = qSRenderViewData(qCMatrix4::Identity, qCMatrix4::Identity);
    m_oIdentityView.m_bLighting = false;
    m_oCameraView = qSRenderViewData(viewMatrix, projection);
    m_oCameraView.m_bLighting = false;
    camera.GetInvViewProjMatrix(qCUInt2(width, height), m_mInvViewProj);
    m_mInverseView = m_oCameraView.m_mInverseView;
    m_vEye = LightsRow(m_mInverseView, 3);
    m_vForward = camera.m_v3Target - camera.m_v3Eye;
    const f32 length = std::sqrt(LightsDot(m_vForward, m_vForward));
    // When eye and target are closer than about 0.000316 the direction cannot be normalised
    // reliably, so +z is used; this also avoids a division by zero.
    m_vForward = length > std::sqrt(1e-7f) ? m_vForward * (1.0f / length) : qCVec3(0.0f, 0.0f, 1.0f);
    m_fNear = camera.m_fNear;
}

// Draws one kind's lights in list order, starting a batch at each change of material index,
// override material or shadow use. Equal neighbours share a batch, so the sort in the harvester
// decides the cost: indices 0, 0, 1 need two batches, 0, 1, 0 need three.
void qCDeferredPbrLightsRenderLayer::RenderLightKind(i32 kind, const qCTVector<qSLightDescription>& lights)
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    auto& list = m_avMaterials[kind >= 0 && kind <= 2 ? kind : 3];
    m_oRenderState.m_iDepthTest = kind == LightKind_Ambient ? 0 : 1;
    bool open = false, started = false;
    u8 index = 0;
    const qCMaterial* override = nullptr;
    qILightTypeMaterial* type = nullptr;
    qCMaterial* material = nullptr;
    bool shadowed = true;
    // Runs before the batch variables are overwritten, so material still names the one that was
    // bound. Clearing m_pBatchVariant keeps DrawLight from using a program that is no longer
    // bound.
    auto end = [&] {
        if (open && module && material)
        {
            qSDrawContext context;
            context.m_pVariant = m_pBatchVariant;
            module->UnbindMaterial(*material, context);
            module->UnbindProgram(*m_pBatchVariant);
        }
        open = false;
        m_pBatchVariant = nullptr;
    };
    for (const qSLightDescription& light : lights)
    {
        const u8 lightIndex = light.m_uMaterialIndex;
        qILightTypeMaterial* lightType = lightIndex < list.size() ? list[lightIndex] : nullptr;
        // Also split where the shadow code switches: a light whose type material computes no
        // shadow this frame (no map yet, or none left for it) is drawn with the program built
        // without shadow code; the shadow program would shade it as fully shadowed.
        const bool lightShadowed = !lightType || lightType->ComputesShadow(light);
        // The started flag forces a batch for the first light, whose key may equal the initial
        // values (index 0, no override, shadowed).
        if (!started || lightIndex != index || light.m_oData.m_pMaterial != override || lightShadowed != shadowed)
        {
            end();
            started = true;
            index = lightIndex;
            override = light.m_oData.m_pMaterial;
            shadowed = lightShadowed;
            type = lightType;
            material = !type ? nullptr : override ? light.m_oData.m_pMaterial : type->m_oMaterial.Get();
            // The key is already stored while open stays false, so following lights with the same
            // key are skipped as well, without another attempt to set up the batch.
            if (!type || !material)
                continue;
            // The frame's values go in before the material is bound, so that the bind passes on
            // this frame's camera and not the last one's.
            type->m_pInvViewProj->SetValue(m_mInvViewProj);
            // The view matrix, as the lighting shaders expect it under this name.
            type->m_pInvProj->SetValue(m_oCameraView.m_mView);
            type->m_pInvView->SetValue(m_mInverseView);
            type->m_pEyePos->SetValue(m_vEye);
            qSRenderDraw draw;
            draw.m_pMeshBuffer = GetVolumeMesh(kind).Get();
            draw.m_pMaterial = material;
            draw.m_bUnlit = true;
            // A copy, so the variant flag of this batch does not stay behind in the shared
            // identity view.
            qSRenderViewData view = m_oIdentityView;
            view.m_uVariantFlags = shadowed ? 0u : 1u;
            qCShaderVariant* variant = SelectShaderVariant(draw, view, 0, nullptr);
            // Without a usable program the batch stays closed and its lights are left out; they
            // are not recorded in m_vDrawn either.
            if (!variant || !variant->HasApiObject() || variant->IsMissing())
                continue;
            m_pBatchVariant = variant;
            open = true;
            ++m_uBatches;
            if (module)
            {
                module->BindProgram(*variant);
                qSDrawContext context;
                context.m_pVariant = variant;
                module->BindMaterial(*material, context);
                // An override material is bound in place of the type's own, whose parameters would
                // then not reach the program; they are applied on top, after the bind.
                if (override && type->m_oMaterial)
                    module->ApplyParamSet(*variant, type->m_oMaterial->m_oParams);
                module->ApplyRenderState(m_oRenderState);
            }
        }
        if (open && type && material)
            DrawLight(kind, light, *type, *material);
    }
    end();
}

// Writes world only once the light has passed its tests, so every false result leaves it at
// identity, which DrawLight relies on for the full-screen quad.
bool qCDeferredPbrLightsRenderLayer::GetVolume(i32 kind, const qSLightDescription& light, qCMatrix4& world) const
{
    const qSLightRenderData& data = light.m_oData;
    world = qCMatrix4::Identity;
    const qCVec3 position = LightsRow(data.m_mWorld, 3);
    switch (kind)
    {
    case LightKind_Directional:
    {
        if (!data.m_bFlagG)
            return false;
        const f32 w = data.m_afDirectionalBox[0], h = data.m_afDirectionalBox[1];
        const f32 depth = data.m_bUseRangeAsFar ? data.m_fRange : data.m_afDirectionalBox[3];
        const qCBox3 local(-0.5f * w, -0.5f * h, data.m_afDirectionalBox[2], 0.5f * w, 0.5f * h, depth);
        // The box corner nearest along the view direction must lie beyond the near plane.
        f32 nearest = 1e30f;
        // The bits of c pick the corner: c = 5 (binary 101) takes maximum x, minimum y and maximum
        // z.
        for (u32 c = 0; c < 8; ++c)
        {
            const qCVec3 corner((c & 1) ? local.m_v3Max.m_fX : local.m_v3Min.m_fX,
                                (c & 2) ? local.m_v3Max.m_fY : local.m_v3Min.m_fY,
                                (c & 4) ? local.m_v3Max.m_fZ : local.m_v3Min.m_fZ);
            const qCVec3 p = data.m_mWorld.TransformPoint(corner);
            nearest = std::min(nearest, LightsDot(m_vForward, p - m_vEye));
        }
        if (nearest < m_fNear)
            return false;
        world = data.m_mWorld;
        // The mesh is a unit box, so each axis is scaled by the full size along it: width, height,
        // then depth.
        LightsSetRow(world, 0, LightsRow(data.m_mWorld, 0) * w);
        LightsSetRow(world, 1, LightsRow(data.m_mWorld, 1) * h);
        LightsSetRow(world, 2, LightsRow(data.m_mWorld, 2) * depth);
        return true;
    }
    case LightKind_Spot:
    {
        qCVec3 axis = LightsRow(data.m_mWorld, 2);
        const f32 length = std::sqrt(LightsDot(axis, axis));
        axis = length > 1e-6f ? axis * (1.0f / length) : qCVec3(0.0f, 0.0f, 1.0f);
        const f32 range = data.m_fRange;
        // The camera's side of the near plane is the inner side of (forward, forward . near point):
        // a cone reaching it is cut by the near plane.
        const f32 w = LightsDot(m_vForward, m_vEye + m_vForward * m_fNear);
        if (ConeReachesInnerSide(position, axis, range, data.m_fSpotAngle, m_vForward, w))
            return false;
        qCVec3 right, up;
        // A nearly vertical axis is almost parallel to the usual up vector and the pair would not
        // define a stable right axis, so x is used as the reference instead.
        const bool parallel = std::fabs(axis.m_fY) > 0.999f;
        ComputeRightUpAxes(axis, parallel ? qCVec3(1.0f, 0.0f, 0.0f) : qCVec3(0.0f, 1.0f, 0.0f), right, up);
        // The spot angle is measured from the axis in radians, so range 10 and 0.7854 (45 degrees)
        // give a base radius of 10. The angle has to stay below a quarter turn, where the tangent
        // has no finite value.
        const f32 radius = range * std::tan(data.m_fSpotAngle);
        LightsSetRow(world, 0, right * radius);
        LightsSetRow(world, 1, up * radius);
        // The mesh's base is at z = 0.5, so doubling the range puts it exactly at range: 0.5 * 20
        // = 10.
        LightsSetRow(world, 2, axis * (2.0f * range));
        LightsSetRow(world, 3, position);
        return true;
    }
    case LightKind_Omni:
    {
        const f32 r = data.m_fRange;
        // Compares the depth of the sphere's nearest point along the view direction with the near
        // plane. With near 0.1 and range 5, a centre at depth 5.05 gives a quad (5.1 > 5.05), one
        // at depth 6 a sphere.
        if (m_fNear + r > LightsDot(m_vForward, position - m_vEye))
            return false;
        world.m_af[0][0] = world.m_af[1][1] = world.m_af[2][2] = r;
        LightsSetRow(world, 3, position);
        return true;
    }
    default:
        return false;
    }
}

void qCDeferredPbrLightsRenderLayer::DrawLight(i32 kind, const qSLightDescription& light, qILightTypeMaterial& type,
                                               qCMaterial& material)
{
    // Apply writes this light's values into the type's parameters, so it has to come before they
    // are sent to the program below.
    type.Apply(light);
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (module && m_pBatchVariant && !type.m_oParams.IsEmpty())
        module->ApplyParamSet(*m_pBatchVariant, type.m_oParams);
    qCMatrix4 world;
    const bool volume = GetVolume(kind, light, world);
    // A quad has to reach all pixels whatever their depth, so the test is on for volumes only. The
    // state is applied again for each light because its neighbour in the batch may have needed the
    // other setting.
    m_oRenderState.m_iDepthTest = volume ? 1 : 0;
    // Recorded before the module test, so the choice between volume and quad can be read back even
    // when nothing is sent to the GPU.
    m_vDrawn.push_back(SDrawn{kind, volume, volume});
    if (!module || !m_pBatchVariant)
        return;
    module->ApplyRenderState(m_oRenderState);
    const qSRenderViewData& viewData = volume ? m_oCameraView : m_oIdentityView;
    qCMatrix4 worldView, modelViewProj;
    // World is applied first, then view, then projection. For a quad all three are identity, so
    // modelViewProj is too.
    worldView.SetProduct(viewData.m_mView, world);
    modelViewProj.SetProduct(viewData.m_mProjection, worldView);
    qCShaderParamSet transform;
    transform.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(modelViewProj);
    transform.AddMatrix4Param(qCHashId("normalWorld"_qs))->SetValue(world);
    module->ApplyParamSet(*m_pBatchVariant, transform);
    if (volume)
    {
        qSDrawItem item;
        item.m_pMeshBuffer = GetVolumeMesh(kind).Get();
        item.m_pMaterial = &material;
        module->Draw(item);
    }
    else
        module->DrawFullScreenQuad();
}
