/*
 * Draws the scene's depth from a light's side into a square depth target and works out the
 * matrices lighting needs to read it. Setup makes the material and the target, SetupForLight then
 * makes or reuses passes, points of view and cullers and computes the projection. PrepareFrame
 * turns the pass matrices into view data, Render draws the due passes, and EndFrame empties them.
 * The order matters, since each step reads what the one before stored in the passes and in the
 * shadow info. Size and refresh switches are shared by the whole process.
 */
#include "render/pipeline/shadows/ShadowRenderLayer.h"

#include "app/ApplicationSettings.h"
#include "kernel/files/IniFile.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/Frustum.h"
#include "meta/MetaClass.h"
#include "render/GpuTimer.h"
#include "render/RenderModule.h"
#include "render/RenderSettings.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/ViewUtils.h"
#include "render/pipeline/RenderPipeline.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>

Q_META_CLASS_REGISTER(qCShadowRenderLayer, qIRenderLayer, MetaClassOption_NoCopy, nullptr)
Q_META_CLASS_REGISTER(qCShadowRenderSettings, qIRenderPipelineSettings, MetaClassOption_None, [](qIMetaClass* meta) {
    // The callback gets the general interface; label and version are set through the concrete meta
    // class, so the cast relies on this registration creating a qCMetaClass.
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Shadow Settings"_qs);
    metaClass->SetVersion(qCShadowRenderSettings::kVersionMajor, qCShadowRenderSettings::kVersionMinor);
})

// ---------------------------------------------------------------------------------------------
// Switches and sizes

qSShadowRenderSwitches& GetShadowRenderSwitches()
{
    // Created on the first call and handed out by reference, so a change made through one caller
    // reaches every layer that reads the switches afterwards.
    static qSShadowRenderSwitches switches;
    return switches;
}

bool AreShadowsEnabled()
{
    return GetMaterialPassSwitches().m_bShadows;
}

i32 ParseShadowMapSize(const char* text, bool* valid)
{
    // valid is optional and starts as false, so both early returns below report failure along with
    // the default size.
    if (valid)
        *valid = false;
    if (!text)
        return i32(kDefaultShadowMapSize);
    char* end = nullptr;
    errno = 0;
    // Reading stops at the first character that is no digit: "4096px" gives 4096 and counts as
    // valid, while "px" leaves end at text and gives the default.
    const long long value = std::strtoll(text, &end, 10);
    if (end == text)
        return i32(kDefaultShadowMapSize);
    if (valid)
        *valid = true;
    // strtoll already limits values beyond 64 bits; the clamp narrows the rest, so 5000000000
    // becomes 2147483647 instead of wrapping.
    return i32(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

u32 ComputeShadowMapSize(u32 factor, u32 base, u32 maxTexture, u32 sizeOverride)
{
    // The override skips the texture limit and the minimum below.
    if (sizeOverride != 0)
        return sizeOverride;
    // The 64-bit product can't wrap before it is limited: factor 4 and base 2048 give 8192, which
    // a maxTexture of 4096 cuts to 4096. A negative base arrives here as a huge unsigned number
    // and so ends at maxTexture, unless factor is 0.
    const u32 size = u32(std::min<u64>(u64(factor) * u64(base), maxTexture));
    return size != 0 ? size : kMinShadowMapSize;
}

i32 GetBaseShadowMapSize()
{
    // A settings section wins outright; the ini is not consulted then, even if the section holds
    // 0.
    if (const auto* section = qGlApplicationSettings.FindSection<qCRenderApplicationSettingsSection>())
        return section->m_oShadowMapSize.Get();
    const qCIniFile* ini = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance()->GetSettingsIni() : nullptr;
    char buffer[128] = {};
    if (!ini || !ini->GetString("Render", "ShadowMapSize", buffer, sizeof(buffer)))
        return i32(kDefaultShadowMapSize);
    bool valid = false;
    const i32 size = ParseShadowMapSize(buffer, &valid);
    // The exchange lets one thread log even when several meet the bad text together. It is
    // evaluated only for invalid text, so a good value doesn't use up the single report.
    static std::atomic<bool> s_bReported{false};
    if (!valid && !s_bReported.exchange(true))
        qLogWarn("Engine settings, section \"Render\": ShadowMapSize \"%s\" is not a number; %u is used", buffer,
                 kDefaultShadowMapSize);
    return size;
}

// ---------------------------------------------------------------------------------------------
// Shadow pass

qCShadowRenderPass::qCShadowRenderPass()
{
    m_oRenderState.m_iDepthTest = 1;
    m_oRenderState.m_bDepthWrite = true;
}

qCShadowRenderPass::~qCShadowRenderPass() = default;

bool qCShadowRenderPass::IsDue() const
{
    // A counter of 0 marks the pass as due. Nothing in this class advances the counter; whoever
    // does so decides how many frames the map is kept.
    return GetShadowRenderSwitches().m_bRefreshEveryFrame || m_uFrameCounter == 0;
}

qSRenderDraw* qCShadowRenderPass::AddDraw(const qSRenderDraw& draw, u32 mode)
{
    const qCMaterial* material = draw.m_pMaterial;
    // The caller's draw is const and stays as it is; the material is swapped in a copy.
    qSRenderDraw copy = draw;
    // A draw without a material is treated as opaque. If the layer has no shadow material either,
    // the draw keeps what it came with.
    if (!material || material->m_eShadowMode == MaterialShadow_Opaque)
    {
        if (m_pShadowMaterial)
            copy.m_pMaterial = m_pShadowMaterial.Get();
        return qCMaterialRenderPass::AddDraw(copy, mode);
    }
    if (material->m_pBinaryShadowMaterial)
        copy.m_pMaterial = material->m_pBinaryShadowMaterial.Get();
    return qCMaterialRenderPass::AddDraw(copy, 1);
}

void qCShadowRenderPass::Render()
{
    // All six slots are copied whatever the count; m_uPlaneCount tells how many of them hold. This
    // has to happen here because PrepareFrame replaces the whole view data.
    for (u32 i = 0; i < 6; ++i)
        m_oViewData.m_av4Planes[i] = m_oFrustum.m_av4Storage[i];
    m_oViewData.m_uPlaneCount = m_oFrustum.m_uCount;
    if (qIRenderModule::HasInstance())
    {
        qIRenderModule* module = qIRenderModule::GetInstance();
        module->ApplyRenderState(m_oRenderState);
        module->Clear(qCColor(0.0f, 0.0f, 0.0f, 0.0f), false, true);
    }
    // The render state is applied above; the buckets draw with it.
    qCMaterialRenderPass::Render();
}

// ---------------------------------------------------------------------------------------------
// Shadow layer

qCShadowRenderLayer::qCShadowRenderLayer()
{
    // The layer starts disabled with the smallest key: factor 1, one pass, depth format 0. Setup
    // puts the real key in place.
    m_sName = "Shadow layer"_qs;
    m_bEnabled = false;
    m_oShadowInfo.m_oKey = qSShadowLayerKey{1, 1, 0};
    if (qIRenderModule::HasInstance())
    {
        qSGpuInfo info;
        qIRenderModule::GetInstance()->GetGpuInfo(info);
        // Without a module, or when the device reports no positive size, the default limit of the
        // header stays.
        if (info.m_iMaxTextureSize > 0)
            m_uMaxTextureSize = u32(info.m_iMaxTextureSize);
    }
}

qCShadowRenderLayer::~qCShadowRenderLayer()
{
    m_pShadowMaterial.Release();
    // The points of view hold plain pointers to the passes, so their lists are emptied before the
    // passes are deleted. They also point at the cullers, which is why m_vPovs is cleared ahead of
    // m_vpCullers.
    for (auto& pov : m_vPovs)
    {
        pov->m_vpPasses.Clear();
        pov->m_vpAllDrawPasses.Clear();
    }
    for (qCShadowRenderPass* pass : m_vpPasses)
        delete pass;
    m_vpPasses.clear();
    m_vPovs.clear();
    m_vpCullers.clear();
    m_oShadowInfo.m_pShadowMap.Release();
}

u32 qCShadowRenderLayer::ShadowMapSize(u32 factor) const
{
    return ComputeShadowMapSize(factor, u32(GetBaseShadowMapSize()), m_uMaxTextureSize,
                                GetShadowRenderSwitches().m_uSizeOverride);
}

void qCShadowRenderLayer::Setup(u32 size, const qSShadowLayerKey& key)
{
    // A size of 0 means the key decides, through the base size, the device limit and the override.
    if (size == 0)
        size = ShadowMapSize(key.m_uSizeFactor);
    m_pShadowMaterial = CreateDynamicMaterial();
    if (m_pShadowMaterial)
    {
        m_pShadowMaterial->Lock();
        m_pShadowMaterial->SetShader("shadow"_qs);
        m_pShadowMaterial->m_eCullMode = 1;
        m_pShadowMaterial->Unlock();
    }
    // Passes made before this call still hold the former material; passes made later take the new
    // one in CreatePass.
    for (qCShadowRenderPass* pass : m_vpPasses)
        pass->m_pShadowMaterial = m_pShadowMaterial;
    m_oTarget = CreateDynamicRenderTarget();
    if (m_oTarget)
    {
        m_oTarget->Lock();
        m_oTarget->m_uWidth = size;
        m_oTarget->m_uHeight = size;
        m_oTarget->m_bUsesFramebuffer = true;
        // The depth texture is made between Lock and Unlock, after width and height are set, as it
        // takes its place in a target of that size.
        m_oTarget->CreateDepthTexture(key.m_uDepthFormat);
        m_oTarget->Unlock();
        // The framebuffer itself, once the texture exists.
        if (m_oTarget->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
            m_oTarget->Restore();
    }
    // Lighting shares the target's depth texture; without a target the map is null, and
    // SetupForLight then skips the texture settings.
    m_oShadowInfo.m_pShadowMap = m_oTarget ? m_oTarget->m_pDepthTexture : qCTexturePtr();
    // The stored key is what a pool compares when it looks for a layer to reuse, so it must
    // describe the target just made.
    m_oShadowInfo.m_oKey = key;
    m_oShadowInfo.m_uCascadeCount = key.m_uPassCount;
}

qCShadowRenderPass* qCShadowRenderLayer::CreatePass()
{
    // The layer owns the pass and deletes it in its destructor; callers must not delete the
    // returned pointer.
    auto* pass = new qCShadowRenderPass;
    pass->m_pLayer = this;
    pass->m_pShadowMaterial = m_pShadowMaterial;
    pass->m_oRenderState.m_iDepthTest = 1;
    pass->m_oRenderState.m_bDepthWrite = true;
    // Depth only: no colour output, no blending.
    qSBlendDescription blend = qCBlendStateTable::GetBlendState(pass->m_oRenderState.m_uBlendState);
    blend.m_aSlots[0].m_bColorOutput = false;
    blend.m_aSlots[0].m_iBlendMode = 0;
    // Blend states are kept in a table and referred to by index, so the changed description is
    // registered and the pass gets the resulting index.
    pass->m_oRenderState.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    m_vpPasses.push_back(pass);
    return pass;
}

void qCShadowRenderLayer::SetupForLight(qCRenderPipeline& pipeline, qSForwardLightData& light,
                                        qSScenePartitionSet* sceneData, qCCamera* camera)
{
    // Both pointers are borrowed. The camera is stored first because the projection steps below
    // read its view matrix.
    m_pCamera = camera;
    m_pLight = &light;
    if (qCTexture* map = m_oShadowInfo.m_pShadowMap.Get())
    {
        map->Lock();
        map->m_bShadowCompare = true;
        map->MarkDirty(TextureDirty_ShadowCompare);
        // Outside the map: lit (white border) for a non-zero directional mode, else shadowed.
        map->SetWrap(light.m_uDirectionalMode != 0 ? 2u : 3u);
        map->Unlock();
    }
    // An omni light needs six passes, one per cube face; the other kinds get one here.
    const u32 count = light.m_uKindCode == ForwardLightCode_Omni ? 6u : 1u;
    const qSRenderPassFamily* family = pipeline.FindPassFamily(kRenderPassFamilyShadow);
    const qSRenderPassDesc* basic = nullptr;
    if (family)
        for (const qSRenderPassDesc* pass : family->m_vpPasses)
            if (pass->m_uPassId == kRenderPassBasicShadow)
            {
                basic = pass;
                break;
            }
    // A layer that already has the right number of passes keeps them together with their points of
    // view and cullers, so reuse across frames allocates none of these.
    if (m_vpPasses.size() == count)
    {
        for (qCShadowRenderPass* pass : m_vpPasses)
            pass->m_uUpdatePeriod = 1;
    }
    else
    {
        for (u32 i = 0; i < count; ++i)
        {
            qCShadowRenderPass* pass = CreatePass();
            pass->m_pPassDesc = basic;
            pass->m_uUpdatePeriod = 1;
            auto pov = std::make_unique<qCRenderPov>();
            pov->m_uPassFamilyId = kRenderPassFamilyShadow;
            pov->SetSceneData(sceneData);
            // The layer owns the culler while the point of view gets a plain pointer. The
            // unique_ptr may move when the vector grows, but the culler itself stays where it is.
            m_vpCullers.emplace_back(pipeline.CreateShadowCuller());
            pov->m_pCuller = m_vpCullers.back().get();
            *pov->m_vpPasses.InsertAt(0) = pass;
            m_vPovs.push_back(std::move(pov));
        }
    }
    const u64 mask = pipeline.GetPovMask();
    // Points of view enter the pipeline by the same IsDue test that Render uses, so a pass that
    // keeps its old map costs no culling. The scene data is compared because a reused layer may
    // come from another scene.
    for (u32 i = 0; i < m_vPovs.size() && i < m_vpPasses.size(); ++i)
        if (m_vpPasses[i]->IsDue())
        {
            if (m_vPovs[i]->GetSceneData() != sceneData)
                m_vPovs[i]->SetSceneData(sceneData);
            pipeline.AddPov(m_vPovs[i].get());
            m_vPovs[i]->m_uMask = mask;
        }
    // The projection comes last, since ProjectSpot and ProjectDirectional write into the last pass
    // and return at once when there is none.
    switch (light.m_uKindCode)
    {
    case ForwardLightCode_Directional:
        ProjectDirectional(light);
        break;
    case ForwardLightCode_Cascaded:
        break;
    case ForwardLightCode_Omni:
        if (light.m_bAltProjection)
            ProjectSpot(light);
        break;
    default:
        ProjectSpot(light);
        break;
    }
}

void qCShadowRenderLayer::ApplyDepthBias(qCShadowRenderPass& pass, const qSForwardLightData& light)
{
    // Only quality 0 gets an offset. With biases of 0.5 in both slots the factor is 1.5 x 3 = 4.5
    // and the units are 1.5 x 80 = 120; any other quality gives 0 for both.
    const f32 p0 = light.m_uShadowQuality == 0 ? 3.0f : 0.0f;
    const f32 p1 = light.m_uShadowQuality == 0 ? 80.0f : 0.0f;
    pass.m_oRenderState.m_fPolygonOffsetFactor = (light.m_afBias[1] + 1.0f) * p0;
    pass.m_oRenderState.m_fPolygonOffsetUnits = (light.m_afBias[0] + 1.0f) * p1;
}

void qCShadowRenderLayer::FinishProjection(qCShadowRenderPass& pass, const qCMatrix4& view,
                                           const qCMatrix4& projection, const qSForwardLightData& light,
                                           f32 nearDistance, f32 farDistance, bool orthographic)
{
    pass.m_mView = view;
    pass.m_mProjection = projection;
    qCMatrix4 viewProjection;
    viewProjection.SetProduct(projection, view);
    // The planes come from the combined matrix and must be ready before the culler's Prepare,
    // which receives them.
    ExtractFrustumPlanes(pass.m_oFrustum.m_av4Storage, viewProjection);
    pass.m_oFrustum.m_uCount = 6;
    if (!m_vpCullers.empty())
        m_vpCullers.front()->Prepare(view, pass.m_oFrustum, light.m_vPosition, nearDistance, farDistance,
                                     orthographic);
    // Into texture space: x, y and z scaled by 0.5 and moved by 0.5.
    qCMatrix4 bias;
    // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1: -1 becomes 0, 0
    // becomes 0.5 and 1 becomes 1.
    bias.m_af[0][0] = bias.m_af[1][1] = bias.m_af[2][2] = 0.5f;
    bias.m_af[3][0] = bias.m_af[3][1] = bias.m_af[3][2] = 0.5f;
    m_oShadowInfo.m_amMatrices[0].SetProduct(bias, viewProjection);
    m_oShadowInfo.m_uShadowQuality = light.m_uShadowQuality;
    ApplyDepthBias(pass, light);
}

void qCShadowRenderLayer::ProjectSpot(const qSForwardLightData& light)
{
    if (m_vpPasses.empty())
        return;
    qCShadowRenderPass& pass = *m_vpPasses.back();
    if (m_pCamera)
        m_pCamera->GetViewMatrix(pass.m_mCameraView);
    qCVec3 eye = light.m_vPosition, direction = light.m_vDirection;
    // The floor of 0.1 radians limits the cotangent used below to about 10 for the light's own
    // cone.
    f32 angle = std::max(light.m_fHalfAngle, 0.1f);
    if (light.m_bAltProjection)
    {
        eye = light.m_vAltPosition;
        direction = light.m_vAltDirection;
        angle = light.m_fAltHalfAngle;
    }
    const f32 length2 = direction.m_fX * direction.m_fX + direction.m_fY * direction.m_fY + direction.m_fZ * direction.m_fZ;
    // A direction of almost no length gives no view axis, so the view falls back to looking along
    // +z.
    const qCVec3 target = length2 > 3e-6f ? eye + direction : eye + qCVec3(0.0f, 0.0f, 1.0f);
    qCMatrix4 view;
    SetLookAt(view, eye, target, qCVec3(0.0f, 1.0f, 0.0f));
    f32 farDistance = light.m_fMaxDistance;
    if (light.m_bAltProjection)
    {
        // The alternate eye may stand away from the light, so the range grows by that distance and
        // then by the opening angle. With 5 between the positions, a range of 10 and 45 degrees,
        // it is (5 + 10) x (1 + 1) = 30.
        const qCVec3 d = light.m_vPosition - light.m_vAltPosition;
        farDistance = (std::sqrt(d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ) + farDistance) *
                      (std::tan(angle) + 1.0f);
    }
    constexpr f32 kNear = 0.4f;
    qCMatrix4 projection;
    for (auto& row : projection.m_af)
        for (f32& value : row)
            value = 0.0f;
    // The cotangent of the half angle scales x and y alike, as the map is square; 45 degrees gives
    // 1. The z terms put the near distance at -1 and the far distance at 1 after the division by
    // w.
    projection.m_af[0][0] = projection.m_af[1][1] = std::cos(angle) / std::sin(angle);
    projection.m_af[2][2] = -(farDistance + kNear) / (farDistance - kNear);
    projection.m_af[2][3] = -1.0f;
    projection.m_af[3][2] = -2.0f * kNear * farDistance / (farDistance - kNear);
    FinishProjection(pass, view, projection, light, kNear, farDistance, false);
}

void qCShadowRenderLayer::ProjectDirectional(const qSForwardLightData& light)
{
    if (m_vpPasses.empty())
        return;
    qCShadowRenderPass& pass = *m_vpPasses.back();
    if (m_pCamera)
        m_pCamera->GetViewMatrix(pass.m_mCameraView);
    qCMatrix4 view;
    SetLookAt(view, light.m_vPosition, light.m_vPosition + light.m_vDirection, light.m_vUp);
    const f32 s = light.m_fBoxSize, n = light.m_fBoxNear, d = light.m_fBoxDepth;
    qCMatrix4 projection;
    for (auto& row : projection.m_af)
        for (f32& value : row)
            value = 0.0f;
    projection.m_af[0][0] = projection.m_af[1][1] = 2.0f / s;
    // With n = 1 and d = 101 both z terms are -0.01, so view z = -1 gives 0 and z = -101 gives 1.
    // The result is linear in depth because w stays 1.
    projection.m_af[2][2] = 1.0f / (n - d);
    projection.m_af[3][2] = n / (n - d);
    projection.m_af[3][3] = 1.0f;
    FinishProjection(pass, view, projection, light, n, d, true);
}

void qCShadowRenderLayer::PrepareFrame(qCRenderPipeline&, qCRenderView&)
{
    for (qCShadowRenderPass* pass : m_vpPasses)
    {
        // The view data is built afresh from the matrices of SetupForLight, which resets its other
        // values; the flags below must therefore follow it.
        pass->m_oViewData = qSRenderViewData(pass->m_mView, pass->m_mProjection);
        pass->m_oViewData.m_uVariantFlags = m_uVariantFlags;
        pass->m_oViewData.m_bLighting = false;
        pass->m_oViewData.m_bMaterialOverride = false;
    }
}

void qCShadowRenderLayer::Render(qCRenderPipeline&, qCRenderView&)
{
    // Leaving here, before the timer starts and the switch is changed, keeps both of them
    // balanced.
    if (!AreShadowsEnabled())
        return;
    // The cull mode follows the light's quality, as the depth bias does. The material is locked
    // only when the mode differs from the last frame's.
    const u32 cull = m_oShadowInfo.m_uShadowQuality != 0 ? 1u : 2u;
    if (m_pShadowMaterial && m_pShadowMaterial->m_eCullMode != cull)
    {
        m_pShadowMaterial->Lock();
        m_pShadowMaterial->m_eCullMode = cull;
        m_pShadowMaterial->Unlock();
    }
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    if (m_pGpuTimer)
        m_pGpuTimer->Begin();
    // Draws rendered into a shadow map receive no shadows.
    qSMaterialPassSwitches& switches = GetMaterialPassSwitches();
    switches.m_bShadows = false;
    if (module)
        module->BindTarget(m_oTarget.Get());
    for (qCShadowRenderPass* pass : m_vpPasses)
    {
        if (!pass->IsDue())
            continue;
        if (module)
        {
            module->SetProjectionMatrix(pass->m_mProjection);
            module->SetViewMatrix(pass->m_mView);
        }
        pass->Render();
    }
    // Putting back true is right because the method has already returned if shadows were off.
    switches.m_bShadows = true;
    if (module && m_oTarget)
        module->FinishDepth(m_oTarget->m_pDepthTexture.Get());
    if (module)
        module->ResolveRenderTarget(m_oTarget.Get());
    if (m_pGpuTimer)
        m_pGpuTimer->End();
}

void qCShadowRenderLayer::EndFrame(qCRenderPipeline&, qCRenderView&)
{
    // The passes stay with the layer for the next frame; just their contents are cleared.
    for (qCShadowRenderPass* pass : m_vpPasses)
        pass->Clear();
}

// ---------------------------------------------------------------------------------------------
// Clear command and settings

void qCClearShadowRenderCommand::Execute(qIRenderModule* module)
{
    if (!module)
        return;
    module->ApplyRenderState(m_oRenderState);
    module->Clear(qCColor(0.0f, 0.0f, 0.0f, 0.0f), false, true);
}

bool qCShadowRenderSettings::Serialize(qISerializer& s)
{
    // If the base part fails, the level is neither read nor written.
    return qIRenderPipelineSettings::Serialize(s) && s.SerializeInt(m_iFilteringLevel, nullptr);
}

void qCShadowRenderSettings::Lerp(const qIRenderPipelineSettings& other, f32 t)
{
    // Settings of another class give a null pointer here and leave the level as it was.
    const auto* settings = dynamic_cast<const qCShadowRenderSettings*>(&other);
    if (settings)
        m_iFilteringLevel = qLerpSettingsValue(m_iFilteringLevel, settings->m_iFilteringLevel, t);
}

bool qCShadowRenderSettings::Check(u32 pass, const qCTStringRef<>& name, qCTString<>& warning) const
{
    // The test is for exactly level 4 in pass 0; otherwise warning is left untouched.
    if (pass != 0 || m_iFilteringLevel != kInvalidFilteringLevel)
        return false;
    const std::string text = kInvalidLevelWarning;
    const std::size_t at = text.find("{0}");
    warning = qCTStringRef<>(text.substr(0, at).c_str());
    warning.Append(name);
    // The 3 skips the characters of "{0}", so a name of "Night" gives "ShadowRenderSettings Night
    // has invalid filtering level" and so on.
    warning.Append(qCTStringRef<>(text.substr(at + 3).c_str()));
    return true;
}
