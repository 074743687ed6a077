/*
 * Ties a stored event reference to the studio system and plays it through holders. Loading
 * resolves the project, registers the event there and finds its description by id; playing creates
 * an instance from that description, hands it to a holder, applies the event's values, places it
 * if needed and starts it. The holder then owns the instance: the studio callback finds the holder
 * through the instance's user data and releases it when the sound stops or fails to start. Each
 * release clears the handle first and then tells the listeners and, last, the owner.
 */
#include "audio_video/fmod/Event.h"

#include "kernel/serialize/Serializer.h"
#include "maths/ImRenderer.h"
#include "maths/Random.h"
#include "meta/MetaClass.h"

#include <cstdio>

namespace
{
void FillEvent(qIMetaClass* meta) { static_cast<qCMetaClass*>(meta)->SetLabel("FMod event"_qs); }

// Fills in the position alone; velocity and orientation keep the struct's defaults.
qStudio::Attributes3d At(const qCVec3& position)
{
    qStudio::Attributes3d attributes;
    attributes.m_vPosition = {position.GetX(), position.GetY(), position.GetZ()};
    return attributes;
}
} // namespace

Q_META_CLASS_REGISTER(qCFModEvent, qISerializable, MetaClassOption_NoCopy, &FillEvent)

qCFModEvent::~qCFModEvent()
{
    // Unload also unregisters the event, so the project keeps no registration of a destroyed
    // object.
    if (m_bLoaded)
        Unload();
}

// The unload comes before the copy because it needs the old project and description to unregister
// and drop the sample data. CopyFrom is virtual, so derived classes that call this operator get
// their own fields copied too. An event that was not loaded stays unloaded.
qCFModEvent& qCFModEvent::operator=(const qCFModEvent& other)
{
    if (this == &other)
        return *this;
    const bool wasLoaded = m_bLoaded;
    if (wasLoaded)
        Unload();
    CopyFrom(other);
    if (wasLoaded)
        Load();
    return *this;
}

qStudio::StudioSystem* qCFModEvent::GetStudio() const
{
    // Null without a resolved project; the methods below treat that as having nothing to play or
    // query.
    const qCFModEventProject* project = m_rProject.Get();
    return project ? project->GetStudioSystem() : nullptr;
}

void qCFModEvent::Load()
{
    // Set before the early returns: an event without a project still counts as loaded, so
    // SetProject or SetResolvedProject loads it as soon as it gets one.
    m_bLoaded = true;
    // Both tests are needed, since SetResolvedProject can supply a project while the reference
    // itself names none.
    if (m_rProject.IsEmpty() && !m_rProject.Get())
        return;
    if (!m_rProject.Get())
        m_rProject.Resolve();
    qCFModEventProject* project = m_rProject.Get();
    if (!project)
        return;
    project->RegisterEvent(this);
    m_bRegistered = true;
    Refind();
    if (qStudio::StudioSystem* studio = GetStudio(); studio && !m_hDescription.IsNull())
        studio->DescriptionLoadSampleData(m_hDescription);
}

// A zero id means no event is chosen and is not looked up. The description is overwritten in every
// case, so one that can no longer be found becomes null.
void qCFModEvent::Refind()
{
    qCFModEventProject* project = m_rProject.Get();
    m_hDescription = project && !m_oId.IsZero() ? project->FindEventById(m_oId) : qStudio::EventDescriptionHandle{};
}

// Sample data goes first, while the description is still known, and the handle is cleared last.
// The project reference is kept, so a later Load can use it again.
void qCFModEvent::Unload()
{
    if (qStudio::StudioSystem* studio = GetStudio(); studio && !m_hDescription.IsNull())
        studio->DescriptionUnloadSampleData(m_hDescription);
    if (qCFModEventProject* project = m_rProject.Get(); project && m_bRegistered)
        project->UnregisterEvent(this);
    m_bRegistered = false;
    m_bLoaded = false;
    m_hDescription = {};
}

// The loaded and registered flags and the description are left out, since they reflect this
// object's own Load. A caller copying into a loaded event must unload before and load after, as
// the assignment does.
void qCFModEvent::CopyFrom(const qCFModEvent& other)
{
    m_bReserved = other.m_bReserved;
    m_bRandomPitch = other.m_bRandomPitch;
    m_bDistanceOverride = other.m_bDistanceOverride;
    m_afPitchRange[0] = other.m_afPitchRange[0];
    m_afPitchRange[1] = other.m_afPitchRange[1];
    m_fMinDistance = other.m_fMinDistance;
    m_fMaxDistance = other.m_fMaxDistance;
    m_rProject = other.m_rProject;
    // Passes on the resolved project as well, which also covers one that was given by pointer and
    // is not named by the reference.
    if (other.m_rProject.Get())
        m_rProject.GetPointer() = other.m_rProject.Get();
    m_oId = other.m_oId;
}

// Unregisters while the reference still leads to the old project; after the release it could no
// longer be reached. The event id is kept, so a loaded event looks for the same id in the new
// project.
void qCFModEvent::SetProject(const qCTStringRef<qChar>& folder, const qCTStringRef<qChar>& file)
{
    if (m_bRegistered)
        if (qCFModEventProject* project = m_rProject.Get())
            project->UnregisterEvent(this);
    m_bRegistered = false;
    m_rProject.Release();
    m_rProject.Set(folder, file);
    if (m_bLoaded)
        Load();
}

void qCFModEvent::SetResolvedProject(qCFModEventProject* project)
{
    if (m_bRegistered)
        if (qCFModEventProject* old = m_rProject.Get())
            old->UnregisterEvent(this);
    m_bRegistered = false;
    m_rProject.GetPointer() = project;
    if (m_bLoaded)
        Load();
}

void qCFModEvent::SetEventByPath(const qCTStringRef<qChar>& path)
{
    // Cleared up front: without a project or studio system the event is left with a zero id, which
    // CreateInstance refuses.
    m_oId = {};
    qCFModEventProject* project = m_rProject.Get();
    qStudio::StudioSystem* studio = GetStudio();
    if (!project || !studio)
        return;
    m_hDescription = project->FindEvent(path);
    studio->DescriptionGetId(m_hDescription, &m_oId);
}

bool qCFModEvent::HasEvent(const qCTStringRef<qChar>& path)
{
    qCFModEventProject* project = m_rProject.Get();
    return project && !project->FindEvent(path).IsNull();
}

// Appends to the text already in the output. With a project at hand, an id it does not know adds
// nothing; the fallback text is for a missing project or a zero id.
void qCFModEvent::GetDisplayName(qCTString<qChar>& out)
{
    qCFModEventProject* project = m_rProject.Get();
    if (project && project->GetStudioSystem() && !m_oId.IsZero())
    {
        const qStudio::EventDescriptionHandle event = project->FindEventById(m_oId);
        if (!event.IsNull())
            out.Append(qCTStringRef<qChar>(project->GetEventPath(event).c_str()));
        return;
    }
    char guid[39];
    qStudio::FormatGuid(m_oId, guid);
    // Room enough: 3 characters for the prefix, up to 38 for the id and 21 for the rest make 62,
    // plus the terminator.
    char text[80];
    std::snprintf(text, sizeof(text), "ID-%s (Project not loaded)", guid);
    out.Append(qCTStringRef<qChar>(text));
}

// True implies that a studio system exists, and callers use GetStudio without a check on the
// strength of it.
bool qCFModEvent::Is3d()
{
    bool is3d = false;
    if (qStudio::StudioSystem* studio = GetStudio())
        studio->DescriptionIs3D(m_hDescription, &is3d);
    return is3d;
}

float qCFModEvent::GetMinDistance()
{
    // The override wins without asking whether the event is 3D, so it is returned even when no
    // project is loaded.
    if (m_bDistanceOverride)
        return m_fMinDistance;
    float distance = 0.0f;
    if (Is3d())
        GetStudio()->DescriptionGetMinimumDistance(m_hDescription, &distance);
    return distance;
}

float qCFModEvent::GetMaxDistance()
{
    if (m_bDistanceOverride)
        return m_fMaxDistance;
    float distance = 0.0f;
    if (Is3d())
        GetStudio()->DescriptionGetMaximumDistance(m_hDescription, &distance);
    return distance;
}

float qCFModEvent::GetLength()
{
    i32 length = 0;
    qStudio::StudioSystem* studio = GetStudio();
    if (!studio || studio->DescriptionGetLength(m_hDescription, &length) != qStudio::Result::Ok)
        return 0.0f;
    // The studio reports milliseconds and callers get seconds: 2500 becomes 2.5. A failed query
    // gives 0 as well.
    return float(length) * 0.001f;
}

// Returns an instance that is neither started nor attached, or a null handle on failure. The
// caller must take it over, as PrepareHolder does by attaching it, or it is not released.
qStudio::EventInstanceHandle qCFModEvent::CreateInstance()
{
    qStudio::StudioSystem* studio = GetStudio();
    if (m_oId.IsZero() || !studio)
        return {};
    qStudio::Guid id;
    qStudio::EventInstanceHandle instance;
    if (studio->DescriptionGetId(m_hDescription, &id) != qStudio::Result::Ok ||
        studio->DescriptionCreateInstance(m_hDescription, &instance) != qStudio::Result::Ok)
        return {};
    // The id read from the description, not the stored one, must still lead to an event in the
    // studio system.
    qStudio::EventDescriptionHandle known;
    if (studio->GetEventById(id, &known) != qStudio::Result::Ok)
    {
        // The instance made before the failed check is not kept.
        studio->InstanceRelease(instance);
        return {};
    }
    if (m_bRandomPitch)
    {
        // Maps the random number to r and blends between the two limits: with a range of 0.8 to
        // 1.2, r = 0.5 gives a pitch of 1.0.
        const float r = float(qRand()) / 32767.0f;
        // The layer refuses a pitch not above 0: the default range's lower half leaves the pitch.
        studio->InstanceSetPitch(instance, m_afPitchRange[0] + r * (m_afPitchRange[1] - m_afPitchRange[0]));
    }
    if (m_bDistanceOverride && Is3d())
    {
        float readBack = 0.0f;
        studio->InstanceSetProperty(instance, qStudio::EventProperty::MinimumDistance, m_fMinDistance);
        studio->InstanceGetProperty(instance, qStudio::EventProperty::MinimumDistance, &readBack);
        studio->InstanceSetProperty(instance, qStudio::EventProperty::MaximumDistance, m_fMaxDistance);
        studio->InstanceGetProperty(instance, qStudio::EventProperty::MaximumDistance, &readBack);
    }
    return instance;
}

// The common first half of every play call. Until Attach runs, a failure leaves the holder with
// the instance it had; from there on the old one is replaced. The event's values are applied
// before any start, so the sound does not begin with default volume or parameters.
bool qCFModEvent::PrepareHolder(qCFModEventInstance& holder)
{
    if (m_hDescription.IsNull())
        return false;
    const qStudio::EventInstanceHandle instance = CreateInstance();
    if (instance.IsNull())
        return false;
    holder.Attach(GetStudio(), instance);
    ApplyToInstance(holder.GetInstance());
    return holder.HasInstance();
}

bool qCFModEvent::Prepare2d(qCFModEvent2dInstance& holder) { return PrepareHolder(holder); }
bool qCFModEvent::Prepare3d(qCFModEvent3dInstance& holder) { return PrepareHolder(holder); }

bool qCFModEvent::PrepareXd(qCFModEventXdInstance& holder, u32 mode)
{
    if (!PrepareHolder(holder))
        return false;
    // Mode 1 forces 2D, any other non-zero mode forces 3D, and 0 asks the event. The flag decides
    // whether the holder passes positions on to its instance.
    holder.m_bIs2d = mode == 1 ? true : mode != 0 ? false : !Is3d();
    return true;
}

// True means that the instance was prepared and a start was requested. A start that fails later is
// reported through the holder's callback, not here.
bool qCFModEvent::Play2d(qCFModEvent2dInstance& holder)
{
    if (!Prepare2d(holder))
        return false;
    holder.Start();
    return true;
}

bool qCFModEvent::PlayPooled2d()
{
    qCFModEventProject* project = GetProject();
    // A 3D event is refused because this call has no position to give it.
    if (m_hDescription.IsNull() || Is3d() || !project)
        return false;
    qCFModEvent2dInstance* holder = project->AllocPooled2dInstance();
    if (Play2d(*holder))
        return true;
    // Works without an instance: the studio calls are skipped, but listeners and owner are still
    // told, so the holder taken from the pool does not stay in use unnoticed.
    holder->Release();
    return false;
}

bool qCFModEvent::Play3d(qCFModEvent3dInstance& holder, const qCVec3& position)
{
    if (!Prepare3d(holder))
        return false;
    // Placed before the start, so the first moment is not heard from the default position.
    holder.SetPosition(position);
    holder.Start();
    return true;
}

bool qCFModEvent::PlayXd(qCFModEventXdInstance& holder, const qCVec3& position)
{
    if (!PrepareXd(holder, 0))
        return false;
    if (!holder.m_bIs2d)
        holder.SetPosition(position);
    holder.Start();
    return true;
}

// Prepares a new instance, replacing the one the holder had, rather than rewinding that one. A
// failed preparation returns before anything is started.
void qCFModEvent::RestartXd(qCFModEventXdInstance& holder, const qCVec3& position)
{
    if (!PrepareXd(holder, 0))
        return;
    if (qStudio::StudioSystem* studio = GetStudio())
        studio->InstanceSetTimelinePosition(holder.GetInstance(), 0);
    if (!holder.m_bIs2d)
        holder.qCFModEventInstance::SetPosition(position);
    holder.Start();
}

bool qCFModEvent::StartFromStart(qCFModEventInstance& holder, const qCVec3* position)
{
    if (!PrepareHolder(holder))
        return false;
    // No null check is needed: PrepareHolder succeeds only if CreateInstance found a studio
    // system.
    GetStudio()->InstanceSetTimelinePosition(holder.GetInstance(), 0);
    if (position)
        holder.SetPosition(*position);
    holder.Start();
    return true;
}

bool qCFModEvent::PlayFromStartAt(qCFModEventInstance& holder, const qCVec3& position)
{
    return StartFromStart(holder, &position);
}

bool qCFModEvent::PlayFromStart(qCFModEventInstance& holder) { return StartFromStart(holder, nullptr); }

// An empty reference passes, since it names nothing that could be missing. Otherwise the project
// may be resolved as a side effect, but the event is neither registered nor loaded; the search
// goes by id, so it also works before Load.
bool qCFModEvent::IsResolvable()
{
    if (m_rProject.IsEmpty())
        return true;
    if (!m_rProject.Get())
        m_rProject.Resolve();
    qCFModEventProject* project = m_rProject.Get();
    return project && !project->IsMissing() && !project->FindEventById(m_oId).IsNull();
}

// Draws the two distances of the event's description; the override distances that GetMinDistance
// and GetMaxDistance prefer are not shown.
void qCFModEvent::DebugDrawDistances(const qCVec3& position, qCImRenderer& renderer, const qCColor& colour)
{
    if (m_hDescription.IsNull() || !Is3d())
        return;
    qStudio::StudioSystem* studio = GetStudio();
    float distances[2] = {0.0f, 0.0f};
    studio->DescriptionGetMinimumDistance(m_hDescription, &distances[0]);
    studio->DescriptionGetMaximumDistance(m_hDescription, &distances[1]);
    qSImDrawParams params;
    params.m_oColor = colour;
    for (float radius : distances)
    {
        qSImSphere sphere;
        sphere.m_v3Centre = position;
        sphere.m_fRadius = radius;
        // The sphere carries its radius and the square separately, so both must be set together.
        sphere.m_fRadiusSq = radius * radius;
        renderer.DrawSphere(sphere, params);
    }
}

void qCFModEvent::DrawIcon(const qCVec3& position, qCImRenderer& renderer, const qIMetaClass* iconClass)
{
    // A missing description is tested first, because Is3d has no event to ask then and a broken
    // reference could pass for a 2D event.
    const qSImDrawParams params;
    if (m_hDescription.IsNull())
        renderer.DrawIcon("Editor\\Icon\\icon_fmod_error_32.png"_qs, position, params);
    else if (!Is3d())
        renderer.DrawIcon("Editor\\Icon\\icon_fmod_2d_32.png"_qs, position, params);
    else if (iconClass)
        renderer.DrawClassIcon(iconClass, position, 0.0f, 0, false);
    else
        renderer.DrawIcon("Editor\\Icon\\icon_fmod_32.png"_qs, position, params);
}

bool qCFModEvent::Serialize(qISerializer& s)
{
    // Starts as the current version for writing and is replaced by the file's when reading; the
    // tests below then follow the layout it names. A version 1 file ends after the reserved flag,
    // and the pitch and distance fields keep the values they had.
    u32 version = kFormatVersion;
    if (!s.SerializeUInt(version, "Version") || !m_rProject.Serialize(s))
        return false;
    qCTString<qChar> path;
    // A path is written only by a loaded event with a description; otherwise the string is empty.
    // One that is read stays in this local variable and does not change the event.
    if (s.IsSaving() && m_bLoaded && GetStudio() && !m_hDescription.IsNull())
        path = qCTString<qChar>(qCTStringRef<qChar>(m_rProject.Get()->GetEventPath(m_hDescription).c_str()));
    if (!s.SerializeString(path, "EventPath"))
        return false;
    if (version > 3)
    {
        static const char* const names[] = {"m_u32Val1", "m_u32Val2", "m_u32Val3", "m_u32Val4"};
        for (u32 i = 0; i < 4; ++i)
            if (!s.SerializeUInt(m_oId.m_auWords[i], names[i]))
                return false;
    }
    if (version >= 1 && !s.SerializeBool(m_bReserved, "Reserved"))
        return false;
    if (version >= 2)
    {
        if (!s.SerializeBool(m_bRandomPitch, "RandomPitch") || !s.SerializeBool(m_bDistanceOverride, "DistanceOverride") ||
            !s.SerializeFloat(m_afPitchRange[0], "PitchMin") || !s.SerializeFloat(m_afPitchRange[1], "PitchMax") ||
            !s.SerializeFloat(m_fMinDistance, "MinDistance") || !s.SerializeFloat(m_fMaxDistance, "MaxDistance"))
            return false;
    }
    if (version >= 3)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Three placeholders, written as 0 and dropped on reading. Leaving them out would
            // shift whatever follows in files of version 3 and up.
            float unused = 0.0f;
            if (!s.SerializeFloat(unused, "Unused"))
                return false;
        }
    }
    return true;
}

qCFModEventInstance::~qCFModEventInstance()
{
    // A holder going away takes its instance with it, without telling anyone.
    if (m_pStudio && !m_hInstance.IsNull())
    {
        // Callback and user data are cleared before the stop, which could otherwise report back to
        // a holder that is being destroyed.
        m_pStudio->InstanceSetCallback(m_hInstance, nullptr, 0);
        m_pStudio->InstanceSetUserData(m_hInstance, nullptr);
        m_pStudio->InstanceStop(m_hInstance, qStudio::StopMode::Immediate);
        m_pStudio->InstanceRelease(m_hInstance);
    }
}

void qCFModEventInstance::Attach(qStudio::StudioSystem* studio, qStudio::EventInstanceHandle instance)
{
    // A holder has one instance at most, so the one it still has is stopped and released before
    // the new one takes its place.
    if (m_pStudio && !m_hInstance.IsNull())
    {
        m_pStudio->InstanceStop(m_hInstance, qStudio::StopMode::Immediate);
        m_pStudio->InstanceSetCallback(m_hInstance, nullptr, 0);
        m_pStudio->InstanceRelease(m_hInstance);
    }
    m_pStudio = studio;
    m_hInstance = instance;
    if (!studio || instance.IsNull())
        return;
    // The user data is set before the callback, which finds its holder through it. An unmanaged
    // holder gets no callback, so the end of the sound does not release its instance; it stays
    // held until it is released, replaced or destroyed with the holder.
    studio->InstanceSetUserData(instance, this);
    if (!m_bUnmanaged)
        studio->InstanceSetCallback(instance, Callback, qStudio::kEventCallbackAll);
}

void qCFModEventInstance::Start()
{
    if (m_pStudio)
        m_pStudio->InstanceStart(m_hInstance);
}

// A fading stop keeps the instance until the studio reports its end, while an immediate stop of a
// managed holder releases it before returning. A listener may delete the holder during that
// release, so no member is used afterwards. False means there was nothing to stop.
bool qCFModEventInstance::Stop(bool immediate)
{
    if (!m_pStudio || m_hInstance.IsNull())
        return false;
    m_pStudio->InstanceStop(m_hInstance, immediate ? qStudio::StopMode::Immediate : qStudio::StopMode::AllowFadeOut);
    if (immediate && !m_bUnmanaged)
        Release();
    return true;
}

void qCFModEventInstance::ReleaseWith(u32 listenerReason)
{
    if (m_pStudio && !m_hInstance.IsNull())
    {
        // Removing the callback first keeps the studio from reporting on an instance that has been
        // given up.
        m_pStudio->InstanceSetCallback(m_hInstance, nullptr, 0);
        m_pStudio->InstanceRelease(m_hInstance);
    }
    // Cleared before anyone is told, so listeners see a holder without an instance, a nested
    // release skips the studio calls and a late report no longer matches in Callback.
    m_hInstance = {};
    // Copies: a listener may remove itself or delete the holder's owner.
    const qCTVector<Delegate> listeners = m_vListeners;
    const Delegate owner = m_oOwner;
    for (const Delegate& listener : listeners)
        if (listener.m_pFunction)
            listener.m_pFunction(listener.m_pObject, this, listenerReason);
    // The owner comes last because it may free the holder. It gets 1 whatever the listeners were
    // given.
    if (owner.m_pFunction)
        owner.m_pFunction(owner.m_pObject, this, 1);
}

// Listeners can tell the cases apart: 0 for a sound that ended or was stopped at once, 2 for a
// failed start, 1 for a release by request.
void qCFModEventInstance::Release() { ReleaseWith(0); }
void qCFModEventInstance::ReleaseAfterStartFailure() { ReleaseWith(2); }
void qCFModEventInstance::ReleaseByRequest() { ReleaseWith(1); }

// Tells listeners and owner just as a release does, but the instance stays held and goes on as it
// was.
void qCFModEventInstance::Notify(u32 reason)
{
    const qCTVector<Delegate> listeners = m_vListeners;
    const Delegate owner = m_oOwner;
    for (const Delegate& listener : listeners)
        if (listener.m_pFunction)
            listener.m_pFunction(listener.m_pObject, this, reason);
    if (owner.m_pFunction)
        owner.m_pFunction(owner.m_pObject, this, 1);
}

// Sends a full set of attributes, so a velocity given earlier through SetAttributes is replaced by
// the default.
void qCFModEventInstance::SetPosition(const qCVec3& position)
{
    if (m_pStudio && !m_hInstance.IsNull())
        m_pStudio->InstanceSet3DAttributes(m_hInstance, At(position));
}

void qCFModEventInstance::SetAttributes(const qCVec3& position, const qCVec3& velocity)
{
    if (!m_pStudio || m_hInstance.IsNull())
        return;
    qStudio::Attributes3d attributes = At(position);
    attributes.m_vVelocity = {velocity.GetX(), velocity.GetY(), velocity.GetZ()};
    m_pStudio->InstanceSet3DAttributes(m_hInstance, attributes);
}

void qCFModEventInstance::SetPositionAndStart(const qCVec3& position)
{
    SetPosition(position);
    Start();
}

void qCFModEventInstance::SetAttributesAndStart(const qCVec3& position, const qCVec3& velocity)
{
    SetAttributes(position, velocity);
    Start();
}

void qCFModEventXdInstance::SetPosition(const qCVec3& position)
{
    // A holder marked as 2D drops the position, so callers need not know which kind they have.
    if (!m_bIs2d)
        qCFModEventInstance::SetPosition(position);
}

void qCFModEventXdInstance::SetAttributes(const qCVec3& position, const qCVec3& velocity)
{
    if (!m_bIs2d)
        qCFModEventInstance::SetAttributes(position, velocity);
}

void qCFModEventXdInstance::SetPositionIfHeld(const qCVec3& position)
{
    if (HasInstance())
        SetPosition(position);
}

void qCFModEventXdInstance::SetAttributesIfHeld(const qCVec3& position, const qCVec3& velocity)
{
    if (HasInstance())
        SetAttributes(position, velocity);
}

void qCFModEventXdInstance::SetPositionAndStart(const qCVec3& position)
{
    SetPosition(position);
    Start();
}

qStudio::Result qCFModEventInstance::Callback(u32 type, qStudio::EventInstanceHandle instance, void* userData)
{
    auto* holder = static_cast<qCFModEventInstance*>(userData);
    // A holder that let the instance go is not told.
    if (!holder || holder->m_hInstance != instance)
        return qStudio::Result::Ok;
    // Only an end or a failed start has an effect; other reports are ignored. The release may
    // delete the holder, so nothing below touches it.
    if (type == qStudio::kEventCallbackStopped)
        holder->Release();
    else if (type == qStudio::kEventCallbackStartFailed)
        holder->ReleaseAfterStartFailure();
    return qStudio::Result::Ok;
}
