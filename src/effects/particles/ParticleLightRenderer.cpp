/*
 * Keeps a pool of omni lights in step with the particles of a tank. An update grows the pool if
 * needed, hangs the lights of visible particles under the effect's node and takes the others off
 * the graph without deleting them. Missing settings or an empty or missing tank delete the whole
 * pool. The settings' stream layout follows the class minor version.
 */
#include "effects/particles/ParticleLightRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"
#include "render/particles/ParticleTank.h"
#include "render/scenegraph/Light.h"

#include <algorithm>

namespace
{
Q_RS_CLASS_FILL(FillLightSettings, "Point light", qC3dLightParticleRendererSettings::kVersionMajor,
                qC3dLightParticleRendererSettings::kVersionMinor)

void TakeOffGraph(qC3dOmniLight& light)
{
    if (qI3dGraphNode* parent = light.GetParent())
        parent->RemoveChild(&light);
}
} // namespace

Q_META_CLASS_REGISTER(qC3dLightParticleRendererSettings, qI3dParticleRendererSetting, MetaClassOption_NoCopy,
                      &FillLightSettings)
Q_META_CLASS_REGISTER(qC3dLightParticleRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

bool qC3dLightParticleRendererSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!qI3dParticleRendererSetting::Serialize(s))
        return false;
    // Minor 0 streams carry one extra bool here; it has to be consumed or the floats after it
    // would be read from the wrong place.
    if (minor == 0)
    {
        bool dropped = true;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    if (!s.SerializeFloat(m_fDiffuseIntensity, nullptr) || !s.SerializeFloat(m_fAmbientIntensity, nullptr) ||
        !s.SerializeFloat(m_fRadiusScale, nullptr) || !s.SerializeFloat(m_fMinDistanceRatio, nullptr) ||
        !s.SerializeInt(m_iMaxLights, nullptr))
        return false;
    return minor < 1 || s.SerializeBool(m_bLegacyFlag, nullptr);
}

qIMetaClass* qC3dLightParticleRendererSettings::GetRuntimeMetaClass() const
{
    return qC3dLightParticleRenderer::GetStaticMetaClass();
}

void qC3dLightParticleRenderer::ReleaseLights()
{
    // The renderer owns the lights, so each one leaves its parent before it is deleted; otherwise
    // the parent would keep a dead child.
    for (qC3dOmniLight* light : m_vpLights)
    {
        TakeOffGraph(*light);
        delete light;
    }
    m_vpLights.Clear();
}

void qC3dLightParticleRenderer::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dLightParticleRendererSettings*>(GetSettings());
    const qCParticleTank* tank = context.m_pTank;
    if (!s || !tank || tank->GetCount() == 0)
    {
        ReleaseLights();
        return;
    }
    const u32 most = s->m_iMaxLights > 0 ? u32(s->m_iMaxLights) : 0u;
    // The pool never shrinks here: with 6 particles, a limit of 10 and 8 pooled lights, wanted
    // stays 8. A lowered limit is enforced by the placed count below instead.
    const u32 wanted = std::max(std::min(tank->GetCount(), most), m_vpLights.GetCount());
    while (m_vpLights.GetCount() < wanted)
        m_vpLights.Append(new qC3dOmniLight);
    qI3dGraphNode* node = context.m_pHolder ? context.m_pHolder->GetNode() : nullptr;

    const u32 lights = m_vpLights.GetCount();
    qCTVector<bool> lit;
    lit.Resize(lights);
    std::fill(lit.begin(), lit.end(), false);
    u32 placed = 0;
    // Without a node the loop does not run, so the last loop detaches every light.
    for (u32 k = 0; k < tank->GetSlotCount() && k < lights && placed < most && node; ++k)
    {
        const qSParticle& p = tank->m_vParticles[k];
        const f32 half = p.m_afHalfSize[0] * p.m_afFrameFactor[0];
        // The negated comparisons also reject NaN. Alpha is not tested, so a particle with black
        // colour gets no light whatever its alpha.
        if (!(p.m_fLife > 0.0f) || !(half > 0.0f) ||
            !(p.m_afColor[0] > 0.0f || p.m_afColor[1] > 0.0f || p.m_afColor[2] > 0.0f))
            continue;
        qC3dOmniLight& light = *m_vpLights[k];
        if (light.GetParent() != node)
        {
            TakeOffGraph(light);
            node->AddChild(&light);
        }
        if (!(light.GetTranslation() == p.m_v3Position))
            light.SetTranslation(p.m_v3Position);
        light.m_fDiffuseIntensity = s->m_fDiffuseIntensity;
        light.m_fAmbientIntensity = s->m_fAmbientIntensity;
        // A half width of 0.5 with a radius scale of 4 gives a radius of 2; a minimum distance
        // ratio of 0.25 then puts the minimum distance at 0.5.
        const f32 radius = half * s->m_fRadiusScale;
        light.m_fDistMin = radius * s->m_fMinDistanceRatio;
        light.m_fRange = radius;
        light.m_fDistMax = radius;
        light.m_cColor = qCColor(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]);
        lit[k] = true;
        ++placed;
    }
    for (u32 k = 0; k < lights; ++k)
        if (!lit[k])
            TakeOffGraph(*m_vpLights[k]);
}

void qC3dLightParticleRenderer::DebugDraw(qCImRenderer& renderer, u32, const qI3dGraphNode*)
{
    for (const qC3dOmniLight* light : m_vpLights)
        if (light->GetSceneGraph())
            renderer.DrawSphereCircles(light->GetWorldPosition(), light->m_fDistMax, qSImDrawParams());
}
