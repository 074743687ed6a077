/*
 * Plays an FMod event from an entity and moves the sound with it. Loading the settings matches
 * their parameter list to the event; ResolveLinks then makes one value picker per parameter in the
 * same order, and the two lists are later paired by index. Activation starts an instance in a heap
 * holder, LastUpdate gives it position and velocity, and OnReleased decides what follows its end.
 * A holder can outlive the component, so the component takes itself off the holder's listeners
 * before it lets go.
 */
#include "audio_video/entity/EntityCpntFModEvent.h"

#include "audio_video/fmod/FModGameCalls.h"
#include "entity/Entity.h"
#include "entity/EntityCategories.h"
#include "game_framework/GameScene.h"
#include "kernel/serialize/Serializer.h"
#include "maths/DebugDrawFlags.h"
#include "maths/ImRenderer.h"
#include "meta/MetaClass.h"

#include <algorithm>
#include <cstring>

namespace
{
void FillEventSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("FMod Event"_qs);
    // Serialize branches on the stored minor version, so a new stored field needs a higher number
    // here and its own branch there.
    metaClass->SetVersion(qCEntityCpntFModEventSettings::kVersionMajor, qCEntityCpntFModEventSettings::kVersionMinor);
    AddCategory(meta, MetaCategoryBasic());
}

void FillParamSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("FModEvent Param"_qs);
    metaClass->SetVersion(1, 0);
}

// Null without an entity, and also when its scene is missing or is not a qCGameScene.
qCGameScene* SceneOf(const qCEntity* entity)
{
    return entity ? dynamic_cast<qCGameScene*>(entity->GetScene()) : nullptr;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntFModEventParamSettings, qISerializable, MetaClassOption_NoCopy, &FillParamSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFModEventSettings, qIEntityCpntSettings, MetaClassOption_NoCopy, &FillEventSettings)
Q_META_CLASS_REGISTER(qCEntityCpntFModEvent, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

bool qCEntityCpntFModEventParamSettings::Serialize(qISerializer& s)
{
    return s.SerializeString(m_sName, "m_sName") && s.SerializeObject(m_oValue, "m_oValue");
}

qCEntityCpntFModEventSettings::qCEntityCpntFModEventSettings()
{
    m_oLocator.SetOwner(this);
}

qCEntityCpntFModEventSettings::~qCEntityCpntFModEventSettings()
{
    ClearParameters();
}

void qCEntityCpntFModEventSettings::ClearParameters()
{
    // The list owns its entries through plain pointers, so they are deleted before it is cleared.
    for (qCEntityCpntFModEventParamSettings* parameter : m_vpParameters)
        delete parameter;
    m_vpParameters.Clear();
}

bool qCEntityCpntFModEventSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oEvent, "m_oEvent"))
        return false;
    // Releasing counts as saving here: only a real read may replace the locator and the parameter
    // list.
    const bool saving = s.IsSaving() || s.IsReleasing();
    const u32 minor = StoredMinorVersion(s, kTypeId, kVersionMinor);
    // The order of the fields is the stored format. Data of minor version 3, for example, holds
    // the loop flag, a node locator, the volume and the parameters; it has no pause flag, so
    // m_bPause keeps its value.
    if (minor >= 1 && !s.SerializeBool(m_bLoop, "m_bLoop"))
        return false;
    if (minor <= 4)
    {
        // Older layouts place the sound by a node locator (a default one before 1.2); writing one
        // of them (a tool's seed) stores a default.
        qCEntity3dNodeCpntLocatorSettings node;
        node.SetOwner(this);
        if (minor >= 2 && !s.SerializeObject(node, "m_oNodeLocator"))
            return false;
        if (!saving)
            m_oLocator.SetFromNodeLocatorSettings(node);
    }
    if (minor >= 5 && !s.SerializeObject(m_oLocator, "m_oLocator"))
        return false;
    if (minor >= 3)
    {
        if (!s.SerializeObject(m_oVolume, "m_oVolume"))
            return false;
        // The read below puts new objects into the list, so the old ones must be deleted first or
        // they would leak.
        if (!saving)
            ClearParameters();
        const bool read = SerializeVectorWith(
            s, m_vpParameters, [this](qISerializer& io, qCEntityCpntFModEventParamSettings*& parameter, const char*) {
                // Reading creates the entry that is then filled; saving and releasing use the one
                // in the list. A null entry makes the whole call fail.
                if (!io.IsSaving() && !io.IsReleasing())
                    parameter = new qCEntityCpntFModEventParamSettings(this);
                return parameter && io.SerializeObject(*parameter, "");
            });
        if (!read)
            return false;
    }
    return minor < 4 || s.SerializeBool(m_bPause, "m_bPause");
}

const qIMetaClass* qCEntityCpntFModEventSettings::GetCpntMetaClass() const
{
    return qCEntityCpntFModEvent::s_pMetaClass;
}

// Makes the list match the event while keeping the values already set. With old entries A and B
// and an event that has B and C, B is kept, C is created and A is deleted. Without an event
// description no entry is kept.
void qCEntityCpntFModEventSettings::RebuildParameters()
{
    qCTVector<qCEntityCpntFModEventParamSettings*> old = m_vpParameters;
    m_vpParameters.Clear();
    const qStudio::EventDescriptionHandle description = m_oEvent.GetDescription();
    for (const qCFModDataDrivenEventParameter& known : m_oEvent.m_vParameters)
    {
        float low = 0.0f, high = 0.0f;
        // The range itself is not used; the call only tells whether the event has this parameter.
        if (description.IsNull() || !GetParameterRange(description, known.m_sName.CStr(), low, high))
            continue;
        qCEntityCpntFModEventParamSettings* entry = nullptr;
        for (u32 i = 0; i < old.GetCount() && !entry; ++i)
            if (old[i] && old[i]->m_sName == known.m_sName)
            {
                entry = old[i];
                // Clearing the slot keeps the delete loop at the end from freeing an entry that is
                // still in use.
                old[i] = nullptr;
            }
        if (!entry)
        {
            entry = new qCEntityCpntFModEventParamSettings(this);
            entry->m_sName = known.m_sName;
        }
        m_vpParameters.Append(entry);
    }
    // Sorting makes the order independent of the event's own. The comparison is by bytes, so
    // "Speed" comes before "pitch".
    std::sort(m_vpParameters.begin(), m_vpParameters.end(),
              [](const qCEntityCpntFModEventParamSettings* a, const qCEntityCpntFModEventParamSettings* b) {
                  return std::strcmp(a->m_sName.CStr(), b->m_sName.CStr()) < 0;
              });
    for (qCEntityCpntFModEventParamSettings* dropped : old)
        delete dropped;
}

void qCEntityCpntFModEventSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    // The event must be loaded before the rebuild, which reads its description and parameters.
    m_oEvent.Load();
    RebuildParameters();
    for (qCEntityCpntFModEventParamSettings* parameter : m_vpParameters)
    {
        qCEntityValueUnion& value = parameter->m_oValue.m_oDefault;
        // The component reads each parameter as a float, so a default of another type is replaced
        // by 0 before its resources are acquired.
        if (value.GetType() != qCEntityValueUnion::Type_Float)
            value = qCEntityValueUnion(0.0f);
        parameter->m_oValue.AcquireValueResources();
    }
}

void qCEntityCpntFModEventSettings::UnloadResources()
{
    m_oEvent.Unload();
    for (qCEntityCpntFModEventParamSettings* parameter : m_vpParameters)
        parameter->m_oValue.ReleaseValueResources();
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntFModEventSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    CheckFModEventReference(pass, report, m_oEvent, this);
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntFModEvent::~qCEntityCpntFModEvent()
{
    // The scene's pause list refers to this object, so it must be left before the object is gone.
    SetPauseListening(false);
    StopAll(true);
}

void qCEntityCpntFModEvent::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntFModEventSettings* settings = GetEventSettings();
    if (!settings)
        return;
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
    m_oVolume.Bind(m_pEntity, settings->m_oVolume);
    // The pickers follow the order of the settings' list. They are held by pointer, so a bound
    // picker keeps its address while the vector grows.
    m_vParameters.clear();
    for (const qCEntityCpntFModEventParamSettings* parameter : settings->m_vpParameters)
    {
        m_vParameters.push_back(std::make_unique<qCEntityCpntValuePickerRt>());
        m_vParameters.back()->Bind(m_pEntity, parameter->m_oValue);
    }
}

void qCEntityCpntFModEvent::UnresolveLinks()
{
    m_oVolume.Unbind();
    m_vParameters.clear();
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntFModEvent::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    // The pickers come from ResolveLinks, which must have run before. One callback serves the
    // volume and all parameters.
    const auto callback =
        qCEntityCpntValuePickerRt::ChangeCallback::FromMember<&qCEntityCpntFModEvent::_OnValueChanged>(this);
    m_oVolume.SetChangeCallback(callback);
    for (auto& parameter : m_vParameters)
        parameter->SetChangeCallback(callback);
}

void qCEntityCpntFModEvent::UnbindPersistentData()
{
    m_oVolume.SetChangeCallback({});
    for (auto& parameter : m_vParameters)
        parameter->SetChangeCallback({});
    // The argument means an immediate release, hence the negation: with m_bFadeOutOnStop set,
    // false is passed and the instances may fade.
    StopAll(!m_bFadeOutOnStop);
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntFModEvent::SetPauseListening(bool on)
{
    if (on == m_bPauseListening)
        return;
    qCGameScene* scene = SceneOf(m_pEntity);
    if (on && !scene)
        return;
    // The flag turns true only once a scene is found, so a failed attempt can be repeated.
    // Switching off clears it even when the scene is gone.
    m_bPauseListening = on;
    if (!scene)
        return;
    if (on)
        scene->GetPauseListeners().ConnectMember<&qCEntityCpntFModEvent::_OnPaused>(this);
    else
        scene->GetPauseListeners().RemoveMember<&qCEntityCpntFModEvent::_OnPaused>(this);
}

void qCEntityCpntFModEvent::OnActivate()
{
    Play();
    const qCEntityCpntFModEventSettings* settings = GetEventSettings();
    if (settings && settings->m_bPause)
        SetPauseListening(true);
    if (!IsPhaseRegistered(EntityPhase_Last))
        RegisterLastUpdate(kLastUpdatePriority);
}

void qCEntityCpntFModEvent::OnDeactivate()
{
    if (IsPhaseRegistered(EntityPhase_Last))
        UnregisterLastUpdate(kLastUpdatePriority);
    SetPauseListening(false);
    const qCEntityCpntFModEventSettings* settings = GetEventSettings();
    // A one-shot is left to play to its end; it no longer moves, as LastUpdate has been
    // unregistered.
    if (!settings || !settings->IsOneShot())
        StopAll(false);
}

void qCEntityCpntFModEvent::LastUpdate(const qSTime&)
{
    if (m_vpInstances.IsEmpty())
        return;
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    const qCVec3 velocity = m_pEntity ? m_pEntity->GetVelocity() : qCVec3(0.0f, 0.0f, 0.0f);
    for (qCFModEvent3dInstance* instance : m_vpInstances)
        instance->SetAttributes(position, velocity);
}

void qCEntityCpntFModEvent::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams* params)
{
    auto* settings = const_cast<qCEntityCpntFModEventSettings*>(GetEventSettings());
    const bool requested = params && params->IsRequested();
    // A request or the settings' own flag draws even while the component is inactive; the global
    // flag needs it active.
    if (!renderer || !settings ||
        !((IsActive() && qIDebugDrawFlags::IsOn(kDebugDrawFlagId)) || settings->m_bDebugDraw || requested))
        return;
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    if (!params || !params->m_bHideIcons)
        settings->m_oEvent.DrawIcon(position, *renderer, nullptr);
    // A request implies that params is not null, so its colour can be read here.
    if (requested)
        settings->m_oEvent.DebugDrawDistances(position, *renderer, params->m_cColor);
}

void qCEntityCpntFModEvent::Play()
{
    auto* settings = const_cast<qCEntityCpntFModEventSettings*>(GetEventSettings());
    if (!settings || settings->m_oEvent.GetDescription().IsNull())
        return;
    auto* holder = new qCFModEvent3dInstance;
    if (!settings->m_oEvent.Prepare3d(*holder))
    {
        delete holder;
        return;
    }
    m_vpInstances.Append(holder);
    // The listener is added before the start, so a release is reported however early it comes.
    holder->m_vListeners.Append({this, &OnReleased});
    // The holder frees itself once released, also after the component forgot it.
    holder->m_oOwner = {nullptr, &FreeHolder};
    qCVec3 position;
    m_oLocator.ComputePosition(position);
    holder->SetAttributesAndStart(position, m_pEntity ? m_pEntity->GetVelocity() : qCVec3(0.0f, 0.0f, 0.0f));
    // The holder is already in the list, so this reaches it along with any older instances.
    ApplyVolumeAndParameters();
}

void qCEntityCpntFModEvent::ApplyVolumeAndParameters()
{
    const qCEntityCpntFModEventSettings* settings = GetEventSettings();
    if (!settings)
        return;
    // The event's volume is scaled by the picked value: 0.8 and 0.5 give 0.4.
    const float volume = settings->m_oEvent.m_fVolume * m_oVolume.GetFloat();
    for (qCFModEvent3dInstance* instance : m_vpInstances)
    {
        if (!instance->HasInstance())
            continue;
        SetInstanceVolume(instance->GetInstance(), volume);
        // Both counts limit the loop because the settings' list can be rebuilt after the pickers
        // were made.
        for (size_t i = 0; i < m_vParameters.size() && i < settings->m_vpParameters.GetCount(); ++i)
            SetInstanceParameter(instance->GetInstance(), settings->m_vpParameters[u32(i)]->m_sName.CStr(),
                                 m_vParameters[i]->GetFloat());
    }
}

void qCEntityCpntFModEvent::_OnPaused(bool paused)
{
    if (paused == m_bPaused)
        return;
    m_bPaused = paused;
    for (qCFModEvent3dInstance* instance : m_vpInstances)
        if (instance->HasInstance())
            SetInstancePaused(instance->GetInstance(), paused);
}

void qCEntityCpntFModEvent::Forget(qCFModEvent3dInstance* holder)
{
    auto& listeners = holder->m_vListeners;
    // Walking backwards keeps the remaining indices valid after a removal.
    for (u32 i = listeners.GetCount(); i-- > 0;)
        if (listeners[i].m_pObject == this)
            listeners.RemoveAt(i);
    m_vpInstances.Remove(holder);
}

void qCEntityCpntFModEvent::StopAll(bool release)
{
    // The loop runs over a copy because Forget removes entries from m_vpInstances.
    const qCTVector<qCFModEvent3dInstance*> instances = m_vpInstances;
    // While this is set, OnReleased neither replays the event nor deactivates the component.
    m_bStopping = true;
    for (qCFModEvent3dInstance* instance : instances)
    {
        Forget(instance);
        // A fading instance frees its holder when it ends; one without an instance goes now.
        if (!instance->Stop(release))
            delete instance;
    }
    m_vpInstances.Clear();
    m_bStopping = false;
}

void qCEntityCpntFModEvent::FreeHolder(void*, qCFModEventInstance* holder, u32)
{
    // The cast holds because Play sets this callback only on holders it created as
    // qCFModEvent3dInstance.
    delete static_cast<qCFModEvent3dInstance*>(holder);
}

void qCEntityCpntFModEvent::OnReleased(void* object, qCFModEventInstance* holder, u32 reason)
{
    auto* cpnt = static_cast<qCEntityCpntFModEvent*>(object);
    auto* instance = static_cast<qCFModEvent3dInstance*>(holder);
    // The holder leaves the list first, so a StopAll reached through Deactivate below cannot stop
    // or delete it again. A holder that was already forgotten is ignored.
    if (!cpnt->m_vpInstances.Remove(instance) || cpnt->m_bStopping)
        return;
    const qCEntityCpntFModEventSettings* settings = cpnt->GetEventSettings();
    if (!settings || settings->IsOneShot() || !cpnt->IsActive())
        return;
    // Without looping, the end of the sound ends the component's activity. A looping event starts
    // again only for reason 0; after any other reason the component stays active without a new
    // instance.
    if (!settings->m_bLoop)
        cpnt->Deactivate();
    else if (reason == 0)
        cpnt->Play();
}
