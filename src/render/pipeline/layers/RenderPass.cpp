/*
 * Supplies the shared groundwork of render passes: the matrices and frustum planes of a view, a
 * fixed store of forward light records, and the base pass behaviour of applying one render state.
 * Light records are taken one by one during a frame, and Reset makes them available again.
 */
#include "render/pipeline/layers/RenderPass.h"

#include "maths/Frustum.h"
#include "maths/ImRenderer.h"
#include "render/RenderModule.h"

qSRenderViewData::qSRenderViewData(const qCMatrix4& view, const qCMatrix4& projection)
    : m_mView(view), m_mView2(view), m_mProjection(projection)
{
    // The view first, then the projection.
    m_mViewProjection.SetProduct(projection, view);
    // The planes below need only the view-projection; the inverse view serves GetCameraPosition,
    // which reads its translation row.
    m_mInverseView.SetInverse(view, view.GetDeterminant());
    m_mCamera = m_mInverseView;
    // The cullers' planes: outward normals, a point is inside when n.p <= w.
    ExtractFrustumPlanes(m_av4Planes, m_mViewProjection);
}

qCVec3 qSRenderViewData::GetCameraPosition() const
{
    return qCVec3(m_mInverseView.m_af[3][0], m_mInverseView.m_af[3][1], m_mInverseView.m_af[3][2]);
}

qSForwardLightData* qSForwardLightPools::Take(u32 pool)
{
    if (pool >= 4 || m_auCounts[pool] >= kPoolSize)
        return nullptr;
    // The record is set to defaults here because Reset only rewinds the counts and leaves old
    // contents behind.
    qSForwardLightData* record = &m_aaLights[pool][m_auCounts[pool]++];
    *record = qSForwardLightData();
    return record;
}

void qSForwardLightPools::Reset()
{
    for (u8& count : m_auCounts)
        count = 0;
    // Clears the rejected count in the low 31 bits and keeps the copy mark in the top bit.
    m_uRejected &= 0x80000000u;
}

qSMaterialPassSwitches& GetMaterialPassSwitches()
{
    static qSMaterialPassSwitches switches;
    return switches;
}

// The base pass refuses every draw; a pass that collects draws overrides this.
qSRenderDraw* qCRenderPass::AddDraw(const qSRenderDraw&, u32)
{
    return nullptr;
}

void qCRenderPass::Render()
{
    if (qIRenderModule::HasInstance())
        qIRenderModule::GetInstance()->ApplyRenderState(m_oRenderState);
}

qCImRenderPassOpaque::qCImRenderPassOpaque()
{
    m_oRenderState.m_iDepthTest = 1;
    m_oRenderState.m_bDepthWrite = true;
    m_oRenderState.m_fPolygonOffsetFactor = -1.0f;
    m_oRenderState.m_fPolygonOffsetUnits = -1.0f;
    if (qIRenderModule::HasInstance())
        m_pImRenderer = qIRenderModule::GetInstance()->CreateImRenderer();
}

qCImRenderPassOpaque::~qCImRenderPassOpaque()
{
    delete m_pImRenderer;
}

void qCRenderPass::SetBlendMode(i32 mode)
{
    // The render state holds only a handle into the table, so the description is copied, changed
    // and registered again. The other blend settings carry over.
    qSBlendDescription blend = qCBlendStateTable::GetBlendState(m_oRenderState.m_uBlendState);
    blend.m_aSlots[0].m_iBlendMode = mode;
    m_oRenderState.m_uBlendState = qCBlendStateTable::RegisterBlendState(blend);
}
