/*
 * Plays one sound for the span of a cinematic bloc. Activate loads the sound, OnStart plays it as
 * 2D or 3D according to the description, and OnStop ends whichever instance is playing. Serialize
 * handles two stored layouts, one with a folder and file name and one with the whole description.
 */
#include "cinematics/SoundCineBloc.h"

#include "app/Scheduler.h"
#include "cinematics/BlocHelpers.h"
#include "game_framework/Cinematic.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCCineBlocSound, qICineBloc, MetaClassOption_NoCopy, &qCCineBlocSound::_RegisterMembers)

void qCCineBlocSound::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCCineBlocSound;
    static_cast<qCMetaClass*>(meta)->SetVersion(1, kVersionMinor);
    meta->SetLabel("Sound cinematic bloc"_qs);
    Q_META_ATTRIBUTE(meta, C, m_oDesc, 0x01391EF3u);
    Q_META_ATTRIBUTE(meta, C, m_fDuration, 0x01391EF4u);
}

bool qCCineBlocSound::Serialize(qISerializer& s)
{
    if (!qICineBloc::Serialize(s))
        return false;
    // Without a stored description the order is folder, file, duration; otherwise it is duration,
    // then description. Both branches must keep this order for reading and saving to match.
    if (!HasStoredMember(s, kTypeId, 2))
    {
        qCTString<qChar> folder, file;
        if (s.IsSaving())
        {
            folder = m_oDesc.m_rSound.GetFolder();
            file = m_oDesc.m_rSound.GetName();
        }
        if (!s.SerializeString(folder, "m_sFolder") || !s.SerializeString(file, "m_sFile"))
            return false;
        // Only a read replaces the sound reference; saving and releasing leave it alone.
        if (!s.IsSaving() && !s.IsReleasing())
        {
            m_oDesc.m_rSound.Release();
            m_oDesc.m_rSound.Set(folder, file);
        }
    }
    return s.SerializeFloat(m_fDuration, "m_fDuration") &&
           (!HasStoredMember(s, kTypeId, 2) || s.SerializeObject(m_oDesc, "m_oDesc"));
}

void qCCineBlocSound::Activate()
{
    qICineBloc::Activate();
    m_oDesc.m_fLastPlayTime = 0.0f;
    m_oDesc.LoadSound();
}

void qCCineBlocSound::OnStart(const qSTime& time)
{
    qICineBloc::OnStart(time);
    const qCGameScene* scene = GameSceneOf(*this);
    // Scene time is needed to play, so without a scene the bloc starts silently.
    if (!scene)
        return;
    // -1 is passed for a looping sound, 0 for one that is not.
    const i32 loops = m_oDesc.IsLooping() ? -1 : 0;
    const f32 now = scene->GetSceneTime().m_fTotal;
    if (m_oDesc.Is2d())
        m_oDesc.Play2d(now, loops, 1.0f, &m_o2dInstance);
    else
        m_oDesc.Play3d(m_pCinematic->m_mTransform.GetTranslation(), now, loops, &m_o3dInstance);
}

void qCCineBlocSound::OnStop(const qSTime& time)
{
    qICineBloc::OnStop(time);
    // Both instances are checked by their own playing flag, not by Is2d, so a description changed
    // since the start cannot leave a sound running.
    if (m_o3dInstance.m_bPlaying)
        m_o3dInstance.Stop();
    if (m_o2dInstance.m_bPlaying)
        m_o2dInstance.Stop();
    // The next start is not held back by the description's repeat interval.
    m_oDesc.m_fLastPlayTime = 0.0f;
}
