/*
 * Lets a composite effect play a sound through two classes: the settings read a sound description
 * and load its sound, and the runtime plays that description into its own sound instance. Start
 * needs a node from Attach and a scene from SetScene first, and does nothing without them. Stop,
 * Detach and the destructor end whatever that instance is playing.
 */
#include "effects/framework/VisualEffectSound.h"

#include "app/Scheduler.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/ShapeRecords.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "render/scenegraph/SceneGraph.h"

void qCVisualEffectSoundSetting::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("VFX Sound"_qs);
    // Stored by the class's own serialisation: reflected for editing only.
    Q_META_ATTRIBUTE(meta, qCVisualEffectSoundSetting, m_oSoundDesc, 0x081D4107u);
}

void qCVisualEffectSound::_RegisterMembers(qIMetaClass* meta)
{
    meta->SetLabel("Visual effect sound"_qs);
}

Q_META_CLASS_REGISTER(qCVisualEffectSoundSetting, qIVisualEffectSetting, MetaClassOption_NoCopy,
                      &qCVisualEffectSoundSetting::_RegisterMembers)
Q_META_CLASS_REGISTER(qCVisualEffectSound, qIVisualEffect, MetaClassOption_NoCopy,
                      &qCVisualEffectSound::_RegisterMembers)

bool qCVisualEffectSoundSetting::Serialize(qISerializer& s)
{
    if (!qIVisualEffectSetting::Serialize(s) || !s.SerializeObject(m_oSoundDesc, nullptr))
        return false;
    // Saving and releasing pass through this same method, so the sound is loaded only on a read,
    // once the description has been filled.
    if (!s.IsSaving() && !s.IsReleasing())
        m_oSoundDesc.LoadSound();
    return true;
}

qIMetaClass* qCVisualEffectSoundSetting::GetRuntimeMetaClass() const
{
    return qCVisualEffectSound::GetStaticMetaClass();
}

qCVisualEffectSound::~qCVisualEffectSound()
{
    if (m_oSound.HasChannel())
        m_oSound.Stop();
}

void qCVisualEffectSound::Detach()
{
    // Without a node nothing is stopped, so a second Detach changes nothing.
    if (!m_pNode)
        return;
    m_oSound.Stop();
    m_pNode = nullptr;
}

void qCVisualEffectSound::Start(const qSTime&)
{
    // The cast relies on the settings being the kind whose GetRuntimeMetaClass names this class.
    auto* settings = static_cast<qCVisualEffectSoundSetting*>(GetSettings());
    if (!m_pNode || !m_pScene || !settings)
        return;
    // The gasp duration counts on the scene's clock, not on the effect's own timeline.
    const auto* scene = dynamic_cast<const qCGameScene*>(m_pScene);
    // A scene of another kind than qCGameScene counts as time 0.
    const f32 sceneTime = scene ? scene->GetSceneTime().m_fTotal : 0.0f;
    qCSoundDesc& desc = settings->m_oSoundDesc;
    if (desc.Is2d())
        desc.Play2d(sceneTime, 0, 1.0f, &m_oSound);
    else
        desc.Play3d(m_pNode->GetWorldPosition(), sceneTime, 0, &m_oSound);
}

void qCVisualEffectSound::Stop(bool)
{
    m_oSound.Stop();
}

void qCVisualEffectSound::DebugDraw(qCImRenderer& renderer, const qSGoDebugDrawParams&)
{
    const qSImDrawParams params(qCColor(0.5f, 0.5f, 1.0f, 1.0f));
    // Distances and position come from the sound instance, not from the settings.
    for (f32 radius : {m_oSound.m_fMinDistance, m_oSound.m_fMaxDistance})
    {
        qSImSphere sphere;
        sphere.m_v3Centre = m_oSound.m_vPosition;
        sphere.m_fRadius = radius;
        sphere.m_fRadiusSq = radius * radius;
        renderer.DrawSphere(sphere, params);
    }
}
