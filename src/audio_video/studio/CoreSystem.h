// The own audio layer's core: sounds (decoded into memory), channels playing them, sound groups,
// the master compressor and spectrum units, the 3D listener, and the mixer that renders float32
// stereo at 48 kHz. The device's own thread mixes as it plays (Render, driven by the device's
// clock), so the sound never depends on the game's frame rate; the other calls, made on the game's
// thread, change and read the mixer's state under one lock. Update delivers the callbacks of
// channels that ended since the last Update, on the caller's thread.
#pragma once

#include "audio_video/studio/HandlePool.h"
#include "audio_video/studio/SoundDecoder.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class qCAudioDevice;

namespace qStudio
{
// Fills count interleaved frames into out.
using PullFrames = void (*)(void* user, float* out, u32 count);

// Where the mixed frames go.
class Output
{
public:
    virtual ~Output() = default;
    virtual u32 GetDriverCount() = 0;
    virtual bool GetDriverName(u32 index, std::string& out) = 0;
    // A device output calls pull from its own thread for every block it is about to play, until
    // Close, which returns once no call runs any more.
    virtual bool Open(u32 driver, PullFrames pull, void* user) = 0;
    virtual void Close() = 0;
    // System callback types (device list changed, device lost) seen since the last call.
    virtual u32 PollDeviceChanges() { return 0; }
};

// The SDL2 device, pulling its frames from the mixer on SDL's audio thread.
std::unique_ptr<Output> MakeDeviceOutput();
// One driver, "Offline render", that never asks for frames: the caller renders with Render.
std::unique_ptr<Output> MakeOfflineOutput();

enum class OutputType : u32
{
    Device,
    NoSound,
    Offline,
};

enum : u32
{
    kChannelCallbackEnd = 0,
    kSystemCallbackDeviceListChanged = 0x1,
    kSystemCallbackDeviceLost = 0x2,
    kSystemCallbackAll = 0xFFFFFFFFu,
};

enum class DspType : u32
{
    Compressor,
    Fft,
};

// Compressor parameters: 0 threshold (dB), 1 ratio, 2 attack (ms), 3 release (ms), 4 make-up (dB).
constexpr u32 kFftLength = 1024;

enum class SoundGroupBehavior : u32
{
    Fail,
    Mute,
    StealLowest,
};

// A reverb instance's properties, in the order and units the sound designers' tools use. The mixer
// keeps them for whoever asks; the output carries no reverb (the game's presets are all dry).
struct ReverbProperties
{
    float m_fDecayTime = 1500.0f;
    float m_fEarlyDelay = 7.0f;
    float m_fLateDelay = 11.0f;
    float m_fHfReference = 5000.0f;
    float m_fHfDecayRatio = 50.0f;
    float m_fDiffusion = 50.0f;
    float m_fDensity = 100.0f;
    float m_fLowShelfFrequency = 250.0f;
    float m_fLowShelfGain = 0.0f;
    float m_fHighCut = 20000.0f;
    float m_fEarlyLateMix = 50.0f;
    float m_fWetLevel = -6.0f;
};
constexpr i32 kReverbInstances = 4;

using ChannelCallback = Result (*)(ChannelHandle channel, u32 type, void* userData);
using SystemCallback = Result (*)(u32 type, void* data1, void* data2, void* userData);

class System
{
public:
    System();
    ~System();
    System(const System&) = delete;
    System& operator=(const System&) = delete;

    // Before Init.
    Result SetOutput(OutputType type);
    Result SetOutputObject(std::unique_ptr<Output> output);
    Result GetNumDrivers(i32* count);
    Result GetDriver(i32* driver);
    Result SetDriver(i32 driver);
    Result GetDriverInfo(i32 driver, char* name, i32 nameLength);
    Result SetSoftwareFormat(i32 rate, u32 speakerMode, i32 rawSpeakers);
    Result Init(i32 maxChannels);
    Result GetVersion(u32* version);
    Result SetCallback(SystemCallback callback, u32 mask, void* userData);
    // Queues a device change of those callback types; the callback hears of it in the next Update.
    Result NotifyDeviceChange(u32 types);
    Result Set3DSettings(float doppler, float distanceFactor, float rolloffScale);
    Result Set3DListenerAttributes(i32 listener, const Vector* position, const Vector* velocity,
                                   const Vector* forward, const Vector* up);
    // Instances 0 to kReverbInstances - 1; a null pointer or another instance is refused.
    Result SetReverbProperties(i32 instance, const ReverbProperties* properties);
    Result GetReverbProperties(i32 instance, ReverbProperties* properties);
    // Delivers device changes and channel callbacks; mixing goes on without it.
    Result Update();
    // Stops the output first: nothing sounds once it returns.
    Result Close();
    bool IsInitialised() const { return m_bInitialised; }
    // The channels Init allowed.
    i32 GetMaxChannels() const { return m_iMaxChannels; }

    Result CreateSound(const char* path, u32 mode, SoundHandle* out);
    Result CreateSoundPcm16(const void* data, u32 byteLength, u32 rate, u32 channels, u32 mode, SoundHandle* out);
    Result ReleaseSound(SoundHandle sound);
    Result GetSoundLength(SoundHandle sound, u32* milliseconds);
    Result GetSoundDefaultFrequency(SoundHandle sound, float* frequency);
    Result SetSoundLoopCount(SoundHandle sound, i32 count);
    Result SetSoundMode(SoundHandle sound, u32 mode);
    Result SetSoundGroup(SoundHandle sound, SoundGroupHandle group);
    u32 GetSoundCount() { return m_oSounds.GetLiveCount(); }

    Result CreateSoundGroup(const char* name, SoundGroupHandle* out);
    Result ReleaseSoundGroup(SoundGroupHandle group);
    Result SoundGroupSetMaxAudible(SoundGroupHandle group, i32 max);
    Result SoundGroupGetMaxAudible(SoundGroupHandle group, i32* max);
    Result SoundGroupSetMaxAudibleBehavior(SoundGroupHandle group, SoundGroupBehavior behavior);
    Result SoundGroupSetVolume(SoundGroupHandle group, float volume);
    Result SoundGroupGetVolume(SoundGroupHandle group, float* volume);
    Result SoundGroupGetNumPlaying(SoundGroupHandle group, i32* count);
    Result SoundGroupGetNumSounds(SoundGroupHandle group, i32* count);

    // Channel groups scale and pause the channels put in them.
    Result CreateChannelGroup(const char* name, ChannelGroupHandle* out);
    Result ReleaseChannelGroup(ChannelGroupHandle group);
    Result ChannelGroupSetVolume(ChannelGroupHandle group, float volume);
    Result ChannelGroupGetVolume(ChannelGroupHandle group, float* volume);
    Result ChannelGroupSetPaused(ChannelGroupHandle group, bool paused);
    Result ChannelSetChannelGroup(ChannelHandle channel, ChannelGroupHandle group);

    Result PlaySound(SoundHandle sound, bool paused, ChannelHandle* out);
    Result ChannelSetPaused(ChannelHandle channel, bool paused);
    Result ChannelSetVolume(ChannelHandle channel, float volume);
    Result ChannelGetVolume(ChannelHandle channel, float* volume);
    Result ChannelSetPriority(ChannelHandle channel, i32 priority);
    Result ChannelSetLoopCount(ChannelHandle channel, i32 count);
    // Refuses a frequency that is not above 0 or not finite.
    Result ChannelSetFrequency(ChannelHandle channel, float frequency);
    Result ChannelSet3DAttributes(ChannelHandle channel, const Vector* position, const Vector* velocity);
    Result ChannelSet3DMinMaxDistance(ChannelHandle channel, float minDistance, float maxDistance);
    Result ChannelSet3DSpread(ChannelHandle channel, float degrees);
    Result ChannelGetPosition(ChannelHandle channel, u32* milliseconds);
    Result ChannelSetCallback(ChannelHandle channel, ChannelCallback callback);
    Result ChannelSetUserData(ChannelHandle channel, void* userData);
    Result ChannelGetUserData(ChannelHandle channel, void** userData);
    Result ChannelIsPlaying(ChannelHandle channel, bool* playing);
    Result ChannelStop(ChannelHandle channel);
    Result GetChannelsPlaying(i32* count);

    Result CreateDsp(DspType type, DspHandle* out);
    // Puts the unit at the head of the master chain.
    Result AddMasterDsp(DspHandle dsp);
    Result DspSetBypass(DspHandle dsp, bool bypass);
    Result DspGetBypass(DspHandle dsp, bool* bypass);
    Result DspSetActive(DspHandle dsp, bool active);
    Result DspSetParameterFloat(DspHandle dsp, u32 index, float value);
    Result DspGetParameterFloat(DspHandle dsp, u32 index, float* value);
    // The FFT unit's magnitudes: channels × kFftLength / 2 bins (channel-major).
    Result DspGetSpectrum(DspHandle dsp, std::vector<float>& bins, u32* channels, u32* length);
    Result ReleaseDsp(DspHandle dsp);

    // Mixes count frames into out (interleaved stereo), each sample limited to [-1, 1]; the device's
    // thread and the offline render both come here.
    void Render(float* out, u32 count);
    // Frames mixed since Init: the clock of event timelines.
    u64 GetRenderedFrames() const { return m_uRenderedFrames; }
    // Holds the mixer off while the caller makes a batch of changes: the device plays all of them
    // from the same block, or none yet (a sound that stops as another starts leaves no silence).
    [[nodiscard]] std::unique_lock<std::recursive_mutex> HoldMixer() const { return std::unique_lock(m_oLock); }

private:
    struct SoundData;
    struct ChannelData;
    struct GroupData;
    struct ChannelGroupData;
    struct DspData;

    using Guard = std::lock_guard<std::recursive_mutex>;

    static void Pull(void* self, float* out, u32 count);
    // The 3D gain at a distance for the sound's roll-off.
    float Attenuation(u32 mode, float distance, float minDistance, float maxDistance) const;
    void MixChannel(ChannelData& channel, float* out, u32 count);
    void ApplyMasterDsps(float* out, u32 count);
    void EndChannel(ChannelHandle handle, ChannelData& channel);

    // Held by every call that reads or changes what the mixer uses, and by the mixer.
    mutable std::recursive_mutex m_oLock;
    std::unique_ptr<Output> m_pOutput;
    OutputType m_eOutputType = OutputType::Device;
    i32 m_iDriver = 0;
    std::atomic<bool> m_bInitialised = false;
    bool m_bRefuseFormat = false;
    i32 m_iMaxChannels = 0;
    SystemCallback m_pSystemCallback = nullptr;
    void* m_pSystemUserData = nullptr;
    float m_fDopplerScale = 1.0f, m_fDistanceFactor = 1.0f, m_fRolloffScale = 1.0f;
    Attributes3d m_oListener;
    ReverbProperties m_aReverbs[kReverbInstances];

    TPool<std::shared_ptr<SoundData>, SoundHandle> m_oSounds;
    TPool<std::shared_ptr<ChannelData>, ChannelHandle> m_oChannels;
    TPool<std::shared_ptr<GroupData>, SoundGroupHandle> m_oGroups;
    TPool<std::shared_ptr<ChannelGroupData>, ChannelGroupHandle> m_oChannelGroups;
    u32 m_uPendingDeviceChanges = 0;
    TPool<std::shared_ptr<DspData>, DspHandle> m_oDsps;
    std::vector<DspHandle> m_vMasterDsps;
    std::vector<std::pair<ChannelHandle, ChannelCallback>> m_vEnded;
    std::vector<float> m_vHistory; // the last kFftLength mixed frames, interleaved
    u32 m_uHistoryAt = 0;
    std::atomic<u64> m_uRenderedFrames = 0;
};
} // namespace qStudio
