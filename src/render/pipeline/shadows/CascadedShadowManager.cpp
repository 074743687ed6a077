/*
 * Fits one directional light's shadow cascades to the camera each frame and hands them to the
 * pipeline for drawing. Setup builds the layer and, per cascade, a pass, a point of view and a
 * culler that share one index. Prepare then splits the camera's range, has Fit compute a light
 * matrix pair per slice and writes the lookup matrices into the layer's shadow info, to which the
 * light request points. EndFrame advances the update counters and takes the points of view out
 * again. Release undoes Setup in an order that keeps the pipeline from holding pointers to
 * destroyed objects.
 */
#include "render/pipeline/shadows/CascadedShadowManager.h"

#include "maths/Frustum.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/ViewUtils.h"
#include "render/pipeline/RenderPipeline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

// The projections below are written entry by entry and need zeros elsewhere, on the diagonal too:
// a perspective matrix has 0 in its last entry.
qCMatrix4 ZeroMatrix()
{
    qCMatrix4 m;
    for (auto& row : m.m_af)
        for (f32& value : row)
            value = 0.0f;
    return m;
}

// Null when the pipeline has no shadow family or the family lacks the basic pass; Setup stores
// that null in the passes as it is.
const qSRenderPassDesc* FindBasicShadowPass(const qCRenderPipeline& pipeline)
{
    const qSRenderPassFamily* family = pipeline.FindPassFamily(kRenderPassFamilyShadow);
    if (!family)
        return nullptr;
    for (const qSRenderPassDesc* pass : family->m_vpPasses)
        if (pass->m_uPassId == kRenderPassBasicShadow)
            return pass;
    return nullptr;
}
} // namespace

qCCascadedShadowManager::qCCascadedShadowManager() = default;

qCCascadedShadowManager::~qCCascadedShadowManager()
{
    Release();
}

u32 qCCascadedShadowManager::GetMapSize() const
{
    return m_pLayer && m_pLayer->m_oTarget ? m_pLayer->m_oTarget->m_uWidth : 0u;
}

void qCCascadedShadowManager::Setup(const qSShadowLayerKey& key, qCRenderPipeline* pipeline)
{
    if (m_pLayer)
        Release();
    m_oKey = key;
    // The clamped count also goes back into the key, so that the layer is set up for as many
    // cascades as are built here: a request for 6 becomes 4 in both places.
    m_uCascadeCount = std::min(key.m_uPassCount, kMaxCascades);
    m_oKey.m_uPassCount = m_uCascadeCount;

    m_pLayer = static_cast<qCShadowRenderLayer*>(qCShadowRenderLayer::GetStaticMetaClass()->CreateInstance());
    // The manager then has a cascade count but no passes and is not registered; the layer test in
    // Prepare returns before the loops that index them.
    if (!m_pLayer)
        return;
    m_pLayer->Setup(0, m_oKey);
    m_pLayer->m_bEnabled = true;
    m_pLayer->m_pGpuTimer = &m_oGpuTimer;
    if (qCTexture* map = m_pLayer->GetShadowInfo().m_pShadowMap.Get())
    {
        map->Lock();
        map->m_bShadowCompare = true;
        map->MarkDirty(TextureDirty_ShadowCompare);
        // Outside the map counts as lit.
        map->SetWrap(2u);
        map->Unlock();
    }

    const qSRenderPassDesc* basic = pipeline ? FindBasicShadowPass(*pipeline) : nullptr;
    // Index i means the same cascade in m_aCascades, m_vpPasses, m_vPovs and m_vpCullers, so the
    // lists have to grow together.
    for (u32 i = 0; i < m_uCascadeCount; ++i)
    {
        qCShadowRenderPass* pass = m_pLayer->CreatePass();
        pass->m_pPassDesc = basic;
        pass->m_uUpdatePeriod = std::max(m_aCascades[i].m_uUpdatePeriod, 1u);
        m_vpPasses.push_back(pass);
        auto pov = std::make_unique<qCRenderPov>();
        pov->m_uPassFamilyId = kRenderPassFamilyShadow;
        // Open to every bit for now; Prepare puts the pipeline's mask here whenever the cascade is
        // due.
        pov->m_uMask = ~u64(0);
        pov->SetSceneData(m_pSceneData);
        m_vpCullers.emplace_back(pipeline ? pipeline->CreateShadowCuller() : nullptr);
        // The point of view borrows the culler. The pointer survives growth of the vector, which
        // moves the owning pointers and not the cullers. Without a pipeline a null entry is still
        // appended to keep the indices aligned.
        pov->m_pCuller = m_vpCullers.back().get();
        *pov->m_vpPasses.InsertAt(0) = pass;
        m_vPovs.push_back(std::move(pov));
    }

    // Gives this manager the pipeline's scene data and the pipeline (once).
    if (pipeline)
        pipeline->AddShadowManager(this);
}

void qCCascadedShadowManager::Release()
{
    // Points of view and the layer leave the pipeline before anything is destroyed, since the
    // pipeline lists them by raw pointer.
    if (qCRenderPipeline* pipeline = m_pPipeline)
    {
        for (qCRenderPov* pov : m_vpAddedPovs)
            pipeline->RemovePov(pov);
        // Repeated until the layer is gone from the list, in case it was added more than once.
        while (m_pLayer && pipeline->GetExtraLayers().Contains(m_pLayer))
            pipeline->RemoveExtraLayer(m_pLayer);
        pipeline->RemoveShadowManager(this);
        // A manager that was never registered keeps the pipeline it was given.
        m_pPipeline = nullptr;
    }
    m_vpAddedPovs.Clear();
    // Drops the pointers alone: the passes belong to the layer and go with it.
    m_vpPasses.clear();
    for (auto& pov : m_vPovs)
    {
        // The points of view let go of the scene data and passes first, and are destroyed before
        // the cullers they point to.
        pov->SetSceneData(nullptr);
        pov->m_vpPasses.Clear();
        pov->m_vpAllDrawPasses.Clear();
    }
    m_vPovs.clear();
    m_vpCullers.clear();
    if (m_pLayer)
    {
        for (auto& pov : m_pLayer->GetPovs())
            pov->SetSceneData(nullptr);
        // Made by the meta class: freed by it.
        qCShadowRenderLayer::GetStaticMetaClass()->DeleteInstance(m_pLayer);
        m_pLayer = nullptr;
    }
    // With the count at 0 and the lists empty a second Release finds nothing to do, as when the
    // destructor follows an explicit call.
    m_uCascadeCount = 0;
}

void qCCascadedShadowManager::Deactivate()
{
    // Asks the layer for its pipeline, which Prepare gave it; before the first full Prepare the
    // layer may have none to leave.
    if (qCRenderPipeline* pipeline = m_pLayer ? m_pLayer->GetPipeline() : nullptr)
        while (pipeline->GetExtraLayers().Contains(m_pLayer))
            pipeline->RemoveExtraLayer(m_pLayer);
    // The manager stays registered, and its next Prepare takes the shadow off the light's request.
    m_bEnabled = false;
}

void qCCascadedShadowManager::RefreshAll()
{
    for (qCShadowRenderPass* pass : m_vpPasses)
        pass->m_uFrameCounter = 0;
}

void qCCascadedShadowManager::SetSceneData(qSScenePartitionSet* data)
{
    // The base keeps the pointer, which Setup reads for points of view made later; the loop brings
    // the existing ones up to date.
    qIShadowManager::SetSceneData(data);
    for (auto& pov : m_vPovs)
        pov->SetSceneData(data);
}

bool qCCascadedShadowManager::Fit(const qCVec3& d, qCMatrix4& outView, qCMatrix4& outProjection, f32 nearDistance,
                                  f32 farDistance) const
{
    // Written as a negated comparison so that a NaN distance is refused as well.
    if (!m_pCamera || !(farDistance > nearDistance))
        return false;
    qCMatrix4 cameraView;
    m_pCamera->GetViewMatrix(cameraView);
    qCMatrix4 cameraWorld;
    if (!cameraWorld.Invert(cameraView))
        return false;

    // Taken from the viewport, from the target's size if the viewport is empty, and left at 1 when
    // no size is known.
    f32 aspect = 1.0f;
    if (const qCRenderView* view = m_pPipeline ? m_pPipeline->GetView() : nullptr)
    {
        u32 width = view->m_oViewport.m_uWidth, height = view->m_oViewport.m_uHeight;
        if ((width == 0 || height == 0) && view->m_pTarget)
        {
            width = view->m_pTarget->m_uWidth;
            height = view->m_pTarget->m_uHeight;
        }
        if (width != 0 && height != 0)
            aspect = f32(width) / f32(height);
    }
    const f32 halfFov = m_pCamera->m_fFov * 0.017453292f * 0.5f;
    const f32 tangent = std::tan(halfFov);
    // Refuses a field of view near 0, whose cotangent would explode, and one that is not a number.
    if (!(std::abs(tangent) > 1e-6f) || !std::isfinite(tangent))
        return false;
    const f32 cotangent = 1.0f / tangent;
    qCMatrix4 projection = ZeroMatrix();
    projection.m_af[0][0] = cotangent / aspect;
    projection.m_af[1][1] = cotangent;
    // Maps the slice to depths -1 to 1, unlike the light projection below, which uses 0 to 1. With
    // near 1 and far 3 the entries are -2 and -3: z = -1 gives (2 - 3) / 1 = -1 and z = -3 gives
    // (6 - 3) / 3 = 1.
    projection.m_af[2][2] = -(nearDistance + farDistance) / (farDistance - nearDistance);
    projection.m_af[2][3] = -1.0f;
    projection.m_af[3][2] = -2.0f * nearDistance * farDistance / (farDistance - nearDistance);
    qCMatrix4 inverse;
    if (!inverse.Invert(projection))
        return false;

    // The slice's corners in camera space, their box and its bounding sphere.
    qCVec3 lo(FLT_MAX, FLT_MAX, FLT_MAX), hi(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    for (u32 corner = 0; corner < 8; ++corner)
    {
        // Bits 0, 1 and 2 of the index choose the side in x, y and z: corner 5 is right, bottom,
        // far.
        const f32 c[4] = {(corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f, 1.0f};
        f32 p[4];
        for (u32 j = 0; j < 4; ++j)
            p[j] = c[0] * inverse.m_af[0][j] + c[1] * inverse.m_af[1][j] + c[2] * inverse.m_af[2][j] +
                   c[3] * inverse.m_af[3][j];
        // The inverse of a perspective matrix leaves a fourth component other than 1, so the
        // division is needed to get a real position.
        const qCVec3 point(p[0] / p[3], p[1] / p[3], p[2] / p[3]);
        lo = qCVec3(std::min(lo.m_fX, point.m_fX), std::min(lo.m_fY, point.m_fY), std::min(lo.m_fZ, point.m_fZ));
        hi = qCVec3(std::max(hi.m_fX, point.m_fX), std::max(hi.m_fY, point.m_fY), std::max(hi.m_fZ, point.m_fZ));
    }
    const qCVec3 diagonal = hi - lo;
    // Half the box diagonal depends on the field of view, aspect and split distances, not on where
    // the camera stands or looks. The cascade therefore keeps its size while the camera turns,
    // which the texel snapping relies on.
    const f32 radius = 0.5f * std::sqrt(diagonal.Dot(diagonal));
    if (!(radius > 0.0f) || !std::isfinite(radius))
        return false;
    const qCVec3 centre = cameraWorld.TransformPoint((lo + hi) * 0.5f);

    // The light's frame: side across d, from Z unless d is (nearly) parallel to it.
    qCVec3 side = qCVec3(0.0f, 0.0f, 1.0f).Cross(d);
    // The squared length is compared: the limit is an angle of about 0.1 degrees to the Z axis.
    // Closer than that the cross product is too short to normalise, and Y takes over.
    if (!(side.Dot(side) > 3e-6f))
        side = qCVec3(0.0f, 1.0f, 0.0f).Cross(d);
    side.Normalize();
    qCVec3 up = d.Cross(side);
    up.Normalize();

    // Whole texels of a cascade (half the map) across the light, so that a moving camera does
    // not make the shadow edges crawl.
    const f32 k = f32(GetMapSize()) * 0.25f;
    // A cascade has half the map's width in texels across 2 * radius, so one texel is radius / k.
    // With a 2048 map and radius 32, k is 512 and the step 0.0625: a = 10.01 becomes 160.16
    // texels, is rounded up to 161 and ends at 10.0625.
    f32 a = centre.Dot(up), b = centre.Dot(side);
    if (k > 0.0f)
    {
        a = std::ceil(a * k / radius) * radius / k;
        b = std::ceil(b * k / radius) * radius / k;
    }
    // The position along the light is not snapped. With radius 20 the eye is 160 before the
    // centre, so the sphere lies between 140 and 180 of a depth range of 340, and the space before
    // it takes in casters outside the slice.
    const qCVec3 eye = d * (centre.Dot(d) - 0.5f * (radius + kBackOffset)) + up * a + side * b;
    SetLookAt(outView, eye, eye + d, up);

    const f32 depth = 2.0f * radius + kBackOffset;
    outProjection = ZeroMatrix();
    outProjection.m_af[0][0] = outProjection.m_af[1][1] = 1.0f / radius;
    // Same form as the orthographic case of the view layer: 0 at kNearPlane, 1 at the full depth.
    outProjection.m_af[2][2] = 1.0f / (kNearPlane - depth);
    outProjection.m_af[3][2] = kNearPlane / (kNearPlane - depth);
    outProjection.m_af[3][3] = 1.0f;
    return true;
}

void qCCascadedShadowManager::Prepare()
{
    // Read a frame late, so that the GPU has finished; a frame without a render reads 0.
    m_fLastGpuMicroseconds = m_oGpuTimer.GetOwnElapsed();
    m_oGpuTimer.m_fElapsed = 0.0;
    if (m_vpRequests.GetCount() != 1 || !m_vpRequests[0])
        return;
    qSForwardLightData& request = *m_vpRequests[0];
    if (!m_bEnabled || !m_pLayer || !m_pPipeline)
    {
        // Pointer and flag are cleared together, so the light does not keep shadow data from an
        // earlier frame.
        request.m_pShadowData = nullptr;
        request.m_bHasShadow = false;
        return;
    }
    qCRenderPipeline& pipeline = *m_pPipeline;
    qSShadowInfo& info = m_pLayer->GetShadowInfo();
    request.m_bHasShadow = true;
    request.m_uKindCode = ForwardLightCode_Cascaded;
    // The request points into the layer and sees what is written further down; it must not be used
    // after Release.
    request.m_pShadowData = &info;
    // Once per frame, even when the pipeline did not drop last frame's extra layers.
    if (!pipeline.GetExtraLayers().Contains(m_pLayer))
        pipeline.AddExtraLayer(m_pLayer);
    m_pLayer->SetPipeline(&pipeline);

    const u64 mask = pipeline.GetPovMask();
    for (u32 i = 0; i < m_uCascadeCount; ++i)
    {
        qCShadowRenderPass& pass = *m_vpPasses[i];
        pass.m_uUpdatePeriod = std::max(m_aCascades[i].m_uUpdatePeriod, 1u);
        // The owner may have shortened the period: a counter at 5 of 8 is out of range once the
        // period is 3 and starts over.
        if (pass.m_uFrameCounter >= pass.m_uUpdatePeriod)
            pass.m_uFrameCounter = 0;
        qCRenderPov& pov = *m_vPovs[i];
        if (pov.GetSceneData() != m_pSceneData)
            pov.SetSceneData(m_pSceneData);
    }

    // Each split at least 0.1 beyond the one before.
    m_afSplits[0] = m_pCamera ? m_pCamera->m_fNear : 0.0f;
    for (u32 i = 0; i < m_uCascadeCount; ++i)
    {
        const f32 far = m_aCascades[i].m_fFarDistance;
        // With near 0.1 and far distances 10, 10 and 50 the splits are 0.1, 10, 10.1 and 50. The
        // 0.1 is added just when a distance is not above the split before it, which keeps the
        // slices from being empty and refused by Fit.
        m_afSplits[i + 1] = far > m_afSplits[i] ? far : m_afSplits[i] + 0.1f;
    }

    const u32 half = GetMapSize() / 2;
    qCVec3 direction = request.m_vDirection;
    // A zero direction cannot be normalised and is replaced, as Fit needs unit length.
    if (!direction.Normalize())
        direction = qCVec3(0.0f, 0.0f, -1.0f);
    // Into texture space: x, y and z scaled by 0.5 and moved by 0.5.
    qCMatrix4 bias;
    bias.m_af[0][0] = bias.m_af[1][1] = bias.m_af[2][2] = 0.5f;
    bias.m_af[3][0] = bias.m_af[3][1] = bias.m_af[3][2] = 0.5f;
    for (u32 k = 0; k < m_uCascadeCount; ++k)
    {
        qCShadowRenderPass& pass = *m_vpPasses[k];
        const f32 nearDistance = m_afSplits[k], farDistance = m_afSplits[k + 1];
        qCShadowRenderLayer::ApplyDepthBias(pass, request);
        // Cascades 0 to 3 go to (0,0), (1,0), (0,1) and (1,1). In a 2048 map cascade 3 gets the
        // scissor 1024, 1024, 1024, 1024, which keeps casters beyond its edge out of the
        // neighbouring quadrants.
        const u32 column = k % 2, row = k / 2;
        pass.m_oRenderState.m_aScissor[0] = i32(column * half);
        pass.m_oRenderState.m_aScissor[1] = i32(row * half);
        pass.m_oRenderState.m_aScissor[2] = i32(half);
        pass.m_oRenderState.m_aScissor[3] = i32(half);
        if (m_pCamera)
            m_pCamera->GetViewMatrix(pass.m_mCameraView);

        qCMatrix4 view, projection;
        if (!Fit(direction, view, projection, nearDistance, farDistance))
            continue;
        // The cascade's clip space into its quadrant of the map.
        qCMatrix4 crop;
        crop.m_af[0][0] = crop.m_af[1][1] = 0.5f;
        // Halves the clip range and shifts it: column 0 covers x from -1 to 0, column 1 from 0 to
        // 1.
        crop.m_af[3][0] = f32(column) - 0.5f;
        crop.m_af[3][1] = f32(row) - 0.5f;
        pass.m_mProjection.SetProduct(crop, projection);
        pass.m_mView = view;
        qCMatrix4 viewProjection;
        // The culling planes come from the matrix without the crop; with it they would enclose the
        // area of the whole map instead of one cascade.
        viewProjection.SetProduct(projection, view);
        ExtractFrustumPlanes(pass.m_oFrustum.m_av4Storage, viewProjection);
        pass.m_oFrustum.m_uCount = 6;
        if (k < m_vpCullers.size() && m_vpCullers[k])
            m_vpCullers[k]->Prepare(view, pass.m_oFrustum, request.m_vPosition, nearDistance, farDistance, true);
        // A cascade not drawn this frame keeps the matrix of its last drawing; one without a fit
        // (no camera) is not culled with a stale culler.
        if (pass.IsDue())
        {
            qCRenderPov& pov = *m_vPovs[k];
            pipeline.AddPov(&pov);
            pov.m_uMask = mask;
            // Remembered so that EndFrame and Release take out of the pipeline what was added
            // here.
            m_vpAddedPovs.Append(&pov);
            qCMatrix4 cropped;
            cropped.SetProduct(crop, viewProjection);
            // Leads from the world to the map's texture space. For cascade 1 the middle of the
            // slice, x = 0 in clip space, becomes 0.5 by the crop and 0.75 by the bias, the middle
            // of the right half. A newer matrix over an older drawing would look up the wrong
            // depths.
            info.m_amMatrices[k].SetProduct(bias, cropped);
        }
    }
    info.m_uShadowQuality = request.m_uShadowQuality;
    info.m_uCascadeCount = m_uCascadeCount;
}

void qCCascadedShadowManager::EndFrame()
{
    if (m_vpRequests.GetCount() == 1)
        for (qCShadowRenderPass* pass : m_vpPasses)
            pass->m_uFrameCounter =
                pass->m_uUpdatePeriod > 1 ? (pass->m_uFrameCounter + 1) % pass->m_uUpdatePeriod : 0u;
    if (m_pPipeline)
        for (qCRenderPov* pov : m_vpAddedPovs)
            m_pPipeline->RemovePov(pov);
    m_vpAddedPovs.Clear();
    // Has to be last, because the base empties the requests counted above.
    qIShadowManager::EndFrame();
}
