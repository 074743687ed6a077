// The engine's audio module: one engine module that is also the single global audio module. Every
// part of the program reaches sounds, music, the listener, volumes and the audio language through
// it. The interface holds the state its implementations share and reads the switches that silence
// audio; the null module answers every operation as done, without sound.
#pragma once

#include "app/EngineModule.h"
#include "audio_video/audio/SoundInstance.h"
#include "game_framework/AudioListener.h"
#include "kernel/containers/Map.h"
#include "kernel/containers/Singleton.h"
#include "kernel/containers/Vector.h"
#include "kernel/text/String.h"
#include "maths/Vector.h"
#include "meta/ClassRegistration.h"

struct qSApplicationArgs;

class qIAudioModule : public qIEngineModule, public qCTSingleton<qIAudioModule>, public qIAudioListener
{
    Q_META_CLASS(qIAudioModule, 0x161Du)

public:
    // The language index that means none: the language table's size.
    static constexpr u32 kNoLanguage = 33;

    qIAudioModule() = default;
    ~qIAudioModule() override = default;

    void ReadSettings() override {}
    // Language from the "SYS" slot, then "-nosound", then "Debug"/"EnableSound" of the settings.
    void Init() override;
    void Start() override {}
    void Stop() override {}
    void Exit() override { m_vAllowedLanguages.Clear(); }
    bool IsDeferred() const override { return false; }

    virtual void SetSoundVolume(float volume) { m_fSoundVolume = volume; }
    virtual void SetMusicVolume(float volume) { m_fMusicVolume = volume; }
    void SetListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity) override;
    virtual void SetLanguage(u32 language);
    virtual u32 GetMusicPosition(qCMusic&) { return 0; }
    virtual float GetSoundLength(qCSound&) { return 0.0f; }
    virtual void PlaySound(qSSoundInstance&) {}
    virtual void PlaySoundEx(qSSoundInstance& instance, qSSoundHandle* out) = 0;
    virtual bool SetSoundInstanceVolume(qSSoundInstance&, float) { return false; }
    virtual void SetChannelVolume(qStudio::ChannelHandle channel, float volume) = 0;
    virtual bool SetSoundInstancePaused(qSSoundInstance&, bool) { return false; }
    virtual void SetChannelPaused(qStudio::ChannelHandle, bool) {}
    virtual bool StopSoundInstance(qSSoundInstance&) { return false; }
    virtual void StopChannel(qStudio::ChannelHandle channel) = 0;
    virtual void DetachSoundInstance(qSSoundInstance&) {}
    virtual bool SetSoundInstancePosition(qSSoundInstance&, const qCVec3&) { return false; }
    virtual bool SetSoundInstanceDistances(qSSoundInstance&, float, float) { return false; }
    virtual bool SetSoundInstancePitch(qSSoundInstance&) { return false; }
    virtual bool LoadSound(qCSound&, const qCTStringRef<qChar>&) { return false; }
    virtual bool LoadSoundFromMemory(qCSound&, const qSPcmSoundData&) { return false; }
    virtual void UnloadSound(qCSound&) {}
    virtual void PlaySound3d(qSSound3dInstance&) {}
    virtual void SetSoundLooping(qCSound&, bool) {}
    virtual void MusicReserved(qCMusic&) {}
    virtual void SetMusicPaused(qCMusic&, bool) {}
    virtual void SetMusicChannelVolume(qCMusic&, float) {}
    virtual bool GetSpectrum(float (&)[32]) { return false; }
    virtual bool LoadMusic(qCMusic&) { return false; }
    virtual void UnloadMusic(qCMusic&) {}
    virtual void PlayMusic(qCMusic&) {}
    virtual void StopMusic(qCMusic&) {}

    // Appends language (a duplicate is appended again).
    void AddAllowedLanguage(u32 language) { m_vAllowedLanguages.Append(language); }
    const qCTVector<u32>& GetAllowedLanguages() const { return m_vAllowedLanguages; }
    u32 GetLanguage() const { return m_uLanguage; }
    // The code of the current language; empty for no language.
    const qCTStringRef<qChar>& GetLanguageCode() const;
    bool IsSoundDisabled() const { return m_bSoundDisabled; }
    float GetSoundVolume() const { return m_fSoundVolume; }
    float GetMusicVolume() const { return m_fMusicVolume; }
    const qCVec3& GetListenerPosition() const { return m_vListenerPosition; }
    const qCVec3& GetListenerUp() const { return m_vListenerUp; }
    const qCVec3& GetListenerForward() const { return m_vListenerForward; }
    const qCVec3& GetListenerVelocity() const { return m_vListenerVelocity; }
    qCTMap<qCTString<qChar>, float>& GetGlobalParameters() { return m_mGlobalParameters; }

    // The switch rule alone: "-nosound" in args, then a decimal "EnableSound" value of section
    // "Debug" in the settings (when given) decides.
    static bool ReadSoundDisabled(const qSApplicationArgs* args, const qCIniFile* settings);

    // The global module; null when none exists.
    static qIAudioModule* GetInstance() { return qCTSingleton<qIAudioModule>::GetInstance(); }

protected:
    void StoreListener(const qCVec3& position, const qCVec3& forward, const qCVec3& up, const qCVec3& velocity);

    qCVec3 m_vListenerPosition;
    qCVec3 m_vListenerUp;
    qCVec3 m_vListenerForward;
    qCVec3 m_vListenerVelocity;
    u32 m_uLanguage = kNoLanguage;
    qCTVector<u32> m_vAllowedLanguages;
    bool m_bSoundDisabled = false;
    qCTMap<qCTString<qChar>, float> m_mGlobalParameters;
    qCTVector<qCSound*> m_vLoadedSounds;
    qCTVector<qCMusic*> m_vOpenMusic;
    float m_fSoundVolume = 1.0f;
    float m_fMusicVolume = 1.0f;
};

// The silent module: every operation has no effect; bool sound operations answer true.
class qCNullAudioModule : public qIAudioModule
{
    Q_META_CLASS(qCNullAudioModule, 0x1615u)

public:
    const char* GetName() const override { return "qCNullAudioModule"; }

    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void SetListener(const qCVec3&, const qCVec3&, const qCVec3&, const qCVec3&) override {}
    void PlaySoundEx(qSSoundInstance&, qSSoundHandle*) override {}
    bool SetSoundInstanceVolume(qSSoundInstance&, float) override { return true; }
    void SetChannelVolume(qStudio::ChannelHandle, float) override {}
    bool SetSoundInstancePaused(qSSoundInstance&, bool) override { return true; }
    bool StopSoundInstance(qSSoundInstance&) override { return true; }
    void StopChannel(qStudio::ChannelHandle) override {}
    bool SetSoundInstancePosition(qSSoundInstance&, const qCVec3&) override { return true; }
    bool SetSoundInstanceDistances(qSSoundInstance&, float, float) override { return true; }
    bool SetSoundInstancePitch(qSSoundInstance&) override { return true; }
    bool LoadSound(qCSound&, const qCTStringRef<qChar>&) override { return true; }
    bool LoadMusic(qCMusic&) override { return true; }
};
