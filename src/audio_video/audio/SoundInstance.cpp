/*
 * Keeps the state of samples, music streams and playing sounds, and hands the sound work itself to
 * an audio module. A library load finds the path, settles the looping flag and, for samples, the
 * 2D flag, then passes the resource to the global module. Later calls mostly prefer the module
 * recorded in the resource, m_pLoader or m_pOpener. An instance takes its module when it is
 * constructed, its settings from Setup, and is started by Play; volume and pitch can be changed
 * only while it has a channel.
 */
#include "audio_video/audio/SoundInstance.h"

#include "audio_video/audio/AudioModule.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <string_view>

namespace
{
void FillSound(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Sound"_qs);
    metaClass->AddFileFilter("*.mp3;*.wav;*.ogg"_qs);
}

void FillMusic(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Music"_qs);
    metaClass->AddFileFilter("*.ogg;*.wav;*.mp3"_qs);
}

qCTLibrary<qCSound> gSoundLibrary;
qCTLibrary<qCMusic> gMusicLibrary;

// The search is case-sensitive and finds the marker anywhere: "rain~L.wav" and "rain~Loop.wav"
// both contain "~L", "rain~l.wav" does not.
bool NameHasMarker(const qCTStringRef<qChar>& text, const char* marker)
{
    return std::string_view(text.GetData(), text.GetLength()).find(marker) != std::string_view::npos;
}

qIAudioModule* GlobalAudioModule() { return qIAudioModule::GetInstance(); }

bool IsAudioOff(const qIAudioModule* module) { return !module || module->IsSoundDisabled(); }

// The database entry's file, else nothing.
qCTString<> SoundEntryPath(const qIResource& resource)
{
    qCTString<> path;
    resource.GetReadPath(path);
    return path;
}
} // namespace

Q_META_CLASS_REGISTER(qCSound, qIResource, MetaClassOption_NoCopy, &FillSound)
Q_META_CLASS_REGISTER(qCMusic, qIResource, MetaClassOption_NoCopy, &FillMusic)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCSound>)
Q_META_RESOURCE_REF_INSTANCE(qCTResourceRef<qCMusic>)

qCTLibrary<qCSound>& GetSoundLibrary() { return gSoundLibrary; }
qCTLibrary<qCMusic>& GetMusicLibrary() { return gMusicLibrary; }

// ---- sounds

qCSound::~qCSound()
{
    if (m_pLoader)
        m_pLoader->UnloadSound(*this);
}

bool qCSound::Load()
{
    const qCTString<> path = SoundEntryPath(*this);
    return !path.IsEmpty() && Load(path);
}

bool qCSound::LoadsCookedCopy() const { return GetResourceDatabase().m_bUseCache; }

bool qCSound::Load(const qCTStringRef<qChar>& path)
{
    // Both flags start again from the load flags, so a reload keeps nothing from the last one; the
    // name can then only add. Load flags 0x40 with the name "hum~2D.wav" give a looping 2D sound.
    m_bLooping = (m_uLoadFlags & SoundLoad_Loop) != 0;
    m_b2d = (m_uLoadFlags & SoundLoad_2d) != 0;
    const qSResourceDbEntry* entry = GetDatabaseEntry();
    // The entry's relative path comes first because the path passed in may be that of a cooked
    // copy. Markers in folder names count as well.
    TakeFlagsFromFileName(entry ? qCTStringRef<qChar>(entry->GetRelativePath()) : path);
    qIAudioModule* module = GlobalAudioModule();
    return module && module->LoadSound(*this, path);
}

void qCSound::TakeFlagsFromFileName(const qCTStringRef<qChar>& path)
{
    m_bLooping = m_bLooping || NameHasMarker(path, "~L");
    m_b2d = m_b2d || NameHasMarker(path, "~2D");
}

void qCSound::Unload()
{
    if (!m_bMissing)
    {
        if (qIAudioModule* module = m_pLoader ? m_pLoader : GlobalAudioModule())
            module->UnloadSound(*this);
    }
    m_uLoaded = 0;
    m_bMissing = false;
}

void qCSound::Reset()
{
    // Unload comes before the base reset because it reads m_bMissing and m_pLoader to decide
    // whether to call a module, and which.
    Unload();
    qIResource::Reset();
}

float qCSound::GetLength()
{
    qIAudioModule* module = GlobalAudioModule();
    return IsAudioOff(module) ? 0.0f : module->GetSoundLength(*this);
}

bool qCSound::LoadFromMemory(const qSPcmSoundData& data)
{
    qIAudioModule* module = GlobalAudioModule();
    return module && module->LoadSoundFromMemory(*this, data);
}

void qCSound::PlayOnce()
{
    // A local instance is enough: its destructor detaches it from the channel, and the sound plays
    // on. Its loop count of 0 means once.
    qSSoundInstance once(this);
    if (once.m_pModule)
        once.m_pModule->PlaySound(once);
}

// ---- music

qCMusic::~qCMusic()
{
    // m_bPlaying can be true without an opener, since Play sets it before it asks for a module;
    // the global module is then told. Music neither opened nor marked as playing makes no call.
    if (qIAudioModule* module = m_pOpener ? m_pOpener : (m_bPlaying ? GlobalAudioModule() : nullptr))
        module->StopMusic(*this);
    m_bPlaying = false;
    m_bPaused = false;
}

bool qCMusic::Load()
{
    const qCTString<> path = SoundEntryPath(*this);
    return !path.IsEmpty() && Load(path);
}

bool qCMusic::LoadsCookedCopy() const { return GetResourceDatabase().m_bUseCache; }

bool qCMusic::Load(const qCTStringRef<qChar>& path)
{
    m_bLooping = NameHasMarker(path, "~L") || (m_uLoadFlags & SoundLoad_Loop) != 0;
    m_sPath.Assign(path);
    qIAudioModule* module = GlobalAudioModule();
    return module && module->LoadMusic(*this);
}

void qCMusic::Unload()
{
    if (!m_bMissing)
    {
        if (qIAudioModule* module = m_pOpener ? m_pOpener : GlobalAudioModule())
            module->UnloadMusic(*this);
    }
    m_uLoaded = 0;
    m_bMissing = false;
}

void qCMusic::Reset()
{
    Unload();
    qIResource::Reset();
}

void qCMusic::Play()
{
    // The flags are set before the module call and even without a module, so m_bPlaying tells that
    // playing was asked for, not that a stream is open.
    m_bPlaying = true;
    m_bPaused = false;
    m_bEnded = false;
    if (qIAudioModule* module = GlobalAudioModule())
        module->PlayMusic(*this);
}

void qCMusic::Stop()
{
    if (qIAudioModule* module = m_pOpener ? m_pOpener : GlobalAudioModule())
        module->StopMusic(*this);
    m_bPlaying = false;
    m_bPaused = false;
}

void qCMusic::SetPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    m_bPaused = paused;
    if (m_pModuleData && m_pOpener)
        m_pOpener->SetMusicPaused(*this, paused);
}

void qCMusic::SetVolume(float volume)
{
    m_fVolume = volume;
    if (m_pModuleData && m_pOpener)
        m_pOpener->SetMusicChannelVolume(*this, volume);
}

float qCMusic::GetPosition()
{
    qIAudioModule* module = m_pOpener ? m_pOpener : GlobalAudioModule();
    // The module's count is divided by 1000, so 2500 gives 2.5.
    return module ? float(module->GetMusicPosition(*this)) / 1000.0f : 0.0f;
}

void qCMusic::OnEnded()
{
    // The callback runs before the flag is set and must not destroy this object, which is written
    // to afterwards.
    if (m_pEndedFunction)
        m_pEndedFunction(m_pEndedObject, this);
    m_bEnded = true;
}

// ---- fades

bool qSSoundFades::Serialize(qISerializer& s)
{
    if (!s.SerializeFloat(m_fFadeIn, "FadeIn") || !s.SerializeFloat(m_fFadeOut, "FadeOut"))
        return false;
    // Loaded values go through the setters so that 0 or a negative time becomes -1, while 0.5
    // stays 0.5.
    if (!s.IsSaving())
    {
        SetFadeIn(m_fFadeIn);
        SetFadeOut(m_fFadeOut);
    }
    return true;
}

// ---- instances

qSSoundInstance::qSSoundInstance() : m_pModule(GlobalAudioModule()) {}

qSSoundInstance::qSSoundInstance(qCSound* sound) : m_pModule(GlobalAudioModule()), m_pSound(sound) {}

qSSoundInstance::qSSoundInstance(qCSound* sound, qStudio::ChannelHandle channel, qIAudioModule* module)
    : m_pModule(module ? module : GlobalAudioModule()), m_pSound(sound), m_hChannel(channel)
{
}

qSSoundInstance& qSSoundInstance::operator=(const qSSoundInstance& other)
{
    if (this == &other)
        return *this;
    m_pModule = other.m_pModule;
    m_pSound = other.m_pSound;
    m_hChannel = other.m_hChannel;
    m_bStopped = other.m_bStopped;
    m_bPlaying = other.m_bPlaying;
    m_fVolume = other.m_fVolume;
    m_fPitchFactor = other.m_fPitchFactor;
    m_iLoopCount = other.m_iLoopCount;
    m_iPriority = other.m_iPriority;
    m_oFades = other.m_oFades;
    // The animation list stays this instance's own: copying its words would put two lists on the
    // same nodes, and the first to unlink them would leave the other pointing at freed ones.
    return *this;
}

qSSoundInstance::~qSSoundInstance()
{
    // The module that started the channel holds this instance as the channel's user data.
    if (qIAudioModule* module = m_pModule ? m_pModule : GlobalAudioModule())
        module->DetachSoundInstance(*this);
    m_lAnimations.UnlinkAll();
}

void qSSoundInstance::Setup(qCSound* sound, float volume)
{
    m_pSound = sound;
    m_fVolume = volume;
}

// Without a channel nothing changes, not even the sound. Otherwise the module is called while the
// handle is still set, then the instance is cleared whatever the answer. The sound is released
// too, so Setup must supply one before the next Play.
bool qSSoundInstance::Stop()
{
    if (m_hChannel.IsNull())
        return true;
    const bool stopped = !m_pModule || m_pModule->StopSoundInstance(*this);
    m_hChannel = {};
    m_pSound.Release();
    m_bStopped = true;
    m_bPlaying = false;
    return stopped;
}

bool qSSoundInstance::SetVolume(float volume)
{
    if (m_hChannel.IsNull() || !m_pModule)
        return false;
    // A change the module refuses leaves the stored volume as it was.
    const bool set = m_pModule->SetSoundInstanceVolume(*this, volume);
    if (set)
        m_fVolume = volume;
    return set;
}

bool qSSoundInstance::SetPitch(float factor)
{
    if (m_hChannel.IsNull() || !m_pModule)
        return false;
    // The factor is stored first because the module call is given only the instance.
    m_fPitchFactor = factor;
    return m_pModule->SetSoundInstancePitch(*this);
}

bool qSSoundInstance::SetPaused(bool paused)
{
    if (m_pModule)
        m_pModule->SetSoundInstancePaused(*this, paused);
    m_bPlaying = !paused;
    // The result is the new playing state, not the module's answer: resuming returns true, pausing
    // false.
    return !paused;
}

void qSSoundInstance::Play()
{
    if (m_pModule)
        m_pModule->PlaySound(*this);
    m_bStopped = false;
    m_bPlaying = true;
}

qSSound3dInstance& qSSound3dInstance::operator=(const qSSound3dInstance& other)
{
    qSSoundInstance::operator=(other);
    m_fMinDistance = other.m_fMinDistance;
    m_fMaxDistance = other.m_fMaxDistance;
    m_vPosition = other.m_vPosition;
    m_vVelocity = other.m_vVelocity;
    return *this;
}

void qSSound3dInstance::Setup(qCSound* sound, float volume, float minDistance, float maxDistance,
                              const qCVec3& position)
{
    qSSoundInstance::Setup(sound, volume);
    m_fMinDistance = minDistance;
    m_fMaxDistance = maxDistance;
    m_vPosition = position;
    m_vVelocity = qCVec3(0.0f, 0.0f, 0.0f);
}

bool qSSound3dInstance::SetPosition(const qCVec3& position)
{
    m_vPosition = position;
    return !m_hChannel.IsNull() && m_pModule && m_pModule->SetSoundInstancePosition(*this, position);
}

bool qSSound3dInstance::SetDistances(float minDistance, float maxDistance)
{
    m_fMinDistance = minDistance;
    m_fMaxDistance = maxDistance;
    return !m_hChannel.IsNull() && m_pModule && m_pModule->SetSoundInstanceDistances(*this, minDistance, maxDistance);
}

// This hides the base Play, which is not virtual: called through a qSSoundInstance reference, Play
// starts the sound in 2D.
void qSSound3dInstance::Play()
{
    if (m_pModule)
        m_pModule->PlaySound3d(*this);
    m_bStopped = false;
    m_bPlaying = true;
}

// ---- handles and their animations

qSSoundHandle::~qSSoundHandle()
{
    // The back pointers are cleared while the list can still be walked. The animations keep their
    // copied channel and module.
    for (qISoundAnim* anim : m_lAnimations)
        anim->m_pHandle = nullptr;
    m_lAnimations.UnlinkAll();
}

// Channel and module are copied once, so later changes in the handle don't reach the animation.
// One that is already linked must be detached first.
void qISoundAnim::Attach(qSSoundHandle& handle)
{
    m_hChannel = handle.m_hChannel;
    m_pModule = handle.m_pModule;
    m_pHandle = &handle;
    handle.m_lAnimations.Prepend(this);
}

void qISoundAnim::Unlink() { qCTNodeList<qISoundAnim>::Unlink(this); }

// ~qISoundAnim calls this too, and by then an override in a derived class no longer runs.
void qISoundAnim::Detach()
{
    if (IsLinked())
        Unlink();
}
