/*
 * Tracks which checkpoint of a scene is current and places entities at it. Activating a component
 * puts it in the scene context's list and works out its availability from the loaded levels; the
 * context does this again for the whole list when the level set changes, then commits the pending
 * request. Named events, requests and moving checkpoints all end in MakeCurrent, which keeps the
 * context's pointer and the checkpoint's own flag in step. The context holds plain pointers to its
 * checkpoints, so one must pass through RemoveCheckpoint before it dies or loses its context.
 * ResolveLinks finds that context and so has to run before activation.
 */
#include "entity/gameplay/Checkpoint.h"
#include "entity/gameplay/StoredLayout.h"

#include "entity/Entity.h"
#include "entity/EntitySettings.h"
#include "game_framework/CheckReport.h"
#include "game_framework/GameProbe.h"
#include "kernel/serialize/Serializer.h"
#include "kernel/system/Log.h"
#include "maths/ImRenderer.h"
#include "maths/Quaternion.h"
#include "meta/MetaClass.h"

#include <cstring>

namespace
{
void FillCheckpointSettings(qIMetaClass* meta)
{
    auto* metaClass = static_cast<qCMetaClass*>(meta);
    metaClass->SetLabel("Checkpoint"_qs);
    metaClass->SetVersion(qCEntityCpntCheckpointSettings::kVersionMajor,
                          qCEntityCpntCheckpointSettings::kVersionMinor);
}

using NamedEventListener = qCEntity::NamedEventListeners::Delegate;
} // namespace

Q_META_CLASS_REGISTER(qCEntityCpntCheckpointSettings, qIEntityCpntSettings, MetaClassOption_NoCopy,
                      &FillCheckpointSettings)
Q_META_CLASS_REGISTER(qCEntityCpntCheckpoint, qIEntityCpnt, MetaClassOption_None, nullptr)
Q_META_CLASS_REGISTER(qCCheckpointSceneContext, qIGameSceneContext, MetaClassOption_NoCopy, nullptr)

// ---------------------------------------------------------------------------------------------
// Settings

qCEntityCpntCheckpointSettings::qCEntityCpntCheckpointSettings()
{
    // The pickers get their owner in the class definition; the locator is given its owner here.
    m_oLocator.SetOwner(this);
    m_bInitiallyActive = true;
}

// A failed read is logged and still returned to the caller; a failed save returns false without a
// log line.
bool qCEntityCpntCheckpointSettings::Serialize(qISerializer& s)
{
    const bool ok = SerializeFields(s);
    if (!ok && !s.IsSaving())
        qLogError("Checkpoint '%s': its stored settings could not be read", m_oName.GetNameString().CStr());
    return ok;
}

// The stream has no field names to go by (each is passed as ""), so the order of these calls is
// the format. A new field goes at the end, behind a test on a higher minor.
bool qCEntityCpntCheckpointSettings::SerializeFields(qISerializer& s)
{
    if (!qIEntityCpntSettings::Serialize(s))
        return false;
    const u32 minor = StoredMinor(s, *s_pMetaClass);
    // The two strings are read only to move past them; without this the pickers would start at the
    // wrong place in the stream.
    if (minor <= 2)
    {
        // An older level reference.
        qCTString<qChar> first;
        qCTString<qChar> second;
        if (!s.SerializeString(first, "") || !s.SerializeString(second, ""))
            return false;
    }
    if (!s.SerializeObject(m_oAvailableCpntPicker, ""))
        return false;
    if (minor >= 1 && !s.SerializeObject(m_oCurrentCpntPicker, ""))
        return false;
    if (minor >= 2 && !s.SerializeObject(m_oLocator, ""))
        return false;
    // Data of minor 3, for example, stops before this field: fresh settings then keep kNoLevel,
    // and the checkpoint is available whatever levels are loaded.
    if (minor >= 4 && !s.SerializeInt(m_iLevelIndex, ""))
        return false;
    return minor < 5 || s.SerializeObject(m_oTeleportCpntPicker, "");
}

const qIMetaClass* qCEntityCpntCheckpointSettings::GetCpntMetaClass() const
{
    return qCEntityCpntCheckpoint::s_pMetaClass;
}

// The flag lets repeated calls acquire the locator's resources once, so that the single release in
// UnloadResources balances it. The base is called every time.
void qCEntityCpntCheckpointSettings::LoadResources(qCEntitySettings* owner)
{
    if (!m_bResourcesLoaded)
    {
        m_oLocator.AcquireValueResources();
        m_bResourcesLoaded = true;
    }
    qIEntityCpntSettings::LoadResources(owner);
}

void qCEntityCpntCheckpointSettings::UnloadResources()
{
    if (m_bResourcesLoaded)
    {
        m_oLocator.ReleaseValueResources();
        m_bResourcesLoaded = false;
    }
    qIEntityCpntSettings::UnloadResources();
}

// ---------------------------------------------------------------------------------------------
// Component

qCEntityCpntCheckpoint::~qCEntityCpntCheckpoint()
{
    Unlist();
}

// Goes through the context when there is one, so that its current and pending pointers are dropped
// too. Does nothing for a checkpoint in no list, which is why Uninit, UnresolveLinks and the
// destructor can each call it in turn.
void qCEntityCpntCheckpoint::Unlist()
{
    if (m_pContext && IsLinked())
        m_pContext->RemoveCheckpoint(this);
    else if (IsLinked())
        qCCheckpointSceneContext::CheckpointList::Unlink(this);
}

void qCEntityCpntCheckpoint::Uninit()
{
    Unlist();
    qIEntityCpnt::Uninit();
}

// Without settings the answer is kNoLevel, so such a checkpoint counts as moving and as available.
i32 qCEntityCpntCheckpoint::GetLevelIndex() const
{
    const qCEntityCpntCheckpointSettings* settings = GetCheckpointSettings();
    return settings ? settings->m_iLevelIndex : qCEntityCpntCheckpointSettings::kNoLevel;
}

// Cleared first, so that a break in the chain from settings to entity settings to game object
// gives an empty name and not the caller's old text.
void qCEntityCpntCheckpoint::GetName(qCTString<qChar>& out) const
{
    out.Clear();
    const qCEntitySettings* owner = m_pSettings ? m_pSettings->GetOwner() : nullptr;
    if (const qCGameObject* go = owner ? owner->GetOwnerGo() : nullptr)
        out = go->GetName();
}

void qCEntityCpntCheckpoint::ResolveLinks()
{
    qIEntityCpnt::ResolveLinks();
    const qCEntityCpntCheckpointSettings* settings = GetCheckpointSettings();
    if (!settings || !m_pEntity)
        return;
    m_pAvailableCpnt = settings->m_oAvailableCpntPicker.Pick(m_pEntity);
    m_pCurrentCpnt = settings->m_oCurrentCpntPicker.Pick(m_pEntity);
    m_pTeleportCpnt = settings->m_oTeleportCpntPicker.Pick(m_pEntity);
    m_pContext = FindSceneContextOfSameType<qCCheckpointSceneContext>(m_pEntity->GetScene());
    m_oLocator.Bind(m_pEntity, settings->m_oLocator);
}

void qCEntityCpntCheckpoint::UnresolveLinks()
{
    // Must come first: it needs the context to clear the current and pending pointers, and the
    // linked components to switch them off. With m_pContext already null it would only unlink the
    // node, and the context could go on pointing here.
    Unlist();
    m_pContext = nullptr;
    m_pAvailableCpnt = nullptr;
    m_pCurrentCpnt = nullptr;
    m_pTeleportCpnt = nullptr;
    m_oLocator.Unbind();
    qIEntityCpnt::UnresolveLinks();
}

void qCEntityCpntCheckpoint::OnActivate()
{
    if (!m_pContext)
    {
        // Nothing to register with: the activation ends at once.
        Deactivate();
        return;
    }
    // The checkpoint may become available inside this call, when its level is already loaded.
    m_pContext->AddCheckpoint(this);
    // The settings are held as const, but their listener list has to change for the checkpoint to
    // hear Reresolve.
    if (auto* settings = const_cast<qCEntityCpntCheckpointSettings*>(GetCheckpointSettings()))
        settings->m_vChangedListeners.ConnectMember<&qCEntityCpntCheckpoint::_OnSettingsChanged>(this);
}

void qCEntityCpntCheckpoint::OnDeactivate()
{
    if (!m_pContext)
        return;
    // Unsubscribed before the removal, so that a settings change raised while it runs does not
    // make the checkpoint available again.
    if (auto* settings = const_cast<qCEntityCpntCheckpointSettings*>(GetCheckpointSettings()))
        settings->m_vChangedListeners.RemoveMember<&qCEntityCpntCheckpoint::_OnSettingsChanged>(this);
    m_pContext->RemoveCheckpoint(this);
}

void qCEntityCpntCheckpoint::_OnSettingsChanged(i32)
{
    UpdateAvailability();
}

void qCEntityCpntCheckpoint::UpdateAvailability()
{
    if (!m_pContext)
        return;
    const i32 index = GetLevelIndex();
    // Level index 3, for example, is turned into a key by GetLevelKey(3), and the scene is asked
    // whether that key is loaded. kNoLevel is tested first and needs no key.
    const bool available = index == qCEntityCpntCheckpointSettings::kNoLevel ||
                           m_pContext->IsLevelLoaded(m_pContext->GetLevelKey(static_cast<u32>(index)));
    SetAvailable(available);
}

// Acts on a change only, so a level change that leaves the state as it was does not activate or
// deactivate the linked component again.
void qCEntityCpntCheckpoint::SetAvailable(bool available)
{
    if (available == m_bAvailable)
        return;
    if (available)
    {
        if (m_pEntity && !m_bListening)
        {
            // Named events are heard only while available: the activation event has no effect on a
            // checkpoint whose level is not loaded.
            m_pEntity->m_oNamedEventListeners.Connect(
                NamedEventListener::FromMember<&qCEntityCpntCheckpoint::_OnNamedEvent>(this));
            m_bListening = true;
        }
    }
    else
    {
        // The current mark is given up while m_bAvailable is still true; listeners told of the
        // reset can still read the old state from IsAvailable.
        if (m_bCurrent && m_pContext)
            m_pContext->ResetCurrentCheckpoint();
        if (m_pEntity && m_bListening)
            m_pEntity->m_oNamedEventListeners.Remove(
                NamedEventListener::FromMember<&qCEntityCpntCheckpoint::_OnNamedEvent>(this));
        m_bListening = false;
    }
    m_bAvailable = available;
    qIEntityCpnt::SetActivated(nullptr, m_pAvailableCpnt, available);
}

// Sets the checkpoint's side only. MakeCurrent and ResetCurrentCheckpoint update the context's
// pointer along with it; a call from elsewhere would leave the two apart.
void qCEntityCpntCheckpoint::SetCurrentFlag(bool current)
{
    m_bCurrent = current;
    qIEntityCpnt::SetActivated(nullptr, m_pCurrentCpnt, current);
}

void qCEntityCpntCheckpoint::_OnNamedEvent(const qCGameNamedEvent& event)
{
    const qCTString<qChar>& name = event.GetName();
    const u32 length = static_cast<u32>(std::strlen(qCCheckpointSceneContext::kActivateEvent));
    // The comparison is exact and case-sensitive. The event name has 19 characters, so a longer
    // name that merely begins with it fails on length, and memcmp never reads past a shorter one.
    if (name.GetLength() != length || std::memcmp(name.CStr(), qCCheckpointSceneContext::kActivateEvent, length) != 0)
        return;
    if (!m_pContext)
        return;
    // SetCurrentCheckpoint ignores the checkpoint that is already current, so a repeated event is
    // told to the reactivated listeners instead.
    if (!m_bCurrent)
        m_pContext->SetCurrentCheckpoint(this);
    else
        m_vReactivatedListeners.Invoke(this);
}

void qCEntityCpntCheckpoint::DebugDraw(qCImRenderer* renderer, const qSEntityDebugDrawParams*)
{
    if (!renderer || !m_bAvailable || !m_oLocator.IsBound())
        return;
    qCMatrix4 m;
    m_oLocator.ComputeMatrix(m, true);
    const qCVec3 position = m.GetTranslation();
    qSImDrawParams params = qSImDrawParams::GetDefault();
    // Green marks the current checkpoint, red one that is only available. The line runs 100 units
    // along Y, and the arrow follows row 2 of the locator's matrix.
    params.m_oColor = m_bCurrent ? qCColor(0.0f, 1.0f, 0.0f, 1.0f) : qCColor(1.0f, 0.0f, 0.0f, 1.0f);
    renderer->DrawLine(position, position + qCVec3(0.0f, 100.0f, 0.0f), params);
    renderer->DrawArrow(position, position + m.GetRow(2), 0.3f, params);
}

// ---------------------------------------------------------------------------------------------
// Scene context

qCCheckpointSceneContext::~qCCheckpointSceneContext()
{
    // Popping leaves each node unlinked. A checkpoint destroyed later then finds IsLinked false in
    // Unlist and does not call into this dead context.
    while (qCEntityCpntCheckpoint* checkpoint = m_lCheckpoints.PopFirst())
        (void)checkpoint;
}

void qCCheckpointSceneContext::Check(u32 pass, qCCheckReport& report)
{
    qIGameSceneContext::Check(pass, report);
    for (qCEntityCpntCheckpoint* n : m_lCheckpoints)
    {
        qCTString<qChar> name;
        n->GetName(name);
        for (qCEntityCpntCheckpoint* m : m_lCheckpoints)
        {
            // Stopping at n itself compares each pair once. Three checkpoints of one name give 0,
            // 1 and 2 matches in turn, so three errors.
            if (m == n)
                break;
            qCTString<qChar> other;
            m->GetName(other);
            if (other == name)
            {
                qCTString<qChar> message("Two checkpoint bear the name "_qs);
                message.Append(name);
                report.AddError(message);
            }
        }
    }
}

void qCCheckpointSceneContext::Attach(qIGameScene* scene)
{
    qIGameSceneContext::Attach(scene);
    // Null for a scene of another type: no level change is then heard, and IsLevelLoaded answers
    // false for every key.
    m_pGameScene = dynamic_cast<qCGameScene*>(scene);
    if (m_pGameScene)
        m_pGameScene->GetLevelSetChangedListeners().ConnectMember<&qCCheckpointSceneContext::_OnLevelSetChanged>(this);
}

void qCCheckpointSceneContext::Detach(qIGameScene* scene)
{
    // Removed while m_pGameScene is still set, since the pointer is the only way back to the
    // listener list.
    if (m_pGameScene)
        m_pGameScene->GetLevelSetChangedListeners().RemoveMember<&qCCheckpointSceneContext::_OnLevelSetChanged>(this);
    m_pGameScene = nullptr;
    m_pPlayerEntity = nullptr;
    qIGameSceneContext::Detach(scene);
}

void qCCheckpointSceneContext::_OnLevelSetChanged()
{
    for (qCEntityCpntCheckpoint* checkpoint = m_lCheckpoints.GetFirst(); checkpoint != m_lCheckpoints.GetEnd();)
    {
        // A checkpoint losing its current mark may change other lists, never this one.
        qCEntityCpntCheckpoint* next = CheckpointList::Next(checkpoint);
        checkpoint->UpdateAvailability();
        checkpoint = next;
    }
    // Committed after the loop, when a current checkpoint whose level has gone was already reset.
    // The pending pointer is cleared in either case, so a request lasts for one level change.
    if (m_pPending && m_pPending != m_pCurrent)
        MakeCurrent(m_pPending);
    m_pPending = nullptr;
}

// The argument must not be null. The old flag goes off before the new one comes on, and the
// listeners are told last, when GetCurrentCheckpoint already returns the new one.
void qCCheckpointSceneContext::MakeCurrent(qCEntityCpntCheckpoint* checkpoint)
{
    if (m_pCurrent)
        m_pCurrent->SetCurrentFlag(false);
    checkpoint->SetCurrentFlag(true);
    m_pCurrent = checkpoint;
    m_oCurrentChanged.Invoke(checkpoint);
}

void qCCheckpointSceneContext::SetCurrentCheckpoint(qCEntityCpntCheckpoint* checkpoint)
{
    // Null does not clear the current checkpoint; ResetCurrentCheckpoint does that.
    if (!checkpoint || checkpoint == m_pCurrent)
        return;
    MakeCurrent(checkpoint);
}

void qCCheckpointSceneContext::ResetCurrentCheckpoint()
{
    if (m_pCurrent)
        m_pCurrent->SetCurrentFlag(false);
    m_pCurrent = nullptr;
    // Told even when no checkpoint was current, so a listener can receive null twice in a row.
    m_oCurrentChanged.Invoke(nullptr);
}

void qCCheckpointSceneContext::GetCurrentCheckpointName(qCTString<qChar>& out) const
{
    if (m_pCurrent)
        m_pCurrent->GetName(out);
    else
        out = qCTString<qChar>(kNoCheckpointName);
}

qSLevelKey qCCheckpointSceneContext::GetLevelKey(u32 index) const
{
    qSLevelKey key;
    // For kNoLevel, or with no source bound, the caller gets a default-constructed key.
    if (index != static_cast<u32>(qCEntityCpntCheckpointSettings::kNoLevel) && m_oLevelKeySource.IsBound())
        m_oLevelKeySource(key, index);
    return key;
}

bool qCCheckpointSceneContext::IsLevelLoaded(const qSLevelKey& key) const
{
    return m_pGameScene && m_pGameScene->HasLoadedLevelKey(key);
}

void qCCheckpointSceneContext::AddCheckpoint(qCEntityCpntCheckpoint* checkpoint)
{
    if (!checkpoint)
        return;
    m_lCheckpoints.Prepend(checkpoint);
    // Evaluated at once: a checkpoint added after its level was loaded does not wait for the next
    // level change.
    checkpoint->UpdateAvailability();
}

void qCCheckpointSceneContext::RemoveCheckpoint(qCEntityCpntCheckpoint* checkpoint)
{
    if (!checkpoint)
        return;
    // Comes first to switch off the linked component, stop the named events and give up the
    // current mark, while the checkpoint is still listed.
    checkpoint->SetAvailable(false);
    if (m_pPending == checkpoint)
        m_pPending = nullptr;
    // Current without being available (set directly): it goes all the same.
    if (m_pCurrent == checkpoint)
        ResetCurrentCheckpoint();
    CheckpointList::Unlink(checkpoint);
}

qCEntityCpntCheckpoint* qCCheckpointSceneContext::FindCheckpoint(const qCTStringRef<qChar>& name) const
{
    for (qCEntityCpntCheckpoint* checkpoint : m_lCheckpoints)
    {
        qCTString<qChar> own;
        checkpoint->GetName(own);
        if (qCTStringRef<qChar>(own) == name)
            return checkpoint;
    }
    return nullptr;
}

void qCCheckpointSceneContext::RequestCheckpoint(qCEntityCpntCheckpoint* checkpoint)
{
    if (!checkpoint)
        return;
    if (checkpoint->IsAvailable())
    {
        SetCurrentCheckpoint(checkpoint);
        return;
    }
    // Set before the level is asked for, so that a level change raised during the request already
    // finds it. A later request for an unavailable checkpoint replaces it.
    m_pPending = checkpoint;
    if (m_oLevelRequest.IsBound())
        m_oLevelRequest(static_cast<u32>(checkpoint->GetLevelIndex()));
}

void qCCheckpointSceneContext::TeleportToCurrentCheckpoint(qCEntity* entity)
{
    if (!entity || !m_pCurrent || !m_pCurrent->GetLocator().IsBound())
        return;
    qCMatrix4 m;
    m_pCurrent->GetLocator().ComputeMatrix(m, true);
    // The identity rotation stands when NormalizeAxes2 returns false. The axes are normalized
    // because a scaled matrix would not give rotation rows of unit length.
    qCQuaternion rotation(0.0f, 0.0f, 0.0f, 1.0f);
    if (m.NormalizeAxes2())
        rotation.SetFromRotationRows(m.GetRow(0), m.GetRow(1), m.GetRow(2));
    entity->SetPositionRaw(m.GetTranslation(), "Entity::Teleport");
    entity->SetRotation(rotation);
    // Listeners added during the loop wait for the next teleport, and the second test covers
    // removals: with 3 at the start and one removed by the first call, the loop ends before index
    // 2.
    const u32 count = entity->m_vTeleportListeners.GetCount();
    for (u32 i = 0; i < count && i < entity->m_vTeleportListeners.GetCount(); ++i)
        qCEntity::EntityListener::Call(entity->m_vTeleportListeners[i], entity);
    if (qIEntityCpnt* teleport = m_pCurrent->GetTeleportCpnt())
        teleport->Activate();
}

bool qCCheckpointSceneContext::ActivateMovingCheckpoint(qCEntityCpntCheckpoint* checkpoint)
{
    // IsLinked tells only that the checkpoint is in some list; the context test makes sure it is
    // this one's.
    if (!checkpoint || !checkpoint->IsMoving() || !checkpoint->IsLinked() || checkpoint->GetContext() != this ||
        !checkpoint->IsAvailable())
        return false;
    if (checkpoint != m_pCurrent)
        MakeCurrent(checkpoint);
    else
        checkpoint->m_vReactivatedListeners.Invoke(checkpoint);
    // A listener may have let the checkpoint go meanwhile.
    if (m_pCurrent == checkpoint)
        TeleportToCurrentCheckpoint(m_pPlayerEntity);
    // True means the checkpoint was activated, not that anything moved: without a player entity
    // the teleport returns at once.
    return true;
}

// The two vectors stay parallel, with level i at position i + 1. Two levels give the indices
// kNoLevel, 0, 1; with no count source only "<None>" is offered.
void qCCheckpointSceneContext::GetLevelChoices(qCTVector<qCTString<qChar>>& names, qCTVector<i32>& indices) const
{
    names.Clear();
    indices.Clear();
    names.Append(qCTString<qChar>("<None>"));
    indices.Append(qCEntityCpntCheckpointSettings::kNoLevel);
    const u32 count = m_oLevelCountSource.IsBound() ? m_oLevelCountSource() : 0;
    for (u32 i = 0; i < count; ++i)
    {
        qCTString<qChar> name;
        if (m_oLevelNameSource.IsBound())
            m_oLevelNameSource(name, i);
        // Appended even when no name source is bound, to keep names and indices the same length.
        names.Append(name);
        indices.Append(static_cast<i32>(i));
    }
}
