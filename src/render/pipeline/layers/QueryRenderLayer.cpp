/*
 * Draws registered records as spheres inside GPU occlusion queries and turns the passed sample
 * counts into visibility factors. Render works on one of a record's two slots: it issues the query
 * there and stores the sample count expected of an unobstructed sphere. A reader later calls
 * ReadResult on the slot named by GetReadSlot, which stores the ratio of passed to expected
 * samples, and VisibilityFromRatio maps that ratio to a factor from 0 to 1. Both sides have to
 * derive the slot from the same frame counter and setting.
 */
#include "render/pipeline/layers/QueryRenderLayer.h"

#include "app/EngineSettings.h"
#include "meta/MetaClass.h"
#include "render/Camera.h"
#include "render/DrawItem.h"
#include "render/RenderDefaults.h"
#include "render/RenderState.h"
#include "render/RenderTarget.h"
#include "render/RenderView.h"
#include "render/Shader.h"
#include "render/ShaderParamSet.h"
#include "render/ShaderVariant.h"
#include "render/pipeline/MaterialRenderPass.h"
#include "render/pipeline/RenderPipeline.h"
#include "render/MeshBuffer.h"
#include "partitioning/TriangleMesh.h"
#include "render/pipeline/layers/RenderPass.h"

#include <algorithm>
#include <cmath>

Q_META_CLASS_REGISTER(qCQueryRenderLayer, qIRenderLayer, MetaClassOption_NoCopy, nullptr)

namespace
{
// (p, 1) times m: the projected point before the division, and its w.
qCVec3 ProjectQueryPoint(const qCMatrix4& m, const qCVec3& p, f32& w)
{
    // Points are row vectors here, so w comes from the fourth column of m. It is handed back
    // separately because the caller checks it before dividing.
    w = p.m_fX * m.m_af[0][3] + p.m_fY * m.m_af[1][3] + p.m_fZ * m.m_af[2][3] + m.m_af[3][3];
    return m.TransformPoint(p);
}

// The mesh every query draws: the built-in unit icosahedron in a dynamic mesh buffer, every
// vertex channel marked changed.
qCMeshBufferPtr CreateQuerySphereMesh()
{
    qCMeshBufferPtr buffer;
    GetMeshBufferLibrary().GetResource(qCResourceRef::GetDynamicPath(), nullptr, buffer);
    if (!buffer)
        return buffer;
    buffer->Lock();
    buffer->MarkDirty(MeshChannel_All);
    qSTriangleMesh* mesh = buffer->m_oMeshSet.GetFirstMesh();
    mesh->Clear();
    mesh->AddIcosahedron(1.0f);
    buffer->Unlock();
    // Restore comes after Unlock, when the icosahedron is complete, and needs a render module.
    if (buffer->m_iHasApiObject != 1 && qIRenderModule::HasInstance())
        buffer->Restore();
    return buffer;
}

// Does nothing without a render module. Slots that are idle and have no API query id are skipped,
// as they hold nothing to release.
void ReleaseQuerySlots(qSOcclusionQuery& query)
{
    qIRenderModule* module = qIRenderModule::HasInstance() ? qIRenderModule::GetInstance() : nullptr;
    for (qSOcclusionQuerySlot& slot : query.m_aSlots)
        if (module && (slot.m_oQuery.m_uState != qSGpuQuery::kIdle || slot.m_oQuery.m_uApiQueryId))
            module->ReleaseQuery(slot.m_oQuery);
}
} // namespace

qCQueryRenderLayer::qCQueryRenderLayer()
{
    SetName("Query layer"_qs);
    m_oSphereMesh = CreateQuerySphereMesh();
    if (qIRenderModule::HasInstance())
    {
        const qCVec4 white(1.0f, 1.0f, 1.0f, 1.0f);
        m_oMaterial = CreateEmissiveMaterial(&white);
    }
}

qCQueryRenderLayer::~qCQueryRenderLayer()
{
    m_oSphereMesh.Release();
    m_oMaterial.Release();
    // The slots are released before the delete, because they live inside the record. Records the
    // layer does not own are touched here too, so they must still exist or have been removed
    // beforehand.
    for (qSOcclusionQuery* query : m_vpQueries)
    {
        ReleaseQuerySlots(*query);
        if (query->m_bOwnedByLayer)
            delete query;
    }
    m_vpQueries.Clear();
}

// Null is ignored. Register a record once: the destructor deletes an owned record for each entry
// it finds in the list.
void qCQueryRenderLayer::AddQuery(qSOcclusionQuery* query)
{
    if (query)
        m_vpQueries.Append(query);
}

bool qCQueryRenderLayer::RemoveQuery(qSOcclusionQuery* query)
{
    return m_vpQueries.Remove(query);
}

// With the setting on, frame 7 writes slot 1 and reads slot 0; frame 8 writes slot 0 and reads
// slot 1, which is the measurement begun in frame 7.
u32 qCQueryRenderLayer::GetWriteSlot(u32 frameCounter, bool lastFrameQuery)
{
    return lastFrameQuery && (frameCounter & 1u) ? 1u : 0u;
}

u32 qCQueryRenderLayer::GetReadSlot(u32 frameCounter, bool lastFrameQuery)
{
    return lastFrameQuery ? 1u - GetWriteSlot(frameCounter, true) : 0u;
}

u32 qCQueryRenderLayer::ComputeExpectedSamples(const qCMatrix4& viewProj, const qCVec3& position, f32 radius,
                                               const qCVec3& right, u32 outputWidth, u32 previous)
{
    f32 w = 0.0f;
    const qCVec3 centre = ProjectQueryPoint(viewProj, position, w);
    // The negated comparison also catches a NaN w. Render passes in the slot's own last count,
    // which is still 0 if the slot was never measured.
    if (!(std::fabs(w) > 1e-7f))
        return previous;
    f32 sideW = 0.0f;
    const qCVec3 side = ProjectQueryPoint(viewProj, position + right * radius, sideW);
    // The side point may fall behind the eye: its division is left unguarded, as the centre's
    // distance alone decides whether the sphere is measured.
    const qCVec3 a = centre * (1.0f / w);
    // A side point with w of exactly 0 collapses onto the centre, which gives length 0 and so the
    // minimum count.
    const qCVec3 b = sideW != 0.0f ? side * (1.0f / sideW) : a;
    const qCVec3 d = b - a;
    const f32 length = std::sqrt(d.m_fX * d.m_fX + d.m_fY * d.m_fY + d.m_fZ * d.m_fZ);
    const f32 pixels = f32(outputWidth) * length;
    // With a width of 1000 and a length of 0.02 the sphere spans 20 pixels, and 400 x pi x 0.35
    // truncates to 439 samples.
    const f32 e = pixels * pixels * 3.1415927f * 0.35f;
    // Far-off or huge spheres: the count saturates instead of overflowing the conversion.
    const u32 expected = e >= 4294967040.0f ? 0xFFFFFF00u : e > 0.0f ? u32(e) : 0u;
    // Never 0, so a measured slot always has a usable divisor in ReadResult; a NaN estimate also
    // ends as 1.
    return expected ? expected : 1u;
}

bool qCQueryRenderLayer::ReadResult(qIRenderModule& module, qSOcclusionQuerySlot& slot)
{
    // Only a query that has ended and was not fetched yet qualifies. A second call for the same
    // result returns false and leaves the passed count and ratio as they were.
    if (slot.m_oQuery.m_uState != qSGpuQuery::kEnded || !module.IsOcclusionQueryReady(slot.m_oQuery))
        return false;
    // Ready: the wait returns at once with the result.
    module.FetchQueryResult(slot.m_oQuery);
    if (slot.m_oQuery.m_uState != qSGpuQuery::kResultReady)
        return false;
    slot.m_uPassed = slot.m_oQuery.m_uResult;
    // 160 passed of 400 expected gives 0.4. The expected count is an estimate, so the ratio can
    // exceed 1.
    slot.m_fRatio = slot.m_uExpected ? f32(slot.m_uPassed) / f32(slot.m_uExpected) : 0.0f;
    return true;
}

f32 qCQueryRenderLayer::VisibilityFromRatio(f32 ratio)
{
    if (!(ratio > 0.25f))
        return 0.0f;
    if (ratio >= 0.55f)
        return 1.0f;
    // A ratio of 0.4 gives 0.15 / 0.3 = 0.5. The two tests above keep the result within 0 and 1
    // and send NaN to 0.
    return (ratio - 0.25f) / (0.55f - 0.25f);
}

void qCQueryRenderLayer::Render(qCRenderPipeline& pipeline, qCRenderView& view)
{
    // Reset before the early return, so a frame that draws nothing reports 0 issued queries.
    m_uIssued = 0;
    if (m_vpQueries.IsEmpty() || !m_pCamera || !qIRenderModule::HasInstance())
        return;
    qIRenderModule& module = *qIRenderModule::GetInstance();
    module.BindTarget(m_oTarget.Get());
    module.BeginLayer(*this, view);

    // Depth test only: no colour, no depth writes.
    qSRenderState state;
    state.m_iDepthTest = 2;
    state.m_bDepthWrite = false;
    qSBlendDescription blend;
    blend.m_aSlots[0].m_bColorOutput = false;
    state.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
    module.ApplyRenderState(state);

    const u32 width = m_oTarget ? m_oTarget->m_uWidth : view.m_oViewport.m_uWidth;
    const u32 height = m_oTarget ? m_oTarget->m_uHeight : view.m_oViewport.m_uHeight;
    qCMatrix4 viewMatrix, projection;
    m_pCamera->GetViewMatrix(viewMatrix);
    m_pCamera->GetProjMatrix(qCUInt2(width, height), projection);
    const qSRenderViewData viewData(viewMatrix, projection);
    const qCVec3 right = m_pCamera->GetRightAxis();

    qCMaterial* material = m_oMaterial.Get();
    qSRenderDraw draw;
    draw.m_pMeshBuffer = m_oSphereMesh.Get();
    draw.m_pMaterial = material;
    draw.m_bUnlit = true;
    qCShaderVariant* variant = SelectShaderVariant(draw, viewData, 0, nullptr);
    // Without a usable variant or mesh no query is issued, but EndLayer still runs to match
    // BeginLayer.
    if (variant && variant->HasApiObject() && !variant->IsMissing() && m_oSphereMesh)
    {
        module.BindProgram(*variant);
        qSDrawContext context;
        context.m_pVariant = variant;
        module.BindMaterial(*material, context);
        // Applied again after the material is bound, so that the depth-test-only state is the last
        // one set before the draws.
        module.ApplyRenderState(state);
        const u32 k = GetWriteSlot(pipeline.GetFrameCounter(), GetFrameSettings().m_bLastFrameLensFlareQuery);
        for (qSOcclusionQuery* query : m_vpQueries)
        {
            qSOcclusionQuerySlot& slot = query->m_aSlots[k];
            // A result nobody fetched: its query object goes before the slot is used again.
            if (slot.m_oQuery.m_uState == qSGpuQuery::kEnded)
                module.ReleaseQuery(slot.m_oQuery);
            const f32 r = query->m_fRadius;
            if (!query->m_bEnabled || !(r > 0.0f))
                continue;
            qCMatrix4 world = qCMatrix4::Identity;
            // The mesh has unit size, so the radius is the scale. ComputeExpectedSamples gets the
            // same position and radius, which keeps the estimate in step with the sphere drawn.
            world.m_af[0][0] = world.m_af[1][1] = world.m_af[2][2] = r;
            world.SetTranslation(query->m_v3Position);
            qCMatrix4 worldView, modelViewProj;
            worldView.SetProduct(viewMatrix, world);
            modelViewProj.SetProduct(projection, worldView);
            qCShaderParamSet transform;
            transform.AddMatrix4Param(qCHashId("modelViewProj"_qs))->SetValue(modelViewProj);
            transform.AddMatrix4Param(qCHashId("normalWorld"_qs))->SetValue(world);
            module.ApplyParamSet(*variant, transform);
            module.BeginQuery(slot.m_oQuery, true);
            qSDrawItem item;
            item.m_pMeshBuffer = m_oSphereMesh.Get();
            item.m_pMaterial = material;
            module.Draw(item);
            module.EndQuery(slot.m_oQuery);
            ++m_uIssued;
            // Stored in the slot that holds this query, so a later ReadResult divides by the count
            // of the same frame.
            slot.m_uExpected = ComputeExpectedSamples(viewData.m_mViewProjection, query->m_v3Position, r, right, width,
                                                      slot.m_uExpected);
        }
        module.UnbindMaterial(*material, context);
        module.UnbindProgram(*variant);
    }
    module.EndLayer(*this, view);
    module.Flush();
}
