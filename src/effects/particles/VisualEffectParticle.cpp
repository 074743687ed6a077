/*
 * Lets a whole particle effect be played as one kind of visual effect. The setting embeds the
 * description, the runtime embeds the effect that plays it, and _ApplySettings connects the two by
 * address. Operations are forwarded to m_oEffect; the only state added here is the emission flag
 * remembered across a pause.
 */
#include "effects/particles/VisualEffectParticle.h"

#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/OBox.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

void qCVisualEffectParticleSetting::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("VFX Particle"_qs);
    // Stored by the class's own serialisation: reflected for editing only.
    Q_META_ATTRIBUTE(meta, qCVisualEffectParticleSetting, m_oEffectSetting, 0x081D4107u);
}

void qCVisualEffectParticle::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Visual effect particle"_qs);
}

Q_META_CLASS_REGISTER(qCVisualEffectParticleSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCVisualEffectParticleSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVisualEffectParticle, qIVisualEffect, MetaClassOption_NoCopy,
                      &qCVisualEffectParticle::_RegisterMembers)

bool qCVisualEffectParticleSetting::Serialize(qISerializer& s)
{
    return qIVisualEffectSetting::Serialize(s) && s.SerializeObject(m_oEffectSetting, nullptr);
}

qIMetaClass* qCVisualEffectParticleSetting::GetRuntimeMetaClass() const
{
    return qCVisualEffectParticle::GetStaticMetaClass();
}

void qCVisualEffectParticleSetting::ComputeBounds(const qCMatrix4& transform, qCOBox3& out) const
{
    m_oEffectSetting.GetBounds(transform, out);
}

void qCVisualEffectParticle::_ApplySettings(qIRsSettings* settings)
{
    qC3dParticleEffectSetting& effect = static_cast<qCVisualEffectParticleSetting*>(settings)->m_oEffectSetting;
    m_oEffect.SetSettings(&effect);
    // An unchanged effect setting is not rebuilt: its groups' entries reach the runtimes here.
    SyncParticlePools(effect, m_oEffect);
}

void qCVisualEffectParticle::SetScene(qIGameScene* scene)
{
    m_oEffect.m_pUser = scene;
    // The downcast is unchecked, so scene has to be a qCGameScene or null.
    m_oEffect.m_pScene = static_cast<qCGameScene*>(scene);
}

void qCVisualEffectParticle::Start(const qSTime& time)
{
    if (!m_oEffect.IsEmitting())
        m_oEffect.SetEmitting(true);
    m_oEffect.Start(time);
}

void qCVisualEffectParticle::SetPaused(bool paused)
{
    if (paused)
    {
        // Read before Stop, which ends emission; read afterwards, the flag would be false and
        // resuming would not restart it.
        m_bEmittingBeforePause = m_oEffect.IsEmitting();
        m_oEffect.Stop(false);
        m_oEffect.SetPaused(true);
        return;
    }
    m_oEffect.SetPaused(false);
    // An effect that had already stopped emitting when it was paused resumes without emission.
    m_oEffect.SetEmitting(m_bEmittingBeforePause);
}

bool qCVisualEffectParticle::Traverse(qIRsRuntimeTraverser& traverser)
{
    // When the traverser returns false for this effect, the walk ends and the inner runtimes are
    // not visited.
    return traverser.Visit(this) && m_oEffect.ForEachRuntime(traverser);
}
