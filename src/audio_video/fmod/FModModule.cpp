/*
 * Runs the program's sound on FMOD, either through the Studio event system or through a plain core
 * system when Studio is not wanted or fails to start. Init picks the output driver, makes the
 * sound and music groups and joins the main scheduler, whose Execute then updates the system each
 * step. m_pCore is a borrowed pointer into whichever system is owned, and most calls test it or
 * IsActive first, so a silent run passes through quietly. Loaded sounds and open music are listed
 * by raw pointer so that Exit can clear their handles before the system goes.
 */
#include "audio_video/fmod/FModModule.h"

#include "app/Application.h"
#include "audio_video/fmod/EventProject.h"
#include "kernel/files/File.h"
#include "kernel/files/IniFile.h"
#include "kernel/system/Log.h"
#include "meta/MetaClass.h"
#include "resources/ResourceDatabase.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{
using qStudio::Result;

// The program's audio module, alive for the whole run.
qCFModModule s_oFModModule;

qStudio::Vector ToLayer(const qCVec3& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }

// Reads the number at the start of the text and ignores what follows: "12.5 dB" gives 12.5. Text
// without a leading number, or an infinite or NaN value, returns false and leaves out untouched.
bool ParseFloatText(const qChar* text, float& out)
{
    char* end = nullptr;
    const float value = std::strtof(text, &end);
    if (end == text || !std::isfinite(value))
        return false;
    out = value;
    return true;
}
} // namespace

// The program's one module is a global: its meta class makes none.
Q_META_CLASS_REGISTER(qCFModModule, qIAudioModule, MetaClassOption_Abstract, nullptr)

qCFModModule::qCFModModule() : qIScheduleStep(kStepPriority) {}

qCFModModule::~qCFModModule()
{
    // The engine's teardown has normally run Exit already.
    if (m_pCore || m_pStudio)
        Exit();
}

qCFModModule* qCFModModule::GetInstance()
{
    // The program's own module unless another one took the global place (tests make their own).
    (void)s_oFModModule;
    // Null when the global audio module is of another class.
    return dynamic_cast<qCFModModule*>(qIAudioModule::GetInstance());
}

// Logs a failure as a warning. Callers that expect a failure now and then compare with Result::Ok
// themselves and stay silent.
bool qCFModModule::CheckResult(Result result)
{
    if (result == Result::Ok)
        return true;
    qLogWarn("FMOD error : (%d) %s", int(result), qStudio::ErrorString(result));
    return false;
}

// The core pointer alone is not enough: Init keeps the core when no driver is found and marks the
// run with m_bNoDriver.
bool qCFModModule::IsActive() const { return !m_bNoDriver && !m_bSoundDisabled && m_pCore != nullptr; }

// An early return here leaves the module out of the scheduler and not set as the listener, so a
// silent run costs nothing per frame.
void qCFModModule::Init()
{
    qIAudioModule::Init();
    if (m_bSoundDisabled)
        return;
    m_sDevice.Clear();
    if (const qCIniFile* ini = GetSettingsIni(); ini && ini->IsOpen())
    {
        qChar buffer[1024];
        if (ini->ReadRaw("Audio", "Device", buffer, sizeof(buffer)))
            m_sDevice = qCTStringRef<qChar>(buffer);
    }

    // A Studio system that cannot be created or initialised is dropped with the local pointer.
    // m_pCore then stays null, which leads to the plain core below.
    if (m_bUseStudio)
    {
        std::unique_ptr<qStudio::StudioSystem> studio;
        if (qStudio::StudioSystem::Create(0x20110, studio) == Result::Ok)
        {
            // Output type and output object are set before Initialize, which opens the output.
            studio->GetCoreSystem()->SetOutput(m_eOutputType);
            if (m_pOutputObject)
                studio->GetCoreSystem()->SetOutputObject(std::move(m_pOutputObject));
            if (CheckResult(studio->Initialize(1024)))
            {
                m_pStudio = std::move(studio);
                // Owned by the Studio system, so m_pOwnCore stays empty and Exit releases the
                // Studio system instead of closing the core.
                m_pCore = m_pStudio->GetCoreSystem();
            }
        }
    }
    if (!m_pCore)
    {
        // This core is not initialised yet; its Init follows once the driver has been chosen.
        m_pOwnCore = std::make_unique<qStudio::System>();
        m_pOwnCore->SetOutput(m_eOutputType);
        if (m_pOutputObject)
            m_pOwnCore->SetOutputObject(std::move(m_pOutputObject));
        m_pCore = m_pOwnCore.get();
    }

    // The core must report at least the version number that the Studio system is created with.
    u32 version = 0;
    i32 drivers = 0;
    if (!CheckResult(m_pCore->GetVersion(&version)) || version < 0x20110 ||
        !CheckResult(m_pCore->SetCallback(DeviceChanged, qStudio::kSystemCallbackAll, this)) ||
        !CheckResult(m_pCore->GetNumDrivers(&drivers)))
        return;
    if (drivers <= 0)
    {
        // Makes IsActive false although the core exists. Exit clears the flag, so a later Init
        // looks for drivers again.
        m_bNoDriver = true;
        m_pCore->SetOutput(qStudio::OutputType::NoSound);
        qLogInfo("FMOD audio module: no output driver, sound is off");
        return;
    }

    // The first readable driver whose name holds the configured text; driver 0 without one.
    i32 preferred = -1;
    // With "Speakers" configured, the first driver whose name contains that text wins, upper and
    // lower case being distinct. A text that matches no driver leaves -1, and the driver is then
    // not changed.
    if (m_sDevice.IsEmpty())
        preferred = 0;
    else
        for (i32 i = 0; i < drivers && preferred < 0; ++i)
        {
            char name[128];
            if (m_pCore->GetDriverInfo(i, name, sizeof(name)) == Result::Ok &&
                std::string(name).find(m_sDevice.GetData(), 0, m_sDevice.GetLength()) != std::string::npos)
                preferred = i;
        }
    // The driver is set only when it differs from the current one or the current one cannot be
    // read.
    i32 current = -1;
    if (preferred >= 0 && (m_pCore->GetDriver(&current) != Result::Ok || current != preferred))
        CheckResult(m_pCore->SetDriver(preferred));

    // A Studio system has already initialised its core, so this step is for the module's own core.
    if (!m_pStudio)
    {
        Result result = m_pCore->Init(256);
        if (result == Result::ErrOutputCreateBuffer)
        {
            // The output buffer could not be created, so a second attempt uses speaker mode 3,
            // which GetSpeakerModeName lists as stereo.
            m_pCore->SetSoftwareFormat(0, 3, 0);
            result = m_pCore->Init(256);
        }
        if (!CheckResult(result))
        {
            // The borrowed pointer is cleared along with its owner, so later calls see no core
            // instead of a dangling one.
            m_pOwnCore.reset();
            m_pCore = nullptr;
            return;
        }
    }
    // Doppler, distance and rolloff scales are neutral, so distances are used as given.
    m_pCore->Set3DSettings(1.0f, 1.0f, 1.0f);
    if (CheckResult(m_pCore->CreateSoundGroup("sound", &m_hSampleGroup)))
    {
        // CanPlayInGroup already refuses at 223 playing sounds, one below this limit.
        m_pCore->SoundGroupSetMaxAudible(m_hSampleGroup, 224);
        m_pCore->SoundGroupSetMaxAudibleBehavior(m_hSampleGroup, qStudio::SoundGroupBehavior::Fail);
    }
    if (CheckResult(m_pCore->CreateSoundGroup("music", &m_hMusicGroup)))
    {
        m_pCore->SoundGroupSetMaxAudible(m_hMusicGroup, 32);
        m_pCore->SoundGroupSetMaxAudibleBehavior(m_hMusicGroup, qStudio::SoundGroupBehavior::Fail);
    }
    if (HasResourceRoot())
    {
        qCTString<qChar> path(GetResourceRoot());
        path.Append("qFMod.ini"_qs);
        qCIniFile ini;
        if (ini.Open(path))
            ConfigureCompressor(ini);
    }
    // Reached only after the system has started, so Execute is not scheduled for a core that
    // failed to start.
    SetPriority(kStepPriority);
    if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
        scheduler->AddStep(this);
    // Camera code places the listener through the game framework's interface.
    SetAudioListener(this);
}

// Creates the compressor the first time it is switched on; after that, switching only changes its
// bypass. A missing Active entry counts as off.
void qCFModModule::ConfigureCompressor(const qCIniFile& ini)
{
    if (!m_pCore)
        return;
    qChar buffer[128];
    i32 active = 0;
    if (ini.ReadRaw("MasterCompressorDsp", "Active", buffer, sizeof(buffer)))
        std::sscanf(buffer, "%d", &active);
    if (active != 0)
    {
        if (m_hCompressor.IsNull())
        {
            if (!CheckResult(m_pCore->CreateDsp(qStudio::DspType::Compressor, &m_hCompressor)))
                return;
            m_pCore->AddMasterDsp(m_hCompressor);
            m_pCore->DspSetBypass(m_hCompressor, false);
            m_pCore->DspSetActive(m_hCompressor, true);
        }
        else
            m_pCore->DspSetBypass(m_hCompressor, false);
    }
    else if (!m_hCompressor.IsNull())
        m_pCore->DspSetBypass(m_hCompressor, true);
    // The compressor was never switched on, so there is nothing to set. A bypassed unit does go on
    // and takes its values, ready for being switched on.
    if (m_hCompressor.IsNull())
        return;
    // Parameters 0, 2, 3 and 4; a missing value keeps the unit's own.
    const struct
    {
        const char* m_pKey;
        u32 m_uIndex;
        float m_fFallback;
    } keys[] = {{"Threshold", 0, 0.0f}, {"Attack", 2, 50.0f}, {"Release", 3, 50.0f}, {"GainMakeup", 4, 0.0f}};
    float values[4];
    for (u32 k = 0; k < 4; ++k)
    {
        // Each value comes from the file, else from the unit, else from the table. An unreadable
        // Attack that the unit cannot report either becomes 50.
        float value = 0.0f;
        if (!ini.ReadRaw("MasterCompressorDsp", keys[k].m_pKey, buffer, sizeof(buffer)) || !ParseFloatText(buffer, value))
            if (m_pCore->DspGetParameterFloat(m_hCompressor, keys[k].m_uIndex, &value) != Result::Ok)
                value = keys[k].m_fFallback;
        values[k] = value;
    }
    SetMasterCompressor(values[0], values[1], values[2], values[3]);
}

// Sets the four values in turn and stops at the first failure, leaving the later ones as they
// were. Returns false until the compressor has been created.
bool qCFModModule::SetMasterCompressor(float threshold, float attack, float release, float gainMakeup)
{
    if (!m_pCore || m_hCompressor.IsNull())
        return false;
    return CheckResult(m_pCore->DspSetParameterFloat(m_hCompressor, 0, threshold)) &&
           CheckResult(m_pCore->DspSetParameterFloat(m_hCompressor, 2, attack)) &&
           CheckResult(m_pCore->DspSetParameterFloat(m_hCompressor, 3, release)) &&
           CheckResult(m_pCore->DspSetParameterFloat(m_hCompressor, 4, gainMakeup));
}

// Sets reverb 0 of the core to a wet level of -80 dB, which makes it practically inaudible. It
// does nothing when the module runs without the Studio system.
void qCFModModule::ResetCoreReverb()
{
    if (!m_pStudio || !m_pCore)
        return;
    qStudio::ReverbProperties dry;
    dry.m_fDecayTime = 1000.0f;
    dry.m_fEarlyDelay = 7.0f;
    dry.m_fLateDelay = 11.0f;
    dry.m_fHfReference = 5000.0f;
    dry.m_fHfDecayRatio = 100.0f;
    dry.m_fDiffusion = 100.0f;
    dry.m_fDensity = 100.0f;
    dry.m_fLowShelfFrequency = 250.0f;
    dry.m_fLowShelfGain = 0.0f;
    dry.m_fHighCut = 20.0f;
    dry.m_fEarlyLateMix = 96.0f;
    dry.m_fWetLevel = -80.0f;
    CheckResult(m_pCore->SetReverbProperties(0, &dry));
}

// Takes the module down in dependency order: first the listener and scheduler links, then the
// records that hold handles, then the groups, and last the system itself. It also works after an
// Init that stopped halfway.
void qCFModModule::Exit()
{
    // Another listener may have been set since Init; that one stays.
    if (qAudioListenerDetail::Current() == this)
        SetAudioListener(nullptr);
    // An Init that returned early never added the step.
    if (qIScheduleStep::IsLinked())
        if (qCMainScheduler* scheduler = qCMainScheduler::GetInstance())
            scheduler->UnlinkStep(this);
    // Sounds, streams and units go with the system; their records must not keep stale handles.
    for (qCSound* sound : m_vLoadedSounds)
    {
        // With a null handle, a later UnloadSound on this record has nothing to release.
        sound->m_hSound = {};
        sound->m_pLoader = nullptr;
    }
    m_vLoadedSounds.Clear();
    for (qCMusic* music : m_vOpenMusic)
    {
        // Deleted here because the module owns this data; the music record itself belongs to
        // others and only loses its pointers.
        delete static_cast<qSFModMusicData*>(music->m_pModuleData);
        music->m_pModuleData = nullptr;
        music->m_pOpener = nullptr;
    }
    m_vOpenMusic.Clear();
    m_oDeviceListener = {};
    if (m_pCore)
    {
        // Groups are released while the core still exists, and their handles are cleared below
        // whether or not there was a core.
        if (!m_hSampleGroup.IsNull())
            m_pCore->ReleaseSoundGroup(m_hSampleGroup);
        if (!m_hMusicGroup.IsNull())
            m_pCore->ReleaseSoundGroup(m_hMusicGroup);
        for (qStudio::SoundGroupHandle group : m_vCreatedGroups)
            m_pCore->ReleaseSoundGroup(group);
        for (qStudio::ChannelGroupHandle group : m_vCreatedChannelGroups)
            m_pCore->ReleaseChannelGroup(group);
    }
    m_vCreatedGroups.Clear();
    m_vCreatedChannelGroups.Clear();
    m_hSampleGroup = {};
    m_hMusicGroup = {};
    m_hCompressor = {};
    m_hSpectrum = {};
    if (m_pStudio)
    {
        // Bank sets let go of the event system before it goes.
        const std::vector<qCFModEventProject*> projects = qCFModEventProject::GetLiveProjects();
        // Projects bound to another event system are left loaded.
        for (qCFModEventProject* project : projects)
            if (project->GetStudioSystem() == m_pStudio.get())
                project->Unload();
        m_pStudio->Release();
    }
    else if (m_pOwnCore)
        m_pOwnCore->Close();
    m_pStudio.reset();
    m_pOwnCore.reset();
    // Both owners are gone by now, so the borrowed pointer must not outlive this line.
    m_pCore = nullptr;
    m_bNoDriver = false;
    qIAudioModule::Exit();
}

// Advances the sound system once per scheduler step. Frame listeners run after the update, so they
// see the state it produced.
void qCFModModule::Execute(const qSTime& time)
{
    if (!IsActive())
        return;
    m_dLastElapsed = time.m_fElapsed;
    if (m_pStudio)
        m_pStudio->Update();
    else
    {
        // The driver count is read again each time, so the plain core skips its update while no
        // output device is present.
        i32 drivers = 0;
        if (m_pCore->GetNumDrivers(&drivers) == Result::Ok && drivers >= 1)
            m_pCore->Update();
    }
    m_lFrameListeners.Invoke(time);
}

// The value is kept even when there is no group to apply it to, because SetChannelVolume
// multiplies by it.
void qCFModModule::SetSoundVolume(float volume)
{
    m_fSoundVolume = volume;
    if (m_pCore && !m_hSampleGroup.IsNull())
        m_pCore->SoundGroupSetVolume(m_hSampleGroup, volume);
}

void qCFModModule::SetMusicVolume(float volume)
{
    m_fMusicVolume = volume;
    if (m_pCore && !m_hMusicGroup.IsNull())
        m_pCore->SoundGroupSetVolume(m_hMusicGroup, volume);
}

// Makes the up vector perpendicular to forward before it reaches FMOD, which expects the two at
// right angles. The listener is stored even when sound is off.
void qCFModModule::SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity)
{
    qCVec3 correctedUp = up;
    const float dot = forward.GetX() * up.GetX() + forward.GetY() * up.GetY() + forward.GetZ() * up.GetZ();
    // An up vector already at right angles to forward is used as given, without being normalised.
    if (dot != 0.0f)
    {
        // up = (forward × world up) × forward, normalised; world up when degenerate.
        const qCVec3 side(-forward.GetZ(), 0.0f, forward.GetX());
        // For forward (0, -0.6, 0.8), side is (-0.8, 0, 0) and u is (0, 0.64, 0.48). Its squared
        // length is 0.64, so the result is (0, 0.8, 0.6), at right angles to forward.
        const qCVec3 u(side.GetY() * forward.GetZ() - side.GetZ() * forward.GetY(),
                       side.GetZ() * forward.GetX() - side.GetX() * forward.GetZ(),
                       side.GetX() * forward.GetY() - side.GetY() * forward.GetX());
        const float lengthSquared = u.GetX() * u.GetX() + u.GetY() * u.GetY() + u.GetZ() * u.GetZ();
        // A forward of (0, 1, 0) makes side and u zero; the limit keeps the division below from
        // running on such a length.
        if (lengthSquared <= 3e-6f)
            correctedUp = qCVec3(0.0f, 1.0f, 0.0f);
        else
        {
            const float inv = 1.0f / std::sqrt(lengthSquared);
            correctedUp = qCVec3(u.GetX() * inv, u.GetY() * inv, u.GetZ() * inv);
        }
    }
    StoreListener(position, forward, correctedUp, velocity);
    if (!IsActive())
        return;
    const qStudio::Vector p = ToLayer(position), v = ToLayer(velocity), f = ToLayer(forward), u = ToLayer(correctedUp);
    // The core and the event system each keep their own listener, so both are set when Studio is
    // in use.
    m_pCore->Set3DListenerAttributes(0, &p, &v, &f, &u);
    if (m_pStudio)
        m_pStudio->SetListenerAttributes(0, qStudio::Attributes3d{p, v, f, u});
}

// Asking for the language already in use reloads nothing.
void qCFModModule::SetLanguage(u32 language)
{
    if (language == m_uLanguage)
        return;
    qIAudioModule::SetLanguage(language);
    // Taken or not, the banks are read again for the language in use.
    if (m_pStudio)
    {
        // The old banks go before any project reads its own again, and the reload listeners are
        // told once all projects are done.
        m_pStudio->UnloadAll();
        // A copy: a reload may make or drop projects.
        const std::vector<qCFModEventProject*> projects = qCFModEventProject::GetLiveProjects();
        for (qCFModEventProject* project : projects)
            project->ReloadForLanguage();
        m_lLanguageReload.Invoke();
    }
}

// Zero is returned for a stopped, unopened or unreadable music as well as for one at its start.
u32 qCFModModule::GetMusicPosition(qCMusic& music)
{
    const qSFModMusicData* data = static_cast<qSFModMusicData*>(music.m_pModuleData);
    u32 position = 0;
    if (!IsActive() || !data || m_pCore->ChannelGetPosition(data->m_hChannel, &position) != Result::Ok)
        return 0;
    return position;
}

float qCFModModule::GetSoundLength(qCSound& sound)
{
    u32 length = 0;
    if (!IsActive() || m_pCore->GetSoundLength(sound.m_hSound, &length) != Result::Ok)
        return 0.0f;
    // Milliseconds to seconds: 2500 gives 2.5.
    return float(length) * 0.001f;
}

// -1 means the count is unknown, as opposed to 0 for silence.
i32 qCFModModule::GetChannelsPlaying()
{
    i32 count = 0;
    return m_pCore && m_pCore->GetChannelsPlaying(&count) == Result::Ok ? count : -1;
}

// 254 playing channels still leave room and 255 do not. When the count cannot be read the answer
// is yes, and starting the sound decides.
bool qCFModModule::HasFreeChannels()
{
    i32 count = 0;
    return !(m_pCore && m_pCore->GetChannelsPlaying(&count) == Result::Ok && count > 254);
}

bool qCFModModule::CanPlayInGroup(qStudio::SoundGroupHandle group)
{
    if (!m_pCore)
        return false;
    i32 playing = 0, max = 0;
    m_pCore->SoundGroupGetNumPlaying(group, &playing);
    m_pCore->SoundGroupGetMaxAudible(group, &max);
    // The threshold is fixed and not taken from the group's own maximum: 222 playing sounds pass
    // and 223 do not, unless the group has no limit, which reads as -1.
    return playing < 223 || max == -1;
}

// Called by FMOD when a channel ends. User data is the instance given in StartSample, so that
// instance must stay at its address until the channel ends, is stopped or is detached.
qStudio::Result qCFModModule::SampleEnd(qStudio::ChannelHandle, u32 type, void* userData)
{
    if (type == qStudio::kChannelCallbackEnd && userData)
    {
        auto* instance = static_cast<qSSoundInstance*>(userData);
        // Cleared before the end is marked, so an ended instance no longer names a channel.
        instance->m_hChannel = {};
        instance->MarkEnded();
    }
    return Result::Ok;
}

qStudio::Result qCFModModule::MusicEnd(qStudio::ChannelHandle, u32 type, void* userData)
{
    if (type == qStudio::kChannelCallbackEnd && userData)
    {
        auto* music = static_cast<qCMusic*>(userData);
        // The data may already be gone; the music is still told that it ended.
        if (auto* data = static_cast<qSFModMusicData*>(music->m_pModuleData))
            data->m_hChannel = {};
        music->OnEnded();
    }
    return Result::Ok;
}

qStudio::Result qCFModModule::DeviceChanged(u32 type, void* data1, void* data2, void* userData)
{
    auto* module = static_cast<qCFModModule*>(userData);
    if (!module || !module->m_oDeviceListener.m_pFunction)
        return Result::Ok;
    // A copy, so the listener may replace or remove itself during the call. It receives 0 for a
    // changed device list and 1 for a lost device; other callback types are ignored.
    const qSFModDeviceListener listener = module->m_oDeviceListener;
    if (type == qStudio::kSystemCallbackDeviceListChanged)
        listener.m_pFunction(listener.m_pObject, 0, data1, data2);
    else if (type == qStudio::kSystemCallbackDeviceLost)
        listener.m_pFunction(listener.m_pObject, 1, data1, data2);
    return Result::Ok;
}

// Shared start of 2D and 3D samples. The channel is left paused so the caller can finish its
// settings before anything is heard, and the caller must unpause it. On false the instance is
// unchanged.
bool qCFModModule::StartSample(qSSoundInstance& instance, bool is3d)
{
    if (!m_pCore || !instance.m_pSound || instance.m_pSound.Get()->m_hSound.IsNull() || !HasFreeChannels() ||
        !CanPlayInGroup(m_hSampleGroup))
        return false;
    qStudio::ChannelHandle channel;
    if (m_pCore->PlaySound(instance.m_pSound.Get()->m_hSound, true, &channel) != Result::Ok)
        return false;
    m_pCore->ChannelSetPriority(channel, instance.m_iPriority);
    m_pCore->ChannelSetVolume(channel, instance.m_fVolume);
    // A loop count is passed on just for sounds loaded as looping.
    if (instance.m_pSound.Get()->m_bLooping)
        m_pCore->ChannelSetLoopCount(channel, instance.m_iLoopCount);
    // A factor of 1.5 on a sound of 44100 Hz plays it at 66150 Hz; a factor of 1 needs no call.
    if (instance.m_fPitchFactor != 1.0f)
    {
        float frequency = 0.0f;
        m_pCore->GetSoundDefaultFrequency(instance.m_pSound.Get()->m_hSound, &frequency);
        // A factor not above 0 or not finite is refused by the layer: the sound keeps its pitch.
        m_pCore->ChannelSetFrequency(channel, frequency * instance.m_fPitchFactor);
    }
    (void)is3d;
    // The handle is in place before the callback is attached, so SampleEnd clears it and not the
    // other way round.
    instance.m_hChannel = channel;
    instance.m_pModule = this;
    m_pCore->ChannelSetCallback(channel, SampleEnd);
    m_pCore->ChannelSetUserData(channel, &instance);
    return true;
}

void qCFModModule::PlaySoundEx(qSSoundInstance& instance, qSSoundHandle* out)
{
    if (!IsActive() || !StartSample(instance, false))
        return;
    if (out)
    {
        // The caller's handle is filled before the sound becomes audible. When the start fails it
        // is not written at all.
        out->m_hChannel = instance.m_hChannel;
        out->m_pModule = this;
    }
    m_pCore->ChannelSetPaused(instance.m_hChannel, false);
}

void qCFModModule::PlaySound3d(qSSound3dInstance& instance)
{
    if (!IsActive() || !StartSample(instance, true))
        return;
    // Position and distances are set while the channel is still paused, so the first audible
    // samples are already placed.
    const qStudio::Vector p = ToLayer(instance.m_vPosition), v = ToLayer(instance.m_vVelocity);
    m_pCore->ChannelSet3DAttributes(instance.m_hChannel, &p, &v);
    m_pCore->ChannelSet3DMinMaxDistance(instance.m_hChannel, instance.m_fMinDistance, instance.m_fMaxDistance);
    m_pCore->ChannelSet3DSpread(instance.m_hChannel, 0.0f);
    m_pCore->ChannelSetPaused(instance.m_hChannel, false);
}

// True means that the module is active, not that a channel was changed: an instance without a
// channel is passed over.
bool qCFModModule::SetSoundInstanceVolume(qSSoundInstance& instance, float volume)
{
    if (!IsActive())
        return false;
    SetChannelVolume(instance.m_hChannel, volume);
    return true;
}

void qCFModModule::SetChannelVolume(qStudio::ChannelHandle channel, float volume)
{
    if (IsActive() && !channel.IsNull())
        m_pCore->ChannelSetVolume(channel, volume * m_fSoundVolume);
}

bool qCFModModule::SetSoundInstancePaused(qSSoundInstance& instance, bool paused)
{
    if (!IsActive())
        return false;
    SetChannelPaused(instance.m_hChannel, paused);
    return true;
}

void qCFModModule::SetChannelPaused(qStudio::ChannelHandle channel, bool paused)
{
    if (IsActive())
        m_pCore->ChannelSetPaused(channel, paused);
}

bool qCFModModule::StopSoundInstance(qSSoundInstance& instance)
{
    if (!IsActive())
        return false;
    StopChannel(instance.m_hChannel);
    return true;
}

void qCFModModule::StopChannel(qStudio::ChannelHandle channel)
{
    if (!IsActive())
        return;
    // The callback and user data are removed first, so this stop does not run SampleEnd on the
    // instance.
    m_pCore->ChannelSetCallback(channel, nullptr);
    m_pCore->ChannelSetUserData(channel, nullptr);
    m_pCore->ChannelStop(channel);
}

void qCFModModule::DetachSoundInstance(qSSoundInstance& instance)
{
    // The channel plays on, unowned.
    if (m_pCore && !instance.m_hChannel.IsNull())
    {
        // Otherwise SampleEnd would later write to an instance that may no longer exist.
        m_pCore->ChannelSetCallback(instance.m_hChannel, nullptr);
        m_pCore->ChannelSetUserData(instance.m_hChannel, nullptr);
    }
}

bool qCFModModule::SetSoundInstancePosition(qSSoundInstance& instance, const qCVec3& position)
{
    if (!IsActive())
        return false;
    // The velocity is sent as zero, which replaces the one PlaySound3d gave the channel.
    const qStudio::Vector p = ToLayer(position), v{};
    m_pCore->ChannelSet3DAttributes(instance.m_hChannel, &p, &v);
    return true;
}

bool qCFModModule::SetSoundInstanceDistances(qSSoundInstance& instance, float minDistance, float maxDistance)
{
    if (!IsActive())
        return false;
    m_pCore->ChannelSet3DMinMaxDistance(instance.m_hChannel, minDistance, maxDistance);
    return true;
}

// Applies the factor stored in the instance, so the caller sets that first. It multiplies the
// sound's default frequency and not the current one, so repeated calls do not add up: 0.5 on 44100
// Hz stays 22050 Hz.
bool qCFModModule::SetSoundInstancePitch(qSSoundInstance& instance)
{
    if (!IsActive())
        return false;
    if (instance.m_pSound && !instance.m_hChannel.IsNull())
    {
        float frequency = 0.0f;
        m_pCore->GetSoundDefaultFrequency(instance.m_pSound.Get()->m_hSound, &frequency);
        m_pCore->ChannelSetFrequency(instance.m_hChannel, frequency * instance.m_fPitchFactor);
    }
    return true;
}

bool qCFModModule::LoadSound(qCSound& sound, const qCTStringRef<qChar>& path)
{
    // A silent run counts as loaded, and the record keeps a null handle that StartSample refuses.
    if (!IsActive())
        return true;
    if (m_hSampleGroup.IsNull())
        return false;
    // The non-blocking mode lets CreateSound return before the data is read, so success here means
    // that loading has begun.
    const u32 mode = qStudio::kModeCreateSample | qStudio::kModeNonBlocking | qStudio::kMode3dLinearRolloff |
                     (sound.m_b2d ? qStudio::kMode2d : qStudio::kMode3d) |
                     (sound.m_bLooping ? qStudio::kModeLoopNormal : qStudio::kModeLoopOff);
    const qCTString<qChar> text(path);
    qStudio::SoundHandle handle;
    const Result result = m_pCore->CreateSound(text.GetData(), mode, &handle);
    if (result != Result::Ok)
    {
        qLogError("Sound \"%s\" could not be loaded: %s", text.GetData(), qStudio::ErrorString(result));
        return false;
    }
    // Membership in the group puts the sound under the sound volume and the group's limit.
    m_pCore->SetSoundGroup(handle, m_hSampleGroup);
    sound.m_hSound = handle;
    sound.m_pLoader = this;
    // The list keeps a raw pointer, so the record must go through UnloadSound before it is
    // destroyed.
    m_vLoadedSounds.Append(&sound);
    return true;
}

// Makes a sound from raw 16-bit samples, described by their rate and channel count since such data
// has no header. It is created as 2D and is listed and released like one from a file.
bool qCFModModule::LoadSoundFromMemory(qCSound& sound, const qSPcmSoundData& pcm)
{
    if (!IsActive())
        return true;
    if (m_hSampleGroup.IsNull())
        return false;
    qStudio::SoundHandle handle;
    if (!CheckResult(m_pCore->CreateSoundPcm16(pcm.m_pSamples, pcm.m_uByteLength, pcm.m_uSampleRate,
                                               pcm.m_uChannelCount,
                                               qStudio::kModeOpenMemory | qStudio::kModeOpenRaw | qStudio::kMode2d,
                                               &handle)))
        return false;
    m_pCore->SetSoundGroup(handle, m_hSampleGroup);
    m_pCore->SetSoundMode(handle, qStudio::kMode3dLinearRolloff);
    sound.m_hSound = handle;
    sound.m_pLoader = this;
    m_vLoadedSounds.Append(&sound);
    return true;
}

void qCFModModule::UnloadSound(qCSound& sound)
{
    // Removal comes first and needs no core, so this also works after Exit or for a sound that was
    // never loaded.
    m_vLoadedSounds.Remove(&sound);
    if (m_pCore && !sound.m_hSound.IsNull())
        m_pCore->ReleaseSound(sound.m_hSound);
    sound.m_hSound = {};
    sound.m_pLoader = nullptr;
}

void qCFModModule::SetSoundLooping(qCSound& sound, bool loop)
{
    // FMOD counts repeats after the first pass: -1 loops endlessly and 0 plays once.
    if (IsActive())
        m_pCore->SetSoundLoopCount(sound.m_hSound, loop ? -1 : 0);
}

// Returns the music's private data, made on request. It can exist before any stream does, because
// choosing a group creates it too, so callers test the stream handle and not just the pointer.
qSFModMusicData* qCFModModule::GetMusicData(qCMusic& music, bool create)
{
    if (!music.m_pModuleData && create)
    {
        music.m_pModuleData = new qSFModMusicData;
        // The data is the module's to free, at the music's stop or the module's exit.
        music.m_pOpener = this;
        if (!m_vOpenMusic.Contains(&music))
            m_vOpenMusic.Append(&music);
    }
    return static_cast<qSFModMusicData*>(music.m_pModuleData);
}

void qCFModModule::SetMusicPaused(qCMusic& music, bool paused)
{
    if (qSFModMusicData* data = GetMusicData(music, false); data && IsActive())
        m_pCore->ChannelSetPaused(data->m_hChannel, paused);
}

void qCFModModule::SetMusicChannelVolume(qCMusic& music, float volume)
{
    if (qSFModMusicData* data = GetMusicData(music, false); data && IsActive())
        m_pCore->ChannelSetVolume(data->m_hChannel, volume);
}

// Opens nothing: the stream is opened by the first PlayMusic. This just tells whether the music
// group exists, and a silent run counts as success.
bool qCFModModule::LoadMusic(qCMusic&) { return !IsActive() || !m_hMusicGroup.IsNull(); }

void qCFModModule::UnloadMusic(qCMusic& music)
{
    // Music that this module has no data for is left alone.
    if (m_vOpenMusic.Contains(&music))
        StopMusic(music);
}

// Opens the stream on the first play and keeps it for later ones until StopMusic or CloseMusic. A
// play that is refused leaves the stream open for the next attempt.
void qCFModModule::PlayMusic(qCMusic& music)
{
    if (!IsActive())
        return;
    qSFModMusicData* data = GetMusicData(music, false);
    if (!data || data->m_hStream.IsNull())
    {
        const u32 mode = (music.m_bLooping ? qStudio::kModeLoopNormal : qStudio::kModeLoopOff) | qStudio::kMode2d |
                         qStudio::kModeCreateStream;
        qStudio::SoundHandle stream;
        const Result result = m_pCore->CreateSound(music.m_sPath.GetData(), mode, &stream);
        if (result != Result::Ok)
        {
            qLogError("Music \"%s\" could not be opened: %s", music.m_sPath.GetData(), qStudio::ErrorString(result));
            return;
        }
        data = GetMusicData(music, true);
        data->m_hStream = stream;
        // A group chosen through SetMusicSoundGroup before the stream existed takes effect here.
        m_pCore->SetSoundGroup(stream, data->m_hSoundGroup.IsNull() ? m_hMusicGroup : data->m_hSoundGroup);
        u32 length = 0;
        m_pCore->GetSoundLength(stream, &length);
        // Stored in seconds: a stream of 90000 ms gives 90.
        music.m_fLength = float(length) * 0.001f;
    }
    i32 playing = 0;
    m_pCore->SoundGroupGetNumPlaying(m_hMusicGroup, &playing);
    if (!HasFreeChannels() || playing >= 223)
        return;
    qStudio::ChannelHandle channel;
    // Started paused, so callback, group and volume are in place before the first sound.
    if (m_pCore->PlaySound(data->m_hStream, true, &channel) != Result::Ok)
        return;
    m_pCore->ChannelSetCallback(channel, MusicEnd);
    m_pCore->ChannelSetUserData(channel, &music);
    if (!data->m_hChannelGroup.IsNull())
        m_pCore->ChannelSetChannelGroup(channel, data->m_hChannelGroup);
    // 0 is FMOD's most important priority, so music is the last to lose its channel when channels
    // run short.
    m_pCore->ChannelSetPriority(channel, 0);
    m_pCore->ChannelSetVolume(channel, music.m_fVolume);
    m_pCore->ChannelSetPaused(channel, false);
    music.m_bEnded = false;
    data->m_hChannel = channel;
}

void qCFModModule::StopMusic(qCMusic& music)
{
    // The callback is still attached here, so an end report from this stop finds the music's data
    // alive; CloseMusic frees it afterwards.
    if (qSFModMusicData* data = GetMusicData(music, false); data && m_pCore)
        m_pCore->ChannelStop(data->m_hChannel);
    CloseMusic(music);
}

// Releases the stream and frees the data, including any sound or channel group chosen for the
// music, which has to be chosen again. Without a core the data is still freed, and music without
// data passes through unharmed.
void qCFModModule::CloseMusic(qCMusic& music)
{
    qSFModMusicData* data = GetMusicData(music, false);
    if (data && m_pCore)
    {
        // A channel left playing loses its callback: the music record may go.
        m_pCore->ChannelSetCallback(data->m_hChannel, nullptr);
        m_pCore->ChannelSetUserData(data->m_hChannel, nullptr);
        m_pCore->ReleaseSound(data->m_hStream);
    }
    m_vOpenMusic.Remove(&music);
    delete data;
    music.m_pModuleData = nullptr;
    music.m_pOpener = nullptr;
}

bool qCFModModule::GetSpectrum(float (&out)[32])
{
    if (!m_pCore)
        return false;
    // The analyser is made on first use and stays on the master output until Exit.
    if (m_hSpectrum.IsNull())
    {
        if (m_pCore->CreateDsp(qStudio::DspType::Fft, &m_hSpectrum) != Result::Ok)
            return false;
        m_pCore->AddMasterDsp(m_hSpectrum);
    }
    std::vector<float> bins;
    u32 channels = 0, length = 0;
    if (m_pCore->DspGetSpectrum(m_hSpectrum, bins, &channels, &length) != Result::Ok || channels == 0)
        return false;
    // Just the first two channels count; a mono signal is averaged over its one channel.
    const u32 used = channels < 2 ? channels : 2;
    // 32 bands of length / 64 bins each over the length / 2 bins of a channel.
    const u32 width = length / 64;
    for (u32 b = 0; b < 32; ++b)
    {
        float sum = 0.0f;
        // With a length of 1024 each channel has 512 bins and each band 16, so the second channel
        // starts at bin 512. For stereo, a band is the mean of 32 bins times 100.
        for (u32 c = 0; c < used; ++c)
            for (u32 i = 0; i < width; ++i)
                sum += bins[c * (length / 2) + width * b + i];
        out[b] = sum / float(used * width) * 100.0f;
    }
    return true;
}

// Accepts a path with or without the prefix: "music/menu" becomes "bus:/music/menu". An unknown
// bus, or a run without the event system, gives a null handle.
qStudio::BusHandle qCFModModule::FindBus(const qCTStringRef<qChar>& path)
{
    qStudio::BusHandle bus;
    if (!IsActive() || !m_pStudio)
        return bus;
    std::string text(path.GetData(), path.GetLength());
    if (text.rfind("bus:/", 0) != 0)
        text = "bus:/" + text;
    m_pStudio->GetBus(text.c_str(), &bus);
    return bus;
}

// The prefix alone is FMOD's path of the master bus.
qStudio::BusHandle qCFModModule::GetMasterBus() { return FindBus("bus:/"_qs); }

// Takes the complete path, since no prefix is added here. The old volume is read first so that
// just a real change is logged; if it cannot be read, the new one is not set.
void qCFModModule::SetVcaVolume(const qCTStringRef<qChar>& path, float volume)
{
    if (!IsActive() || !m_pStudio)
        return;
    qStudio::VcaHandle vca;
    const std::string text(path.GetData(), path.GetLength());
    float before = 0.0f;
    if (m_pStudio->GetVca(text.c_str(), &vca) == Result::Ok && m_pStudio->VcaGetVolume(vca, &before) == Result::Ok &&
        m_pStudio->VcaSetVolume(vca, volume) == Result::Ok && before != volume)
        qLogInfo("FMOD audio module: %s at volume %.2f", text.c_str(), double(volume));
}

void qCFModModule::SetGlobalParameter(const qCTStringRef<qChar>& name, float value)
{
    // The name is copied to get a terminated string. The false argument lets the parameter move at
    // its own seek speed instead of jumping.
    if (IsActive() && m_pStudio)
        m_pStudio->SetParameterByName(std::string(name.GetData(), name.GetLength()).c_str(), value, false);
}

// value receives what was set, and finalValue what FMOD uses after automation and modulation.
bool qCFModModule::GetGlobalParameter(const qCTStringRef<qChar>& name, float* value, float* finalValue)
{
    return IsActive() && m_pStudio &&
           m_pStudio->GetParameterByName(std::string(name.GetData(), name.GetLength()).c_str(), value, finalValue) ==
               Result::Ok;
}

bool qCFModModule::SetBusPaused(qStudio::BusHandle bus, bool paused)
{
    return IsActive() && m_pStudio && m_pStudio->BusSetPaused(bus, paused) == Result::Ok;
}

bool qCFModModule::SetBusVolume(qStudio::BusHandle bus, float volume)
{
    return IsActive() && m_pStudio && m_pStudio->BusSetVolume(bus, volume) == Result::Ok;
}

// A failed query counts as no drivers, so loops over the result simply do not run.
u32 qCFModModule::GetDriverCount()
{
    i32 count = 0;
    return m_pCore && m_pCore->GetNumDrivers(&count) == Result::Ok && count > 0 ? u32(count) : 0;
}

i32 qCFModModule::GetCurrentDriver()
{
    i32 driver = -1;
    return m_pCore && m_pCore->GetDriver(&driver) == Result::Ok && driver >= 0 ? driver : -1;
}

bool qCFModModule::SetDriver(i32 index) { return m_pCore && CheckResult(m_pCore->SetDriver(index)); }

void qCFModModule::GetDriverName(i32 index, qCTString<qChar>& out)
{
    char name[128];
    // A count above the index also proves that the core exists, so it needs no test of its own.
    // The name is appended to what out already holds, and a bad index adds nothing.
    if (index >= 0 && u32(index) < GetDriverCount() && m_pCore->GetDriverInfo(index, name, sizeof(name)) == Result::Ok)
        out.Append(qCTStringRef<qChar>(name));
}

bool qCFModModule::GetDriverInfo(i32 index, qSFModDriverInfo& out)
{
    if (!m_pCore || m_pCore->GetDriverInfo(index, out.m_acName, sizeof(out.m_acName)) != Result::Ok)
        return false;
    out.m_uNameLength = u32(std::strlen(out.m_acName));
    // The same mode is reported for every driver: 3, stereo in GetSpeakerModeName.
    out.m_iSpeakerMode = 3;
    return true;
}

// Compares whole names, unlike Init, which accepts a part of one. Gives -1 when no driver matches.
i32 qCFModModule::FindDriverByName(const qCTStringRef<qChar>& name)
{
    const u32 count = GetDriverCount();
    for (u32 i = 0; i < count; ++i)
    {
        char text[128];
        if (m_pCore->GetDriverInfo(i32(i), text, sizeof(text)) == Result::Ok &&
            std::string(text) == std::string(name.GetData(), name.GetLength()))
            return i32(i);
    }
    return -1;
}

const char* qCFModModule::GetSpeakerModeName(u32 mode)
{
    static const char* const names[] = {"FMOD_SPEAKERMODE_DEFAULT", "FMOD_SPEAKERMODE_RAW",      "FMOD_SPEAKERMODE_MONO",
                                        "FMOD_SPEAKERMODE_STEREO",  "FMOD_SPEAKERMODE_QUAD",     "FMOD_SPEAKERMODE_SURROUND",
                                        "FMOD_SPEAKERMODE_5POINT1", "FMOD_SPEAKERMODE_7POINT1", "FMOD_SPEAKERMODE_7POINT1POINT4"};
    return mode < 9 ? names[mode] : "";
}

const char* qCFModModule::GetRolloffName(u32 mode)
{
    // The mask drops the other mode bits, so a sound's full mode can be passed in. A mode with
    // none of the three listed rolloffs counts as custom.
    switch (mode & qStudio::kMode3dRolloffMask)
    {
    case qStudio::kMode3dInverseRolloff: return "Inverse";
    case qStudio::kMode3dLinearRolloff: return "Linear";
    case qStudio::kMode3dLinearSquareRolloff: return "Linear-square";
    default: return "Custom";
    }
}

qStudio::SoundGroupHandle qCFModModule::CreateSoundGroup(const char* name)
{
    qStudio::SoundGroupHandle group;
    if (IsActive() && m_pCore->CreateSoundGroup(name, &group) == Result::Ok)
        m_vCreatedGroups.Append(group);
    return group;
}

qStudio::ChannelGroupHandle qCFModModule::CreateChannelGroup(const char* name)
{
    qStudio::ChannelGroupHandle group;
    if (IsActive() && m_pCore->CreateChannelGroup(name, &group) == Result::Ok)
        m_vCreatedChannelGroups.Append(group);
    return group;
}

void qCFModModule::SetSoundGroupVolume(qStudio::SoundGroupHandle group, float volume)
{
    if (m_pCore)
        m_pCore->SoundGroupSetVolume(group, volume);
}

float qCFModModule::GetSoundGroupVolume(qStudio::SoundGroupHandle group)
{
    float volume = 0.0f;
    // Zero is a valid volume, so a failure returns a value that no group would have.
    return m_pCore && m_pCore->SoundGroupGetVolume(group, &volume) == Result::Ok ? volume : -FLT_MAX;
}

// -1 stands for a failed query and also for a group without a limit.
i32 qCFModModule::GetSoundGroupMaxAudible(qStudio::SoundGroupHandle group)
{
    i32 value = 0;
    return m_pCore && m_pCore->SoundGroupGetMaxAudible(group, &value) == Result::Ok ? value : -1;
}

i32 qCFModModule::GetSoundGroupPlayingCount(qStudio::SoundGroupHandle group)
{
    i32 value = 0;
    return m_pCore && m_pCore->SoundGroupGetNumPlaying(group, &value) == Result::Ok ? value : -1;
}

i32 qCFModModule::GetSoundGroupSoundCount(qStudio::SoundGroupHandle group)
{
    i32 value = 0;
    return m_pCore && m_pCore->SoundGroupGetNumSounds(group, &value) == Result::Ok ? value : -1;
}

i32 qCFModModule::GetSoftwareChannels()
{
    // The layer mixes as many channels as it was started with.
    return m_pCore && m_pCore->IsInitialised() ? m_pCore->GetMaxChannels() : -1;
}

// Remembers the group even before the stream is open, and moves an open stream at once. A null
// group returns the music to the module's music group.
void qCFModModule::SetMusicSoundGroup(qCMusic& music, qStudio::SoundGroupHandle group)
{
    qSFModMusicData* data = GetMusicData(music, true);
    data->m_hSoundGroup = group;
    if (m_pCore && !data->m_hStream.IsNull())
        m_pCore->SetSoundGroup(data->m_hStream, group.IsNull() ? m_hMusicGroup : group);
}

// The choice is kept for later plays and applied at once to a channel that is already playing.
// PlayMusic skips a null group and leaves the new channel where FMOD puts it.
void qCFModModule::SetMusicChannelGroup(qCMusic& music, qStudio::ChannelGroupHandle group)
{
    qSFModMusicData* data = GetMusicData(music, true);
    data->m_hChannelGroup = group;
    if (m_pCore && !data->m_hChannel.IsNull())
        m_pCore->ChannelSetChannelGroup(data->m_hChannel, group);
}

void qCFModModule::SetChannelGroup(qStudio::ChannelHandle channel, qStudio::ChannelGroupHandle group)
{
    if (m_pCore)
        m_pCore->ChannelSetChannelGroup(channel, group);
}

// Unlike SetChannelVolume, the value goes to the channel without being scaled by the sound volume.
void qCFModModule::SetChannelVolumeDirect(qStudio::ChannelHandle channel, float volume)
{
    if (m_pCore)
        m_pCore->ChannelSetVolume(channel, volume);
}

void qCFModModule::PauseChannel(qStudio::ChannelHandle channel, bool paused)
{
    if (m_pCore)
        m_pCore->ChannelSetPaused(channel, paused);
}

// Unlike StopChannel, the callback stays attached, so the channel's owner can still be told that
// it ended.
void qCFModModule::StopChannelNow(qStudio::ChannelHandle channel)
{
    if (m_pCore)
        m_pCore->ChannelStop(channel);
}
