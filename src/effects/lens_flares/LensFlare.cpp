/*
 * Connects flare runtimes with the pool that knows their light and the layer that takes their
 * quads. When a runtime builds its mesh it asks its pool for the source, and the pool scales the
 * light's intensity by the result of an occlusion query if it has one. The free functions are the
 * geometry the flare kinds share: view direction, projection, screen test and the quad's vertices.
 */
#include "effects/lens_flares/LensFlare.h"

#include "app/EngineSettings.h"
#include "meta/MetaClass.h"
#include "meta/MetaConstraint.h"
#include "meta/MetaField.h"
#include "partitioning/TriangleMesh.h"
#include "render/Camera.h"
#include "render/pipeline/RenderPipeline.h"

#include <cmath>

Q_META_CLASS_REGISTER(qILensFlareRsSettings, qIRsSettings, MetaClassOption_Abstract, nullptr)
Q_META_CLASS_REGISTER(qILensFlareRsRuntime, qIRsRuntime, MetaClassOption_Abstract, nullptr)

namespace
{
const u32* gpFrameCounter = nullptr;

u32 CurrentFrameCounter()
{
    if (gpFrameCounter)
        return *gpFrameCounter;
    const qCRenderPipeline* pipeline = GetMainViewPipeline();
    return pipeline ? pipeline->GetFrameCounter() : 0;
}
} // namespace

// The pointer is kept, so the counter has to outlive its use here; null goes back to the
// pipeline's counter.
void SetLensFlareFrameCounterSource(const u32* counter)
{
    gpFrameCounter = counter;
}

bool& LensFlareDepthTest()
{
    // Off by default: the flares test depth only if this switch and their depthCheck argument are
    // both on.
    static bool s_bOn = false;
    return s_bOn;
}

qCVec3 LensFlareBackVector(const qCCamera& camera)
{
    const qCVec3 back = camera.m_v3Eye - camera.m_v3Target;
    const f32 sq = back.Dot(back);
    // An eye on its target has no direction; +Z stands in and avoids a division by zero.
    if (sq < 1e-7f)
        return qCVec3(0.0f, 0.0f, 1.0f);
    return back * (1.0f / std::sqrt(sq));
}

qCVec3 ProjectLensFlarePoint(const qCMatrix4& m, const qCVec3& p)
{
    qCVec3 out;
    m.TransformPointsProjective(&p, &out, 1);
    return out;
}

bool LensQuadTouchesClip(f32 x, f32 y, f32 halfWidth, f32 halfHeight)
{
    return x - halfWidth <= 1.0f && y - halfHeight <= 1.0f && x + halfWidth >= -1.0f && y + halfHeight >= -1.0f;
}

void EmitLensQuad(qSTriangleMesh& mesh, f32 x, f32 y, f32 halfWidth, f32 halfHeight, f32 rotation,
                  const qCVec2& clamp, const qCVec4& colour)
{
    // The clamp crops rather than squeezes: 0.5 takes the texture's middle from 0.25 to 0.75 and
    // halves the quad below as well, so the image keeps its scale.
    const qCVec4 uv(0.5f - clamp.m_fX * 0.5f, 0.5f + clamp.m_fY * 0.5f, 0.5f + clamp.m_fX * 0.5f,
                    0.5f - clamp.m_fY * 0.5f);
    qSVertex* v = mesh.AddQuadXYWithUV(qCVec3(x, y, 0.0f),
                                       qCVec2(halfWidth * clamp.m_fX, halfHeight * clamp.m_fY), uv, rotation);
    for (u32 i = 0; i < 4; ++i)
        v[i].m_cColor = qCColor(colour.m_fX, colour.m_fY, colour.m_fZ, colour.m_fW);
}

// ---- runtime ------------------------------------------------------------------------------------

void qILensFlareRsRuntime::_ApplySettings(qIRsSettings* settings)
{
    const auto* s = static_cast<const qILensFlareRsSettings*>(settings);
    qCMaterial* material = s->GetLoadedMaterial();
    qCTexture* texture = s->GetLoadedTexture();
    // Only what differs from the current resources is set, and a change of both goes through a
    // single SetResources.
    if (material != m_pMaterial.Get())
    {
        if (texture == m_pTexture.Get())
            SetMaterial(material);
        else
            SetResources(material, texture);
    }
    else if (texture != m_pTexture.Get())
        SetTexture(texture);
}

void qILensFlareRsRuntime::RefreshResources()
{
    if (qIRsSettings* settings = GetSettings())
        _ApplySettings(settings);
}

qSLensFlareSource qILensFlareRsRuntime::ComputeSource(const qCMatrix4& viewProj, const qCCamera& camera) const
{
    qSLensFlareSource source;
    if (m_pPool)
        m_pPool->ComputeSource(source, viewProj, camera);
    return source;
}

// ---- pool ---------------------------------------------------------------------------------------

namespace
{
qILensFlareRsRuntime* AsLensFlare(qIRsRuntime* runtime)
{
    return dynamic_cast<qILensFlareRsRuntime*>(runtime);
}
} // namespace

qCLensFlareRuntimePool::~qCLensFlareRuntimePool()
{
    // The hooks are this class's only while it is alive.
    Clear();
}

void qCLensFlareRuntimePool::_OnRuntimeAdded(qIRsRuntime* runtime)
{
    qILensFlareRsRuntime* flare = AsLensFlare(runtime);
    if (!flare)
        return;
    // Without this link the runtime's ComputeSource would return a default source. If no layer is
    // attached yet, AttachToLayer adds the quad later.
    flare->m_pPool = this;
    if (m_pLayer)
        m_pLayer->AddQuad(*flare, false);
}

void qCLensFlareRuntimePool::_OnRuntimeRemoved(qIRsRuntime* runtime)
{
    qILensFlareRsRuntime* flare = AsLensFlare(runtime);
    if (!flare)
        return;
    // Through the quad's own layer: a layer that went first has already let its quads go.
    if (qCLensRenderLayer* layer = flare->GetLayer())
        layer->RemoveQuad(*flare);
    flare->m_pPool = nullptr;
}

void qCLensFlareRuntimePool::AttachToLayer(qCLensRenderLayer* layer, bool depthCheck)
{
    // Runtimes added later find the layer here. Null only clears the pointer; taking the quads out
    // is left to DetachFromLayer.
    m_pLayer = layer;
    if (!layer)
        return;
    for (u32 i = 0; i < GetCount(); ++i)
        if (qILensFlareRsRuntime* flare = AsLensFlare(GetRuntime(i)))
            layer->AddQuad(*flare, depthCheck);
}

void qCLensFlareRuntimePool::DetachFromLayer()
{
    for (u32 i = 0; i < GetCount(); ++i)
        if (qILensFlareRsRuntime* flare = AsLensFlare(GetRuntime(i)))
            if (qCLensRenderLayer* layer = flare->GetLayer())
                layer->RemoveQuad(*flare);
    m_pLayer = nullptr;
}

void qCLensFlareRuntimePool::ComputeSource(qSLensFlareSource& source, const qCMatrix4& viewProj,
                                           const qCCamera& camera)
{
    if (m_pfnSource)
        m_pfnSource(m_pSourceObject, source, viewProj, camera);
    qSLensFlareQuery* query = m_pQuery;
    if (!query)
        return;
    query->m_v3Position = source.m_v3Position;
    // Taken from the light's own intensity, before visibility scales it, so a hidden light keeps
    // its query enabled and can reappear.
    query->m_bEnabled = source.m_fIntensity > 0.0f;
    const bool lastFrame = GetFrameSettings().m_bLastFrameLensFlareQuery;
    // The counter of the layer's own pipeline comes first; CurrentFrameCounter is only the
    // fallback.
    const u32 frame = m_pLayer && m_pLayer->GetPipeline() ? m_pLayer->GetPipeline()->GetFrameCounter()
                                                          : CurrentFrameCounter();
    qSOcclusionQuerySlot& slot = query->m_aSlots[qCQueryRenderLayer::GetReadSlot(frame, lastFrame)];
    qIRenderModule* module = qIRenderModule::GetInstance();
    // A dark light has no use for a result: an ended query in this slot is released, and the
    // intensity stays as it is.
    if (!query->m_bEnabled)
    {
        if (module && slot.m_oQuery.m_uState == qSGpuQuery::kEnded)
            module->ReleaseQuery(slot.m_oQuery);
        return;
    }
    // With nothing expected in this slot there is no ratio to use, so the flare stays dark.
    if (slot.m_uExpected == 0)
    {
        source.m_fIntensity = 0.0f;
        return;
    }
    if (module)
        qCQueryRenderLayer::ReadResult(*module, slot);
    source.m_fIntensity *= qCQueryRenderLayer::VisibilityFromRatio(slot.m_fRatio);
}

// Takes ownership of the constraint: the field receives it, or it is deleted when there is no
// field, so callers can pass a new object directly.
void DescribeLensFlareField(qIMetaField* field, const qCUnit& unit, qIMetaConstraint* constraint)
{
    if (!field)
    {
        delete constraint;
        return;
    }
    field->SetUnit(unit);
    field->AddConstraint(constraint);
}
