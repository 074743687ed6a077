/*
 * Puts a sound or a music track into the scene as a game object that owns its component as a
 * member. Game start plays it if its flag says so, and game stop silences it; the script methods
 * lead to the same component. The sound object also keeps two playing instances, one for 2D and
 * one for 3D, which Play and Sc_Stop share. Serialization follows the stored minor version, so the
 * field order and the version tests must stay in step with files already written.
 */
#include "audio_video/BasicSoundGo.h"

#include "audio_video/fmod/DrivenEvent.h"
#include "game_objects/GameObjectClasses.h"
#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"
#include "meta/MetaMethod.h"

Q_META_CLASS_REGISTER(qCBasicSoundGo, qCGameObject, MetaClassOption_NoCopy, &qCBasicSoundGo::_RegisterMembers)
Q_META_CLASS_REGISTER(qCBasicMusicGo, qCGameObject, MetaClassOption_NoCopy, &qCBasicMusicGo::_RegisterMembers)

bool qCPlainTransformGo::SerializeTransform(qISerializer& s)
{
    // The chain stops at the first failure, so a failed read can leave the position partly
    // replaced.
    return s.SerializeFloat(m_v3Position.m_fX, "x") && s.SerializeFloat(m_v3Position.m_fY, "y") &&
           s.SerializeFloat(m_v3Position.m_fZ, "z") && ::Serialize(s, m_qRotation);
}

void qCBasicSoundGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicSoundGo;
    // The version set here is the one Serialize compares against; a new stored field needs a
    // higher minor number and its own test there.
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic 3d sound"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetAudioCategory());
    RegisterMetaMethod<C>(meta, 0x0299A2F4u, "Sc_Play"_qs, &C::Sc_Play);
    RegisterMetaMethod<C>(meta, 0x0A542D75u, "Sc_PlayLoop"_qs, &C::Sc_PlayLoop);
    RegisterMetaMethod<C>(meta, 0x0A542D76u, "Sc_Stop"_qs, &C::Sc_Stop);
    RegisterMetaMethod<C>(meta, 0x0299A2F5u, "Sc_SetGaspDuration"_qs, &C::Sc_SetGaspDuration, {"Duration"_qs});
    // The label is set only if registration returned a method.
    if (auto* m = RegisterMetaMethod<C>(meta, 0x0299A2F6u, "Sc_GetGaspDuration"_qs, &C::Sc_GetGaspDuration))
        m->SetLabel("Get gasp duration"_qs);
    Q_META_ATTRIBUTE(meta, C, m_bPlayOnStart, 0x0A542FDDu);
    Q_META_ATTRIBUTE(meta, C, m_bPlayOnStartLoops, 0x0A542FDEu);
}

qCBasicSoundGo::qCBasicSoundGo()
{
    AddComponent(&m_oSound, "Sound"_qs);
}

qCBasicSoundGo::~qCBasicSoundGo()
{
    // The component is a member of this object, so it is taken off the list here, while it still
    // exists: members are destroyed before the base class part.
    RemoveComponent(&m_oSound);
}

bool qCBasicSoundGo::Serialize(qISerializer& s)
{
    if (!qCGameObject::Serialize(s) || !s.SerializeObject(m_oSound, "m_oSound"))
        return false;
    // A file of minor version 1 gives the transform but no play flags, which keep the values they
    // had, false in a new object. Version 0 gives neither.
    const u32 version = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return (version < 1 || SerializeTransform(s)) &&
           (version < 2 || (s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart") &&
                            s.SerializeBool(m_bPlayOnStartLoops, "m_bPlayOnStartLoops")));
}

void qCBasicSoundGo::OnGameStart()
{
    qCGameObject::OnGameStart();
    if (!m_bPlayOnStart)
        return;
    // The loop flag matters only together with m_bPlayOnStart; alone it starts nothing.
    if (m_bPlayOnStartLoops)
        Sc_PlayLoop();
    else
        Sc_Play();
}

void qCBasicSoundGo::DebugDraw(qCImRenderer* renderer, const qSGoDebugDrawParams& params)
{
    qCPlainTransformGo::DebugDraw(renderer, params);
    if (!renderer)
        return;
    if (!params.m_abRequests[2])
        renderer->DrawClassIcon(GetMetaClass(), m_v3Position, 0.0f, 0, false);
    if ((params.m_abRequests[0] || params.m_abRequests[1]) && !m_oSound.m_oSound.Is2d())
    {
        // Two spheres around the object, one for each distance: distances of 2 and 10 give squared
        // radii of 4 and 100. A 2D sound has no use for them and is left out above.
        for (const float radius : {m_oSound.m_oSound.m_fMinDistance, m_oSound.m_oSound.m_fMaxDistance})
        {
            qSImSphere sphere;
            sphere.m_v3Centre = m_v3Position;
            sphere.m_fRadius = radius;
            sphere.m_fRadiusSq = radius * radius;
            renderer->DrawSphere(sphere, params.m_oDrawParams);
        }
    }
}

void qCBasicSoundGo::OnGameStop()
{
    // Stopped before the base class handles the end of the game; the music object below does it in
    // the other order.
    Sc_Stop();
    qCGameObject::OnGameStop();
}

void qCBasicSoundGo::Sc_Stop()
{
    // Both are stopped without asking Is2d, because the description may have changed between 2D
    // and 3D since the sound was started.
    m_o2dInstance.Stop();
    m_o3dInstance.Stop();
}

void qCBasicSoundGo::Play(i32 loopCount)
{
    // Without this, a sound switched from 2D to 3D would start in one instance while the other
    // went on playing. The loop count is 0 from Sc_Play and -1 from Sc_PlayLoop.
    Sc_Stop();
    if (m_oSound.m_oSound.Is2d())
        m_oSound.Play2d(loopCount, &m_o2dInstance);
    else
        m_oSound.Play3d(m_v3Position, loopCount, &m_o3dInstance);
}

void qCBasicMusicGo::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCBasicMusicGo;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Basic music"_qs);
    meta->SetFlags(MetaItem_Trait2, true);
    SetClassCategory(meta, GetAudioCategory());
    if (auto* a = Q_META_ATTRIBUTE(meta, C, m_bPlayOnStart, 0x0299A2CFu))
        a->SetLabel("Play on start"_qs);
    RegisterMetaMethod<C>(meta, 0x03D8401Au, "Sc_Play"_qs, &C::Sc_Play);
    RegisterMetaMethod<C>(meta, 0x03D84091u, "Sc_Stop"_qs, &C::Sc_Stop);
}

qCBasicMusicGo::qCBasicMusicGo()
{
    AddComponent(&m_oMusic, "Music"_qs);
}

qCBasicMusicGo::~qCBasicMusicGo()
{
    RemoveComponent(&m_oMusic);
}

bool qCBasicMusicGo::Serialize(qISerializer& s)
{
    // The play flag comes before the version test, so it is read from files of every minor
    // version, unlike the sound object's flags. The transform was added later and therefore comes
    // last.
    if (!qCGameObject::Serialize(s) || !s.SerializeObject(m_oMusic, "m_oMusic") ||
        !s.SerializeBool(m_bPlayOnStart, "m_bPlayOnStart"))
        return false;
    const u32 version = StoredMinorVersion(s, kTypeId, kVersionMinor);
    return version < 1 || SerializeTransform(s);
}

void qCBasicMusicGo::OnGameStart()
{
    qCGameObject::OnGameStart();
    // Goes straight to the component, as Sc_Play does; if no music is held, nothing starts.
    if (m_bPlayOnStart)
        m_oMusic.Play();
}

void qCBasicMusicGo::OnGameStop()
{
    qCGameObject::OnGameStop();
    m_oMusic.Stop();
}
