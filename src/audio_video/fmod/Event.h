// The reflected reference to one event of a bank set: the set plus the event's 128-bit id, with an
// optional random pitch and distance override. It loads the event's sample data, finds the event
// again after a reload, and makes instances for holders, which tell their owners when the instance
// stopped, failed to start or was released.
#pragma once

#include "audio_video/fmod/EventProject.h"
#include "kernel/containers/Vector.h"
#include "maths/Vector.h"
#include "meta/Serializable.h"

#include <string>

class qCColor;
class qCImRenderer;
class qCFModEventInstance;
class qCFModEvent2dInstance;
class qCFModEvent3dInstance;
class qCFModEventXdInstance;

class qCFModEvent : public qISerializable
{
    Q_META_CLASS(qCFModEvent, 0x226Au)

public:
    static constexpr u32 kFormatVersion = 4;

    qCFModEvent() = default;
    qCFModEvent(const qCFModEvent&) = delete;
    // Unloads a loaded target first, copies, and loads it again.
    qCFModEvent& operator=(const qCFModEvent& other);
    ~qCFModEvent() override;

    bool Serialize(qISerializer& s) override;
    virtual void Load();
    virtual void Unload();
    virtual void ApplyToInstance(qStudio::EventInstanceHandle) {}
    virtual void CopyFrom(const qCFModEvent& other);

    void SetProject(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& file);
    // Uses project directly as the resolved bank set (a loaded reference or a tool's own set).
    void SetResolvedProject(qCFModEventProject* project);
    void SetEventByPath(const qCTStringRef<qChar>& path);
    bool HasEvent(const qCTStringRef<qChar>& path);
    void GetDisplayName(qCTString<qChar>& out);
    float GetMinDistance();
    float GetMaxDistance();
    void SetMinDistanceOverride(float v) { m_bDistanceOverride = true; m_fMinDistance = v; }
    void SetMaxDistanceOverride(float v) { m_bDistanceOverride = true; m_fMaxDistance = v; }
    void SetDistanceOverride(bool on, float minimum, float maximum)
    {
        m_bDistanceOverride = on;
        m_fMinDistance = minimum;
        m_fMaxDistance = maximum;
    }
    bool Is3d();
    bool Is2d() { return !Is3d(); }
    float GetLength();
    bool IsIdEmpty() const { return m_oId.IsZero(); }
    bool IsLoaded() const { return m_bLoaded; }
    // Looks the description up again by id (a reload of the project).
    void Refind();

    qStudio::EventInstanceHandle CreateInstance();
    bool Prepare2d(qCFModEvent2dInstance& holder);
    bool Prepare3d(qCFModEvent3dInstance& holder);
    bool PrepareXd(qCFModEventXdInstance& holder, u32 mode);
    bool Play2d(qCFModEvent2dInstance& holder);
    // A fire-and-forget 2D instance from the bank set's pool, which takes it back once it stops;
    // false (nothing plays) without a set, without a description, or for a 3D event.
    bool PlayPooled2d();
    bool Play3d(qCFModEvent3dInstance& holder, const qCVec3& position);
    bool PlayXd(qCFModEventXdInstance& holder, const qCVec3& position);
    // Prepared again and started from the timeline's start.
    void RestartXd(qCFModEventXdInstance& holder, const qCVec3& position);
    bool PlayFromStartAt(qCFModEventInstance& holder, const qCVec3& position);
    bool PlayFromStart(qCFModEventInstance& holder);
    // True for an empty project reference; else the project resolves and knows the id.
    bool IsResolvable();
    // The minimum and maximum distance spheres of a 3D event at position.
    void DebugDrawDistances(const qCVec3& position, qCImRenderer& renderer, const qCColor& colour);
    // The editor icon at position: the error icon without description, the 2D icon for a 2D
    // event, else the icon of iconClass (the plain event icon when null).
    void DrawIcon(const qCVec3& position, qCImRenderer& renderer, const qIMetaClass* iconClass);

    qCFModEventProject* GetProject() const { return m_rProject.Get(); }
    qStudio::StudioSystem* GetStudio() const;
    qStudio::EventDescriptionHandle GetDescription() const { return m_hDescription; }

    qStudio::EventDescriptionHandle m_hDescription;
    bool m_bLoaded = false;
    bool m_bReserved = false;
    bool m_bRandomPitch = false;
    bool m_bDistanceOverride = false;
    float m_afPitchRange[2] = {-1.0f, 1.0f};
    float m_fMinDistance = 0.0f;
    float m_fMaxDistance = 0.0f;
    qCTResourceRef<qCFModEventProject> m_rProject;
    qStudio::Guid m_oId;

private:
    bool PrepareHolder(qCFModEventInstance& holder);
    bool StartFromStart(qCFModEventInstance& holder, const qCVec3* position);
    bool m_bRegistered = false;
};

// One held event instance; its listeners and then its owner are told with a reason when it ends
// (0 released, 1 released by its owner's request or a variant, 2 failed to start).
class qCFModEventInstance
{
public:
    using Listener = void (*)(void* object, qCFModEventInstance* holder, u32 reason);
    struct Delegate
    {
        void* m_pObject = nullptr;
        Listener m_pFunction = nullptr;
    };

    qCFModEventInstance() = default;
    qCFModEventInstance(const qCFModEventInstance&) = delete;
    qCFModEventInstance& operator=(const qCFModEventInstance&) = delete;
    virtual ~qCFModEventInstance();

    // Stops and releases a held instance first; a managed holder is told of stops and failures.
    void Attach(qStudio::StudioSystem* studio, qStudio::EventInstanceHandle instance);
    void Start();
    // False without an instance; an immediate stop of a managed holder also releases.
    bool Stop(bool immediate);
    void Release();
    void ReleaseAfterStartFailure();
    // Releases as the owner asked: the listeners are told reason 1 too.
    void ReleaseByRequest();
    void Notify(u32 reason);
    void SetPosition(const qCVec3& position);
    void SetAttributes(const qCVec3& position, const qCVec3& velocity);
    void SetPositionAndStart(const qCVec3& position);
    void SetAttributesAndStart(const qCVec3& position, const qCVec3& velocity);

    bool HasInstance() const { return !m_hInstance.IsNull(); }
    qStudio::EventInstanceHandle GetInstance() const { return m_hInstance; }
    qStudio::StudioSystem* GetStudio() const { return m_pStudio; }

    bool m_bUnmanaged = false;
    qCTVector<Delegate> m_vListeners;
    Delegate m_oOwner;

private:
    static qStudio::Result Callback(u32 type, qStudio::EventInstanceHandle instance, void* parameters);
    void ReleaseWith(u32 listenerReason);

    qStudio::StudioSystem* m_pStudio = nullptr;
    qStudio::EventInstanceHandle m_hInstance;
};

// Position calls apply only to a 3D use; the guarded forms also need a held instance.
class qCFModEventXdInstance : public qCFModEventInstance
{
public:
    void SetPosition(const qCVec3& position);
    void SetAttributes(const qCVec3& position, const qCVec3& velocity);
    void SetPositionIfHeld(const qCVec3& position);
    void SetAttributesIfHeld(const qCVec3& position, const qCVec3& velocity);
    void SetPositionAndStart(const qCVec3& position);

    bool m_bIs2d = false;
};

class qCFModEvent2dInstance : public qCFModEventInstance
{
};

class qCFModEvent3dInstance : public qCFModEventInstance
{
};

// Operations on one event instance of the global module's event system; each answers as
// "nothing" without an instance or a system.
void SetInstancePosition(qStudio::EventInstanceHandle instance, const qCVec3& position);
void SetInstanceAttributes(qStudio::EventInstanceHandle instance, const qCVec3& position, const qCVec3& velocity);
void GetInstanceAttributes(qStudio::EventInstanceHandle instance, qCVec3& position, qCVec3& velocity);
// Playing or starting.
bool IsInstancePlaying(qStudio::EventInstanceHandle instance);
bool IsInstanceStopped(qStudio::EventInstanceHandle instance);
float GetInstanceTimelinePosition(qStudio::EventInstanceHandle instance);
bool SetInstanceVolume(qStudio::EventInstanceHandle instance, float volume);
float GetInstanceVolume(qStudio::EventInstanceHandle instance);
bool SetInstancePaused(qStudio::EventInstanceHandle instance, bool paused);
bool SetInstanceParameter(qStudio::EventInstanceHandle instance, const char* name, float value);

// One parameter of an event: its event and its name.
struct qSFModParameterEntry
{
    qStudio::EventDescriptionHandle m_hDescription;
    qCTString<qChar> m_sName;
};
template <>
struct qSIsRelocatable<qSFModParameterEntry> : std::true_type
{
};
void ListInstanceParameters(qStudio::EventInstanceHandle instance, qCTVector<qSFModParameterEntry>& out);
// Entry i takes names[i] when the event has it; false when any name is missing.
bool BindInstanceParameters(qStudio::EventInstanceHandle instance, const qCTVector<qCTString<qChar>>& names,
                            qCTVector<qSFModParameterEntry>& entries);
qStudio::EventDescriptionHandle GetInstanceDescription(qStudio::EventInstanceHandle instance);
// The event path without "event:/"; "<ERROR>" when it cannot be read.
std::string GetInstancePath(qStudio::EventInstanceHandle instance);
bool IsInstance2d(qStudio::EventInstanceHandle instance);
// Both instances' events have the same id.
bool IsSameEvent(qStudio::EventInstanceHandle a, qStudio::EventInstanceHandle b);

// Plays one event by path, fire and forget, and tells its delegate once the instance ended.
class qCFModEventPathPlayer
{
public:
    using Completion = void (*)(void* object, qCFModEventPathPlayer* player, u32 reason);

    qCFModEventPathPlayer() = default;
    qCFModEventPathPlayer(const qCFModEventPathPlayer&) = delete;
    qCFModEventPathPlayer& operator=(const qCFModEventPathPlayer&) = delete;
    ~qCFModEventPathPlayer() { Stop(); }

    // False for the default archive's marker or an event the set does not have.
    bool Play();
    void Stop();
    bool IsPlaying() const { return !m_hInstance.IsNull(); }

    qCTResourceRef<qCFModEventProject> m_rProject;
    qCTString<qChar> m_sEventPath;
    void* m_pCompletionObject = nullptr;
    Completion m_pCompletion = nullptr;

private:
    static qStudio::Result Callback(u32 type, qStudio::EventInstanceHandle instance, void* userData);
    // Stops the instance without telling the delegate; the project stays held.
    void Forget();

    qStudio::StudioSystem* m_pStudio = nullptr;
    qStudio::EventInstanceHandle m_hInstance;
};
