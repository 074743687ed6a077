/*
 * Draws the omni lights of a scene that take the deferred path into this layer's target, one
 * sphere mesh per light. Render clears the target, has CollectLights filter the lights and work
 * out a world matrix for each, then binds one program and material for all of them and calls
 * DrawLight in turn. A light wholly beyond the near plane is a scaled sphere seen through the
 * camera; any other is a flat disc placed directly on the screen. CollectLights also fills the
 * view data and matrix parameters held in members, so it has to run before the variant is selected
 * and before DrawLight.
 */
#include "render/pipeline/deferred/DeferredLightsLayer.h"

#include "maths/Frustum.h"
#include "maths/PlaneList.h"
#include "render/pipeline/culling/RenderCuller.h"
#include "meta/MetaClass.h"
#include "partitioning/TriangleMesh.h"
#include "render/DrawItem.h"
#include "render/Material.h"
#include "render/RenderModule.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/scenegraph/Light.h"
#include "render/scenegraph/SceneGraph.h"

#include <cmath>

// The layer is never copied. A copy callback that only default-constructed the destination
// would report a copy that did not happen, so the copy is refused with a message instead.
Q_META_CLASS_REGISTER(qCDeferredLightsRenderLayer, qCDependantRenderLayer, MetaClassOption_NoCopy, nullptr)

namespace
{
// A radius of one lets a light's world matrix scale the mesh straight to the light's range. The
// result is null when the library yields no buffer, and Render then draws no lights.
qCMeshBufferPtr CreateUnitSphereMesh()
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
    mesh->AddSphere(1.0f, 16, 12);
    mesh->ComputeNormals();
    buffer->Unlock();
    if (buffer->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
        buffer->Restore();
    return buffer;
}

f32 DlDot(const qCVec3& a, const qCVec3& b)
{
    return a.m_fX * b.m_fX + a.m_fY * b.m_fY + a.m_fZ * b.m_fZ;
}

// (p, 1) times m, divided by w; false when |w| < 1e-7.
bool DlProject(const qCMatrix4& m, const qCVec3& p, qCVec3& out)
{
    const f32 w = p.m_fX * m.m_af[0][3] + p.m_fY * m.m_af[1][3] + p.m_fZ * m.m_af[2][3] + m.m_af[3][3];
    // The negated comparison refuses a NaN w as well as one close to zero.
    if (!(std::fabs(w) >= 1e-7f))
        return false;
    out = m.TransformPoint(p) * (1.0f / w);
    return true;
}
} // namespace

qCDeferredLightsRenderLayer::qCDeferredLightsRenderLayer()
{
    m_pUnnamedTexture = m_oParams.AddTextureParam(qCHashId(""_qs));
    m_pNZ = m_oParams.AddTextureParam(qCHashId("u_NZ"_qs));
    m_pAS = m_oParams.AddTextureParam(qCHashId("u_AS"_qs));
    m_oSphereMesh = CreateUnitSphereMesh();
    m_oMaterial = CreateDynamicMaterial();
    if (m_oMaterial)
    {
        m_oMaterial->Lock();
        m_oMaterial->SetShader("PrepassLightsOmni"_qs);
        m_oMaterial->m_bFog = false;
        m_oMaterial->Unlock();
    }
    // The returned pointers are kept so that CollectLights and DrawLight can set new values
    // without looking the names up again.
    m_pNormalInvView = m_oParams.AddMatrix4Param(qCHashId("u_NormalInvView"_qs));
    m_pInvViewProj = m_oParams.AddMatrix4Param(qCHashId("u_InvViewProj"_qs));
    m_pLightPos = m_oParams.AddVec4Param(qCHashId("u_lightPos"_qs));
    m_pLightCol = m_oParams.AddVec4Param(qCHashId("u_lightCol"_qs));
    m_pLightRad = m_oParams.AddVec4Param(qCHashId("u_lightRad"_qs));
}

qCDeferredLightsRenderLayer::~qCDeferredLightsRenderLayer()
{
    m_oMaterial.Release();
    m_oSphereMesh.Release();
}

// Replaces the contents of out with the lights to draw. Both sets of view data and the two inverse
// matrices are written before the check for scene lights, so they are current even when out ends
// up empty.
void qCDeferredLightsRenderLayer::CollectLights(const qCCamera& camera, u32 width, u32 height,
                                                std::vector<SLightDraw>& out)
{
    out.clear();
    const qCUInt2 size(width, height);
    qCMatrix4 view, projection, viewProj;
    camera.GetViewMatrix(view);
    camera.GetProjMatrix(size, projection, true);
    // Takes world space to clip space, as the frustum extraction and DlProject below rely on.
    viewProj.SetProduct(projection, view);
    m_oCameraView = qSRenderViewData(view, projection);
    m_oCameraView.m_bLighting = false;
    qSFrustumPlaneList frustum;
    ExtractFrustumPlanes(frustum.m_av4Storage, viewProj);

    // Discs are placed in normalised device coordinates: their view data passes them through.
    m_oDiscView = qSRenderViewData(qCMatrix4::Identity, qCMatrix4::Identity);
    m_oDiscView.m_bLighting = false;

    // With the translation cleared, the inverse turns view directions into world directions
    // without mixing in the eye position.
    qCMatrix4 rotation = view;
    rotation.SetTranslation(qCVec3(0.0f, 0.0f, 0.0f));
    qCMatrix4 normalInvView = qCMatrix4::Identity;
    normalInvView.Invert(rotation);
    m_pNormalInvView->SetValue(normalInvView);
    qCMatrix4 invViewProj = qCMatrix4::Identity;
    invViewProj.Invert(viewProj);
    m_pInvViewProj->SetValue(invViewProj);

    if (!m_pSceneLights)
        return;
    const qCVec3 eye = m_oCameraView.GetCameraPosition();
    const qCVec3 forward = camera.GetViewDirection();
    const qCVec3 right = camera.GetRightAxis();
    // The cast only serves the iteration; the lights are read, not changed.
    for (qC3dOmniLight* node : const_cast<qCTNodeList<qC3dOmniLight, 0>&>(m_pSceneLights->m_lOmniLights))
    {
        const qC3dOmniLight& light = *node;
        const f32 r = light.m_fDistMax;
        const qCVec3 position = light.GetWorldPosition();
        // Dropped here: lights on another render path, without flag 0x02, with both intensities at
        // zero, or whose sphere is outside the frustum. !(r > 0) also stops a NaN range, and
        // DrawLight relies on it because it divides by the radius.
        if ((light.m_uRenderPath != LightRenderPath_Deferred && light.m_uRenderPath != LightRenderPath_ForwardAndDeferred) ||
            !(light.GetFlags() & 0x02) || !(r > 0.0f) ||
            (light.m_fDiffuseIntensity == 0.0f && light.m_fAmbientIntensity == 0.0f) ||
            IsSphereOutsidePlanes(frustum, position, r))
            continue;
        SLightDraw draw;
        draw.m_pLight = &light;
        draw.m_cColor = light.m_cColor;
        draw.m_vPosition = position;
        draw.m_fRadius = r;
        // A fade end of zero turns distance fading off.
        if (m_fFadeEnd != 0.0f)
        {
            const qCVec3 d = position - eye;
            const f32 distance = std::sqrt(DlDot(d, d));
            if (distance > m_fFadeEnd)
                continue;
            if (distance > m_fFadeStart)
            {
                // Falls linearly from 1 at the fade start to 0 at the fade end: with 50 and 100, a
                // light at distance 75 gets 25 / 50 = 0.5. The divisor is positive whenever this
                // is reached, since the distance is above the start and not above the end. Alpha
                // is left as it is.
                const f32 scale = (m_fFadeEnd - distance) / (m_fFadeEnd - m_fFadeStart);
                draw.m_cColor.m_fR *= scale;
                draw.m_cColor.m_fG *= scale;
                draw.m_cColor.m_fB *= scale;
            }
        }
        draw.m_mWorld = qCMatrix4::Identity;
        // True when even the nearest point of the sphere is at or past the near plane. With near
        // 0.5 and range 10, a centre at depth 10.5 gives a sphere and one at depth 10 gives a
        // disc, because the near plane would cut the sphere open.
        if (camera.m_fNear + r <= DlDot(forward, position - eye))
        {
            draw.m_mWorld.m_af[0][0] = draw.m_mWorld.m_af[1][1] = draw.m_mWorld.m_af[2][2] = r;
            draw.m_mWorld.SetTranslation(position);
        }
        else
        {
            qCVec3 centre, side;
            // The disc's radius is the projected distance between the centre and a point two
            // ranges to the right; 2r leaves room for the near half of the sphere, which looks
            // wider than its middle. With a horizontal projection scale of 1, range 5 and depth 4,
            // it is 10 / 4 = 2.5, more than the full width of the screen.
            if (!DlProject(viewProj, position, centre) || !DlProject(viewProj, position + right * (2.0f * r), side))
                continue;
            const qCVec3 d = side - centre;
            const f32 radius = std::sqrt(DlDot(d, d));
            // Makes DrawLight use the pass-through view data; the camera's would project the disc
            // a second time.
            draw.m_bVolume = false;
            // Flattened onto the screen: the sphere's depth would leave the clip volume.
            draw.m_mWorld.m_af[0][0] = draw.m_mWorld.m_af[1][1] = radius;
            draw.m_mWorld.m_af[2][2] = 0.0f;
            draw.m_mWorld.SetTranslation(qCVec3(centre.m_fX, centre.m_fY, 0.0f));
        }
        out.push_back(draw);
    }
}

void qCDeferredLightsRenderLayer::Render(qCRenderPipeline&, qCRenderView& view)
{
    // Emptied first, so that after an early return the list does not still show the lights of an
    // earlier frame.
    m_vDrawn.clear();
    if (!m_pSceneLights || !m_pCamera)
        return;
    const qCCamera camera = *m_pCamera;
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (!module)
        return;
    module->BindTarget(m_oTarget.Get());
    // The target's pass (and its viewport), whatever size the layer before drew at.
    module->BeginLayer(*this, view);
    // Done before the lights are known, so a frame in which none survives, or no variant is
    // usable, leaves black instead of old contents.
    module->Clear(qCColor(0.0f, 0.0f, 0.0f, 1.0f), true, false);

    qSRenderState state;
    state.m_iDepthTest = 0;
    // Light meshes overlap, and one that wrote depth could affect those drawn after it.
    state.m_bDepthWrite = false;
    qSBlendDescription blend;
    blend.m_aSlots[0].m_iBlendMode = 2;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    module->ApplyRenderState(state);

    // Without a target of its own the layer takes its size from the view's viewport; the
    // projection matrix is built from this size.
    const u32 width = m_oTarget ? m_oTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = m_oTarget ? m_oTarget->m_uHeight : view.m_oViewport.m_uHeight;
    std::vector<SLightDraw> lights;
    CollectLights(camera, width, height, lights);

    qCMaterial* material = m_oMaterial.Get();
    qSRenderDraw draw;
    draw.m_pMeshBuffer = m_oSphereMesh.Get();
    draw.m_pMaterial = material;
    draw.m_bUnlit = true;
    // Selected once, with the disc view data, and used for spheres and discs alike.
    m_pVariant = SelectShaderVariant(draw, m_oDiscView, 0, nullptr);
    if (!m_pVariant || !m_pVariant->HasApiObject() || m_pVariant->IsMissing() || !m_oSphereMesh)
    {
        m_pVariant = nullptr;
        // BeginLayer has already run, so this exit has to close the layer too. m_vDrawn stays
        // empty because nothing was drawn.
        module->EndLayer(*this, view);
        return;
    }
    module->BindProgram(*m_pVariant);
    qSDrawContext context;
    context.m_pVariant = m_pVariant;
    module->BindMaterial(*material, context);
    // Applied again after BindMaterial, so that this layer's blend and depth settings are the ones
    // in force for the draws.
    module->ApplyRenderState(state);
    for (const SLightDraw& light : lights)
        DrawLight(light);
    module->UnbindMaterial(*material, context);
    module->UnbindProgram(*m_pVariant);
    m_pVariant = nullptr;
    // Only now, after the last DrawLight, since each draw points at the matrix inside its list
    // entry.
    m_vDrawn = std::move(lights);
    module->EndLayer(*this, view);
}

// Expects to be called from Render's loop, with the module present, m_pVariant set and the program
// and material bound.
void qCDeferredLightsRenderLayer::DrawLight(const SLightDraw& light)
{
    qIRenderModule& module = *qIRenderModule::GetInstance();
    // The position is in world space for discs as well; only the mesh is moved to the screen.
    m_pLightPos->SetValue(qCVec4(light.m_vPosition.m_fX, light.m_vPosition.m_fY, light.m_vPosition.m_fZ, 0.0f));
    m_pLightCol->SetValue(qCVec4(light.m_cColor.m_fR, light.m_cColor.m_fG, light.m_cColor.m_fB, light.m_cColor.m_fA));
    // The reciprocal of the range, so a range of 20 is passed as 0.05.
    m_pLightRad->SetValue(qCVec4(1.0f / light.m_fRadius, 0.0f, 0.0f, 0.0f));
    // Has to follow the three SetValue calls, or the draw would use the previous light's values.
    if (!m_oParams.IsEmpty())
        module.ApplyParamSet(*m_pVariant, m_oParams);
    const qSRenderViewData& viewData = light.m_bVolume ? m_oCameraView : m_oDiscView;
    // The draw's own parameters ("world", "viewProj", "modelViewProj", "normalWorld", the view
    // position) from its world matrix and view data, then the sphere.
    qSRenderDraw draw;
    draw.m_pMeshBuffer = m_oSphereMesh.Get();
    draw.m_pMaterial = m_oMaterial.Get();
    draw.m_pWorldMatrix = &light.m_mWorld;
    draw.m_pVariant = m_pVariant;
    draw.m_bUnlit = true;
    module.SetupDraw(*draw.m_pMaterial, draw, viewData, nullptr);
    qSDrawItem item;
    item.m_pMeshBuffer = m_oSphereMesh.Get();
    item.m_pMaterial = m_oMaterial.Get();
    module.Draw(item);
    module.EndDraw(nullptr, draw, nullptr);
}
