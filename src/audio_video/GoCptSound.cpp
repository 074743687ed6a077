/*
 * Holds a sound description for a game object, loads its sound while the component is in a scene
 * and plays it in 2D or 3D. Both plays hand the scene's total time to the description, which does
 * the playing. Much of the code reads older files, whose fields were stored one by one; newer ones
 * store the description as a single object.
 */
#include "audio_video/GoCptSound.h"

#include "audio_video/fmod/DrivenEvent.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCGoCptSound, qCGoComponent, MetaClassOption_NoCopy, &qCGoCptSound::_RegisterMembers)

void qCGoCptSound::_RegisterMembers(qIMetaClass* meta)
{
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Sound component"_qs);
    Q_META_ATTRIBUTE(meta, qCGoCptSound, m_oSound, 0x090E8EB7u);
}

bool qCGoCptSound::Serialize(qISerializer& s)
{
    if (!qCGoComponent::Serialize(s))
        return false;
    const u32 version = StoredMinorVersion(s, kTypeId, kVersionMinor);
    // Minor versions 0 to 8 take the inline path and must not reach the object read below, which
    // expects another layout.
    if (version <= 8)
        return SerializeInline(s, version);
    return s.SerializeObject(m_oSound, "m_oSound");
}

// Older files stored the description's fields inline, each from the version that added it.
bool qCGoCptSound::SerializeInline(qISerializer& s, u32 version)
{
    // Read into a local first, so a failure halfway leaves m_oSound as it was.
    qCSoundDesc read;
    bool dropped = false;
    float fadeIn = -1.0f, fadeOut = -1.0f;
    // Each test skips fields the file's version lacks, and the order is the stored order. Version
    // 6 reads everything up to the fades but neither the dropped flag nor the last two. The
    // dropped flag exists only in versions 2 to 5; its value is thrown away, but it must be read
    // to reach what follows.
    const bool ok =
        read.m_rSound.Serialize(s) &&
        (version < 1 || (s.SerializeFloat(read.m_fGaspDuration, nullptr) && s.SerializeFloat(read.m_fVolume, nullptr))) &&
        (version < 3 || (s.SerializeFloat(read.m_fMinDistance, nullptr) && s.SerializeFloat(read.m_fMaxDistance, nullptr))) &&
        (version < 4 || (s.SerializeFloat(read.m_fPitch, nullptr) && s.SerializeFloat(read.m_fPitchVariation, nullptr))) &&
        (version < 2 || version > 5 || s.SerializeBool(dropped, nullptr)) &&
        (version < 5 || (s.SerializeFloat(fadeIn, nullptr) && s.SerializeFloat(fadeOut, nullptr))) &&
        (version < 7 || s.SerializeBool(read.m_b2d, nullptr)) && (version < 8 || s.SerializeBool(read.m_bLoop, nullptr));
    if (!ok)
        return false;
    // Below version 5 no fades were stored, and both setters get -1.
    read.m_oFades.SetFadeIn(fadeIn);
    read.m_oFades.SetFadeOut(fadeOut);
    // Replaces the whole description, so fields the file lacked take a new description's defaults,
    // not their earlier values.
    m_oSound = read;
    return true;
}

void qCGoCptSound::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    m_oSound.LoadSound();
}

void qCGoCptSound::OnExitScene()
{
    qCGoComponent::OnExitScene();
    m_oSound.m_rSound.Release();
}

float qCGoCptSound::SceneTime() const
{
    const qCGameScene* scene = GetScene();
    // A component outside any scene plays with time 0 rather than failing.
    return scene ? scene->GetSceneTime().m_fTotal : 0.0f;
}

void qCGoCptSound::Play2d(i32 loopCount, qSSoundInstance* instance)
{
    m_oSound.Play2d(SceneTime(), loopCount, 1.0f, instance);
}

void qCGoCptSound::Play3d(const qCVec3& position, i32 loopCount, qSSound3dInstance* instance)
{
    m_oSound.Play3d(position, SceneTime(), loopCount, instance);
}
