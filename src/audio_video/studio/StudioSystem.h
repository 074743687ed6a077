// The own layer's event system over the core: banks are ini text files listing buses, VCAs,
// global parameters and events (id, 2D or 3D, distances, bus, volume, fade-out, parameters and
// clips). A bus or an event names the VCAs that control it ("Vca=vca:/A, vca:/B"): their volumes
// scale its output, as its bus's volume does. Events are found by "event:/" path or 128-bit id; instances play their clips as core
// channels. Callbacks are deferred: they arrive only inside Update, on the calling thread.
#pragma once

#include "audio_video/studio/CoreSystem.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace qStudio
{
enum class EventProperty : u32
{
    MinimumDistance = 3,
    MaximumDistance = 4,
};

// One parameter of an event; a read-only one is driven by the event itself.
struct ParameterDescription
{
    std::string m_sName;
    float m_fMinimum = 0.0f;
    float m_fMaximum = 1.0f;
    bool m_bReadOnly = false;
};

// Called with the instance's user data.
using EventCallback = Result (*)(u32 type, EventInstanceHandle instance, void* userData);

class StudioSystem
{
public:
    StudioSystem();
    ~StudioSystem();
    StudioSystem(const StudioSystem&) = delete;
    StudioSystem& operator=(const StudioSystem&) = delete;

    // Refuses a header version newer than this layer's.
    static Result Create(u32 headerVersion, std::unique_ptr<StudioSystem>& out);
    // Before Initialize: the core's output (the device by default).
    Result Initialize(i32 maxChannels);
    System* GetCoreSystem() { return &m_oCore; }
    Result Update();
    Result Release();

    Result LoadBankFile(const char* path, BankHandle* out);
    Result UnloadBank(BankHandle bank);
    Result UnloadAll();
    Result GetBankCount(i32* count);
    Result GetBankList(std::vector<BankHandle>& out);
    Result BankGetBusList(BankHandle bank, std::vector<BusHandle>& out, u32 max);
    Result BankGetEventCount(BankHandle bank, i32* count);
    Result BankGetEventList(BankHandle bank, std::vector<EventDescriptionHandle>& out);

    Result GetEvent(const char* path, EventDescriptionHandle* out);
    Result GetEventById(const Guid& id, EventDescriptionHandle* out);
    Result GetBus(const char* path, BusHandle* out);
    Result GetVca(const char* path, VcaHandle* out);
    Result BusSetVolume(BusHandle bus, float volume);
    Result BusSetPaused(BusHandle bus, bool paused);
    Result BusSetMute(BusHandle bus, bool mute);
    Result BusGetVolume(BusHandle bus, float* volume);
    Result BusGetPaused(BusHandle bus, bool* paused);
    Result BusGetMute(BusHandle bus, bool* mute);
    Result BusStopAllEvents(BusHandle bus, StopMode mode);
    Result VcaSetVolume(VcaHandle vca, float volume);
    Result VcaGetVolume(VcaHandle vca, float* volume);
    Result SetParameterByName(const char* name, float value, bool ignoreSeekSpeed);
    Result GetParameterByName(const char* name, float* value, float* finalValue);
    Result SetListenerAttributes(i32 listener, const Attributes3d& attributes);

    Result DescriptionGetId(EventDescriptionHandle event, Guid* id);
    // The path with "event:/"; retrieved is its length plus one.
    Result DescriptionGetPath(EventDescriptionHandle event, char* buffer, i32 size, i32* retrieved);
    Result DescriptionIs3D(EventDescriptionHandle event, bool* is3d);
    Result DescriptionGetLength(EventDescriptionHandle event, i32* milliseconds);
    Result DescriptionGetMinimumDistance(EventDescriptionHandle event, float* distance);
    Result DescriptionGetMaximumDistance(EventDescriptionHandle event, float* distance);
    Result DescriptionGetParameterCount(EventDescriptionHandle event, i32* count);
    Result DescriptionGetParameterByIndex(EventDescriptionHandle event, i32 index, std::string* name);
    // Found by name, case ignored; out (when given) receives its range and read-only flag.
    Result DescriptionGetParameterByName(EventDescriptionHandle event, const char* name,
                                         ParameterDescription* out = nullptr);
    Result DescriptionLoadSampleData(EventDescriptionHandle event);
    Result DescriptionUnloadSampleData(EventDescriptionHandle event);
    Result DescriptionCreateInstance(EventDescriptionHandle event, EventInstanceHandle* out);

    Result InstanceStart(EventInstanceHandle instance);
    Result InstanceStop(EventInstanceHandle instance, StopMode mode);
    // Frees the instance once it has stopped.
    Result InstanceRelease(EventInstanceHandle instance);
    Result InstanceSetCallback(EventInstanceHandle instance, EventCallback callback, u32 mask);
    Result InstanceSetUserData(EventInstanceHandle instance, void* userData);
    Result InstanceGetUserData(EventInstanceHandle instance, void** userData);
    Result InstanceGetDescription(EventInstanceHandle instance, EventDescriptionHandle* out);
    // A read-only parameter is refused.
    Result InstanceSetParameterByName(EventInstanceHandle instance, const char* name, float value, bool ignoreSeekSpeed);
    // The value set, else the parameter's minimum.
    Result InstanceGetParameterByName(EventInstanceHandle instance, const char* name, float* value);
    Result InstanceSetVolume(EventInstanceHandle instance, float volume);
    Result InstanceGetVolume(EventInstanceHandle instance, float* volume);
    Result InstanceSetPaused(EventInstanceHandle instance, bool paused);
    // Refuses a pitch factor that is not above 0 or not finite.
    Result InstanceSetPitch(EventInstanceHandle instance, float pitch);
    Result InstanceSetProperty(EventInstanceHandle instance, EventProperty property, float value);
    Result InstanceGetProperty(EventInstanceHandle instance, EventProperty property, float* value);
    Result InstanceSet3DAttributes(EventInstanceHandle instance, const Attributes3d& attributes);
    Result InstanceGet3DAttributes(EventInstanceHandle instance, Attributes3d* attributes);
    Result InstanceSetTimelinePosition(EventInstanceHandle instance, i32 milliseconds);
    Result InstanceGetTimelinePosition(EventInstanceHandle instance, i32* milliseconds);
    Result InstanceGetPlaybackState(EventInstanceHandle instance, PlaybackState* state);
    bool IsInstanceValid(EventInstanceHandle instance);

private:
    struct Clip;
    struct Event;
    struct Bank;
    struct Bus;
    struct Instance;

    Bus* FindBus(const std::string& path);
    float VcaVolume(const std::vector<std::string>& vcas);
    void StartInstance(EventInstanceHandle handle, Instance& instance);
    void StopChannels(Instance& instance);
    void ApplyMix(Instance& instance);
    void Notify(EventInstanceHandle handle, Instance& instance, u32 type);
    void RemoveEventInstances(const Event* event);
    Result LoadClips(Event& event);

    System m_oCore;
    bool m_bInitialised = false;
    TPool<std::shared_ptr<Bank>, BankHandle> m_oBanks;
    TPool<std::shared_ptr<Event>, EventDescriptionHandle> m_oEvents;
    TPool<std::shared_ptr<Bus>, BusHandle> m_oBuses;
    TPool<std::shared_ptr<Bus>, VcaHandle> m_oVcas;
    TPool<std::shared_ptr<Instance>, EventInstanceHandle> m_oInstances;
    std::map<std::string, float> m_mParameters;
    Attributes3d m_oListener;
};
} // namespace qStudio
