/*
 * Mixes decoded sounds into one stereo stream: sounds, channels, groups and DSPs sit in handle
 * tables, and the output pulls finished frames through Pull into Render. Control calls and the
 * output's thread share those tables under m_oLock, while decoding and opening or closing the
 * output stay outside it. Init has to succeed before anything can be created or played, and the
 * kind of output can change only while the system is not initialised. A channel that ends with a
 * callback set is queued by Render and reported by the next Update, so end callbacks run on the
 * thread that calls Update.
 */
#include "audio_video/studio/CoreSystem.h"

#include "platform/audio/AudioDevice.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>

namespace qStudio
{
namespace
{
// Adapts the audio device to the Output interface. The driver queries are static calls, so they
// work before a device is opened. Open asks for the mixer's own rate and channel count, which is
// why Render never converts its frames.
class DeviceOutput final : public Output
{
public:
    u32 GetDriverCount() override { return qCAudioDevice::GetDriverCount(); }
    bool GetDriverName(u32 index, std::string& out) override { return qCAudioDevice::GetDriverName(index, out); }
    bool Open(u32 driver, PullFrames pull, void* user) override
    {
        return m_oDevice.Open(driver, kOutputRate, kOutputChannels, pull, user);
    }
    void Close() override { m_oDevice.Close(); }
    u32 PollDeviceChanges() override
    {
        u32 changes = 0;
        // Reports a loss once, on the poll where the state flips; m_bLost keeps the following
        // polls quiet. A device that is open and working again resets it, so a later loss is
        // reported anew.
        if (m_oDevice.IsOpen() && m_oDevice.IsLost() && !m_bLost)
            changes |= kSystemCallbackDeviceLost;
        m_bLost = m_oDevice.IsOpen() && m_oDevice.IsLost();
        // The device list is counted about once a second (a poll of every frame).
        if (++m_uPolls % 60 == 0)
        {
            const u32 count = qCAudioDevice::GetDriverCount();
            // The count at poll 60 only sets the baseline and the first comparison happens at poll
            // 120. Without this test the initial 0 would look like a changed list as soon as one
            // driver exists.
            if (m_uPolls > 60 && count != m_uLastCount)
                changes |= kSystemCallbackDeviceListChanged;
            m_uLastCount = count;
        }
        return changes;
    }

private:
    qCAudioDevice m_oDevice;
    bool m_bLost = false;
    u32 m_uPolls = 0;
    u32 m_uLastCount = 0;
};

// Output with a single pretend driver and no device behind it. Open drops the pull function it is
// given, so nothing here ever asks for frames: they are mixed only when Render is called directly.
class OfflineOutput final : public Output
{
public:
    u32 GetDriverCount() override { return 1; }
    bool GetDriverName(u32 index, std::string& out) override
    {
        if (index != 0)
            return false;
        out = "Offline render";
        return true;
    }
    bool Open(u32, PullFrames, void*) override { return true; }
    void Close() override {}
};

// Converts decibels to a linear amplitude factor: 0 dB gives 1, 20 dB gives 10 and -20 dB gives
// 0.1.
float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }
} // namespace

std::unique_ptr<Output> MakeDeviceOutput() { return std::make_unique<DeviceOutput>(); }
std::unique_ptr<Output> MakeOfflineOutput() { return std::make_unique<OfflineOutput>(); }

// Decoded samples plus the settings shared by the channels that play them. Channels read m_uMode
// and m_hGroup from here while mixing, so changing those also affects channels already playing;
// m_iLoopCount is copied once, in PlaySound.
struct System::SoundData
{
    DecodedSound m_oPcm;
    u32 m_uMode = 0;
    i32 m_iLoopCount = -1;
    SoundGroupHandle m_hGroup;
};

// One playing instance of a sound. It lives in the table until it is stopped, its sound is
// released, or its end has been handled, and the mixer alone moves its position.
struct System::ChannelData
{
    std::shared_ptr<SoundData> m_pSound;
    // Fractional, because a channel's frequency may differ from the output rate; the fraction is
    // the weight used to blend two neighbouring frames.
    double m_dPosition = 0.0; // in source frames
    float m_fVolume = 1.0f;
    float m_fFrequency = 0.0f;
    bool m_bPaused = false;
    // Repeats still to come after the current pass: 0 ends at the last frame, 2 gives three passes
    // in total.
    i32 m_iLoopsLeft = 0; // -1 forever
    i32 m_iPriority = 128;
    Vector m_vPosition;
    Vector m_vVelocity;
    float m_fMinDistance = 1.0f;
    float m_fMaxDistance = 10000.0f;
    ChannelCallback m_pCallback = nullptr;
    void* m_pUserData = nullptr;
    ChannelGroupHandle m_hChannelGroup;
};

// Settings for a group of sounds. Membership is stored on the sound as a handle, so the group
// keeps no list and counting its members means walking the sound or channel table.
struct System::GroupData
{
    std::string m_sName;
    i32 m_iMaxAudible = -1;
    SoundGroupBehavior m_eBehavior = SoundGroupBehavior::Fail;
    float m_fVolume = 1.0f;
};

// Groups channels rather than sounds, and can pause them together. A channel may be under both
// kinds of group at once; MixChannel then multiplies both volumes.
struct System::ChannelGroupData
{
    std::string m_sName;
    float m_fVolume = 1.0f;
    bool m_bPaused = false;
};

struct System::DspData
{
    DspType m_eType = DspType::Compressor;
    bool m_bBypass = false;
    // A new DSP has no effect until it is made active and added to the master chain.
    bool m_bActive = false;
    // As ApplyMasterDsps reads them: threshold in dB, ratio, attack in ms, release in ms and
    // make-up gain in dB. The index of DspSetParameterFloat addresses this array directly.
    float m_afParams[5] = {0.0f, 2.5f, 20.0f, 100.0f, 0.0f};
    // The compressor's smoothed peak level. It outlives a block so that the gain moves on without
    // a jump where two blocks meet.
    float m_fEnvelope = 0.0f;
};

// The history is a ring of kFftLength interleaved frames, sized here once so that Render can write
// to it without allocating.
System::System() : m_pOutput(MakeDeviceOutput()), m_vHistory(kFftLength * kOutputChannels, 0.0f) {}

// The output holds a pointer to this object as the user data of Pull, so it has to be closed
// before the members go away.
System::~System() { Close(); }

const char* ErrorString(Result result)
{
    switch (result)
    {
    case Result::Ok: return "No error";
    case Result::ErrBadCommand: return "Not allowed in the object's current state";
    case Result::ErrEventNotFound: return "No event with that id or path";
    case Result::ErrFileBad: return "The file could not be read or decoded";
    case Result::ErrFileNotFound: return "File not found";
    case Result::ErrFormat: return "Unsupported sound format";
    case Result::ErrInvalidHandle: return "Invalid handle";
    case Result::ErrInvalidParam: return "Invalid parameter";
    case Result::ErrMemory: return "Out of memory";
    case Result::ErrNotFound: return "Not found";
    case Result::ErrNotReady: return "The system is not initialised";
    case Result::ErrOutputCreateBuffer: return "The output device refused the format";
    case Result::ErrOutputInit: return "No output device";
    case Result::ErrHeaderMismatch: return "Interface version mismatch";
    case Result::ErrAlreadyLoaded: return "Already loaded";
    case Result::ErrChannelAlloc: return "No free channel";
    case Result::ErrFileCutShort: return "The file ends before the contents it declares (cut short)";
    }
    // Reached for a value outside the cases above, for example an integer cast to Result.
    return "Unknown error";
}

// Replaces the output object, which is possible only before Init or after Close because a running
// output may be calling Pull. Any type other than offline and device leaves no output at all.
Result System::SetOutput(OutputType type)
{
    if (m_bInitialised)
        return Result::ErrBadCommand;
    m_eOutputType = type;
    if (type == OutputType::Offline)
        m_pOutput = MakeOfflineOutput();
    else if (type == OutputType::Device)
        m_pOutput = MakeDeviceOutput();
    else
        m_pOutput.reset();
    return Result::Ok;
}

Result System::SetOutputObject(std::unique_ptr<Output> output)
{
    if (m_bInitialised || !output)
        return Result::ErrBadCommand;
    // Marking the type as offline keeps Init from taking its no-sound path, so the object handed
    // in is asked for its drivers and opened like a built-in one.
    m_eOutputType = OutputType::Offline;
    m_pOutput = std::move(output);
    return Result::Ok;
}

Result System::GetNumDrivers(i32* count)
{
    if (!count)
        return Result::ErrInvalidParam;
    *count = m_pOutput ? i32(m_pOutput->GetDriverCount()) : 0;
    return Result::Ok;
}

Result System::GetDriver(i32* driver)
{
    if (!driver)
        return Result::ErrInvalidParam;
    *driver = m_iDriver;
    return Result::Ok;
}

Result System::SetDriver(i32 driver)
{
    i32 count = 0;
    GetNumDrivers(&count);
    // Without an output the count is 0, so every index is refused.
    if (driver < 0 || driver >= count)
        return Result::ErrInvalidParam;
    if (m_bInitialised && driver != m_iDriver && m_pOutput)
    {
        // Switching a running system reopens the output on the new driver. Not under the lock:
        // closing waits for the device's thread, which may be waiting for the lock.
        m_pOutput->Close();
        if (!m_pOutput->Open(u32(driver), &Pull, this))
        {
            // The new driver failed: the previous one is opened again and m_iDriver stays as it
            // was, so the caller gets an error while the old choice remains in force.
            m_pOutput->Open(u32(m_iDriver), &Pull, this);
            return Result::ErrOutputInit;
        }
    }
    m_iDriver = driver;
    return Result::Ok;
}

Result System::GetDriverInfo(i32 driver, char* name, i32 nameLength)
{
    std::string text;
    if (!m_pOutput || driver < 0 || !m_pOutput->GetDriverName(u32(driver), text))
        return Result::ErrInvalidParam;
    // A null name merely checks that the driver exists. Longer names are cut to fit with the
    // terminator: a buffer of 8 takes 7 characters and the zero.
    if (name && nameLength > 0)
    {
        const size_t n = std::min(text.size(), size_t(nameLength - 1));
        std::memcpy(name, text.data(), n);
        name[n] = '\0';
    }
    return Result::Ok;
}

Result System::SetSoftwareFormat(i32 rate, u32 speakerMode, i32)
{
    // Only the mixer's own format: the default rate and stereo (speaker mode 3).
    if ((rate != 0 && rate != i32(kOutputRate)) || speakerMode != 3)
        return Result::ErrInvalidParam;
    return Result::Ok;
}

Result System::Init(i32 maxChannels)
{
    if (m_bInitialised)
        return Result::ErrBadCommand;
    if (maxChannels < 1)
        return Result::ErrInvalidParam;
    m_iMaxChannels = maxChannels;
    // With no sound there is nothing to open, so Init succeeds even on a machine without drivers.
    if (m_eOutputType != OutputType::NoSound)
    {
        if (!m_pOutput || m_pOutput->GetDriverCount() == 0)
            return Result::ErrOutputInit;
        // The device mixes silence until the system is initialised.
        if (!m_pOutput->Open(u32(m_iDriver), &Pull, this))
            return Result::ErrOutputCreateBuffer;
    }
    // Set last, so a failed open leaves the system uninitialised and Init can be tried again, for
    // instance after another SetOutput.
    m_bInitialised = true;
    return Result::Ok;
}

Result System::GetVersion(u32* version)
{
    if (!version)
        return Result::ErrInvalidParam;
    *version = kVersion;
    return Result::Ok;
}

Result System::SetCallback(SystemCallback callback, u32, void* userData)
{
    const Guard guard(m_oLock);
    m_pSystemCallback = callback;
    m_pSystemUserData = userData;
    return Result::Ok;
}

Result System::NotifyDeviceChange(u32 types)
{
    const Guard guard(m_oLock);
    // Other bits are dropped. Notices gather here until the next Update hands them out, so several
    // of the same type in between become one callback.
    m_uPendingDeviceChanges |= types & (kSystemCallbackDeviceListChanged | kSystemCallbackDeviceLost);
    return Result::Ok;
}

Result System::Set3DSettings(float doppler, float distanceFactor, float rolloffScale)
{
    const Guard guard(m_oLock);
    // The negated comparisons also refuse NaN, which fails every ordinary comparison. The distance
    // factor must be above 0 because MixChannel divides by it.
    if (!(distanceFactor > 0.0f) || !(rolloffScale >= 0.0f) || !(doppler >= 0.0f))
        return Result::ErrInvalidParam;
    m_fDopplerScale = doppler;
    m_fDistanceFactor = distanceFactor;
    m_fRolloffScale = rolloffScale;
    return Result::Ok;
}

Result System::SetReverbProperties(i32 instance, const ReverbProperties* properties)
{
    const Guard guard(m_oLock);
    if (!properties || instance < 0 || instance >= kReverbInstances)
        return Result::ErrInvalidParam;
    m_aReverbs[instance] = *properties;
    return Result::Ok;
}

Result System::GetReverbProperties(i32 instance, ReverbProperties* properties)
{
    const Guard guard(m_oLock);
    if (!properties || instance < 0 || instance >= kReverbInstances)
        return Result::ErrInvalidParam;
    *properties = m_aReverbs[instance];
    return Result::Ok;
}

// Null pointers leave the matching attribute as it was, so a caller may update the position alone.
// The direction vectors need no unit length: MixChannel divides by the length of their cross
// product.
Result System::Set3DListenerAttributes(i32 listener, const Vector* position, const Vector* velocity,
                                       const Vector* forward, const Vector* up)
{
    const Guard guard(m_oLock);
    if (listener != 0)
        return Result::ErrInvalidParam;
    if (position)
        m_oListener.m_vPosition = *position;
    if (velocity)
        m_oListener.m_vVelocity = *velocity;
    if (forward)
        m_oListener.m_vForward = *forward;
    if (up)
        m_oListener.m_vUp = *up;
    return Result::Ok;
}

// Delivers what has gathered since the last call, in two phases: under the lock it takes the
// pending device changes and the ended channels, then it runs the callbacks without it. Called
// once per frame it also paces the device poll.
Result System::Update()
{
    if (!m_bInitialised)
        return Result::ErrNotReady;
    // The output is asked outside the lock: the device's thread may hold its own while it waits
    // for ours.
    const u32 changes = m_pOutput ? m_pOutput->PollDeviceChanges() : 0;
    // Carries callback and user data by value, since the channel that held them is removed before
    // the callback runs.
    struct Ended
    {
        ChannelHandle m_hChannel;
        ChannelCallback m_pCallback;
        void* m_pUserData;
    };
    std::vector<Ended> ended;
    u32 pending = 0;
    {
        const Guard guard(m_oLock);
        pending = (m_uPendingDeviceChanges | changes) & (kSystemCallbackDeviceListChanged | kSystemCallbackDeviceLost);
        m_uPendingDeviceChanges = 0;
        for (const auto& [handle, callback] : m_vEnded)
        {
            std::shared_ptr<ChannelData>* channel = m_oChannels.Get(handle);
            if (!channel)
                continue; // stopped meanwhile
            // A callback cleared meanwhile is not called.
            if ((*channel)->m_pCallback)
                ended.push_back({handle, (*channel)->m_pCallback, (*channel)->m_pUserData});
            // Removed before its callback runs, so a callback that starts a new sound already
            // finds this slot free under the channel limit. The handle passed to it serves to
            // identify the channel, no longer to control it.
            m_oChannels.Remove(handle);
            (void)callback;
        }
        m_vEnded.clear();
    }
    // Callbacks may start or stop channels: they run without the lock.
    for (u32 type : {u32(kSystemCallbackDeviceListChanged), u32(kSystemCallbackDeviceLost)})
        if ((pending & type) != 0 && m_pSystemCallback)
            m_pSystemCallback(type, nullptr, nullptr, m_pSystemUserData);
    for (const Ended& e : ended)
        e.m_pCallback(e.m_hChannel, kChannelCallbackEnd, e.m_pUserData);
    return Result::Ok;
}

// Works on an uninitialised system too, and the destructor relies on that. Sounds, channels,
// groups and DSPs are dropped without end callbacks; afterwards SetOutput and Init may be called
// again.
Result System::Close()
{
    // The device's thread has stopped once the output is closed.
    if (m_pOutput)
        m_pOutput->Close();
    // Taken only after the output is closed: closing waits for the output's thread, which could
    // itself be waiting for this lock inside Render.
    const Guard guard(m_oLock);
    m_oChannels.Clear();
    m_oSounds.Clear();
    m_oGroups.Clear();
    m_oChannelGroups.Clear();
    m_uPendingDeviceChanges = 0;
    m_oDsps.Clear();
    m_vMasterDsps.clear();
    m_vEnded.clear();
    m_bInitialised = false;
    return Result::Ok;
}

// Clears the handle before anything can fail, so an error past the pointer check leaves the caller
// with a null handle rather than an old one.
Result System::CreateSound(const char* path, u32 mode, SoundHandle* out)
{
    if (!out || !path)
        return Result::ErrInvalidParam;
    *out = {};
    if (!m_bInitialised)
        return Result::ErrNotReady;
    // Decoded without the lock: the mixer plays on meanwhile.
    auto sound = std::make_shared<SoundData>();
    const Result result = DecodeSoundFile(path, sound->m_oPcm);
    if (result != Result::Ok)
        return result;
    sound->m_uMode = mode;
    const Guard guard(m_oLock);
    *out = m_oSounds.Add(std::move(sound));
    return Result::Ok;
}

// Same path as CreateSound, with samples from memory: the decoder turns them into the common
// sample format, so the mixer needs no separate case for them.
Result System::CreateSoundPcm16(const void* data, u32 byteLength, u32 rate, u32 channels, u32 mode, SoundHandle* out)
{
    if (!out)
        return Result::ErrInvalidParam;
    *out = {};
    if (!m_bInitialised)
        return Result::ErrNotReady;
    auto sound = std::make_shared<SoundData>();
    const Result result = DecodePcm16(data, byteLength, rate, channels, sound->m_oPcm);
    if (result != Result::Ok)
        return result;
    sound->m_uMode = mode;
    const Guard guard(m_oLock);
    *out = m_oSounds.Add(std::move(sound));
    return Result::Ok;
}

Result System::ReleaseSound(SoundHandle sound)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    // Used for comparing addresses only. The channels found by it are removed without an end
    // callback; one already queued in m_vEnded is skipped by Update because its handle no longer
    // resolves.
    const SoundData* raw = data->get();
    // Channels of the sound stop with it.
    m_oChannels.ForEach([&](ChannelHandle h, std::shared_ptr<ChannelData>& c) {
        if (c && c->m_pSound.get() == raw)
            m_oChannels.Remove(h);
    });
    m_oSounds.Remove(sound);
    return Result::Ok;
}

Result System::GetSoundLength(SoundHandle sound, u32* milliseconds)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    if (!milliseconds)
        return Result::ErrInvalidParam;
    // The product is formed in 64 bits: in 32 it would overflow beyond 4,294,967 frames, about 89
    // seconds at 48000 Hz. For example, 66150 frames at 44100 Hz give 1500 ms.
    const DecodedSound& pcm = (*data)->m_oPcm;
    *milliseconds = pcm.m_uRate ? u32(u64(pcm.GetFrameCount()) * 1000 / pcm.m_uRate) : 0;
    return Result::Ok;
}

Result System::GetSoundDefaultFrequency(SoundHandle sound, float* frequency)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    if (!frequency)
        return Result::ErrInvalidParam;
    *frequency = float((*data)->m_oPcm.m_uRate);
    return Result::Ok;
}

// Applies to channels started afterwards; those already playing keep their own count, which
// ChannelSetLoopCount changes.
Result System::SetSoundLoopCount(SoundHandle sound, i32 count)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    (*data)->m_iLoopCount = count;
    return Result::Ok;
}

// Adds flags to the mode instead of replacing it, so flags not mentioned survive. Looping on or
// off and 2D or 3D are opposites, hence setting one clears the other.
Result System::SetSoundMode(SoundHandle sound, u32 mode)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    (*data)->m_uMode |= mode;
    if (mode & kModeLoopNormal)
        (*data)->m_uMode &= ~kModeLoopOff;
    if (mode & kModeLoopOff)
        (*data)->m_uMode &= ~kModeLoopNormal;
    if (mode & kMode2d)
        (*data)->m_uMode &= ~kMode3d;
    if (mode & kMode3d)
        (*data)->m_uMode &= ~kMode2d;
    // The rolloff is a choice among several bits, so the old choice is cleared as a whole.
    // Otherwise a former inverse rolloff would remain and win, as Attenuation tests it first.
    if (const u32 rolloff = mode & kMode3dRolloffMask)
        (*data)->m_uMode = ((*data)->m_uMode & ~kMode3dRolloffMask) | rolloff;
    return Result::Ok;
}

Result System::SetSoundGroup(SoundHandle sound, SoundGroupHandle group)
{
    const Guard guard(m_oLock);
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    // The null group is allowed and takes the sound out of its group.
    if (!group.IsNull() && !m_oGroups.Get(group))
        return Result::ErrInvalidHandle;
    (*data)->m_hGroup = group;
    return Result::Ok;
}

Result System::CreateSoundGroup(const char* name, SoundGroupHandle* out)
{
    const Guard guard(m_oLock);
    if (!out)
        return Result::ErrInvalidParam;
    if (!m_bInitialised)
        return Result::ErrNotReady;
    auto group = std::make_shared<GroupData>();
    group->m_sName = name ? name : "";
    *out = m_oGroups.Add(std::move(group));
    return Result::Ok;
}

Result System::ReleaseSoundGroup(SoundGroupHandle group)
{
    const Guard guard(m_oLock);
    if (!m_oGroups.Remove(group))
        return Result::ErrInvalidHandle;
    // The sounds stay loaded and their channels play on; they merely lose the group's volume and
    // limit.
    m_oSounds.ForEach([&](SoundHandle, std::shared_ptr<SoundData>& s) {
        if (s && s->m_hGroup == group)
            s->m_hGroup = {};
    });
    return Result::Ok;
}

// Looks up the group and names it g, or returns from the calling method with an invalid-handle
// error. It belongs after the guard, since the reference is valid only while the table cannot
// change.
#define Q_STUDIO_GROUP(handle)                                                                                   \
    std::shared_ptr<GroupData>* group_ = m_oGroups.Get(handle);                                                  \
    if (!group_)                                                                                                 \
        return Result::ErrInvalidHandle;                                                                         \
    GroupData& g = **group_

Result System::SoundGroupSetMaxAudible(SoundGroupHandle group, i32 max)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    g.m_iMaxAudible = max;
    return Result::Ok;
}

Result System::SoundGroupGetMaxAudible(SoundGroupHandle group, i32* max)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    if (!max)
        return Result::ErrInvalidParam;
    *max = g.m_iMaxAudible;
    return Result::Ok;
}

Result System::SoundGroupSetMaxAudibleBehavior(SoundGroupHandle group, SoundGroupBehavior behavior)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    g.m_eBehavior = behavior;
    return Result::Ok;
}

Result System::SoundGroupSetVolume(SoundGroupHandle group, float volume)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    // A NaN or infinity would be multiplied into the mix, and a NaN could then stay in a
    // compressor's envelope long after the volume was corrected.
    if (!std::isfinite(volume))
        return Result::ErrInvalidParam;
    g.m_fVolume = volume;
    return Result::Ok;
}

Result System::SoundGroupGetVolume(SoundGroupHandle group, float* volume)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = g.m_fVolume;
    return Result::Ok;
}

// Counts live channels, so paused ones are included, and so are those that have ended but still
// wait for Update to report them.
Result System::SoundGroupGetNumPlaying(SoundGroupHandle group, i32* count)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    (void)g;
    if (!count)
        return Result::ErrInvalidParam;
    i32 n = 0;
    m_oChannels.ForEach([&](ChannelHandle, std::shared_ptr<ChannelData>& c) {
        if (c && c->m_pSound && c->m_pSound->m_hGroup == group)
            ++n;
    });
    *count = n;
    return Result::Ok;
}

Result System::SoundGroupGetNumSounds(SoundGroupHandle group, i32* count)
{
    const Guard guard(m_oLock);
    Q_STUDIO_GROUP(group);
    (void)g;
    if (!count)
        return Result::ErrInvalidParam;
    i32 n = 0;
    m_oSounds.ForEach([&](SoundHandle, std::shared_ptr<SoundData>& s) {
        if (s && s->m_hGroup == group)
            ++n;
    });
    *count = n;
    return Result::Ok;
}
#undef Q_STUDIO_GROUP

Result System::PlaySound(SoundHandle sound, bool paused, ChannelHandle* out)
{
    const Guard guard(m_oLock);
    if (!out)
        return Result::ErrInvalidParam;
    *out = {};
    if (!m_bInitialised)
        return Result::ErrNotReady;
    std::shared_ptr<SoundData>* data = m_oSounds.Get(sound);
    if (!data)
        return Result::ErrInvalidHandle;
    // An ended channel with a callback occupies its slot until the next Update, so the limit can
    // be hit even though fewer channels are audible.
    if (i32(m_oChannels.GetLiveCount()) >= m_iMaxChannels)
        return Result::ErrChannelAlloc;
    if (std::shared_ptr<GroupData>* group = m_oGroups.Get((*data)->m_hGroup))
    {
        i32 playing = 0;
        // Locks m_oLock a second time on this thread, so the lock has to be a recursive one.
        SoundGroupGetNumPlaying((*data)->m_hGroup, &playing);
        // A negative limit means none. With a limit of 2, two playing channels make a third fail,
        // and a limit of 0 lets nothing start.
        if ((*group)->m_iMaxAudible >= 0 && playing >= (*group)->m_iMaxAudible)
            return Result::ErrChannelAlloc;
    }
    auto channel = std::make_shared<ChannelData>();
    channel->m_pSound = *data;
    channel->m_fFrequency = float((*data)->m_oPcm.m_uRate);
    channel->m_bPaused = paused;
    // The sound's loop count matters only in loop mode; without it the channel plays one pass.
    channel->m_iLoopsLeft = ((*data)->m_uMode & kModeLoopNormal) ? (*data)->m_iLoopCount : 0;
    *out = m_oChannels.Add(std::move(channel));
    return Result::Ok;
}

// The channel counterpart of the group macro: it yields c or leaves the method with an error, and
// needs the guard taken first.
#define Q_STUDIO_CHANNEL(handle)                                                                                 \
    std::shared_ptr<ChannelData>* channel_ = m_oChannels.Get(handle);                                            \
    if (!channel_)                                                                                               \
        return Result::ErrInvalidHandle;                                                                         \
    ChannelData& c = **channel_

Result System::CreateChannelGroup(const char* name, ChannelGroupHandle* out)
{
    const Guard guard(m_oLock);
    if (!out)
        return Result::ErrInvalidParam;
    if (!m_bInitialised)
        return Result::ErrNotReady;
    auto group = std::make_shared<ChannelGroupData>();
    group->m_sName = name ? name : "";
    *out = m_oChannelGroups.Add(std::move(group));
    return Result::Ok;
}

Result System::ReleaseChannelGroup(ChannelGroupHandle group)
{
    const Guard guard(m_oLock);
    if (!m_oChannelGroups.Remove(group))
        return Result::ErrInvalidHandle;
    // Its channels play on in no group.
    m_oChannels.ForEach([&](ChannelHandle, std::shared_ptr<ChannelData>& c) {
        if (c && c->m_hChannelGroup == group)
            c->m_hChannelGroup = {};
    });
    return Result::Ok;
}

Result System::ChannelGroupSetVolume(ChannelGroupHandle group, float volume)
{
    const Guard guard(m_oLock);
    std::shared_ptr<ChannelGroupData>* g = m_oChannelGroups.Get(group);
    if (!g)
        return Result::ErrInvalidHandle;
    if (!std::isfinite(volume))
        return Result::ErrInvalidParam;
    (*g)->m_fVolume = volume;
    return Result::Ok;
}

Result System::ChannelGroupGetVolume(ChannelGroupHandle group, float* volume)
{
    const Guard guard(m_oLock);
    std::shared_ptr<ChannelGroupData>* g = m_oChannelGroups.Get(group);
    if (!g)
        return Result::ErrInvalidHandle;
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = (*g)->m_fVolume;
    return Result::Ok;
}

Result System::ChannelGroupSetPaused(ChannelGroupHandle group, bool paused)
{
    const Guard guard(m_oLock);
    std::shared_ptr<ChannelGroupData>* g = m_oChannelGroups.Get(group);
    if (!g)
        return Result::ErrInvalidHandle;
    (*g)->m_bPaused = paused;
    return Result::Ok;
}

Result System::ChannelSetChannelGroup(ChannelHandle channel, ChannelGroupHandle group)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    // The null group takes the channel out of its group.
    if (!group.IsNull() && !m_oChannelGroups.Get(group))
        return Result::ErrInvalidHandle;
    c.m_hChannelGroup = group;
    return Result::Ok;
}

Result System::ChannelSetPaused(ChannelHandle channel, bool paused)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    c.m_bPaused = paused;
    return Result::Ok;
}

Result System::ChannelSetVolume(ChannelHandle channel, float volume)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (!std::isfinite(volume))
        return Result::ErrInvalidParam;
    c.m_fVolume = volume;
    return Result::Ok;
}

Result System::ChannelGetVolume(ChannelHandle channel, float* volume)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (!volume)
        return Result::ErrInvalidParam;
    *volume = c.m_fVolume;
    return Result::Ok;
}

Result System::ChannelSetPriority(ChannelHandle channel, i32 priority)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (priority < 0 || priority > 256)
        return Result::ErrInvalidParam;
    c.m_iPriority = priority;
    return Result::Ok;
}

Result System::ChannelSetLoopCount(ChannelHandle channel, i32 count)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    // Replaces what is left from now on: 0 lets the current pass be the last, a negative count
    // repeats without end.
    c.m_iLoopsLeft = count;
    return Result::Ok;
}

Result System::ChannelSetFrequency(ChannelHandle channel, float frequency)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    // The mixer only moves forwards. Zero would hold the position still for good and a negative
    // value would carry it below the first frame, where the sample index is invalid.
    if (!std::isfinite(frequency) || !(frequency > 0.0f))
        return Result::ErrInvalidParam;
    c.m_fFrequency = frequency;
    return Result::Ok;
}

Result System::ChannelSet3DAttributes(ChannelHandle channel, const Vector* position, const Vector* velocity)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (position)
        c.m_vPosition = *position;
    if (velocity)
        c.m_vVelocity = *velocity;
    return Result::Ok;
}

Result System::ChannelSet3DMinMaxDistance(ChannelHandle channel, float minDistance, float maxDistance)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    // Equal distances are allowed: Attenuation then answers 1 up to that distance and 0 or the
    // inverse level beyond it, without reaching the division by their difference.
    if (!(minDistance >= 0.0f) || !(maxDistance >= minDistance))
        return Result::ErrInvalidParam;
    c.m_fMinDistance = minDistance;
    c.m_fMaxDistance = maxDistance;
    return Result::Ok;
}

Result System::ChannelSet3DSpread(ChannelHandle channel, float degrees)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    (void)c;
    return degrees >= 0.0f && degrees <= 360.0f ? Result::Ok : Result::ErrInvalidParam;
}

Result System::ChannelGetPosition(ChannelHandle channel, u32* milliseconds)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (!milliseconds)
        return Result::ErrInvalidParam;
    // Measured in the sound's own time, not in time elapsed: frame 22050 of a 44100 Hz sound is
    // 500 ms, whatever frequency the channel plays at.
    const u32 rate = c.m_pSound ? c.m_pSound->m_oPcm.m_uRate : 0;
    *milliseconds = rate ? u32(c.m_dPosition * 1000.0 / rate) : 0;
    return Result::Ok;
}

// Whether a callback is set when the channel ends decides how it goes: without one it is removed
// during the render, with one it waits for Update.
Result System::ChannelSetCallback(ChannelHandle channel, ChannelCallback callback)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    c.m_pCallback = callback;
    return Result::Ok;
}

Result System::ChannelSetUserData(ChannelHandle channel, void* userData)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    c.m_pUserData = userData;
    return Result::Ok;
}

Result System::ChannelGetUserData(ChannelHandle channel, void** userData)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    if (!userData)
        return Result::ErrInvalidParam;
    *userData = c.m_pUserData;
    return Result::Ok;
}

// True for as long as the handle resolves, so a paused channel counts as playing. For a dead
// handle the answer is false and the result is an error too; callers should not take that error
// for a failed query.
Result System::ChannelIsPlaying(ChannelHandle channel, bool* playing)
{
    const Guard guard(m_oLock);
    if (!playing)
        return Result::ErrInvalidParam;
    *playing = m_oChannels.Get(channel) != nullptr;
    return *playing ? Result::Ok : Result::ErrInvalidHandle;
}

Result System::ChannelStop(ChannelHandle channel)
{
    const Guard guard(m_oLock);
    Q_STUDIO_CHANNEL(channel);
    (void)c;
    // Stopping by hand raises no end callback, not even when the end was already queued.
    m_oChannels.Remove(channel);
    return Result::Ok;
}
#undef Q_STUDIO_CHANNEL

Result System::GetChannelsPlaying(i32* count)
{
    const Guard guard(m_oLock);
    if (!count)
        return Result::ErrInvalidParam;
    *count = i32(m_oChannels.GetLiveCount());
    return Result::Ok;
}

Result System::CreateDsp(DspType type, DspHandle* out)
{
    const Guard guard(m_oLock);
    if (!out)
        return Result::ErrInvalidParam;
    if (!m_bInitialised)
        return Result::ErrNotReady;
    auto dsp = std::make_shared<DspData>();
    dsp->m_eType = type;
    *out = m_oDsps.Add(std::move(dsp));
    return Result::Ok;
}

Result System::AddMasterDsp(DspHandle dsp)
{
    const Guard guard(m_oLock);
    if (!m_oDsps.Get(dsp))
        return Result::ErrInvalidHandle;
    // Inserted at the front, so the DSP added last processes the signal first. Adding the same one
    // twice makes it run twice per block.
    m_vMasterDsps.insert(m_vMasterDsps.begin(), dsp);
    return Result::Ok;
}

Result System::DspSetBypass(DspHandle dsp, bool bypass)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    (*d)->m_bBypass = bypass;
    return Result::Ok;
}

Result System::DspGetBypass(DspHandle dsp, bool* bypass)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    if (!bypass)
        return Result::ErrInvalidParam;
    *bypass = (*d)->m_bBypass;
    return Result::Ok;
}

Result System::DspSetActive(DspHandle dsp, bool active)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    (*d)->m_bActive = active;
    return Result::Ok;
}

Result System::DspSetParameterFloat(DspHandle dsp, u32 index, float value)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    if ((*d)->m_eType != DspType::Compressor || index >= 5 || !std::isfinite(value))
        return Result::ErrInvalidParam;
    (*d)->m_afParams[index] = value;
    return Result::Ok;
}

Result System::DspGetParameterFloat(DspHandle dsp, u32 index, float* value)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    if ((*d)->m_eType != DspType::Compressor || index >= 5 || !value)
        return Result::ErrInvalidParam;
    *value = (*d)->m_afParams[index];
    return Result::Ok;
}

// Computes the spectrum of the last kFftLength output frames from m_vHistory, which Render fills
// after clipping, so the DSP's place in the chain has no influence. The bins of the first channel
// come first, then those of the second, each n / 2 long, while length reports n. The lock is held
// throughout to keep the history from moving while it is read.
Result System::DspGetSpectrum(DspHandle dsp, std::vector<float>& bins, u32* channels, u32* length)
{
    const Guard guard(m_oLock);
    std::shared_ptr<DspData>* d = m_oDsps.Get(dsp);
    if (!d)
        return Result::ErrInvalidHandle;
    if ((*d)->m_eType != DspType::Fft)
        return Result::ErrInvalidParam;
    const u32 n = kFftLength;
    bins.assign(kOutputChannels * n / 2, 0.0f);
    std::vector<std::complex<float>> buffer(n);
    for (u32 c = 0; c < kOutputChannels; ++c)
    {
        // Oldest frame first, with a Hann window.
        for (u32 i = 0; i < n; ++i)
        {
            const float w = 0.5f - 0.5f * std::cos(6.2831853f * float(i) / float(n - 1));
            // m_uHistoryAt is the slot written next and therefore holds the oldest frame; reading
            // from there and wrapping gives the frames in time order. The window fades both ends
            // to 0, which reduces leakage between bins.
            buffer[i] = m_vHistory[((m_uHistoryAt + i) % n) * kOutputChannels + c] * w;
        }
        // Iterative radix-2 transform.
        for (u32 i = 1, j = 0; i < n; ++i)
        {
            u32 bit = n >> 1;
            for (; j & bit; bit >>= 1)
                j ^= bit;
            j ^= bit;
            if (i < j)
                std::swap(buffer[i], buffer[j]);
        }
        // Each stage joins pairs of half-length transforms into one of length len, with w turning
        // by one step per bin.
        for (u32 len = 2; len <= n; len <<= 1)
        {
            const std::complex<float> step = std::polar(1.0f, -6.2831853f / float(len));
            for (u32 i = 0; i < n; i += len)
            {
                std::complex<float> w(1.0f, 0.0f);
                for (u32 k = 0; k < len / 2; ++k)
                {
                    const std::complex<float> a = buffer[i + k];
                    const std::complex<float> b = buffer[i + k + len / 2] * w;
                    buffer[i + k] = a + b;
                    buffer[i + k + len / 2] = a - b;
                    w *= step;
                }
            }
        }
        // The upper half mirrors the lower for real input and is left out. With the 2 / n scale
        // and the window's mean of about one half, a full-scale sine centred on a bin reads about
        // 0.5.
        for (u32 i = 0; i < n / 2; ++i)
            bins[c * (n / 2) + i] = std::abs(buffer[i]) * 2.0f / float(n);
    }
    if (channels)
        *channels = kOutputChannels;
    if (length)
        *length = n;
    return Result::Ok;
}

Result System::ReleaseDsp(DspHandle dsp)
{
    const Guard guard(m_oLock);
    if (!m_oDsps.Remove(dsp))
        return Result::ErrInvalidHandle;
    // Removes every entry of the DSP, including repeated ones, so the chain keeps no dead handle.
    std::erase(m_vMasterDsps, dsp);
    return Result::Ok;
}

// Called by Render with the lock held, on the output's thread. User callbacks must not run there,
// so a channel with one is only queued and stays in the table until Update. The reference may be
// dead after the removal and is not to be used again.
void System::EndChannel(ChannelHandle handle, ChannelData& channel)
{
    if (channel.m_pCallback)
        m_vEnded.emplace_back(handle, channel.m_pCallback);
    else
        m_oChannels.Remove(handle);
}

// Gives the gain for a distance: 1 up to the minimum, then falling by the sound's rolloff mode.
// With distances 1 and 11 and scale 1, a distance of 6 gives 1 / 6 for inverse, 0.5 for linear and
// 0.25 for the squared curve. Inverse never reaches silence, unlike the other two at the maximum.
float System::Attenuation(u32 mode, float distance, float minDistance, float maxDistance) const
{
    if (distance <= minDistance)
        return 1.0f;
    if (mode & kMode3dInverseRolloff)
    {
        // Held at its max-distance level beyond it.
        const float d = std::min(distance, maxDistance);
        const float span = minDistance + m_fRolloffScale * (d - minDistance);
        return span > 0.0f ? std::min(1.0f, minDistance / span) : 1.0f;
    }
    if (distance >= maxDistance)
        return 0.0f;
    const float linear =
        std::clamp(1.0f - m_fRolloffScale * (distance - minDistance) / (maxDistance - minDistance), 0.0f, 1.0f);
    return (mode & kMode3dLinearSquareRolloff) ? linear * linear : linear;
}

// Adds count frames of one channel to out, so the caller clears the buffer beforehand. It works
// out the two gains, then walks the source by a fractional step and stores the new position. A
// position at or past the end with no loops left is what tells Render that the channel has
// finished.
void System::MixChannel(ChannelData& c, float* out, u32 count)
{
    const SoundData& sound = *c.m_pSound;
    const DecodedSound& pcm = sound.m_oPcm;
    const u32 frames = pcm.GetFrameCount();
    if (frames == 0 || pcm.m_uChannels == 0)
        return;
    float gainL = c.m_fVolume, gainR = c.m_fVolume;
    if (const std::shared_ptr<ChannelGroupData>* group = m_oChannelGroups.Get(c.m_hChannelGroup))
    {
        gainL *= (*group)->m_fVolume;
        gainR *= (*group)->m_fVolume;
    }
    if (const std::shared_ptr<GroupData>* group = m_oGroups.Get(sound.m_hGroup))
    {
        gainL *= (*group)->m_fVolume;
        gainR *= (*group)->m_fVolume;
    }
    if (sound.m_uMode & kMode3d)
    {
        const Vector& l = m_oListener.m_vPosition;
        const float dx = c.m_vPosition.x - l.x, dy = c.m_vPosition.y - l.y, dz = c.m_vPosition.z - l.z;
        const float distance = std::sqrt(dx * dx + dy * dy + dz * dz) / m_fDistanceFactor;
        const float attenuation = Attenuation(sound.m_uMode, distance, c.m_fMinDistance, c.m_fMaxDistance);
        // Right-handed: right = forward × up.
        const Vector& f = m_oListener.m_vForward;
        const Vector& u = m_oListener.m_vUp;
        const float rx = f.y * u.z - f.z * u.y, ry = f.z * u.x - f.x * u.z, rz = f.x * u.y - f.y * u.x;
        const float rl = std::sqrt(rx * rx + ry * ry + rz * rz);
        float pan = 0.0f;
        // Directly on the listener, or with forward and up parallel, there is no usable side
        // direction; pan stays 0, in the centre, and the division by zero is avoided.
        if (rl > 0.0f && distance > 1e-6f)
            pan = std::clamp((dx * rx + dy * ry + dz * rz) / (rl * distance * m_fDistanceFactor), -1.0f, 1.0f);
        // Equal-power panning: the squares of both factors add up to 1, so loudness holds while a
        // source moves across. In the centre each side gets about 0.707; fully right gives 0 and
        // 1.
        gainL *= attenuation * std::sqrt(0.5f * (1.0f - pan));
        gainR *= attenuation * std::sqrt(0.5f * (1.0f + pan));
    }
    // Source frames per output frame. A channel at half the output rate steps by 0.5, so each
    // source frame spans two output frames.
    const double step = double(c.m_fFrequency) / double(kOutputRate);
    const float* samples = pcm.m_vSamples.data();
    const u32 channels = pcm.m_uChannels;
    const bool loops = (sound.m_uMode & kModeLoopNormal) != 0;
    double position = c.m_dPosition;
    // One output frame at position: the frames at and after it mixed by its fraction.
    const auto mixFrame = [&](u32 i, u32 at, u32 next) {
        const float t = float(position - double(at));
        const float* a = samples + size_t(at) * channels;
        const float* b = samples + size_t(next) * channels;
        const float left = a[0] + (b[0] - a[0]) * t;
        const float right = channels > 1 ? a[1] + (b[1] - a[1]) * t : left;
        out[2 * i] += left * gainL;
        out[2 * i + 1] += right * gainR;
        position += step;
    };
    // Frames before the sound's last have their next one in the sound: they run without the end's
    // tests, mono and stereo each in a loop of its own.
    const double lastFrame = double(frames - 1);
    // Mixes from output frame i until the block is full or the source reaches its last frame, and
    // returns the next output frame to fill. The caller ensures position < lastFrame, so reading
    // one frame ahead stays inside the samples and at least one frame is produced.
    const auto run = [&](u32 i, u32 stride) {
        // At the output's own rate from a whole frame every fraction is 0: the frames are summed
        // as they are, in a loop the compiler vectorises.
        if (step == 1.0 && position == std::floor(position))
        {
            const u32 at = u32(position);
            // Stops before the last source frame, which the outer loop handles because its
            // neighbour depends on looping.
            const u32 n = std::min(count - i, frames - 1 - at);
            const float* a = samples + size_t(at) * stride;
            float* o = out + size_t(i) * 2;
            for (u32 k = 0; k < n; ++k)
            {
                const float left = a[size_t(k) * stride];
                const float right = stride > 1 ? a[size_t(k) * stride + 1] : left;
                o[2 * k] += left * gainL;
                o[2 * k + 1] += right * gainR;
            }
            position += double(n);
            return i + n;
        }
        for (; i < count && position < lastFrame; ++i)
        {
            const u32 at = u32(position);
            const float t = float(position - double(at));
            const float* a = samples + size_t(at) * stride;
            const float left = a[0] + (a[stride] - a[0]) * t;
            const float right = stride > 1 ? a[1] + (a[stride + 1] - a[1]) * t : left;
            out[2 * i] += left * gainL;
            out[2 * i + 1] += right * gainR;
            position += step;
        }
        return i;
    };
    for (u32 i = 0; i < count;)
    {
        if (position >= double(frames))
        {
            if (c.m_iLoopsLeft == 0)
                break;
            if (c.m_iLoopsLeft > 0)
                --c.m_iLoopsLeft;
            // Keeps the overshoot instead of restarting at 0, so the loop holds its timing: at
            // 1000 frames, position 1000.5 continues at 0.5.
            position = std::fmod(position, double(frames));
        }
        if (position < lastFrame)
        {
            // Passing 1 and 2 as constants lets the compiler build a loop for each stride. Sounds
            // with more channels contribute their first two.
            i = channels == 1 ? run(i, 1) : channels == 2 ? run(i, 2) : run(i, channels);
            continue;
        }
        const u32 at = u32(position);
        // The last frame blends towards frame 0 in loop mode, which avoids a click at the seam;
        // otherwise it blends with itself, so nothing beyond the samples is read.
        mixFrame(i++, at, at + 1 < frames ? at + 1 : (loops ? 0 : at));
    }
    c.m_dPosition = position;
}

// Runs the active, not bypassed compressors over the finished mix, in chain order and in place.
// Parameters are read once per block, so a change takes effect with the next one.
void System::ApplyMasterDsps(float* out, u32 count)
{
    for (DspHandle handle : m_vMasterDsps)
    {
        std::shared_ptr<DspData>* d = m_oDsps.Get(handle);
        if (!d || (*d)->m_bBypass || !(*d)->m_bActive || (*d)->m_eType != DspType::Compressor)
            continue;
        DspData& dsp = **d;
        const float threshold = DbToGain(dsp.m_afParams[0]);
        const float ratio = std::max(1.0f, dsp.m_afParams[1]);
        // The time becomes a per-frame smoothing factor below 1: the longer the time, the closer
        // to 1 and the slower the envelope. The lower bounds on both times keep the divisor above
        // 0.
        const float attack = std::exp(-1.0f / (std::max(0.1f, dsp.m_afParams[2]) * 0.001f * kOutputRate));
        const float release = std::exp(-1.0f / (std::max(1.0f, dsp.m_afParams[3]) * 0.001f * kOutputRate));
        const float makeup = DbToGain(dsp.m_afParams[4]);
        for (u32 i = 0; i < count; ++i)
        {
            // Both sides share one level and thus one gain; separate gains would shift the stereo
            // image whenever one side is louder.
            const float peak = std::max(std::fabs(out[2 * i]), std::fabs(out[2 * i + 1]));
            const float k = peak > dsp.m_fEnvelope ? attack : release;
            dsp.m_fEnvelope = peak + k * (dsp.m_fEnvelope - peak);
            float gain = makeup;
            // Only the part above the threshold shrinks, by the ratio in dB terms. At threshold
            // 0.25, envelope 1 and ratio 2 the factor is 0.25 to the power 0.5, which is 0.5; a
            // ratio of 1 changes nothing.
            if (dsp.m_fEnvelope > threshold)
                gain *= std::pow(threshold / dsp.m_fEnvelope, 1.0f - 1.0f / ratio);
            out[2 * i] *= gain;
            out[2 * i + 1] *= gain;
        }
    }
}

// Plain function the output can call; self is the pointer that Init or SetDriver passed to Open.
void System::Pull(void* self, float* out, u32 count) { static_cast<System*>(self)->Render(out, count); }

// Produces one block: silence first, then the sum of the channels, the master chain, clipping, and
// a copy into the history. Before Init it yields silence. The lock is held for the whole block, so
// a control call takes effect between blocks, not within one.
void System::Render(float* out, u32 count)
{
    const Guard guard(m_oLock);
    std::fill(out, out + size_t(count) * kOutputChannels, 0.0f);
    if (m_bInitialised)
    {
        m_oChannels.ForEach([&](ChannelHandle handle, std::shared_ptr<ChannelData>& channel) {
            if (!channel || channel->m_bPaused)
                return;
            if (const std::shared_ptr<ChannelGroupData>* group = m_oChannelGroups.Get(channel->m_hChannelGroup);
                group && (*group)->m_bPaused)
                return;
            // A queued channel stays in the table until Update; skipping it here keeps it from
            // being queued again with each block in between.
            bool endedBefore = false;
            for (const auto& e : m_vEnded)
                endedBefore |= e.first == handle;
            if (endedBefore)
                return;
            MixChannel(*channel, out, count);
            const u32 frames = channel->m_pSound->m_oPcm.GetFrameCount();
            // Tested right after mixing, so a sound whose last frame fills the block ends now
            // rather than one block later. With loops left the position may also be past the end;
            // the next block wraps it.
            if (channel->m_dPosition >= double(frames) && channel->m_iLoopsLeft == 0)
                EndChannel(handle, *channel);
        });
        ApplyMasterDsps(out, count);
        m_uRenderedFrames += count;
    }
    // The output stage limits, never wraps: a mix louder than full scale is clipped at it.
    for (size_t i = 0; i < size_t(count) * kOutputChannels; ++i)
        out[i] = std::clamp(out[i], -1.0f, 1.0f);
    // Written frame by frame after clipping, so the spectrum shows what the output receives. The
    // index wraps at kFftLength and each new frame replaces the oldest.
    for (u32 i = 0; i < count; ++i)
    {
        for (u32 c = 0; c < kOutputChannels; ++c)
            m_vHistory[m_uHistoryAt * kOutputChannels + c] = out[i * kOutputChannels + c];
        m_uHistoryAt = (m_uHistoryAt + 1) % kFftLength;
    }
}
} // namespace qStudio
