// The caller-side records of plain sounds: the sample and music resources, and one playing sound
// (2D or 3D). Every operation keeps its own fields up to date and leaves the sound work to the
// global audio module, so that with sound disabled or the null module the records still behave.
// The objects that play sounds own their instances.
#pragma once

#include "audio_video/studio/StudioTypes.h"
#include "kernel/containers/NodeList.h"
#include "maths/Vector.h"
#include "kernel/text/String.h"
#include "resources/Library.h"

class qIAudioModule;
struct qSPcmSoundData;
struct qSSoundHandle;

// Load flags of the sound and music libraries.
enum ESoundLoadFlag : u32
{
    SoundLoad_2d = 0x20,
    SoundLoad_Loop = 0x40,
};

// A sample loaded whole into memory. The same file with other load flags is another resource.
class qCSound : public qIResource
{
    Q_META_CLASS(qCSound, 0x1626u)

public:
    qCSound() = default;
    // A loaded sound gives its sample data back: the module must not keep a dangling record.
    ~qCSound() override;

    // The library's file: Load(its full path).
    bool Load() override;
    // In cache mode the library reads the copy kept with the cooked files: Load(that path).
    bool LoadsCookedCopy() const override;
    bool LoadFile(const qCTString<>& path) override { return Load(path); }
    // The library's placeholder holds no sample; a reset unloads one that was loaded.
    void Reset() override;

    // Looping from load flag 0x40 or "~L" in the resource's name, 2D from 0x20 or "~2D" (case as
    // written); then the module loads it.
    bool Load(const qCTStringRef<qChar>& path);
    void Unload();
    // Seconds; 0 with sound disabled.
    float GetLength();
    bool LoadFromMemory(const qSPcmSoundData& data);
    // Once, with default settings and no position; nothing holds the channel.
    void PlayOnce();

    // "~L" in the name loads the sound looping, "~2D" as a 2D sound; flags already set stay set.
    void TakeFlagsFromFileName(const qCTStringRef<qChar>& path);

    bool m_bLooping = false;
    bool m_b2d = false;
    qIAudioModule* m_pLoader = nullptr; // the module that holds its sample data
    qStudio::SoundHandle m_hSound;
};

// A streamed piece of music: the module opens its stream when it plays and closes it on stop.
class qCMusic : public qIResource
{
    Q_META_CLASS(qCMusic, 0x1622u)

public:
    using EndedCallback = void (*)(void* object, qCMusic* music);

    qCMusic() = default;
    // Stops a playing stream first.
    ~qCMusic() override;

    bool Load() override;
    bool LoadsCookedCopy() const override;
    bool LoadFile(const qCTString<>& path) override { return Load(path); }
    void Reset() override;

    // Looping from "~L" in the path or load flag 0x40; the path is kept for the stream.
    bool Load(const qCTStringRef<qChar>& path);
    void Unload();
    void Play();
    void Stop();
    // The module is asked only while a stream is open; the value is kept either way.
    void SetPaused(bool paused);
    void SetVolume(float volume);
    float GetPosition();
    // The stream reached its end (the module's frame).
    void OnEnded();
    void SetEndedCallback(void* object, EndedCallback function)
    {
        m_pEndedObject = object;
        m_pEndedFunction = function;
    }

    qCTString<qChar> m_sPath;
    float m_fVolume = 1.0f;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bEnded = false;
    bool m_bLooping = false;
    void* m_pEndedObject = nullptr;
    EndedCallback m_pEndedFunction = nullptr;
    qIAudioModule* m_pOpener = nullptr; // the module that opened its stream
    float m_fLength = 0.0f;
    void* m_pModuleData = nullptr;
};

qCTLibrary<qCSound>& GetSoundLibrary();
qCTLibrary<qCMusic>& GetMusicLibrary();

// Fade times in seconds; a value of 0 or less is stored as -1 (no fade).
struct qSSoundFades
{
    float m_fFadeIn = -1.0f;
    float m_fFadeOut = -1.0f;

    void SetFadeIn(float seconds) { m_fFadeIn = seconds > 0.0f ? seconds : -1.0f; }
    void SetFadeOut(float seconds) { m_fFadeOut = seconds > 0.0f ? seconds : -1.0f; }
    bool HasFadeIn() const { return m_fFadeIn > 0.0f; }
    bool HasFadeOut() const { return m_fFadeOut > 0.0f; }
    // Bit 0: fade-in, bit 1: fade-out.
    u32 GetMask() const { return (HasFadeIn() ? 1u : 0u) | (HasFadeOut() ? 2u : 0u); }
    bool Serialize(qISerializer& s);
};

// Something that changes a playing sound each frame, attached to the sound's handle.
class qISoundAnim : public qCTNodeListNode<qISoundAnim>
{
public:
    qISoundAnim() = default;
    qISoundAnim(const qISoundAnim&) = delete;
    qISoundAnim& operator=(const qISoundAnim&) = delete;
    // Leaves the handle's list.
    virtual ~qISoundAnim() { Detach(); }
    virtual void OnHook() {}
    // Takes the animation out of its handle's list; it must be in it.
    virtual void Unlink();
    // The same when it is linked.
    virtual void Detach();

    // Copies the handle's channel and module and links at the head of its animations.
    void Attach(qSSoundHandle& handle);
    bool IsConnected() const { return m_bConnected; }
    qSSoundHandle* GetHandle() const { return m_pHandle; }

    qStudio::ChannelHandle m_hChannel;
    qIAudioModule* m_pModule = nullptr;
    qSSoundHandle* m_pHandle = nullptr;
    bool m_bConnected = false;
};

// One playing 2D sound: the sound, its channel while it plays and the settings it starts with.
struct qSSoundInstance
{
    qSSoundInstance();
    explicit qSSoundInstance(qCSound* sound);
    qSSoundInstance(qCSound* sound, qStudio::ChannelHandle channel, qIAudioModule* module = nullptr);
    // A copy would share the channel.
    qSSoundInstance(const qSSoundInstance&) = delete;
    // Copies the settings, the sound and the channel; the animations stay with their own lists.
    qSSoundInstance& operator=(const qSSoundInstance& other);
    // The channel loses its callback and plays on; the sound is released.
    ~qSSoundInstance();

    void Setup(qCSound* sound, float volume);
    // True when nothing plays; else the module's answer, and the instance is idle.
    bool Stop();
    bool SetVolume(float volume);
    float GetVolume() const { return m_fVolume; }
    bool SetPitch(float factor);
    bool SetPaused(bool paused);
    void SetPriority(i32 priority) { m_iPriority = priority; }
    void SetLoopCount(i32 count)
    {
        if (count != m_iLoopCount)
            m_iLoopCount = count;
    }
    void SetFades(const qSSoundFades& fades) { m_oFades = fades; }
    // A 2D start through the instance's own module.
    void Play();
    void MarkEnded()
    {
        m_bStopped = true;
        m_bPlaying = false;
    }
    bool HasChannel() const { return !m_hChannel.IsNull(); }
    qCSound* GetSound() const { return m_pSound.Get(); }

    qIAudioModule* m_pModule = nullptr;
    qCTResourcePtr<qCSound> m_pSound;
    qStudio::ChannelHandle m_hChannel;
    bool m_bStopped = false;
    bool m_bPlaying = false;
    float m_fVolume = 1.0f;
    float m_fPitchFactor = 1.0f;
    i32 m_iLoopCount = 0; // 0 once, -1 forever
    i32 m_iPriority = 128;
    qSSoundFades m_oFades;
    qCTNodeList<qISoundAnim> m_lAnimations;
};

struct qSSound3dInstance : qSSoundInstance
{
    using qSSoundInstance::qSSoundInstance;
    qSSound3dInstance& operator=(const qSSound3dInstance& other);

    void Setup(qCSound* sound, float volume, float minDistance, float maxDistance, const qCVec3& position);
    // Stored either way; the module's answer while a channel exists, else false.
    bool SetPosition(const qCVec3& position);
    bool SetDistances(float minDistance, float maxDistance);
    void Play();

    float m_fMinDistance = 25.0f;
    float m_fMaxDistance = 100.0f;
    qCVec3 m_vPosition{0.0f, 0.0f, 0.0f};
    qCVec3 m_vVelocity{0.0f, 0.0f, 0.0f};
};

// A started sound as the module hands it out: sound animations attach to it.
struct qSSoundHandle
{
    qSSoundHandle() = default;
    qSSoundHandle(const qSSoundHandle&) = delete;
    qSSoundHandle& operator=(const qSSoundHandle&) = delete;
    // Attached animations are detached: they must not keep a list that is gone.
    ~qSSoundHandle();

    qStudio::ChannelHandle m_hChannel;
    qIAudioModule* m_pModule = nullptr;
    qCTNodeList<qISoundAnim> m_lAnimations;
};

// 16-bit PCM in memory.
struct qSPcmSoundData
{
    u32 m_uByteLength = 0;
    const void* m_pSamples = nullptr;
    u32 m_uSampleRate = 0;
    u32 m_uChannelCount = 0;
};
