/*
 * Plays an authored cinematic on an entity. The settings hold a template that is activated with
 * their resources, while each component copies that template in Init and activates its own copy in
 * BindPersistentData. OnActivate joins one update phase, listens to the entity's named events and
 * starts the player; Tick then advances it and deactivates the component once the player no longer
 * plays. An event raised by a bloc is posted to the entity and can come back to the player through
 * that listener.
 */
#include "cinematics/EntityCpntCinematic.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_objects/GameObject.h"
#include "kernel/serialize/Serializer.h"
#include "meta/MetaClass.h"
#include "meta/MetaField.h"

#include <algorithm>

namespace
{
void FillCinematicSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Cinematic"_qs);
    metaClass->SetVersion(qCEntityCpntCinematicSettings::kVersionMajor, qCEntityCpntCinematicSettings::kVersionMinor);
    AddCategory(meta, GetEntityCpntCategory("Animation"));
    SetPendingMemberGroup("[TITLE]Cinematic"_qs);
}

// Builds the matrix from the rotation's three axes and the position alone, so no scale of the
// object or entity reaches the cinematic.
qCMatrix4 PlaceOf(const qCVec3& position, const qCQuaternion& rotation)
{
    qCVec3 x, y, z;
    rotation.GetAxes(x, y, z);
    qCMatrix4 transform = qCMatrix4::Identity;
    transform.SetAxesAndTranslation(x, y, z, position);
    return transform;
}
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCinematicSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCinematicSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCinematic, qIEntityCpnt, MetaClassOption_None, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

bool qCEntityCpntCinematicSettings::Serialize(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s) || !s.SerializeObject(m_oCinematic, ""))
        return false;
    const bool saving = s.IsSaving();
    // Saving writes the current layout; loading follows the version stored for this class. A file
    // of minor 2 gives the unscaled flag but no loop flag, and a field that is not read keeps its
    // value, false on new settings.
    const u32 minor = saving ? kVersionMinor : s.GetClassVersion(kTypeId).m_uMinor;
    if ((saving || minor >= 2) && !s.SerializeBool(m_bUpdateUnscaled, ""))
        return false;
    return !(saving || minor >= 3) || s.SerializeBool(m_bLoop, "");
}

const qIMetaClass* qCEntityCpntCinematicSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCinematic::s_pMetaClass;
}

void qCEntityCpntCinematicSettings::LoadResources(qCEntitySettings* owner)
{
    qIEntityCpntSettings::LoadResources(owner);
    m_oCinematic.AddOwner(this, s_pMetaClass);
    // Scene, level and transform are filled in before Activate, because blocs bind to the
    // cinematic's scene when they are activated. Without an owning object both pointers are null
    // and the transform is left as it was.
    const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    m_oCinematic.m_pScene = go ? go->GetScene() : nullptr;
    m_oCinematic.m_pLevel = go ? go->GetLevel() : nullptr;
    if (go)
        m_oCinematic.m_mTransform = PlaceOf(go->GetWorldPosition(), go->GetWorldRotation());
    m_oCinematic.Activate();
}

void qCEntityCpntCinematicSettings::UnloadResources()
{
    // Undoes LoadResources in reverse: the blocs are deactivated while the cinematic still has its
    // owner, and the base goes last.
    m_oCinematic.Deactivate();
    m_oCinematic.RemoveOwner(this);
    qIEntityCpntSettings::UnloadResources();
}

void qCEntityCpntCinematicSettings::Check(u32 pass, qCCheckReport& report, qCEntitySettings* owner)
{
    qIEntityCpntSettings::Check(pass, report, owner);
    qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr;
    m_oCinematic.Check(pass, report, go);
}

// ---------------------------------------------------------------------------------------------
// Component

const qCEntityCpntCinematicSettings* qCEntityCpntCinematic::GetCinematicSettings() const
{
    return static_cast<const qCEntityCpntCinematicSettings*>(m_pSettings);
}

void qCEntityCpntCinematic::Init(qCEntity* entity)
{
    qIEntityCpnt::Init(entity);
    // The copy is taken first; the lines after it tie the instance to this component and entity
    // instead of the settings.
    if (const qCEntityCpntCinematicSettings* settings = GetCinematicSettings())
        m_oCinematic.CopyFrom(settings->m_oCinematic);
    m_oCinematic.AddOwner(this, s_pMetaClass);
    m_oCinematic.m_pEventReceiver = this;
    m_oCinematic.m_pScene = entity ? entity->GetScene() : nullptr;
    // The level comes from the game object that holds the entity's settings, the scene from the
    // entity itself. Either may be null.
    const qCEntitySettings* entitySettings = entity ? entity->GetEntitySettings() : nullptr;
    const qCGameObject* holder = entitySettings ? entitySettings->GetOwnerGo() : nullptr;
    m_oCinematic.m_pLevel = holder ? holder->GetLevel() : nullptr;
    PlaceAtEntity();
}

void qCEntityCpntCinematic::BindPersistentData()
{
    qIEntityCpnt::BindPersistentData();
    m_oCinematic.Activate();
}

void qCEntityCpntCinematic::UnbindPersistentData()
{
    m_oCinematic.Deactivate();
    qIEntityCpnt::UnbindPersistentData();
}

void qCEntityCpntCinematic::PlaceAtEntity()
{
    if (m_pEntity)
        m_oCinematic.m_mTransform = PlaceOf(m_pEntity->GetPosition(), m_pEntity->GetRotation());
}

void qCEntityCpntCinematic::OnActivate()
{
    const qCEntityCpntCinematicSettings* settings = GetCinematicSettings();
    if (settings && settings->m_bUpdateUnscaled)
    {
        // The flag records which phase was joined, so OnDeactivate leaves that same phase even if
        // the setting has changed since.
        m_bInUnscaled = true;
        RegisterUnscaledUpdate(kUnscaledPriority);
    }
    else
    {
        m_bInPostUpdate = true;
        RegisterPostUpdate(kPostUpdatePriority);
    }
    // m_bListening prevents a second connection, which would hand each event to the blocs twice.
    // Connecting before StartPlayback means the forwarder is already in place when the first blocs
    // start.
    if (m_pEntity && !m_bListening)
    {
        m_pEntity->m_oNamedEventListeners.ConnectMember<&qCEntityCpntCinematic::ForwardToBlocs>(this);
        m_bListening = true;
    }
    StartPlayback();
}

void qCEntityCpntCinematic::StartPlayback()
{
    const qCEntityCpntCinematicSettings* settings = GetCinematicSettings();
    m_oCinematic.GetPlayer().Play(settings && settings->m_bLoop, 0.0f, true);
}

void qCEntityCpntCinematic::Tick(f32 dt)
{
    qCCinematicPlayer& player = m_oCinematic.GetPlayer();
    const f32 t = player.m_fCurTime;
    // Clamps the target time to between 0 and the duration. At t = 9.9 with dt = 0.2 and a
    // duration of 10, the target is 10 and the step 0.1; at t = 0.1 with dt = -0.3, the target is
    // 0 and the step -0.1.
    const f32 target = t + dt <= 0.0f ? 0.0f : std::min(m_oCinematic.GetDuration(), t + dt);
    // Follows the entity before the player runs, so blocs updated in this tick see its current
    // place. This happens while paused too.
    PlaceAtEntity();
    // A stuck player is still updated, but with a zero step.
    if (player.m_bIsPlaying && !player.m_bIsPaused)
        player.Update(player.m_bIsStuck ? 0.0f : target - t);
    // Tested after the update, so it catches a playback that ended in this step as well as one
    // ended by StopPlayback since the last tick.
    if (!player.m_bIsPlaying)
        Deactivate();
}

void qCEntityCpntCinematic::OnDeactivate()
{
    // Playback stops while the listener is still connected; the flags below then make each removal
    // happen once.
    m_oCinematic.GetPlayer().Stop();
    if (m_pEntity && m_bListening)
        m_pEntity->m_oNamedEventListeners.RemoveMember<&qCEntityCpntCinematic::ForwardToBlocs>(this);
    m_bListening = false;
    if (m_bInPostUpdate)
    {
        m_bInPostUpdate = false;
        UnregisterPostUpdate(kPostUpdatePriority);
    }
    if (m_bInUnscaled)
    {
        m_bInUnscaled = false;
        UnregisterUnscaledUpdate(kUnscaledPriority);
    }
}

void qCEntityCpntCinematic::OnNamedEvent(const qCGameNamedEvent& event)
{
    if (m_pEntity)
        m_pEntity->PostNamedEvent(event);
}
