// The audio module of the program over the own audio layer: it creates the event system (or the
// core alone), selects the output driver, keeps the "sound" and "music" groups, an optional master
// compressor from "qFMod.ini" and an on-demand spectrum unit, runs the layer's update once per
// frame as a step of priority 200, and answers the audio module's operations. It is inactive
// (answering as the null module) without a driver, with sound disabled, or without a core.
#pragma once

#include "app/Scheduler.h"
#include "audio_video/audio/AudioModule.h"
#include "audio_video/studio/StudioSystem.h"
#include "kernel/containers/Delegate.h"

#include <memory>

// One opened music stream.
struct qSFModMusicData
{
    qStudio::SoundHandle m_hStream;
    qStudio::SoundGroupHandle m_hSoundGroup;
    qStudio::ChannelGroupHandle m_hChannelGroup;
    qStudio::ChannelHandle m_hChannel;
};

// Told when the output's device list changed (kind 0) or the device was lost (kind 1).
struct qSFModDeviceListener
{
    void* m_pObject = nullptr;
    void (*m_pFunction)(void* object, u32 kind, void* data1, void* data2) = nullptr;
};

struct qSFModDriverInfo
{
    qStudio::Guid m_oGuid;
    i32 m_iSpeakerMode = 3;
    char m_acName[128] = {};
    u32 m_uNameLength = 0;
};

class qCFModModule : public qIAudioModule, public qIScheduleStep
{
    Q_META_CLASS(qCFModModule, 0x161Fu)

public:
    static constexpr i32 kStepPriority = 200;

    qCFModModule();
    ~qCFModModule() override;

    const char* GetName() const override { return "FMOD audio module"; }
    void Init() override;
    void Exit() override;
    void Execute(const qSTime& time) override;

    void SetSoundVolume(float volume) override;
    void SetMusicVolume(float volume) override;
    void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity) override;
    void SetLanguage(u32 language) override;
    u32 GetMusicPosition(qCMusic& music) override;
    float GetSoundLength(qCSound& sound) override;
    void PlaySound(qSSoundInstance& instance) override { PlaySoundEx(instance, nullptr); }
    void PlaySoundEx(qSSoundInstance& instance, qSSoundHandle* out) override;
    bool SetSoundInstanceVolume(qSSoundInstance& instance, float volume) override;
    void SetChannelVolume(qStudio::ChannelHandle channel, float volume) override;
    bool SetSoundInstancePaused(qSSoundInstance& instance, bool paused) override;
    void SetChannelPaused(qStudio::ChannelHandle channel, bool paused) override;
    bool StopSoundInstance(qSSoundInstance& instance) override;
    void StopChannel(qStudio::ChannelHandle channel) override;
    void DetachSoundInstance(qSSoundInstance& instance) override;
    bool SetSoundInstancePosition(qSSoundInstance& instance, const qCVec3& position) override;
    bool SetSoundInstanceDistances(qSSoundInstance& instance, float minDistance, float maxDistance) override;
    bool SetSoundInstancePitch(qSSoundInstance& instance) override;
    bool LoadSound(qCSound& sound, const qCTStringRef<qChar>& path) override;
    bool LoadSoundFromMemory(qCSound& sound, const qSPcmSoundData& pcm) override;
    void UnloadSound(qCSound& sound) override;
    void PlaySound3d(qSSound3dInstance& instance) override;
    void SetSoundLooping(qCSound& sound, bool loop) override;
    void SetMusicPaused(qCMusic& music, bool paused) override;
    void SetMusicChannelVolume(qCMusic& music, float volume) override;
    bool GetSpectrum(float (&out)[32]) override;
    bool LoadMusic(qCMusic& music) override;
    void UnloadMusic(qCMusic& music) override;
    void PlayMusic(qCMusic& music) override;
    void StopMusic(qCMusic& music) override;

    bool IsActive() const;
    bool HasStudio() const { return m_pStudio != nullptr; }
    bool HasNoDriver() const { return m_bNoDriver; }
    qStudio::StudioSystem* GetStudioSystem() { return m_pStudio.get(); }
    qStudio::System* GetCoreSystem() { return m_pCore; }
    void EnableStudio() { m_bUseStudio = true; }
    // Where the layer sends its frames; the device unless set before Init (tests render offline).
    void SetOutputType(qStudio::OutputType type) { m_eOutputType = type; }
    // An output of the caller's taken by the next Init instead of the type's (a recorder, a device
    // list of its own).
    void SetOutputObject(std::unique_ptr<qStudio::Output> output) { m_pOutputObject = std::move(output); }

    qStudio::BusHandle FindBus(const qCTStringRef<qChar>& path);
    qStudio::BusHandle GetMasterBus();
    void SetVcaVolume(const qCTStringRef<qChar>& path, float volume);
    void SetGlobalParameter(const qCTStringRef<qChar>& name, float value);
    bool GetGlobalParameter(const qCTStringRef<qChar>& name, float* value, float* finalValue);
    bool SetBusPaused(qStudio::BusHandle bus, bool paused);
    bool SetBusVolume(qStudio::BusHandle bus, float volume);
    u32 GetDriverCount();
    i32 GetCurrentDriver();
    bool SetDriver(i32 index);
    void GetDriverName(i32 index, qCTString<qChar>& out);
    bool GetDriverInfo(i32 index, qSFModDriverInfo& out);
    i32 FindDriverByName(const qCTStringRef<qChar>& name);
    static const char* GetSpeakerModeName(u32 mode);
    static const char* GetRolloffName(u32 mode);
    i32 GetChannelsPlaying();
    bool HasFreeChannels();
    bool CanPlayInGroup(qStudio::SoundGroupHandle group);
    qStudio::SoundGroupHandle GetSampleGroup() const { return m_hSampleGroup; }
    qStudio::SoundGroupHandle GetMusicGroup() const { return m_hMusicGroup; }
    qStudio::SoundGroupHandle CreateSoundGroup(const char* name);
    qStudio::ChannelGroupHandle CreateChannelGroup(const char* name);
    void SetSoundGroupVolume(qStudio::SoundGroupHandle group, float volume);
    // -FLT_MAX when it cannot be read.
    float GetSoundGroupVolume(qStudio::SoundGroupHandle group);
    // -1 when they cannot be read.
    i32 GetSoundGroupMaxAudible(qStudio::SoundGroupHandle group);
    i32 GetSoundGroupPlayingCount(qStudio::SoundGroupHandle group);
    i32 GetSoundGroupSoundCount(qStudio::SoundGroupHandle group);
    i32 GetSoftwareChannels();
    // Group overrides of a music: kept in its data (made when missing) and applied to what is open.
    void SetMusicSoundGroup(qCMusic& music, qStudio::SoundGroupHandle group);
    void SetMusicChannelGroup(qCMusic& music, qStudio::ChannelGroupHandle group);
    // Direct channel operations (no volume scaling).
    void SetChannelGroup(qStudio::ChannelHandle channel, qStudio::ChannelGroupHandle group);
    void SetChannelVolumeDirect(qStudio::ChannelHandle channel, float volume);
    void PauseChannel(qStudio::ChannelHandle channel, bool paused);
    void StopChannelNow(qStudio::ChannelHandle channel);
    // As StopMusic, leaving its channel to play out.
    void CloseMusic(qCMusic& music);
    qSFModDeviceListener& GetDeviceListenerSlot() { return m_oDeviceListener; }
    bool SetMasterCompressor(float threshold, float attack, float release, float gainMakeup);
    // With the event system: core reverb instance 0 back to the dry preset.
    void ResetCoreReverb();
    qStudio::DspHandle GetMasterCompressor() const { return m_hCompressor; }
    // Reads section "MasterCompressorDsp" of ini and sets the compressor up or bypasses it.
    void ConfigureCompressor(const qCIniFile& ini);
    const qCTString<qChar>& GetConfiguredDevice() const { return m_sDevice; }
    // Logs a warning naming the code for a failure; true for Ok.
    static bool CheckResult(qStudio::Result result);

    // After every update, with the frame time.
    qCDelegateList<void(const qSTime&)>& GetFrameListeners() { return m_lFrameListeners; }
    // Told after a language change unloaded every bank: the bank sets reload through it.
    qCDelegateList<void()>& GetLanguageReloadListeners() { return m_lLanguageReload; }

    static qCFModModule* GetInstance();

private:
    static qStudio::Result SampleEnd(qStudio::ChannelHandle channel, u32 type, void* userData);
    static qStudio::Result MusicEnd(qStudio::ChannelHandle channel, u32 type, void* userData);
    static qStudio::Result DeviceChanged(u32 type, void* data1, void* data2, void* userData);
    bool StartSample(qSSoundInstance& instance, bool is3d);
    qSFModMusicData* GetMusicData(qCMusic& music, bool create);

    std::unique_ptr<qStudio::Output> m_pOutputObject;
    qStudio::System* m_pCore = nullptr;
    std::unique_ptr<qStudio::System> m_pOwnCore;
    qStudio::SoundGroupHandle m_hSampleGroup;
    qStudio::SoundGroupHandle m_hMusicGroup;
    qCTVector<qStudio::SoundGroupHandle> m_vCreatedGroups;
    qCTVector<qStudio::ChannelGroupHandle> m_vCreatedChannelGroups;
    qSFModDeviceListener m_oDeviceListener;
    std::unique_ptr<qStudio::StudioSystem> m_pStudio;
    bool m_bUseStudio = false;
    bool m_bNoDriver = false;
    qStudio::DspHandle m_hCompressor;
    qStudio::DspHandle m_hSpectrum;
    double m_dLastElapsed = 0.0;
    qCDelegateList<void(const qSTime&)> m_lFrameListeners;
    qCDelegateList<void()> m_lLanguageReload;
    qCTString<qChar> m_sDevice;
    qStudio::OutputType m_eOutputType = qStudio::OutputType::Device;
};
