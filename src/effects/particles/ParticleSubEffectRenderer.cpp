/*
 * Runs one child particle effect for each slot of the holder's tank, in an array where a child's
 * index matches its slot. Update has _Bind find or create the child for a slot, passes on the
 * particle's velocity, colour and placement, then lets the child emit or stops it according to the
 * particle's life. Children past the last slot are stopped but kept for reuse. The children play
 * the one m_oSubEffect inside the settings, by address, so SetSettings has to redirect them, and
 * ReleaseChildren takes them off the graph before deleting them.
 */
#include "effects/particles/ParticleSubEffectRenderer.h"

#include "effects/PartHolder3dObject.h"
#include "effects/framework/VisualEffect.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "render/particles/ParticleTank.h"

#include <utility>

namespace
{
Q_RS_CLASS_FILL(FillSubSettings, "Sub particle Fx", qC3dSubParticleRendererSettings::kVersionMajor,
                qC3dSubParticleRendererSettings::kVersionMinor)
} // namespace

Q_META_CLASS_REGISTER(qC3dSubParticleRendererSettings, qI3dParticleRendererSetting, MetaClassOption_NoCopy,
                      &FillSubSettings)
Q_META_CLASS_REGISTER(qC3dSubParticleRenderer, qI3dParticleRenderer, MetaClassOption_None, nullptr)

bool qC3dSubParticleRendererSettings::Serialize(qISerializer& s)
{
    const u32 minor = GetEffectClassMinor(s, GetStaticMetaClass());
    if (!qI3dParticleRendererSetting::Serialize(s))
        return false;
    // The flag has to be consumed to reach the child effect that follows it; in other minors the
    // child effect comes directly after the base.
    if (minor == 1)
    {
        bool dropped = false;
        if (!s.SerializeBool(dropped, nullptr))
            return false;
    }
    if (!s.SerializeObject(m_oSubEffect, nullptr))
        return false;
    return minor < 3 || s.SerializeBool(m_bClearOnDeath, nullptr);
}

qIMetaClass* qC3dSubParticleRendererSettings::GetRuntimeMetaClass() const
{
    return qC3dSubParticleRenderer::GetStaticMetaClass();
}

void qC3dSubParticleRenderer::SetSettings(qIRsSettings* settings)
{
    qI3dParticleRenderer::SetSettings(settings);
    auto* s = static_cast<qC3dSubParticleRendererSettings*>(settings);
    for (qCSubParticleEmitter* child : m_vpChildren)
        child->m_oEffect.SetSettings(s ? &s->m_oSubEffect : nullptr);
}

void qC3dSubParticleRenderer::ReleaseChildren()
{
    for (qCSubParticleEmitter* child : m_vpChildren)
    {
        // The node is a member of the child, so the effect lets go of it and the graph drops it
        // before the delete; otherwise the parent would keep a pointer to freed memory.
        child->m_oEffect.Stop(true);
        child->m_oEffect.Detach();
        child->m_oEffect.SetSettings(nullptr);
        if (qI3dGraphNode* parent = child->m_oNode.GetParent())
            parent->RemoveChild(&child->m_oNode);
        delete child;
    }
    m_vpChildren.Clear();
}

// Looks for the particle's id at its own slot, then anywhere, then for an idle child, and creates
// one only when all three fail. If the children follow 7, 8, 9 and the tank now holds 9, 8, slot 0
// finds 9 at index 2 and swaps, giving 9, 8, 7.
qCSubParticleEmitter* qC3dSubParticleRenderer::_Bind(const qSParticle& p, u32 slot, qI3dGraphNode& holderNode)
{
    const u32 n = m_vpChildren.GetCount();
    u32 found = n;
    if (slot < n && m_vpChildren[slot]->m_uParticleId == p.m_uId)
        found = slot;
    for (u32 i = 0; found == n && i < n; ++i)
        if (m_vpChildren[i]->m_uParticleId == p.m_uId)
            found = i;
    // The scan below runs from n - 1 down to slot, so children already placed at earlier slots in
    // this pass are not taken, even when idle.
    if (found == n)
    {
        // A child whose effect no longer runs is reused; the last such from this slot on.
        for (u32 i = n; i > slot; --i)
            if (!m_vpChildren[i - 1]->m_oEffect.IsRegistered())
            {
                found = i - 1;
                break;
            }
        if (found == n)
        {
            qCSceneGraph* graph = holderNode.GetSceneGraph();
            if (!graph)
                return nullptr;
            auto* child = new qCSubParticleEmitter;
            m_vpChildren.Append(child);
            // The child hangs from the graph's root, not from the holder's node, because Update
            // places it with the holder's world matrix.
            graph->GetRoot().AddChild(&child->m_oNode);
            child->m_oNode.SetTranslation(p.m_v3Position);
            auto* s = static_cast<qC3dSubParticleRendererSettings*>(GetSettings());
            child->m_oEffect.SetSettings(s ? &s->m_oSubEffect : nullptr);
            if (s)
                SyncParticlePools(s->m_oSubEffect, child->m_oEffect);
            child->m_oEffect.Attach(&child->m_oNode);
            child->m_oEffect.m_pScene = m_pScene;
        }
        qCSubParticleEmitter& bound = *m_vpChildren[found];
        bound.m_oEffect.Start(qSTime{});
        bound.m_uParticleId = p.m_uId;
    }
    // Children stay in slot order (every slot before this one has its child).
    if (found != slot)
        std::swap(m_vpChildren[found], m_vpChildren[slot]);
    // The displaced child keeps its id at the index found, where a later slot can still pick it
    // up.
    return m_vpChildren[slot];
}

void qC3dSubParticleRenderer::Update(const qSParticleUpdateContext& context, const qSTime&)
{
    const auto* s = static_cast<const qC3dSubParticleRendererSettings*>(GetSettings());
    qCParticleTank* tank = context.m_pTank;
    qI3dGraphNode* holderNode = context.m_pHolder ? context.m_pHolder->GetNode() : nullptr;
    if (!s || !tank || !holderNode)
        return;
    // Stored before the loop because _Bind hands it to the children it creates.
    m_pScene = context.m_pScene;
    const qCMatrix4& world = holderNode->GetWorldMatrix();
    const u32 slots = tank->GetSlotCount();
    for (u32 i = 0; i < slots; ++i)
    {
        const qSParticle& p = tank->m_vParticles[i];
        qCSubParticleEmitter* child = _Bind(p, i, *holderNode);
        if (!child)
            return;
        qC3dParticleEffect& effect = child->m_oEffect;
        effect.m_v3ParentVelocity = p.m_v3Velocity;
        effect.m_oParentColor = qCColor(p.m_afColor[0], p.m_afColor[1], p.m_afColor[2], p.m_afColor[3]);
        p.PlaceNode(child->m_oNode, world);
        if (child->m_oNode.GetParent())
            child->m_oNode.UpdateTransformNow();
        // Placement comes before this test, so a dead particle's child still follows its slot
        // while its own particles live out. The negated form also counts a NaN life as dead.
        if (!(p.m_fLife > 0.0f))
        {
            effect.Stop(s->m_bClearOnDeath);
            continue;
        }
        effect.SetEmitting(true);
        // Pre-warm ages the child's tank once more after its last refresh: its box is stale.
        qCPartHolder3dObject& childHolder = effect.GetHolder();
        if (s->m_oSubEffect.m_bPreWarm && childHolder.GetTank())
        {
            childHolder.GetTank()->RecomputeBox();
            childHolder.RefreshBounds();
        }
        if (childHolder.GetNode())
            childHolder.UpdateWorldBox(true);
    }
    // With five children and three slots, children 3 and 4 stop emitting and lose their id, but
    // stay in the array for _Bind to reuse once their effects have ended.
    for (u32 i = slots; i < m_vpChildren.GetCount(); ++i)
    {
        m_vpChildren[i]->m_oEffect.Stop(false);
        m_vpChildren[i]->m_uParticleId = 0;
    }
}

void qC3dSubParticleRenderer::DebugDraw(qCImRenderer& renderer, u32 view, const qI3dGraphNode*)
{
    for (qCSubParticleEmitter* child : m_vpChildren)
        if (child->m_oEffect.IsRegistered())
            child->m_oEffect.DebugDraw(renderer, view);
}
