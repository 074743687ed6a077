/*
 * Forwards draw and bounds requests to the settings entries of a trail effect's three groups,
 * walking each group by index and skipping null slots. The static casts rely on a group holding
 * nothing but its own kind of setting.
 */
#include "effects/trails/TrailSettingsGroups.h"

#include "effects/framework/VisualEffect.h"
#include "meta/MetaClass.h"

Q_META_CLASS_REGISTER(qCTrailEmittersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEmittersGroupClass)
Q_META_CLASS_REGISTER(qCTrailModifiersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillEffectorsGroupClass)
Q_META_CLASS_REGISTER(qCTrailRenderersSettings, qIRsSettingsGroup, MetaClassOption_NoCopy, &FillRenderersGroupClass)

void qCTrailEmittersSettings::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const
{
    for (u32 i = 0; i < GetCount(); ++i)
        if (const auto* entry = static_cast<const qI3dTrailEmitterSetting*>(GetSettings(i)))
            entry->DebugDraw(m, renderer);
}

void qCTrailEmittersSettings::ComputeBounds(const qCMatrix4& m, qCOBox3& out) const
{
    qCEmitterBoundsUnion bounds;
    for (u32 i = 0; i < GetCount(); ++i)
        if (const auto* entry = static_cast<const qI3dTrailEmitterSetting*>(GetSettings(i)))
        {
            // A new answer for each entry keeps one emitter's box out of the next one's. The entry
            // is handed just the box, so the answer's matrix stays m.
            qCOBox3 answer(m, qCBox3());
            entry->ComputeBounds(m, answer.m_b3Box);
            bounds.Add(answer);
        }
    // Null slots added nothing, so a list with one emitter and some empty slots still counts as
    // one emitter.
    bounds.Get(m, out);
}

void qCTrailModifiersSettings::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer) const
{
    for (u32 i = 0; i < GetCount(); ++i)
        if (const auto* entry = static_cast<const qI3dTrailEffectorSetting*>(GetSettings(i)))
            entry->DebugDraw(m, renderer);
}

void qCTrailRenderersSettings::DebugDraw(const qCMatrix4& m, qCImRenderer& renderer, u32 options) const
{
    for (u32 i = 0; i < GetCount(); ++i)
        if (const auto* entry = static_cast<const qI3dTrailRendererSetting*>(GetSettings(i)))
            entry->DebugDraw(m, renderer, options);
}
