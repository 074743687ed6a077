// audio_video/fmod/Event.h: operations on one event instance and the event path player.
#include "audio_video/fmod/Event.h"

#include "audio_video/fmod/FModModule.h"

namespace
{
// Looked up again on each call, so no operation here holds on to a studio system that has gone.
// The result is null without a module, and the callers in this namespace and below test for that.
qStudio::StudioSystem* InstanceStudio()
{
    qCFModModule* module = qCFModModule::GetInstance();
    return module ? module->GetStudioSystem() : nullptr;
}

qStudio::Vector ToStudioVector(const qCVec3& v) { return {v.GetX(), v.GetY(), v.GetZ()}; }

// known tells a real Stopped from the Stopped that is returned when there is no studio system or
// the query fails, so callers must test it before they trust the state.
qStudio::PlaybackState StateOf(qStudio::EventInstanceHandle instance, bool& known)
{
    qStudio::PlaybackState state = qStudio::PlaybackState::Stopped;
    qStudio::StudioSystem* studio = InstanceStudio();
    known = studio && studio->InstanceGetPlaybackState(instance, &state) == qStudio::Result::Ok;
    return state;
}

// Goes from the instance to its description and reads the id there, so two instances of one event
// give the same id. On false, id must not be used.
bool IdOf(qStudio::EventInstanceHandle instance, qStudio::Guid& id)
{
    qStudio::StudioSystem* studio = InstanceStudio();
    qStudio::EventDescriptionHandle event;
    return studio && studio->InstanceGetDescription(instance, &event) == qStudio::Result::Ok &&
           studio->DescriptionGetId(event, &id) == qStudio::Result::Ok;
}
} // namespace

void SetInstanceAttributes(qStudio::EventInstanceHandle instance, const qCVec3& position, const qCVec3& velocity)
{
    if (qStudio::StudioSystem* studio = InstanceStudio())
    {
        qStudio::Attributes3d attributes;
        attributes.m_vPosition = ToStudioVector(position);
        attributes.m_vVelocity = ToStudioVector(velocity);
        studio->InstanceSet3DAttributes(instance, attributes);
    }
}

void SetInstancePosition(qStudio::EventInstanceHandle instance, const qCVec3& position)
{
    // The velocity is overwritten with zero as well. A moving source that needs its velocity kept
    // has to go through SetInstanceAttributes.
    SetInstanceAttributes(instance, position, qCVec3(0.0f, 0.0f, 0.0f));
}

// Both outputs keep their old values when the attributes cannot be read, and nothing reports it,
// so the caller sets them to something sensible beforehand.
void GetInstanceAttributes(qStudio::EventInstanceHandle instance, qCVec3& position, qCVec3& velocity)
{
    qStudio::Attributes3d attributes;
    if (qStudio::StudioSystem* studio = InstanceStudio();
        studio && studio->InstanceGet3DAttributes(instance, &attributes) == qStudio::Result::Ok)
    {
        const qStudio::Vector& p = attributes.m_vPosition;
        const qStudio::Vector& v = attributes.m_vVelocity;
        position = qCVec3(p.x, p.y, p.z);
        velocity = qCVec3(v.x, v.y, v.z);
    }
}

// An instance that is still starting counts as playing. Other states, and a state that cannot be
// read, give false.
bool IsInstancePlaying(qStudio::EventInstanceHandle instance)
{
    bool known = false;
    const qStudio::PlaybackState state = StateOf(instance, known);
    return known && (state == qStudio::PlaybackState::Playing || state == qStudio::PlaybackState::Starting);
}

// Not the opposite of IsInstancePlaying: when the state cannot be read both return false, so a
// wait for the end of a sound must not treat "not playing" as "stopped".
bool IsInstanceStopped(qStudio::EventInstanceHandle instance)
{
    bool known = false;
    const qStudio::PlaybackState state = StateOf(instance, known);
    return known && state == qStudio::PlaybackState::Stopped;
}

// In seconds: 1500 milliseconds give 1.5. A failed query gives 0, which looks the same as an
// instance at its beginning.
float GetInstanceTimelinePosition(qStudio::EventInstanceHandle instance)
{
    i32 milliseconds = 0;
    qStudio::StudioSystem* studio = InstanceStudio();
    if (!studio || studio->InstanceGetTimelinePosition(instance, &milliseconds) != qStudio::Result::Ok)
        return 0.0f;
    return float(milliseconds) / 1000.0f;
}

bool SetInstanceVolume(qStudio::EventInstanceHandle instance, float volume)
{
    qStudio::StudioSystem* studio = InstanceStudio();
    return studio && !instance.IsNull() && studio->InstanceSetVolume(instance, volume) == qStudio::Result::Ok;
}

// 0 stands for a failed query as well as for a silent instance.
float GetInstanceVolume(qStudio::EventInstanceHandle instance)
{
    float volume = 0.0f;
    qStudio::StudioSystem* studio = InstanceStudio();
    if (!studio || instance.IsNull() || studio->InstanceGetVolume(instance, &volume) != qStudio::Result::Ok)
        return 0.0f;
    return volume;
}

bool SetInstancePaused(qStudio::EventInstanceHandle instance, bool paused)
{
    qStudio::StudioSystem* studio = InstanceStudio();
    return studio && !instance.IsNull() && studio->InstanceSetPaused(instance, paused) == qStudio::Result::Ok;
}

bool SetInstanceParameter(qStudio::EventInstanceHandle instance, const char* name, float value)
{
    qStudio::StudioSystem* studio = InstanceStudio();
    return studio && !instance.IsNull() &&
           studio->InstanceSetParameterByName(instance, name, value, false) == qStudio::Result::Ok;
}

// Appends to out and leaves what is already there. Parameters that cannot be read are skipped, so
// fewer entries than count may be added and an entry's position need not be the parameter's index.
void ListInstanceParameters(qStudio::EventInstanceHandle instance, qCTVector<qSFModParameterEntry>& out)
{
    const qStudio::EventDescriptionHandle event = GetInstanceDescription(instance);
    qStudio::StudioSystem* studio = InstanceStudio();
    i32 count = 0;
    // studio needs no test of its own: without a studio system the description above is null and
    // the first condition ends the method.
    if (event.IsNull() || studio->DescriptionGetParameterCount(event, &count) != qStudio::Result::Ok)
        return;
    for (i32 i = 0; i < count; ++i)
    {
        std::string name;
        if (studio->DescriptionGetParameterByIndex(event, i, &name) != qStudio::Result::Ok)
            continue;
        qSFModParameterEntry* entry = out.AppendDefault();
        entry->m_hDescription = event;
        entry->m_sName.Assign(qCTStringRef<qChar>(name.c_str(), u32(name.size())));
    }
}

// entries runs parallel to names: entry i belongs to name i. It grows to the length of names but
// is not cut, so with 3 names and 5 entries the last 2 stay as they were. An empty names list
// gives true.
bool BindInstanceParameters(qStudio::EventInstanceHandle instance, const qCTVector<qCTString<qChar>>& names,
                            qCTVector<qSFModParameterEntry>& entries)
{
    const qStudio::EventDescriptionHandle event = GetInstanceDescription(instance);
    qStudio::StudioSystem* studio = InstanceStudio();
    while (entries.GetCount() < names.GetCount())
        entries.AppendDefault();
    bool all = true;
    for (u32 i = 0; i < names.GetCount(); ++i)
    {
        if (event.IsNull() || studio->DescriptionGetParameterByName(event, names[i].CStr()) != qStudio::Result::Ok)
        {
            // A name the event lacks leaves its entry untouched, and the loop goes on so that the
            // remaining names are still bound.
            all = false;
            continue;
        }
        entries[i].m_hDescription = event;
        entries[i].m_sName = names[i];
    }
    return all;
}

// Without a studio system the handle is null, which the callers in this file test with IsNull
// before they use it.
qStudio::EventDescriptionHandle GetInstanceDescription(qStudio::EventInstanceHandle instance)
{
    qStudio::EventDescriptionHandle event;
    if (qStudio::StudioSystem* studio = InstanceStudio())
        studio->InstanceGetDescription(instance, &event);
    return event;
}

std::string GetInstancePath(qStudio::EventInstanceHandle instance)
{
    qStudio::StudioSystem* studio = InstanceStudio();
    const qStudio::EventDescriptionHandle event = GetInstanceDescription(instance);
    char buffer[512];
    i32 length = 0;
    if (!studio || event.IsNull() ||
        studio->DescriptionGetPath(event, buffer, i32(sizeof(buffer)), &length) != qStudio::Result::Ok)
        return "<ERROR>";
    const std::string path(buffer);
    // "event:/Music/Theme" becomes "Music/Theme", the 7 characters of the prefix being cut. A path
    // without that prefix is returned whole.
    return path.rfind("event:/", 0) == 0 ? path.substr(7) : path;
}

// False also covers a null instance and a failed query, so it does not prove that the event is 3D.
bool IsInstance2d(qStudio::EventInstanceHandle instance)
{
    bool is3d = false;
    qStudio::StudioSystem* studio = InstanceStudio();
    const qStudio::EventDescriptionHandle event = GetInstanceDescription(instance);
    return studio && !event.IsNull() && studio->DescriptionIs3D(event, &is3d) == qStudio::Result::Ok && !is3d;
}

// Compares event ids, not handles, so two separate instances of one event match. If either id
// cannot be read the result is false, even for a handle compared with itself.
bool IsSameEvent(qStudio::EventInstanceHandle a, qStudio::EventInstanceHandle b)
{
    qStudio::Guid first, second;
    return IdOf(a, first) && IdOf(b, second) && first == second;
}

// ---- the event path player

bool qCFModEventPathPlayer::Play()
{
    if (m_rProject.GetFolder() == ">DEFARCHIVE"_qs)
        return false;
    if (!m_rProject.Get())
        m_rProject.Resolve();
    qCFModEventProject* project = m_rProject.Get();
    if (!project)
        return false;
    const qStudio::EventDescriptionHandle event = project->FindEvent(m_sEventPath);
    qStudio::StudioSystem* studio = project->GetStudioSystem();
    if (event.IsNull() || !studio)
        return false;
    // The previous instance is cut off only now, once the new event is known to exist: a failed
    // lookup above leaves the old sound playing, while a failed creation below leaves the player
    // silent.
    Forget();
    qStudio::EventInstanceHandle instance;
    if (studio->DescriptionCreateInstance(event, &instance) != qStudio::Result::Ok)
        return false;
    // The handle is stored before the callback is set and the instance started, because Callback
    // ignores an instance that is not the player's current one.
    m_pStudio = studio;
    m_hInstance = instance;
    studio->InstanceSetUserData(instance, this);
    studio->InstanceSetCallback(instance, Callback, qStudio::kEventCallbackStopped | qStudio::kEventCallbackStartFailed);
    studio->InstanceStart(instance);
    // Fire and forget: the system frees it once it stopped.
    studio->InstanceRelease(instance);
    return true;
}

// Stops the sound without calling the completion. The callback is taken off before the stop, so
// that the stop is not reported to the player as a natural end. Calling it with no instance does
// nothing but clear the members.
void qCFModEventPathPlayer::Forget()
{
    if (m_pStudio && !m_hInstance.IsNull())
    {
        m_pStudio->InstanceSetCallback(m_hInstance, nullptr, 0);
        m_pStudio->InstanceSetUserData(m_hInstance, nullptr);
        m_pStudio->InstanceStop(m_hInstance, qStudio::StopMode::Immediate);
    }
    m_hInstance = {};
    m_pStudio = nullptr;
}

// The instance is stopped before the project reference is let go, while the project it came from
// is still held. A later Play resolves the reference again.
void qCFModEventPathPlayer::Stop()
{
    Forget();
    m_rProject.Release();
}

qStudio::Result qCFModEventPathPlayer::Callback(u32 type, qStudio::EventInstanceHandle instance, void* userData)
{
    auto* player = static_cast<qCFModEventPathPlayer*>(userData);
    // Null user data means Forget has already detached the instance, and another handle means the
    // player has moved on to a newer one. Neither may clear the current state.
    if (!player || player->m_hInstance != instance ||
        (type != qStudio::kEventCallbackStopped && type != qStudio::kEventCallbackStartFailed))
        return qStudio::Result::Ok;
    if (player->m_pStudio)
        player->m_pStudio->InstanceSetCallback(instance, nullptr, 0);
    // Cleared before the completion runs, so a completion that calls Play again finds an empty
    // player and its new instance is not wiped afterwards. The player is not touched after the
    // completion returns. It is called for a failed start just as for a normal end, with the same
    // last argument.
    player->m_hInstance = {};
    player->m_pStudio = nullptr;
    if (player->m_pCompletion)
        player->m_pCompletion(player->m_pCompletionObject, player, 0);
    return qStudio::Result::Ok;
}
