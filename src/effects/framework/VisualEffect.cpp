/*
 * Drives the effects of a composite as one and works out the bounds of their settings. The pool
 * remembers its node and scene, so that an effect joining later, for instance when a sync rebuilds
 * the pool, is given both by the added hook. Each pool call is passed to the effects in list
 * order. The rest handles versioned reading of the entry name and the merging of oriented boxes.
 */
#include "effects/framework/VisualEffect.h"

#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"

void qIVisualEffectSetting::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(1, 1);
}

void qCVisualEffectSettings::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Visual effect"_qs);
}

void qCVisualEffectSettings::ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const
{
    const u32 count = GetCount();
    if (count == 1)
    {
        // A single entry answers for itself, which keeps its own orientation instead of a looser
        // axis-aligned box.
        if (const auto* entry = static_cast<const qIVisualEffectSetting*>(GetSettings(0)))
            entry->ComputeBounds(transform, out);
        return;
    }
    qCBox3 bounds = qCBox3::Empty;
    for (u32 i = 0; i < count; ++i)
    {
        const auto* entry = static_cast<const qIVisualEffectSetting*>(GetSettings(i));
        if (!entry)
            continue;
        qCOBox3 one;
        entry->ComputeBounds(transform, one);
        qCBox3 box;
        // Each box goes through its own matrix first, so that all are merged in the same axes.
        // Boxes reaching from -1 to 1 in x, one placed at 0 and one at 10, give -1 to 11, which is
        // why the result carries the identity matrix.
        box.SetTransformed(one.m_m4Transform, one.m_b3Box.m_v3Min, one.m_b3Box.m_v3Max);
        bounds.AddBox(box);
    }
    out = qCOBox3(qCMatrix4(), bounds);
}

Q_META_CLASS_REGISTER(qIVisualEffect, qIRsRuntime, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qIVisualEffectSetting, qIRsSettings, MetaClassOption_Abstract,
                      &qIVisualEffectSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVisualEffectSettings, qIRsSettingsGroup, MetaClassOption_NoCopy,
                      &qCVisualEffectSettings::_RegisterMembers)

u32 GetEffectClassMinor(qISerializer& s, const qIMetaClass* meta)
{
    // There is no file version to ask for when saving or releasing, so the class's own version
    // decides.
    if (s.IsSaving() || s.IsReleasing())
        return meta->GetClassVersion().m_u16Minor;
    return s.GetClassVersion(meta->GetTypeId()).m_uMinor;
}

bool qIVisualEffectSetting::Serialize(qISerializer& s)
{
    // Asks for the version of this base part, not of the concrete kind, whose version counts
    // separately. With minor 0 nothing is read and m_sName stays as it is; reading it anyway would
    // shift all data that follows.
    if (GetEffectClassMinor(s, s_pMetaClass) < 1)
        return true;
    return s.SerializeString(m_sName, "");
}

void qCVisualEffectRtPool::_OnRuntimeAdded(qIRsRuntime* runtime)
{
    auto* effect = static_cast<qIVisualEffect*>(runtime);
    // Brings a late effect up to the pool's state: node first, then scene. It is not started; that
    // takes another StartEffects.
    if (m_pNode)
        effect->Attach(m_pNode);
    if (m_pScene)
        effect->SetScene(m_pScene);
}

void qCVisualEffectRtPool::_OnRuntimeRemoved(qIRsRuntime* runtime)
{
    // Without a node the pool has attached nothing, so there is nothing to detach.
    if (m_pNode)
        static_cast<qIVisualEffect*>(runtime)->Detach();
}

void qCVisualEffectRtPool::AttachEffects(qI3dGraphNode* node)
{
    m_pNode = node;
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->Attach(node);
}

void qCVisualEffectRtPool::DetachEffects()
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->Detach();
    // Cleared only after the effects are detached; from here on, effects that join or leave are
    // neither attached nor detached.
    m_pNode = nullptr;
}

void qCVisualEffectRtPool::SetEffectsScene(qIGameScene* scene)
{
    m_pScene = scene;
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->SetScene(scene);
}

void qCVisualEffectRtPool::StartEffects(const qSTime& time)
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->Start(time);
}

void qCVisualEffectRtPool::SetEffectsPaused(bool paused)
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->SetPaused(paused);
}

void qCVisualEffectRtPool::StopEffects(bool immediate)
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->Stop(immediate);
}

void qCVisualEffectRtPool::DebugDrawEffects(qCImRenderer& renderer, const qSGoDebugDrawParams& params)
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->DebugDraw(renderer, params);
}

u32 EffectDebugOptions(const qSGoDebugDrawParams& params)
{
    // Requests on, off, on give 1 | 0 | 4 = 5.
    return (params.m_abRequests[0] ? 1u : 0u) | (params.m_abRequests[1] ? 2u : 0u) | (params.m_abRequests[2] ? 4u : 0u);
}

void qCVisualEffectRtPool::SetEffectsTransform(const qCMatrix4& transform)
{
    for (u32 i = 0; i < GetCount(); ++i)
        Get(i)->SetTransform(transform);
}

bool qCVisualEffectRtPool::TraverseEffects(qIRsRuntimeTraverser& traverser)
{
    // Calls each effect's own Traverse, so kinds with sub-runtimes can offer those too; the base
    // pool's Traverse visits just the runtimes it holds.
    for (u32 i = 0; i < GetCount(); ++i)
        if (!Get(i)->Traverse(traverser))
            return false;
    return true;
}

bool qCVisualEffectRtPool::IsAnyEffectAlive() const
{
    for (u32 i = 0; i < GetCount(); ++i)
        if (Get(i)->IsAlive())
            return true;
    return false;
}

void qCEmitterBoundsUnion::Add(const qCOBox3& answer)
{
    // Empty answers are counted as well. One empty and one solid answer make a count of 2, so Get
    // returns the union, which then holds the solid box alone, and not the first answer.
    if (m_uCount++ == 0)
        m_oFirst = answer;
    // An empty answer adds nothing.
    if (!answer.m_b3Box.IsValid())
        return;
    qCBox3 world;
    answer.GetWorldBounds(&world);
    m_oUnion.ExtendByBox(world);
}

void qCEmitterBoundsUnion::Get(const qCMatrix4& transform, qCOBox3& out) const
{
    // A lone answer keeps its own matrix and the caller's transform is ignored.
    if (m_uCount == 1)
        out = m_oFirst;
    else
        out = qCOBox3(transform, m_uCount == 0 ? qCBox3::Empty : m_oUnion);
}
