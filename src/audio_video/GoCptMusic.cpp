/*
 * Connects a music resource to the audio module for the object that owns the component. Entering a
 * scene resolves the reference and leaving releases it; Play and Stop look the music up again on
 * each call and return early if it or the module is absent. The playing, paused and ended flags
 * live in the music itself, and IsPlaying reads them from there.
 */
#include "audio_video/GoCptMusic.h"

#include "audio_video/audio/AudioModule.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

Q_META_CLASS_REGISTER(qCGoCptMusic, qCGoComponent, MetaClassOption_NoCopy, &qCGoCptMusic::_RegisterMembers)

void qCGoCptMusic::_RegisterMembers(qIMetaClass* meta)
{
    using C = qCGoCptMusic;
    static_cast<qCMetaClass*>(meta)->SetVersion(kVersionMajor, kVersionMinor);
    meta->SetLabel("Music component"_qs);
    if (auto* music = RegisterMetaProperty<C>(meta, 0x021593F1u, "UIGetMusicRef/UISetMusicRef"_qs, &C::UIGetMusicRef,
                                              &C::UISetMusicRef))
        music->SetLabel("Music"_qs);
    if (auto* volume = Q_META_ATTRIBUTE(meta, C, m_fVolumeMultiplier, 0x021593EDu))
        volume->SetLabel("Volume multiplier"_qs);
}

bool qCGoCptMusic::Serialize(qISerializer& s)
{
    // The volume is written without a name, so its place after the reference is what identifies it
    // here.
    return qCGoComponent::Serialize(s) && m_rMusic.Serialize(s) && s.SerializeFloat(m_fVolumeMultiplier, nullptr);
}

void qCGoCptMusic::UISetMusicRef(const qCResourceRef& music)
{
    // The old reference must be released before it is overwritten, or the release would act on the
    // new one.
    OnExitScene();
    m_rMusic = music;
    OnEnterScene();
}

void qCGoCptMusic::OnEnterScene()
{
    qCGoComponent::OnEnterScene();
    if (!m_rMusic.IsEmpty())
        m_rMusic.Resolve();
}

void qCGoCptMusic::OnExitScene()
{
    // Undoes OnEnterScene in reverse order: the music first, then the base class.
    m_rMusic.Release();
    qCGoComponent::OnExitScene();
}

void qCGoCptMusic::Play()
{
    qCMusic* music = m_rMusic.Get();
    qIAudioModule* module = qIAudioModule::GetInstance();
    if (!music || !module)
        return;
    music->m_bPlaying = true;
    music->m_bPaused = false;
    music->m_bEnded = false;
    module->PlayMusic(*music);
    music->m_fVolume = m_fVolumeMultiplier;
    // Tested after PlayMusic, since the channel volume is set only on music that has module data.
    // The multiplier is stored in the music either way.
    if (music->m_pModuleData)
        module->SetMusicChannelVolume(*music, m_fVolumeMultiplier);
}

void qCGoCptMusic::Stop()
{
    qCMusic* music = m_rMusic.Get();
    qIAudioModule* module = qIAudioModule::GetInstance();
    if (!music || !module)
        return;
    module->StopMusic(*music);
    music->m_bPlaying = false;
    music->m_bPaused = false;
}
